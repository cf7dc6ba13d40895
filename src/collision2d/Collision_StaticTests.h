#ifndef COLLISION_STATICTESTS_H
#define COLLISION_STATICTESTS_H

// Swept tests of a moving dynamic object against one static shape of its layer.
//
// The layer's static step calls them for every dynamic object with a current frame that
// moved and whose collisionType is 1, once per static shape and frame (the layer's tested
// marks), with a pointer to the layer's number:
//     SweepAgainstStaticCircle(object, circle, &layerNumber);
//     SweepAgainstStaticLineSegment(object, segment, &layerNumber);
// Each cuts the object's frame motion into its interpolationSteps sub-steps, tests all of
// the object's segments and circles against the shape, and at the first sub-step with a
// contact writes one record (results.PendingCircleResult() or
// PendingLineSegmentResult()) and commits it. The static shape gets nothing.

#include <cstdint>

namespace Collision2D {
class DynamicObject;
class StaticCollisionCircle;
class StaticCollisionLineSegment;

void SweepAgainstStaticCircle(DynamicObject& self, const StaticCollisionCircle& circle, const uint8_t* layer);
void SweepAgainstStaticLineSegment(DynamicObject& self, const StaticCollisionLineSegment& segment,
                                   const uint8_t* layer);
} // namespace Collision2D

#endif
