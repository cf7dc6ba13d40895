#ifndef COLLISION_SWEPTTESTS_H
#define COLLISION_SWEPTTESTS_H

// The swept shape tests between dynamic objects, one sub-step per call.
//
// The pair driver (CollideWithDynamicObject, Collision_PairTests.h) calls them once per
// sub-step i of n, dt = 1 / n, after setting the fractions to NoContactTime at the start
// of the sub-step and clearing the hit flags before each call:
//
//   both moved:    SweepLineSegmentsAgainstLineSegments(self, partner, ...)
//                  SweepLineSegmentsAgainstCircles(self, partner, ...)
//                  SweepLineSegmentsAgainstCircles(partner, self, ...)  (roles swapped)
//                  SweepCirclesAgainstCircles(self, partner, ...)
//   partner idle:  SweepLineSegmentsAgainstIdleLineSegments, SweepLineSegmentsAgainstIdleCircles,
//                  SweepCirclesAgainstIdleLineSegments, SweepCirclesAgainstIdleCircles
//
// Each writes its contacts into the working LNS_C / CIR_C slots of both objects' current
// DGEO_C (results.PendingGeometryResult()) and commits them; the driver fills and commits
// the DGEO_C itself. `layer` is handed through and not read. Each object's shapes are
// those of its current collision frame; the tests write the objects' interpolatedPosition
// and interpolated shape lists (scratch).

#include <cstdint>

namespace Collision2D {
class DynamicObject;

void SweepLineSegmentsAgainstLineSegments(DynamicObject& self, DynamicObject& partner, const uint8_t* layer, float dt,
                                          float i, float& tSelf, float& tPartner, int32_t n, bool& hitSelf,
                                          bool& hitPartner);

// Self's segments against the partner's circles.
void SweepLineSegmentsAgainstCircles(DynamicObject& self, DynamicObject& partner, const uint8_t* layer, float dt,
                                     float i, float& tSelf, float& tPartner, int32_t n, bool& hitSelf,
                                     bool& hitPartner);

void SweepCirclesAgainstCircles(DynamicObject& self, DynamicObject& partner, const uint8_t* layer, float dt, float i,
                                float& tSelf, float& tPartner, bool& hitSelf, bool& hitPartner);

// Self moved, the partner did not; t is self's contact fraction. Each returns whether
// self was hit (also by a contact that the merge rule dropped).
bool SweepLineSegmentsAgainstIdleLineSegments(DynamicObject& self, DynamicObject& partner, const uint8_t* layer,
                                              float dt, float i, float& t);
bool SweepLineSegmentsAgainstIdleCircles(DynamicObject& self, DynamicObject& partner, const uint8_t* layer, float dt,
                                         float i, float& t);
bool SweepCirclesAgainstIdleLineSegments(DynamicObject& self, DynamicObject& partner, const uint8_t* layer, float dt,
                                         float i, float& t);
bool SweepCirclesAgainstIdleCircles(DynamicObject& self, DynamicObject& partner, const uint8_t* layer, float dt,
                                    float i, float& t);
} // namespace Collision2D

#endif
