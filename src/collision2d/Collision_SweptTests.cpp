/*
 * Runs one sub-step of the swept shape tests between two dynamic objects, with one function for
 * each pairing of segment and circle shapes. Each function builds the object's motion over the
 * frame with MotionOf. The segment tests also build its motion over sub-step i with SubStepMotion.
 * Every pair of frame shapes is then labelled in a GeometrySide through SetShapes and handed to a
 * kernel. FinishMovingCall or FinishIdleCall then combines the two sides. When both objects moved,
 * the partner also gets a mirrored pass with roles swapped, which is skipped while self's hit flag
 * is set.
 */
#include "collision2d/Collision_SweptTests.h"

#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_SubStep.h"
#include "collision2d/Collision_SweptProcedures.h"

namespace Collision2D {
using Math::Vector2D;

namespace {
// A moving object against an idle one: sweep(selfSide) runs the moving side's
// kernels for every shape pair; a contact it finds is mirrored into the idle
// partner's records. True when there was a contact (t then holds its fraction).
template <class Sweep> bool SweepAgainstIdle(DynamicObject& self, DynamicObject& partner, float& t, Sweep sweep)
{
    // The partner's fraction and flag are locals that start at NoContactTime and false. The caller
    // only sees self's t and the returned hit, while partnerSide gives FinishIdleCall somewhere to
    // mirror into.
    bool hit = false;
    float partnerFraction = NoContactTime;
    bool partnerHit = false;
    // hit starts false here, but t is not reset: it starts from whatever value the caller left in
    // it.
    GeometrySide selfSide(self, t, hit);
    GeometrySide partnerSide(partner, partnerFraction, partnerHit);
    sweep(selfSide);
    // Must follow the sweep, because it works from what the kernels left in selfSide.
    FinishIdleCall(selfSide, partnerSide);
    return hit;
}
} // namespace

// Self's segments against the partner's segments, both moving. Self sweeps each segment over the
// sub-step against the partner's segment held where it was at the sub-step's start. Then, unless
// self is already hit, the partner sweeps its segment against self's segment at the sub-step's
// end.
void SweepLineSegmentsAgainstLineSegments(DynamicObject& self, DynamicObject& partner, const uint8_t*, float dt,
                                          float i, float& tSelf, float& tPartner, int32_t n, bool& hitSelf,
                                          bool& hitPartner)
{
    const FrameMotion sm = MotionOf(self);
    const FrameMotion pm = MotionOf(partner);
    const SubStepMotion ss(sm, dt, i, n);
    const SubStepMotion ps(pm, dt, i, n);
    // The time from the start of sub-step i to the frame's end, because sub-step i spans (i −
    // 1)·dt to i·dt with dt = 1/n. For example, n = 4, dt = 0.25, i = 2 gives (4 − 2 + 1)·0.25 =
    // 0.75.
    const float rem = (static_cast<float>(n) - i + 1.0f) * dt;
    // Both objects' interpolatedPosition become their origins at the sub-step's end (t1), whether
    // or not a contact is found.
    self.interpolatedPosition = sm.Origin(ss.t1);
    partner.interpolatedPosition = pm.Origin(ps.t1);

    GeometrySide selfSide(self, tSelf, hitSelf);
    GeometrySide partnerSide(partner, tPartner, hitPartner);
    const int selfCount = self.FrameLineSegmentCount();
    const int partnerCount = partner.FrameLineSegmentCount();
    for (int s = 0; s < selfCount; ++s) {
        const SweptSegment own = SegmentOverSubStep(self, sm, s, i, ss.t0, ss.t1);
        for (int p = 0; p < partnerCount; ++p) {
            const Math::LineSegment2D pStart = SegmentAtStart(partner, pm, p, i, ps.t0);
            const Math::LineSegment2D pEnd = SegmentAtEnd(partner, pm, p, ps.t1);
            selfSide.SetShapes(ShapeKind::Segment, ShapeKind::Segment, SegmentUserValue(self, s),
                               SegmentUserValue(partner, p));
            SweepSegmentPass(ss, rem, own.start.pointA, own.start.pointB, own.end.pointA, own.end.pointB, own.aEnd,
                             own.bEnd, pStart.pointA, pStart.pointB, selfSide.approached, selfSide);
            // hitSelf is the same flag that selfSide holds by reference. While a pass has it set,
            // the partner's mirrored pass is skipped for this pair and for each later one.
            if (hitSelf)
                continue;
            // The partner's frame-local segment, placed at the frame's end (fraction 1) to give
            // the kernel its end points.
            const Math::LineSegment2D& pLocal = *partner.frameLineSegments[p];
            partnerSide.SetShapes(ShapeKind::Segment, ShapeKind::Segment, SegmentUserValue(partner, p),
                                  SegmentUserValue(self, s));
            // Roles swapped: the partner's segment sweeps from pStart to pEnd under its own
            // SubStepMotion ps, against self's segment at the sub-step's end (own.end).
            SweepSegmentPass(ps, rem, pStart.pointA, pStart.pointB, pEnd.pointA, pEnd.pointB,
                             pm.Place(pLocal.pointA, 1.0f), pm.Place(pLocal.pointB, 1.0f), own.end.pointA,
                             own.end.pointB, partnerSide.approached, partnerSide);
        }
    }
    // Comes after every pair, so that it is handed both sides together with all four of the
    // caller's outputs.
    FinishMovingCall(selfSide, partnerSide, tSelf, tPartner, hitSelf, hitPartner);
}

// Self's segments against the partner's circles. Self tests its segment at the sub-step's end
// against each circle centred where that circle was at the sub-step's start. Unless self was hit,
// the partner's circle then sweeps from c0 to c1 against that same end segment.
void SweepLineSegmentsAgainstCircles(DynamicObject& self, DynamicObject& partner, const uint8_t*, float dt, float i,
                                     float& tSelf, float& tPartner, int32_t n, bool& hitSelf, bool& hitPartner)
{
    const FrameMotion sm = MotionOf(self);
    const FrameMotion pm = MotionOf(partner);
    const SubStepMotion ss(sm, dt, i, n);
    const SubStepMotion ps(pm, dt, i, n);
    // Unlike rem in the segment test, this spans from the end of sub-step i to the frame's end.
    // For example, n = 4, dt = 0.25, i = 2 gives (4 − 2)·0.25 = 0.5.
    const float remEnd = (static_cast<float>(n) - i) * dt;
    self.interpolatedPosition = sm.Origin(ss.t1);
    partner.interpolatedPosition = pm.Origin(ps.t1);

    GeometrySide selfSide(self, tSelf, hitSelf);
    GeometrySide partnerSide(partner, tPartner, hitPartner);
    const int selfCount = self.FrameLineSegmentCount();
    const int partnerCount = partner.FrameCircleCount();
    for (int s = 0; s < selfCount; ++s) {
        const Math::LineSegment2D end = SegmentAtEnd(self, sm, s, ss.t1);
        for (int c = 0; c < partnerCount; ++c) {
            const Vector2D c0 = CircleCentreAtStart(partner, pm, c, i, ps.t0);
            const Vector2D c1 = CircleCentreAtEnd(partner, pm, c, ps.t1);
            // The radius comes from the frame-local circle, since only the centre is moved through
            // the sub-step.
            const Math::Circle2D& local = *partner.frameCircles[c];
            selfSide.SetShapes(ShapeKind::Circle, ShapeKind::Segment, SegmentUserValue(self, s),
                               CircleUserValue(partner, c));
            SweepSegmentCirclePass(ss, remEnd, end.pointA, end.pointB, c0, local.radius, selfSide.approached, selfSide);
            if (hitSelf)
                continue;
            partnerSide.SetShapes(ShapeKind::Segment, ShapeKind::Circle, CircleUserValue(partner, c),
                                  SegmentUserValue(self, s));
            // pm.Place(local.center, 1.0f) is the circle's centre at the frame's end, passed in
            // beside its sub-step start and end centres.
            SweepCircleSegmentPass(ps, end.pointA, end.pointB, c0, c1, pm.Place(local.center, 1.0f), local.radius,
                                   partnerSide.approached, partnerSide);
        }
    }
    FinishMovingCall(selfSide, partnerSide, tSelf, tPartner, hitSelf, hitPartner);
}

// Circles against circles, both moving. There is no n: the sub-step bounds come from i and dt
// alone, and interpolatedPosition is left untouched.
void SweepCirclesAgainstCircles(DynamicObject& self, DynamicObject& partner, const uint8_t*, float dt, float i,
                                float& tSelf, float& tPartner, bool& hitSelf, bool& hitPartner)
{
    const FrameMotion sm = MotionOf(self);
    const FrameMotion pm = MotionOf(partner);
    // Sub-step i covers (i − 1)·dt to i·dt. For example, i = 2 and dt = 0.25 give 0.25 to 0.5.
    const float t0 = (i - 1.0f) * dt;
    const float t1 = i * dt;

    GeometrySide selfSide(self, tSelf, hitSelf);
    GeometrySide partnerSide(partner, tPartner, hitPartner);
    const int selfCount = self.FrameCircleCount();
    const int partnerCount = partner.FrameCircleCount();
    for (int a = 0; a < selfCount; ++a) {
        const Vector2D a0 = CircleCentreAtStart(self, sm, a, i, t0);
        const Vector2D a1 = CircleCentreAtEnd(self, sm, a, t1);
        const Math::Circle2D& aLocal = *self.frameCircles[a];
        for (int b = 0; b < partnerCount; ++b) {
            const Vector2D b0 = CircleCentreAtStart(partner, pm, b, i, t0);
            const Vector2D b1 = CircleCentreAtEnd(partner, pm, b, t1);
            const Math::Circle2D& bLocal = *partner.frameCircles[b];
            selfSide.SetShapes(ShapeKind::Circle, ShapeKind::Circle, CircleUserValue(self, a),
                               CircleUserValue(partner, b));
            // Self's circle sweeps from a0 to a1 against the partner's circle held at b0, the
            // sub-step's start. Self's frame-local centre placed at t0 and its stored old centre
            // go in as the last two points.
            SweepCirclePass(a0, a1, aLocal.radius, b0, bLocal.radius, sm.Place(aLocal.center, t0),
                            self.oldCircles[a].center, selfSide.approached, selfSide);
            if (hitSelf)
                continue;
            partnerSide.SetShapes(ShapeKind::Circle, ShapeKind::Circle, CircleUserValue(partner, b),
                                  CircleUserValue(self, a));
            // In the mirrored pass the partner's circle sweeps from b0 to b1 against self's circle
            // at a1, the sub-step's end. Its frame-local centre is placed at t1, not t0.
            SweepCirclePass(b0, b1, bLocal.radius, a1, aLocal.radius, pm.Place(bLocal.center, t1),
                            partner.oldCircles[b].center, partnerSide.approached, partnerSide);
        }
    }
    FinishMovingCall(selfSide, partnerSide, tSelf, tPartner, hitSelf, hitPartner);
}

// Self's segments sweep over the sub-step against the partner's stored old segments, which do not
// move. The step count is read from self.interpolationSteps instead of being passed in.
bool SweepLineSegmentsAgainstIdleLineSegments(DynamicObject& self, DynamicObject& partner, const uint8_t*, float dt,
                                              float i, float& t)
{
    const FrameMotion sm = MotionOf(self);
    const int n = self.interpolationSteps;
    const SubStepMotion ss(sm, dt, i, n);
    // The same span as in the moving segment test: from the start of sub-step i to the frame's
    // end.
    const float rem = (static_cast<float>(n) - i + 1.0f) * dt;
    self.interpolatedPosition = sm.Origin(ss.t1);

    return SweepAgainstIdle(self, partner, t, [&](GeometrySide& selfSide) {
        const int selfCount = self.FrameLineSegmentCount();
        const int partnerCount = partner.FrameLineSegmentCount();
        for (int s = 0; s < selfCount; ++s) {
            const SweptSegment own = SegmentOverSubStep(self, sm, s, i, ss.t0, ss.t1);
            for (int p = 0; p < partnerCount; ++p) {
                // The idle partner's segments are read from oldLineSegments as they are stored,
                // not placed through a motion.
                const Math::LineSegment2D& held = partner.oldLineSegments[p];
                selfSide.SetShapes(ShapeKind::Segment, ShapeKind::Segment, SegmentUserValue(self, s),
                                   SegmentUserValue(partner, p));
                SweepSegmentPass(ss, rem, own.start.pointA, own.start.pointB, own.end.pointA, own.end.pointB, own.aEnd,
                                 own.bEnd, held.pointA, held.pointB, selfSide.approached, selfSide);
            }
        }
    });
}

// Self's segments, placed at the sub-step's end, against the partner's stored old circles. No
// remaining time is passed to this kernel.
bool SweepLineSegmentsAgainstIdleCircles(DynamicObject& self, DynamicObject& partner, const uint8_t*, float dt, float i,
                                         float& t)
{
    const FrameMotion sm = MotionOf(self);
    const SubStepMotion ss(sm, dt, i, self.interpolationSteps);
    self.interpolatedPosition = sm.Origin(ss.t1);

    return SweepAgainstIdle(self, partner, t, [&](GeometrySide& selfSide) {
        const int selfCount = self.FrameLineSegmentCount();
        const int partnerCount = partner.FrameCircleCount();
        for (int s = 0; s < selfCount; ++s) {
            const Math::LineSegment2D end = SegmentAtEnd(self, sm, s, ss.t1);
            for (int c = 0; c < partnerCount; ++c) {
                const Math::Circle2D& held = partner.oldCircles[c];
                selfSide.SetShapes(ShapeKind::Circle, ShapeKind::Segment, SegmentUserValue(self, s),
                                   CircleUserValue(partner, c));
                SweepSegmentAgainstCircle(ss, end.pointA, end.pointB, held.center, held.radius, selfSide);
            }
        }
    });
}

// Self's circles against the partner's stored old segments. This test does not write
// interpolatedPosition.
bool SweepCirclesAgainstIdleLineSegments(DynamicObject& self, DynamicObject& partner, const uint8_t*, float dt, float i,
                                         float& t)
{
    const FrameMotion sm = MotionOf(self);
    const SubStepMotion ss(sm, dt, i, self.interpolationSteps);

    return SweepAgainstIdle(self, partner, t, [&](GeometrySide& selfSide) {
        const int selfCount = self.FrameCircleCount();
        const int partnerCount = partner.FrameLineSegmentCount();
        for (int c = 0; c < selfCount; ++c) {
            const Vector2D d = CircleCentreAtStart(self, sm, c, i, ss.t0);
            const Vector2D d1 = CircleCentreAtEnd(self, sm, c, ss.t1);
            const Math::Circle2D& local = *self.frameCircles[c];
            // The centre at the frame's end, handed in beside the sub-step's end centre d1.
            const Vector2D dEnd = sm.Place(local.center, 1.0f);
            for (int s = 0; s < partnerCount; ++s) {
                const Math::LineSegment2D& held = partner.oldLineSegments[s];
                selfSide.SetShapes(ShapeKind::Segment, ShapeKind::Circle, CircleUserValue(self, c),
                                   SegmentUserValue(partner, s));
                SweepCircleAgainstSegment(ss, d, local.radius, d1, dEnd, held.pointA, held.pointB, selfSide);
            }
        }
    });
}

// Circles against idle circles. As in the moving circle test, the sub-step bounds come from i and
// dt alone, and interpolatedPosition is not written.
bool SweepCirclesAgainstIdleCircles(DynamicObject& self, DynamicObject& partner, const uint8_t*, float dt, float i,
                                    float& t)
{
    const FrameMotion sm = MotionOf(self);
    const float t0 = (i - 1.0f) * dt;
    const float t1 = i * dt;

    return SweepAgainstIdle(self, partner, t, [&](GeometrySide& selfSide) {
        const int selfCount = self.FrameCircleCount();
        const int partnerCount = partner.FrameCircleCount();
        for (int c = 0; c < selfCount; ++c) {
            const Vector2D d = CircleCentreAtStart(self, sm, c, i, t0);
            const Vector2D d1 = CircleCentreAtEnd(self, sm, c, t1);
            const Math::Circle2D& local = *self.frameCircles[c];
            const Vector2D dEnd = sm.Place(local.center, 1.0f);
            for (int b = 0; b < partnerCount; ++b) {
                const Math::Circle2D& held = partner.oldCircles[b];
                selfSide.SetShapes(ShapeKind::Circle, ShapeKind::Circle, CircleUserValue(self, c),
                                   CircleUserValue(partner, b));
                // Self's stored old centre goes in beside its start, sub-step-end and frame-end
                // centres. The partner's circle stays at its old centre.
                SweepCircleAgainstCircle(d, local.radius, d1, dEnd, self.oldCircles[c].center, held.center, held.radius,
                                         selfSide);
            }
        }
    });
}
} // namespace Collision2D
