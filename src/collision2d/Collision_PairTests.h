#ifndef COLLISION_PAIRTESTS_H
#define COLLISION_PAIRTESTS_H

// Pair tests between two dynamic objects of one layer.
//
// The layer's pair step calls, for every object with a current frame and every slot in
// its candidate list (self = that object, partner = the object at the slot), with a
// pointer to the layer's number:
//     self.collisionType == 0                 -> CollideBoundingRectangles(self, partner, &n)
//     self 1 and partner 1                    -> CollideWithDynamicObject(self, partner, &n)
//     self 1 and partner 0                    -> CollideBoundingRectangles(self, partner, &n)
// The layer puts a pair into the list of an object that moved whenever either moved, so
// self is the moving one when there is one.
//
// CollideWithDynamicObject sub-steps the frame: both moved -> the four swept tests per
// sub-step; self moved alone -> the four tests against an idle partner; neither moved ->
// the four idle tests (only with self's updateOnIdle). At the first sub-step with a
// contact it completes the current DGEO_C of both objects (contact pose, partner id and
// owner) and commits both.
//
// CollideBoundingRectangles places both world rectangles at the pose of each sub-step
// and records a BRECT_C in both objects at the first overlap of at least one unit.

#include <cstdint>

namespace Collision2D {
class DynamicObject;

void CollideWithDynamicObject(DynamicObject& self, DynamicObject& partner, const uint8_t* layer);
void CollideBoundingRectangles(DynamicObject& self, DynamicObject& partner, const uint8_t* layer);
} // namespace Collision2D

#endif
