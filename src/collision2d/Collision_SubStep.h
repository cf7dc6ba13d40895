#ifndef COLLISION_SUBSTEP_H
#define COLLISION_SUBSTEP_H

// Bookkeeping shared by the swept tests between dynamic objects: one object's side of
// one test call. It merges the contacts a kernel reports into the working LNS_C / CIR_C
// slots of the object's current DGEO_C (the entry at geometryCount), mirrors a slot into
// the other object's results and commits what the call wrote.
//
// The merge rule, per object and sub-step (fraction c, 2.0 at the start of a sub-step):
//   a contact later than c is dropped (the hit flag is still set);
//   an earlier one sets c and drops every contact written before in the sub-step;
//   an equal one commits the slot written before it in this call and takes the next.
// A contact at the end of the sub-step (ContactRule::Always) is never dropped.
//
// Only a slot that this call actually wrote is committed ahead of a contact at the same
// fraction; a slot of the other kind, or one an earlier call already committed, is left
// alone, so no unwritten record is ever counted.

#include <cstdint>

#include "collision2d/Collision_FrameMotion.h"
#include "collision2d/Collision_ResultRecords.h"
#include "collision2d/Collision_SweptProcedures.h"
#include "math/Math_LineSegment2D.h"

namespace Collision2D {
class DynamicObject;

enum class ShapeKind { Segment = 0, Circle = 1 };

// The motion of a dynamic object this frame (its pose fields as the per-frame update
// left them).
FrameMotion MotionOf(const DynamicObject& object);

// The start pose of sub-step i: the old-pose world copy in the first sub-step,
// otherwise the local shape placed at t0 (about the pivot, the same rule).
Math::LineSegment2D SegmentAtStart(const DynamicObject& object, const FrameMotion& motion, int k, float i, float t0);
Math::Vector2D CircleCentreAtStart(const DynamicObject& object, const FrameMotion& motion, int k, float i, float t0);
// The shape placed at t1 and written into its interpolated entry.
Math::LineSegment2D SegmentAtEnd(DynamicObject& object, const FrameMotion& motion, int k, float t1);
Math::Vector2D CircleCentreAtEnd(DynamicObject& object, const FrameMotion& motion, int k, float t1);

// An own segment over sub-step i: where it starts and ends the sub-step (the end
// written into its interpolated entry) and its end points at the end of the frame,
// where penetrations are measured.
struct SweptSegment {
    Math::LineSegment2D start;
    Math::LineSegment2D end;
    Math::Vector2D aEnd;
    Math::Vector2D bEnd;
};
SweptSegment SegmentOverSubStep(DynamicObject& object, const FrameMotion& motion, int k, float i, float t0, float t1);

int32_t SegmentUserValue(const DynamicObject& object, int k);
int32_t CircleUserValue(const DynamicObject& object, int k);

class GeometrySide : public ContactSink {
public:
    GeometrySide(DynamicObject& object, float& fraction, bool& hit);

    // Which shapes the next kernel reports on: the slot kind is that of the other
    // object's shape, the own kind that of this object's shape.
    void SetShapes(ShapeKind slotKind, ShapeKind ownKind, int32_t ownUserValue, int32_t otherUserValue);

    void Contact(const ContactReport& contact) override;

    // This side's working slot receives the mirror of the other side's last written
    // slot: same points and penetration, negated normals, the two user values
    // exchanged.
    void ReceiveMirror(const GeometrySide& source);
    // Commits the slot this call wrote or received (once).
    void CommitWritten();

    bool Wrote() const { return wrote; }
    DynamicObject& Object() const { return object; }

    bool approached = false;

private:
    SHAPE_C& Working(ShapeKind kind) const;

    DynamicObject& object;
    float& fraction;
    bool& hit;
    ShapeKind slotKind = ShapeKind::Segment;
    ShapeKind ownKind = ShapeKind::Segment;
    int32_t ownUserValue = 0;
    int32_t otherUserValue = 0;
    bool pending[2] = {false, false};
    bool wrote = false;
    ShapeKind lastKind = ShapeKind::Segment; // kind of the slot written last
    ShapeKind lastOwnKind = ShapeKind::Segment;
};

// End of a call between two moving objects: the flagging by the approach flags, the
// mirror of the one side that wrote into the other, and the commits.
void FinishMovingCall(GeometrySide& self, GeometrySide& partner, float& tSelf, float& tPartner, bool& hitSelf,
                      bool& hitPartner);
// End of a call of a moving object against an idle one.
void FinishIdleCall(GeometrySide& self, GeometrySide& partner);
} // namespace Collision2D

#endif
