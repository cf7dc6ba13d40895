#ifndef VELMORA_GAME_STEERINGMOTION_H
#define VELMORA_GAME_STEERINGMOTION_H

#include "math/Math_Vector3D.h"

// The kinematic record of every moving character: a position with a unit heading that
// is turned gradually towards a desired direction, then advanced. Headings and
// directions are planar vectors (z caches the length of x, y).
class SteeringMotion {
public:
    SteeringMotion(); // all zero, speed factor 1
    SteeringMotion(float x, float y, float radius, float slowingRadius);

    // Turns the heading towards the desired direction by factor (0..1).
    void Blend(float factor);
    void AddForce(float fx, float fy, float factor);
    // Steps sideways: left along the desired direction turned by +90 degrees, right the
    // other way.
    void Strafe(float left, float right, float factor);
    // Nothing when (x, y) is exactly the position (not even the target changes).
    void SeekTo(float x, float y, float factor);
    void FleeFrom(float x, float y, float factor);
    // Swerves around the circle when the look point ahead comes near it; flees it when
    // already touching.
    void AvoidCircle(float cx, float cy, float circleRadius, float lookDistance, float lookExtra, float factor);
    // Arrival slow-down: full speed until within about 31.6 slowing radii of the target,
    // never below a tenth.
    void UpdateSpeedFactor();
    void Move(float step);
    void MoveSlowing(float step);
    bool IsWithinDistance(float x, float y, float distance) const;

    float positionX;
    float positionY;
    float targetX;
    float targetY;
    float radius;
    float slowingRadius;
    float speedFactor;
    Math::Vector3D heading;
    Math::Vector3D desired;
    Math::Vector3D steer;
};

#endif
