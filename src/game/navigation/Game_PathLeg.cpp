/*
 * Stores a route segment with its squared length and unit direction, and judges progress by
 * distance from the start rather than by projection onto the segment.
 */
#include "game/navigation/Game_PathLeg.h"

PathLeg::PathLeg() : squaredLength(0.0f), startX(0.0f), startY(0.0f), endX(0.0f), endY(0.0f), direction() { }

void PathLeg::Set(float x1, float y1, float x2, float y2)
{
    const float dx = x1 - x2;
    const float dy = y1 - y2;
    squaredLength = dx * dx + dy * dy;
    startX = x1;
    startY = y1;
    endX = x2;
    endY = y2;
    direction = Math::Vector3D(x2 - x1, y2 - y1);
    direction.NormalizePlanar();
}

bool PathLeg::IsPassed(float x, float y) const
{
    const float dx = startX - x;
    const float dy = startY - y;
    return dx * dx + dy * dy >= squaredLength;
}
