#include "game/navigation/Game_OrientedRect.h"

#include <algorithm>

namespace {

// Whether the projections [min, max] of the circle and of the rectangle on one axis are
// apart, each measured from origin.
bool Separated(float axisX, float axisY, float originX, float originY, float cx, float cy, float r,
               const OrientedRect::Corner (&corners)[4])
{
    auto project = [&](float px, float py) { return (px - originX) * axisX + (py - originY) * axisY; };
    const float c1 = project(cx + r * axisX, cy + r * axisY);
    const float c2 = project(cx - r * axisX, cy - r * axisY);
    const float circleMin = std::min(c1, c2);
    const float circleMax = std::max(c1, c2);
    float rectMin = project(corners[0].x, corners[0].y);
    float rectMax = rectMin;
    for (int i = 1; i < 4; ++i) {
        const float p = project(corners[i].x, corners[i].y);
        rectMin = std::min(rectMin, p);
        rectMax = std::max(rectMax, p);
    }
    return circleMin > rectMax || rectMin > circleMax;
}

} // namespace

OrientedRect::OrientedRect(float x, float y, float halfWidth_, float halfHeight_)
    : centerX(x), centerY(y), halfWidth(halfWidth_), halfHeight(halfHeight_), axisX(1.0f, 0.0f), axisY(0.0f, 1.0f)
{
    const float sx[4] = {-halfWidth, -halfWidth, halfWidth, halfWidth};
    const float sy[4] = {halfHeight, -halfHeight, halfHeight, -halfHeight};
    for (int i = 0; i < 4; ++i) {
        corners[i].x = centerX + sx[i] * axisX.x + sy[i] * axisY.x;
        corners[i].y = centerY + sx[i] * axisX.y + sy[i] * axisY.y;
    }
}

bool OrientedRect::OverlapsCircle(float x, float y, float r) const
{
    // A circle centred on the rectangle's centre gives a zero first axis; both
    // projections then collapse to 0 and the world axes decide.
    Math::Vector3D axis1(x - centerX, y - centerY);
    axis1.NormalizePlanar();
    if (Separated(axis1.x, axis1.y, x, y, x, y, r, corners))
        return false;
    if (Separated(axisX.x, axisX.y, centerX, centerY, x, y, r, corners))
        return false;
    if (Separated(axisY.x, axisY.y, centerX, centerY, x, y, r, corners))
        return false;
    return true;
}
