/*
 * Runs the narrow-phase test between two dynamic objects of one layer and records the first
 * contact in the results of both objects. CollideWithDynamicObject picks a path by which objects
 * moved. Each path splits the frame into n equal sub-steps and runs the swept or idle shape tests.
 * At the first sub-step with a hit it poses both objects, writes each object's id and owner into
 * the other's result, and commits both pending geometry results. CollideBoundingRectangles instead
 * moves both rotated bounding rectangles through the same sub-steps and commits a rectangle result
 * to both at the first overlap.
 */
#include "collision2d/Collision_PairTests.h"

#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_FrameMotion.h"
#include "collision2d/Collision_IdleTests.h"
#include "collision2d/Collision_Rect.h"
#include "collision2d/Collision_SubStep.h"
#include "collision2d/Collision_SweptTests.h"

namespace Collision2D {
namespace {
// Poses the object at frame fraction T, where 0 is the old pose. The position comes from its frame
// motion; the orientation is the old orientation plus T times the frame's orientation delta.
void SetContactPose(DynamicObject& object, float T)
{
    const FrameMotion m = MotionOf(object);
    DGEO_C& geo = object.results.PendingGeometryResult();
    geo.contactPosition = m.Origin(T);
    geo.contactOrientation = object.oldOrientation + object.orientationDelta * T;
}

// Used for an object treated as idle: its contact pose is the pose it started the frame with.
void SetOldPose(DynamicObject& object)
{
    DGEO_C& geo = object.results.PendingGeometryResult();
    geo.contactPosition = object.oldPosition;
    geo.contactOrientation = object.oldOrientation;
}

// Each object's pending result names the other by its id under this layer's number and by its
// owner. Both results are committed together, so here a contact lands in both objects.
void CommitIdentities(DynamicObject& self, DynamicObject& partner, uint8_t layer)
{
    DGEO_C& mine = self.results.PendingGeometryResult();
    mine.id = partner.ContactId(layer);
    mine.partnerOwner = partner.owner;
    DGEO_C& theirs = partner.results.PendingGeometryResult();
    theirs.id = self.ContactId(layer);
    theirs.partnerOwner = self.owner;
    self.results.CommitGeometryResult();
    partner.results.CommitGeometryResult();
}

void BothMoved(DynamicObject& self, DynamicObject& partner, const uint8_t* layer)
{
    // The finer of the two objects' sub-step counts is used; a count of zero or less means no test
    // at all.
    const int32_t n =
        self.interpolationSteps > partner.interpolationSteps ? self.interpolationSteps : partner.interpolationSteps;
    if (n < 1)
        return;
    const float dt = 1.0f / static_cast<float>(n);
    for (int32_t step = 1; step <= n; ++step) {
        const float i = static_cast<float>(step);
        // Reset for each sub-step. The flags each sweep raises are folded into s and p, then
        // cleared before the next sweep.
        float tSelf = NoContactTime;
        float tPartner = NoContactTime;
        bool s = false;
        bool p = false;
        bool hs = false;
        bool hp = false;
        SweepLineSegmentsAgainstLineSegments(self, partner, layer, dt, i, tSelf, tPartner, n, hs, hp);
        s = s || hs;
        p = p || hp;
        hs = hp = false;
        SweepLineSegmentsAgainstCircles(self, partner, layer, dt, i, tSelf, tPartner, n, hs, hp);
        s = s || hs;
        p = p || hp;
        hs = hp = false;
        // Roles are reversed so the partner's segments meet self's circles. The time and flag
        // arguments are swapped to match, so the partner's results still land in tPartner and p.
        SweepLineSegmentsAgainstCircles(partner, self, layer, dt, i, tPartner, tSelf, n, hp, hs);
        s = s || hs;
        p = p || hp;
        hs = hp = false;
        SweepCirclesAgainstCircles(self, partner, layer, dt, i, tSelf, tPartner, hs, hp);
        s = s || hs;
        p = p || hp;

        if (s) {
            // Turns the sub-step's local fraction into a frame fraction: for n = 4, step 3 and
            // tSelf = 0.5, T = 2 * 0.25 + 0.25 * 0.5 = 0.625.
            const float T = (i - 1.0f) * dt + dt * tSelf;
            SetContactPose(self, T);
            // When only self reports a hit, the partner is posed at self's time too; when both
            // report, each keeps its own time.
            if (!p)
                SetContactPose(partner, T);
        }
        if (p) {
            const float T = (i - 1.0f) * dt + dt * tPartner;
            SetContactPose(partner, T);
            if (!s)
                SetContactPose(self, T);
        }
        // The first sub-step with any hit ends the test, and later sub-steps are never examined.
        if (s || p) {
            CommitIdentities(self, partner, *layer);
            return;
        }
    }
}

void SelfMoved(DynamicObject& self, DynamicObject& partner, const uint8_t* layer)
{
    const int32_t n = self.interpolationSteps;
    if (n < 1)
        return;
    const float dt = 1.0f / static_cast<float>(n);
    for (int32_t step = 1; step <= n; ++step) {
        const float i = static_cast<float>(step);
        float t = NoContactTime;
        // All four run, so that a contact of one kind does not hide another kind
        // at the same fraction.
        const bool r1 = SweepLineSegmentsAgainstIdleLineSegments(self, partner, layer, dt, i, t);
        const bool r2 = SweepLineSegmentsAgainstIdleCircles(self, partner, layer, dt, i, t);
        const bool r3 = SweepCirclesAgainstIdleLineSegments(self, partner, layer, dt, i, t);
        const bool r4 = SweepCirclesAgainstIdleCircles(self, partner, layer, dt, i, t);
        if (r1 || r2 || r3 || r4) {
            SetContactPose(self, (i - 1.0f) * dt + dt * t);
            // The idle partner is reported where it started the frame.
            SetOldPose(partner);
            CommitIdentities(self, partner, *layer);
            return;
        }
    }
}

void NeitherMoved(DynamicObject& self, DynamicObject& partner, const uint8_t* layer)
{
    // Only self's idle flag is checked, not the partner's.
    if (!self.updateOnIdle)
        return;
    const bool r1 = IdleSegmentsSegments(self, partner, layer);
    const bool r2 = IdleSegmentsCircles(self, partner, layer);
    const bool r3 = IdleCirclesSegments(self, partner, layer);
    const bool r4 = IdleCirclesCircles(self, partner, layer);
    if (!(r1 || r2 || r3 || r4))
        return;
    SetOldPose(self);
    SetOldPose(partner);
    CommitIdentities(self, partner, *layer);
}
} // namespace

// Chooses the path by movement alone. The case where only the partner moved falls to NeitherMoved,
// so callers pass the moving object as self.
void CollideWithDynamicObject(DynamicObject& self, DynamicObject& partner, const uint8_t* layer)
{
    if (self.moved && partner.moved)
        BothMoved(self, partner, layer);
    else if (self.moved)
        SelfMoved(self, partner, layer);
    else
        NeitherMoved(self, partner, layer);
}

void CollideBoundingRectangles(DynamicObject& self, DynamicObject& partner, const uint8_t* layer)
{
    // With no overlap, the interpolated rectangles end as the last sub-step's rectangles. At an
    // overlap they keep the previous sub-step's rectangles, or the old ones if the first sub-step
    // overlaps. When n < 1 they stay the old rectangles.
    self.interpolatedBoundingRectangle = self.oldBoundingRectangle;
    partner.interpolatedBoundingRectangle = partner.oldBoundingRectangle;
    const int32_t n =
        self.interpolationSteps > partner.interpolationSteps ? self.interpolationSteps : partner.interpolationSteps;
    if (n < 1)
        return;
    const float dt = 1.0f / static_cast<float>(n);
    const FrameMotion sm = MotionOf(self);
    const FrameMotion pm = MotionOf(partner);
    for (int32_t step = 1; step <= n; ++step) {
        // Fractions run dt, 2dt and so on up to 1 (for n = 4: 0.25, 0.5, 0.75, 1), so the old pose
        // itself is not tested.
        const float t = static_cast<float>(step) * dt;
        self.interpolatedPosition = sm.Origin(t);
        partner.interpolatedPosition = pm.Origin(t);
        // Each rectangle at its object's pose of this sub-step, rotated about the
        // object's own origin (the rule of the old and current world rectangles).
        OrvRect rSelf;
        OrvRect rPartner;
        RotateRectangle(self.boundingRectangle, rSelf, self.interpolatedPosition.x, self.interpolatedPosition.y,
                        sm.Angle(t));
        RotateRectangle(partner.boundingRectangle, rPartner, partner.interpolatedPosition.x,
                        partner.interpolatedPosition.y, pm.Angle(t));
        OrvRect overlap;
        // Both objects get the same overlap rectangle; each gets its own pose at t and the other's
        // id and owner.
        if (IntersectRectangles(rSelf, rPartner, overlap)) {
            BRECT_C& mine = self.results.PendingRectangleResult();
            mine.rectangleIntersection = overlap;
            mine.id = partner.ContactId(*layer);
            mine.contactPosition = self.interpolatedPosition;
            mine.contactOrientation = self.oldOrientation + t * self.orientationDelta;
            mine.partnerOwner = partner.owner;
            BRECT_C& theirs = partner.results.PendingRectangleResult();
            theirs.rectangleIntersection = overlap;
            theirs.id = self.ContactId(*layer);
            theirs.contactPosition = partner.interpolatedPosition;
            theirs.contactOrientation = partner.oldOrientation + t * partner.orientationDelta;
            theirs.partnerOwner = self.owner;
            self.results.CommitRectangleResult();
            partner.results.CommitRectangleResult();
            return;
        }
        self.interpolatedBoundingRectangle = rSelf;
        partner.interpolatedBoundingRectangle = rPartner;
    }
}
} // namespace Collision2D
