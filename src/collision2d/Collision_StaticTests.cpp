/*
 * Runs a dynamic object's swept test against one static circle or segment and turns the kernels'
 * reports into one result record. SweepAgainstStaticCircle and SweepAgainstStaticLineSegment wrap
 * the kernels for their static kind in two lambdas and pass them to SweepSubSteps. SweepSubSteps
 * walks the sub-steps and feeds every report into one StaticRecordSink, which merges them into the
 * pending record by fraction. At the first sub-step with any report, FinishRecord fills in the
 * record's partner id and the object's pose at the contact time. The caller commits the record
 * only when SweepSubSteps returns true.
 */
#include "collision2d/Collision_StaticTests.h"

#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_StaticShape.h"
#include "collision2d/Collision_SubStep.h"
#include "collision2d/Collision_SweptProcedures.h"

namespace Collision2D {
using Math::Vector2D;

namespace {
// Gathers the contacts of one call into one record: up to four points at the
// earliest fraction found.
class StaticRecordSink : public ContactSink {
public:
    // The inherited threshold is ContactSink's overlap limit. Starting it at the object's
    // collision thickness means ContactSink::Overlap rejects any deeper overlap before it reaches
    // Contact.
    StaticRecordSink(SHAPE_C& record_, float threshold_) : record(record_) { threshold = threshold_; }

    void SetOwnShape(ShapeKind kind, int32_t userValue)
    {
        ownKind = kind;
        ownUserValue = userValue;
    }

    // Keeps only the reports at the earliest fraction seen, up to four points. hit is set before
    // any report is dropped, so even a losing report ends the sweep at this sub-step.
    void Contact(const ContactReport& c) override
    {
        hit = true;
        int& count = record.numberOfIntersectedPoints;
        // An end-of-sub-step touch counts at fraction 1. It restarts the record only while nothing
        // has been kept yet (t still above 1). Otherwise it is appended to what is kept, even when
        // that lies earlier.
        if (c.rule == ContactRule::Always) {
            if (t > 1.0f) {
                t = 1.0f;
                count = 1;
            } else {
                // The count saturates at four, so a fifth point is written over index 3 instead of
                // past it.
                count = count + 1 < 4 ? count + 1 : 4;
            }
            Write(count - 1, c.points[0], c.normal, c.penetration);
            return;
        }
        // Two-point report: an earlier fraction replaces the record with both points, and an equal
        // one appends both. With three points kept, an equal two-point report makes the count 4
        // and writes indices 2 and 3, replacing the third point.
        if (c.count == 2) {
            if (t > c.fraction) {
                t = c.fraction;
                count = 2;
            } else if (t == c.fraction) {
                count = count + 2 < 4 ? count + 2 : 4;
            } else {
                return;
            }
            Write(count - 2, c.points[0], c.normal, c.penetration);
            Write(count - 1, c.points[1], c.normal, c.penetration);
            return;
        }
        // One-point report, same rule: an earlier fraction restarts at one point, an equal one
        // appends, and a later one is dropped.
        if (t > c.fraction) {
            t = c.fraction;
            count = 1;
        } else if (t == c.fraction) {
            count = count + 1 < 4 ? count + 1 : 4;
        } else {
            return;
        }
        Write(count - 1, c.points[0], c.normal, c.penetration);
    }

    float t = NoContactTime;
    bool hit = false;

private:
    // penetrationDistance is a single value per record, so the last point written sets it; a
    // negative penetration is stored as 0. The own shape's user value goes into the segment or
    // circle user-id entry, chosen by the kind last given to SetOwnShape.
    void Write(int k, const Vector2D& point, const Vector2D& normal, float penetration)
    {
        record.contactPoint[k] = point;
        record.normal[k] = normal;
        record.penetrationDistance = penetration < 0.0f ? 0.0f : penetration;
        if (ownKind == ShapeKind::Segment)
            record.myLineSegmentUserId[k] = ownUserValue;
        else
            record.myCircleUserId[k] = ownUserValue;
    }

    SHAPE_C& record;
    ShapeKind ownKind = ShapeKind::Segment;
    int32_t ownUserValue = 0;
};

// T is the contact time as a fraction of the whole frame. Position and orientation are the
// object's pose at T; the orientation is interpolated linearly from oldOrientation.
void FinishRecord(const DynamicObject& self, const FrameMotion& motion, SHAPE_C& record,
                  const StaticCollisionShape& shape, uint8_t layer, float T)
{
    record.id = shape.ContactId(layer);
    record.contactPosition = motion.Origin(T);
    record.contactOrientation = self.oldOrientation + self.orientationDelta * T;
    record.userId = static_cast<uint32_t>(shape.userId);
    record.partnerOwner = shape.owner;
}

// Sweeps every own shape against one static shape, sub-step by sub-step; the first
// sub-step with a contact completes the pending record. sweepSegment(motion, ss,
// s, i, sink) and sweepCircle(motion, ss, c, i, sink) run the own segment s or own
// circle c against the static shape. True when a contact was recorded.
template <class SegmentSweep, class CircleSweep>
bool SweepSubSteps(DynamicObject& self, SHAPE_C& record, const StaticCollisionShape& shape, uint8_t layer,
                   SegmentSweep sweepSegment, CircleSweep sweepCircle)
{
    // n must be at least 1 (both callers check this), or dt would divide by zero.
    const int n = self.interpolationSteps;
    const float dt = 1.0f / static_cast<float>(n);
    const FrameMotion motion = MotionOf(self);
    // One sink serves every sub-step. Its t and hit are only read in the sub-step where the first
    // report arrives, because the loop returns there.
    StaticRecordSink sink(record, self.collisionThickness);
    const int segments = self.FrameLineSegmentCount();
    const int circles = self.FrameCircleCount();

    for (int step = 1; step <= n; ++step) {
        const float i = static_cast<float>(step);
        const SubStepMotion ss(motion, dt, i, n);
        // interpolatedPosition is set to this sub-step's end before the kernels run. The
        // end-of-sub-step placements also write the object's interpolated shape entries, so after
        // the sweep they hold the last sub-step tested.
        self.interpolatedPosition = motion.Origin(ss.t1);
        for (int s = 0; s < segments; ++s) {
            sink.SetOwnShape(ShapeKind::Segment, SegmentUserValue(self, s));
            sweepSegment(motion, ss, s, i, sink);
        }
        for (int c = 0; c < circles; ++c) {
            sink.SetOwnShape(ShapeKind::Circle, CircleUserValue(self, c));
            sweepCircle(motion, ss, c, i, sink);
        }
        if (sink.hit) {
            // Converts sub-step time to frame time. For example, n = 4, the third sub-step and
            // sink.t = 0.5 give (3 - 1) * 0.25 + 0.25 * 0.5 = 0.625.
            FinishRecord(self, motion, record, shape, layer, (i - 1.0f) * dt + dt * sink.t);
            return true;
        }
    }
    return false;
}
} // namespace

// layer is dereferenced, so it must point to the layer's number. A step count below 1, or a circle
// without geometry, tests nothing and leaves the pending record unused.
void SweepAgainstStaticCircle(DynamicObject& self, const StaticCollisionCircle& circle, const uint8_t* layer)
{
    if (self.interpolationSteps < 1 || circle.geometry == nullptr)
        return;
    const Vector2D centre = circle.geometry->center;
    const float radius = circle.geometry->radius;
    // The own segment is placed at the sub-step's end (t1) and the kernel traces it back over the
    // sub-step. The placement also updates the object's interpolated segment entry.
    auto sweepSegment = [&](const FrameMotion& motion, const SubStepMotion& ss, int s, float, ContactSink& sink) {
        const Math::LineSegment2D end = SegmentAtEnd(self, motion, s, ss.t1);
        SweepSegmentAgainstCircle(ss, end.pointA, end.pointB, centre, radius, sink);
    };
    // The own circle runs from its centre at the sub-step's start to its centre at t1. The kernel
    // measures a crossing's penetration from the end-of-frame centre and an overlap's from the
    // old-pose centre.
    auto sweepCircle = [&](const FrameMotion& motion, const SubStepMotion& ss, int c, float i, ContactSink& sink) {
        const Vector2D d = CircleCentreAtStart(self, motion, c, i, ss.t0);
        const Vector2D d1 = CircleCentreAtEnd(self, motion, c, ss.t1);
        const Math::Circle2D& local = *self.frameCircles[c];
        SweepCircleAgainstCircle(d, local.radius, d1, motion.Place(local.center, 1.0f), self.oldCircles[c].center,
                                 centre, radius, sink);
    };
    // The pending circle result is committed only when a contact was recorded.
    if (SweepSubSteps(self, self.results.PendingCircleResult(), circle, *layer, sweepSegment, sweepCircle))
        self.results.CommitCircleResult();
}

void SweepAgainstStaticLineSegment(DynamicObject& self, const StaticCollisionLineSegment& segment, const uint8_t* layer)
{
    if (self.interpolationSteps < 1 || segment.geometry == nullptr)
        return;
    const Vector2D za = segment.geometry->pointA;
    const Vector2D zb = segment.geometry->pointB;
    // Against a static segment, the own segment is given at both ends of the sub-step, together
    // with its end points at the end of the frame where penetrations are measured.
    auto sweepSegment = [&](const FrameMotion& motion, const SubStepMotion& ss, int s, float i, ContactSink& sink) {
        const SweptSegment own = SegmentOverSubStep(self, motion, s, i, ss.t0, ss.t1);
        SweepSegmentAgainstStaticSegment(ss, own.start.pointA, own.start.pointB, own.end.pointA, own.end.pointB,
                                         own.aEnd, own.bEnd, za, zb, sink);
    };
    auto sweepCircle = [&](const FrameMotion& motion, const SubStepMotion& ss, int c, float i, ContactSink& sink) {
        const Vector2D d = CircleCentreAtStart(self, motion, c, i, ss.t0);
        const Vector2D d1 = CircleCentreAtEnd(self, motion, c, ss.t1);
        const Math::Circle2D& local = *self.frameCircles[c];
        SweepCircleAgainstSegment(ss, d, local.radius, d1, motion.Place(local.center, 1.0f), za, zb, sink);
    };
    if (SweepSubSteps(self, self.results.PendingLineSegmentResult(), segment, *layer, sweepSegment, sweepCircle))
        self.results.CommitLineSegmentResult();
}
} // namespace Collision2D
