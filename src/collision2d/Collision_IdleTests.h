#ifndef COLLISION_IDLETESTS_H
#define COLLISION_IDLETESTS_H

// Contact tests for objects that did not move this frame: the shapes are intersected
// where they stand (the old-pose world shapes, equal to the current ones), once, and
// every contact is written with a penetration of 0.
//
// Between two still dynamic objects (called by CollideWithDynamicObject, always all four
// in this order, when the owner A did not move and has updateOnIdle set):
//     IdleSegmentsSegments, IdleSegmentsCircles, IdleCirclesSegments, IdleCirclesCircles
// Each intersecting pair of shapes gives one record in A's pending DGEO_C and its mirror
// in B's, both committed at once; the caller then completes and commits the two DGEO_C
// records when any test returned true.
//
// Against a static shape (called by the layer for a still object with updateOnIdle set
// and collisionType 1): IdleStaticLineSegment, IdleStaticCircle write all contacts of the
// object with the shape into one record of its static-segment or static-circle results
// and commit it when there was at least one.
//
// Normals are computed from the world shapes and point towards the record's owner's
// side as the table of each test says.

#include <cstdint>

namespace Collision2D {
class DynamicObject;
class StaticCollisionCircle;
class StaticCollisionLineSegment;

bool IdleSegmentsSegments(DynamicObject& a, DynamicObject& b, const uint8_t* layer);
bool IdleSegmentsCircles(DynamicObject& a, DynamicObject& b, const uint8_t* layer);
bool IdleCirclesSegments(DynamicObject& a, DynamicObject& b, const uint8_t* layer);
bool IdleCirclesCircles(DynamicObject& a, DynamicObject& b, const uint8_t* layer);

bool IdleStaticLineSegment(DynamicObject& a, const StaticCollisionLineSegment& segment, const uint8_t* layer);
bool IdleStaticCircle(DynamicObject& a, const StaticCollisionCircle& circle, const uint8_t* layer);
} // namespace Collision2D

#endif
