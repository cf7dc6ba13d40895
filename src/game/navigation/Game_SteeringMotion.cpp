/*
 * Each steering call sets the desired vector, and Blend then turns the unit heading part way
 * towards it. Move or MoveSlowing then advance the position along the heading; MoveSlowing also
 * scales the step by the speed factor that SeekTo refreshes.
 */
#include "game/navigation/Game_SteeringMotion.h"

SteeringMotion::SteeringMotion() : SteeringMotion(0.0f, 0.0f, 0.0f, 0.0f) { }

SteeringMotion::SteeringMotion(float x, float y, float radius_, float slowingRadius_)
    : positionX(x), positionY(y), targetX(0.0f), targetY(0.0f), radius(radius_), slowingRadius(slowingRadius_),
      speedFactor(1.0f), heading(), desired(), steer()
{
}

void SteeringMotion::Blend(float factor)
{
    // Example: heading (1, 0), desired (0, 1) and factor 0.5 give (0.5, 0.5), normalised to about
    // (0.71, 0.71); factor 1 takes the desired direction outright.
    desired.NormalizePlanar();
    steer = desired - heading;
    steer.ScalePlanar(factor);
    heading += steer;
    heading.NormalizePlanar();
}

void SteeringMotion::AddForce(float fx, float fy, float factor)
{
    desired.x += fx;
    desired.y += fy;
    Blend(factor);
}

void SteeringMotion::Strafe(float left, float right, float factor)
{
    // Side is desired turned +90 degrees; AddForce and Strafe add to whatever desired vector the
    // previous call left.
    Math::Vector3D side(-desired.y, desired.x);
    side.NormalizePlanar();
    desired.x += left * side.x - right * side.x;
    desired.y += left * side.y - right * side.y;
    Blend(factor);
}

void SteeringMotion::SeekTo(float x, float y, float factor)
{
    if (x == positionX && y == positionY)
        return;
    desired = Math::Vector3D(x - positionX, y - positionY);
    targetX = x;
    targetY = y;
    UpdateSpeedFactor();
    Blend(factor);
}

void SteeringMotion::FleeFrom(float x, float y, float factor)
{
    if (x == positionX && y == positionY)
        return;
    desired = Math::Vector3D(positionX - x, positionY - y);
    targetX = x;
    targetY = y;
    Blend(factor);
}

void SteeringMotion::AvoidCircle(float cx, float cy, float circleRadius, float lookDistance, float lookExtra,
                                 float factor)
{
    const float ahead = lookDistance + lookExtra;
    const float lookX = positionX + heading.x * ahead;
    const float lookY = positionY + heading.y * ahead;
    // The look point counts as near when it lies within lookDistance - radius + circleRadius of
    // the circle's centre.
    const float margin = lookDistance - radius + circleRadius;
    const float dx = lookX - cx;
    const float dy = lookY - cy;
    if (dx * dx + dy * dy > margin * margin)
        return;
    if (IsWithinDistance(cx, cy, circleRadius + radius)) {
        FleeFrom(cx, cy, factor);
        return;
    }
    // Otherwise the desired direction points from the circle's centre through the look point,
    // pushing the heading sideways off the circle.
    desired = Math::Vector3D(dx, dy);
    Blend(factor);
}

void SteeringMotion::UpdateSpeedFactor()
{
    const float dx = targetX - positionX;
    const float dy = targetY - positionY;
    // Example: slowing radius 1 and distance 20 give a = 0.4; distance 10 gives 0.1; distance 5 is
    // pinned at 0.1.
    const float a = 0.001f * (dx * dx + dy * dy) / (slowingRadius * slowingRadius);
    if (a >= 1.0f)
        speedFactor = 1.0f;
    else if (a >= 0.1f)
        speedFactor = a;
    else
        speedFactor = 0.1f; // also for 0 / 0 (on the target with a slowing radius of 0)
}

void SteeringMotion::Move(float step)
{
    positionX += heading.x * step;
    positionY += heading.y * step;
}

void SteeringMotion::MoveSlowing(float step)
{
    const float distance = speedFactor * step;
    positionX += heading.x * distance;
    positionY += heading.y * distance;
}

bool SteeringMotion::IsWithinDistance(float x, float y, float distance) const
{
    const float dx = x - positionX;
    const float dy = y - positionY;
    return dx * dx + dy * dy <= distance * distance;
}
