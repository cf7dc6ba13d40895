/*
 * Models a 2D viewing wedge from an apex: LookAt or Rotate set a unit facing, UpdateEdges derives
 * the two edge vectors and their inward normals from it, and the containment tests check an offset
 * from the apex against both normals. Edges and normals change only through Rotate and LookAt, so
 * a cone must be aimed before it is tested.
 */
#include "game/navigation/Game_VisionCone.h"

#include "math/Math_Constants.h"

#include <cmath>

VisionCone::VisionCone() : VisionCone(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f) { }

VisionCone::VisionCone(float x, float y, float inset_, float spread_, float reachOffset_, float /*extra*/)
    : apexX(x), apexY(y), inset(inset_), halfWidth(spread_ - inset_), spread(spread_), reachOffset(reachOffset_)
{
}

void VisionCone::UpdateEdges()
{
    // Example: spread 100, inset 50, reach offset 0 and facing (1, 0) give ahead 100, half-width
    // 50, edges (100, 50) and (100, -50) and normals (50, -100) and (50, 100).
    const float ahead = spread + reachOffset;
    const float nx = -facing.y;
    const float ny = facing.x;
    edge1 = Math::Vector3D(ahead * facing.x + halfWidth * nx, ahead * facing.y + halfWidth * ny);
    edge2 = Math::Vector3D(ahead * facing.x - halfWidth * nx, ahead * facing.y - halfWidth * ny);
    normal1 = Math::Vector3D(edge1.y, -edge1.x);
    normal2 = Math::Vector3D(-edge2.y, edge2.x);
}

void VisionCone::Rotate(float degrees)
{
    const float a = degrees * Math::kDegreesToRadians;
    const float c = std::cos(a);
    const float s = std::sin(a);
    const float x = facing.x * c - facing.y * s;
    const float y = facing.x * s + facing.y * c;
    facing = Math::Vector3D(x, y);
    facing.NormalizePlanar();
    UpdateEdges();
}

void VisionCone::LookAt(float x, float y)
{
    facing = Math::Vector3D(x - apexX, y - apexY);
    facing.NormalizePlanar();
    UpdateEdges();
}

bool VisionCone::InsideOffset(float dx, float dy) const
{
    const float side1 = normal1.x * dx + normal1.y * dy;
    const float side2 = normal2.x * dx + normal2.y * dy;
    return side1 >= 0.0f && side2 >= 0.0f;
}

bool VisionCone::ContainsPoint(float x, float y)
{
    scratch = Math::Vector3D(x - apexX, y - apexY);
    return InsideOffset(scratch.x, scratch.y);
}

bool VisionCone::ContainsCircle(float x, float y, float r)
{
    Math::Vector3D u(x - apexX, y - apexY);
    u.NormalizePlanar();
    const float ax = x + r * -u.y - apexX;
    const float ay = y + r * u.x - apexY;
    const float bx = x + r * u.y - apexX;
    const float by = y + r * -u.x - apexY;
    return InsideOffset(ax, ay) || InsideOffset(bx, by);
}
