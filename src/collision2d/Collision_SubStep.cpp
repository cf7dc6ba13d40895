/*
 * Places a dynamic object's local shapes along its frame motion for each sub-step, and keeps one
 * object's side of a swept test between two dynamic objects. MotionOf copies the pose fields once;
 * the placement helpers then put a segment or circle at a sub-step's start or end, writing each
 * end placement into the object's interpolated entries. GeometrySide is the ContactSink for one
 * object: Contact merges reports into the working slots of the object's pending geometry record,
 * ReceiveMirror copies the other side's last slot in reverse, and CommitWritten commits what is
 * pending. FinishMovingCall or FinishIdleCall must run after all of a call's kernels.
 */
#include "collision2d/Collision_SubStep.h"

#include "collision2d/Collision_DynamicObject.h"

namespace Collision2D {
FrameMotion MotionOf(const DynamicObject& object)
{
    FrameMotion m;
    m.oldPosition = object.oldPosition;
    m.motionDelta = object.motionDelta;
    m.offset = object.offset;
    m.oldOrientation = object.oldOrientation;
    m.orientationDelta = object.orientationDelta;
    return m;
}

// i is the 1-based sub-step number, and callers pass an exact integer value. In the first sub-step
// the start pose is the stored old-pose world copy, not a placement at t0.
Math::LineSegment2D SegmentAtStart(const DynamicObject& object, const FrameMotion& motion, int k, float i, float t0)
{
    if (i == 1.0f)
        return object.oldLineSegments[k];
    const Math::LineSegment2D& local = *object.frameLineSegments[k];
    return Math::LineSegment2D(motion.Place(local.pointA, t0), motion.Place(local.pointB, t0));
}

Math::Vector2D CircleCentreAtStart(const DynamicObject& object, const FrameMotion& motion, int k, float i, float t0)
{
    if (i == 1.0f)
        return object.oldCircles[k].center;
    return motion.Place(object.frameCircles[k]->center, t0);
}

// Writing interpolatedLineSegments[k] means that after a sweep the entry holds the segment at the
// last t1 placed.
Math::LineSegment2D SegmentAtEnd(DynamicObject& object, const FrameMotion& motion, int k, float t1)
{
    const Math::LineSegment2D& local = *object.frameLineSegments[k];
    const Math::LineSegment2D placed(motion.Place(local.pointA, t1), motion.Place(local.pointB, t1));
    object.interpolatedLineSegments[k] = placed;
    return placed;
}

Math::Vector2D CircleCentreAtEnd(DynamicObject& object, const FrameMotion& motion, int k, float t1)
{
    const Math::Circle2D& local = *object.frameCircles[k];
    const Math::Vector2D centre = motion.Place(local.center, t1);
    object.interpolatedCircles[k] = Math::Circle2D(centre, local.radius);
    return centre;
}

// aEnd and bEnd are always placed at 1.0, the end of the frame, whatever sub-step this is; the
// kernels measure penetrations there.
SweptSegment SegmentOverSubStep(DynamicObject& object, const FrameMotion& motion, int k, float i, float t0, float t1)
{
    SweptSegment swept;
    swept.start = SegmentAtStart(object, motion, k, i, t0);
    swept.end = SegmentAtEnd(object, motion, k, t1);
    const Math::LineSegment2D& local = *object.frameLineSegments[k];
    swept.aEnd = motion.Place(local.pointA, 1.0f);
    swept.bEnd = motion.Place(local.pointB, 1.0f);
    return swept;
}

// currentCollisionFrame must be set, and k must lie within its segment list; the circle version
// has the same needs.
int32_t SegmentUserValue(const DynamicObject& object, int k)
{
    return object.currentCollisionFrame->lineSegments[k]->userValue;
}

int32_t CircleUserValue(const DynamicObject& object, int k)
{
    return object.currentCollisionFrame->circles[k]->userValue;
}

// fraction and hit are references to the caller's variables, so every GeometrySide built on them
// reads and updates the same earliest fraction and hit flag. The overlap threshold starts at the
// object's collision thickness.
GeometrySide::GeometrySide(DynamicObject& object_, float& fraction_, bool& hit_)
    : object(object_), fraction(fraction_), hit(hit_)
{
    threshold = object.collisionThickness;
}

void GeometrySide::SetShapes(ShapeKind slotKind_, ShapeKind ownKind_, int32_t ownUserValue_, int32_t otherUserValue_)
{
    slotKind = slotKind_;
    ownKind = ownKind_;
    ownUserValue = ownUserValue_;
    otherUserValue = otherUserValue_;
}

// Each call fetches the pending geometry record again from the object's results, and hands out
// that record's working slot for the kind.
SHAPE_C& GeometrySide::Working(ShapeKind kind) const
{
    DGEO_C& geo = object.results.PendingGeometryResult();
    if (kind == ShapeKind::Segment)
        return geo.WorkingLineSegment();
    return geo.WorkingCircle();
}

// hit is set before any report is dropped.
void GeometrySide::Contact(const ContactReport& c)
{
    hit = true;
    DGEO_C& geo = object.results.PendingGeometryResult();
    // k indexes pending by the slot kind, using ShapeKind's values: 0 for a segment, 1 for a
    // circle.
    const int k = static_cast<int>(slotKind);
    bool restart = false;
    if (c.rule == ContactRule::Earliest) {
        if (c.fraction > fraction)
            return;
        // A strictly earlier report restarts the record; an equal one keeps what was written. Once
        // fraction has been set above 1, the first Earliest report therefore always restarts.
        restart = c.fraction < fraction;
        if (restart)
            fraction = c.fraction;
    } else {
        // An Always touch restarts only while nothing has been kept (fraction above 1), and then
        // takes fraction 1. Otherwise it joins what is kept without moving fraction.
        restart = fraction > 1.0f;
        if (restart)
            fraction = 1.0f;
    }
    // A restart resets both counts of the record to zero, which also discards slots committed
    // earlier into it, and clears pending. An equal-fraction report first commits the pending slot
    // of its own kind, so that its working slot can be reused.
    if (restart) {
        geo.currentLineSegmentsNumber = 0;
        geo.currentCirclesNumber = 0;
        pending[0] = pending[1] = false;
    } else if (pending[k]) {
        if (slotKind == ShapeKind::Segment)
            geo.CommitLineSegmentResult();
        else
            geo.CommitCircleResult();
        pending[k] = false;
    }

    SHAPE_C& slot = Working(slotKind);
    // A report holds one or two points, so the count is clamped to 1..2 before copying. The normal
    // is the same for every point.
    const int count = c.count < 1 ? 1 : (c.count > 2 ? 2 : c.count);
    slot.numberOfIntersectedPoints = count;
    for (int p = 0; p < count; ++p) {
        slot.contactPoint[p] = c.points[p];
        slot.normal[p] = c.normal;
    }
    slot.penetrationDistance = c.penetration < 0.0f ? 0.0f : c.penetration;
    // userId names the other object's shape. The own shape's user value goes into entry 0 of the
    // id array that matches the own kind.
    slot.userId = static_cast<uint32_t>(otherUserValue);
    if (ownKind == ShapeKind::Segment)
        slot.myLineSegmentUserId[0] = ownUserValue;
    else
        slot.myCircleUserId[0] = ownUserValue;
    pending[k] = true;
    wrote = true;
    lastKind = slotKind;
    lastOwnKind = ownKind;
}

// source must have written at least once, so that lastKind and lastOwnKind name a real slot; both
// finish functions check Wrote() first. This side's slot kind is the source's own kind, because
// that shape is this side's partner.
void GeometrySide::ReceiveMirror(const GeometrySide& source)
{
    const SHAPE_C& from = source.Working(source.lastKind);
    // The receiving slot names the source's own shape; the receiver's own shape in
    // the contact is the one the source's slot names.
    const ShapeKind receiveKind = source.lastOwnKind;
    SHAPE_C& to = Working(receiveKind);
    // Points and penetration are copied, and normals are negated so they face this side. The count
    // is capped at 4 before copying.
    int count = from.numberOfIntersectedPoints;
    if (count > 4)
        count = 4;
    to.numberOfIntersectedPoints = count;
    for (int p = 0; p < count; ++p) {
        to.contactPoint[p] = from.contactPoint[p];
        to.normal[p] = -from.normal[p];
    }
    to.penetrationDistance = from.penetrationDistance;
    // The user values swap roles. The source's own shape becomes this slot's partner (userId), and
    // the source's partner becomes this side's own shape, stored under the kind of the source's
    // slot.
    const int32_t sourceOwn =
        source.lastOwnKind == ShapeKind::Segment ? from.myLineSegmentUserId[0] : from.myCircleUserId[0];
    to.userId = static_cast<uint32_t>(sourceOwn);
    if (source.lastKind == ShapeKind::Segment)
        to.myLineSegmentUserId[0] = static_cast<int32_t>(from.userId);
    else
        to.myCircleUserId[0] = static_cast<int32_t>(from.userId);
    // wrote is left unchanged, so a side that only received a mirror still reads as not having
    // written.
    pending[static_cast<int>(receiveKind)] = true;
}

// Clearing pending makes any second call commit nothing.
void GeometrySide::CommitWritten()
{
    DGEO_C& geo = object.results.PendingGeometryResult();
    if (pending[0])
        geo.CommitLineSegmentResult();
    if (pending[1])
        geo.CommitCircleResult();
    pending[0] = pending[1] = false;
}

// If only one side wrote, the other receives its mirror; if that other side also never approached,
// it is flagged as hit at time 1. If both wrote, nothing is mirrored and each commits its own
// slots. If neither wrote, nothing is committed.
void FinishMovingCall(GeometrySide& self, GeometrySide& partner, float& tSelf, float& tPartner, bool& hitSelf,
                      bool& hitPartner)
{
    const bool selfWrote = self.Wrote();
    const bool partnerWrote = partner.Wrote();
    if (selfWrote && !partnerWrote && !partner.approached) {
        hitPartner = true;
        tPartner = 1.0f;
        partner.ReceiveMirror(self);
    } else if (partnerWrote && !selfWrote && !self.approached) {
        hitSelf = true;
        tSelf = 1.0f;
        self.ReceiveMirror(partner);
    } else if (selfWrote && !partnerWrote) {
        partner.ReceiveMirror(self);
    } else if (partnerWrote && !selfWrote) {
        self.ReceiveMirror(partner);
    }
    self.CommitWritten();
    partner.CommitWritten();
}

// The idle partner only ever receives a mirror. Nothing happens, and nothing is committed, unless
// the moving side wrote.
void FinishIdleCall(GeometrySide& self, GeometrySide& partner)
{
    if (!self.Wrote())
        return;
    partner.ReceiveMirror(self);
    self.CommitWritten();
    partner.CommitWritten();
}
} // namespace Collision2D
