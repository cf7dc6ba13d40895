/*
 * Builds a waypoint's look point from its centre and destination, and tests whether a point lies
 * within size plus margin of the centre.
 */
#include "game/navigation/Game_PathWaypoint.h"

PathWaypoint::PathWaypoint() : x(0.0f), y(0.0f), size(0.0f), lookX(0.0f), lookY(0.0f), direction() { }

PathWaypoint::PathWaypoint(float centreX, float centreY, float size_, float targetX, float targetY, float lookAhead)
    : x(centreX), y(centreY), size(size_), direction(targetX - centreX, targetY - centreY)
{
    direction.NormalizePlanar();
    // Example: size 2, lookAhead 1.5 and a target due east put the look point 3 units east of the
    // centre.
    lookX = x + direction.x * size * lookAhead;
    lookY = y + direction.y * size * lookAhead;
}

bool PathWaypoint::Contains(float px, float py, float margin) const
{
    const float reach = size + margin;
    const float dx = px - x;
    const float dy = py - y;
    return reach * reach >= dx * dx + dy * dy;
}
