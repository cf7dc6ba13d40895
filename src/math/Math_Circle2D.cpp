/*
 * Intersects this circle with another circle, hands segment tests to LineSegment2D, and streams a
 * circle as its centre followed by its radius; points are written only for the codes that name
 * them.
 */
#include "math/Math_Circle2D.h"

#include "math/Math_LineSegment2D.h"

#include <cmath>

namespace Math {

IntersectionCode Circle2D::IntersectCircle(const Circle2D& other, Vector2D points[2]) const
{
    const float r1 = radius;
    const float r2 = other.radius;
    const Vector2D between = other.center - center;
    const float dist2 = between.Dot(between);
    const float d = std::sqrt(dist2);

    // Containment is tested first; two identical circles pass both containment tests and reach the
    // Collinear check.
    if (r2 + d < r1)
        return OtherInside;
    if (d + r1 < r2)
        return Inside;
    if (center == other.center && r1 == r2)
        return Collinear;

    // Concentric pairs were settled above, so d is not 0 from here on.
    const float difference = r1 - r2;
    const float sum = r1 + r2;
    const float differenceSquared = difference * difference;
    const float sumSquared = sum * sum;
    Vector2D u = between;
    u.Normalize();
    // Touching from inside needs an exact float equality of the squared distance and the squared
    // radius difference, so near misses fall through to the later cases.
    if (dist2 == differenceSquared) {
        const float a = (dist2 + r1 * r1 - r2 * r2) / (2.0f * d);
        points[0] = center + a * u;
        return TouchingInside;
    }
    if (dist2 > sumSquared)
        return Outside;
    // a is the distance from this centre along u to the chord's midpoint, and h is half the chord:
    // for r1 = r2 = 5 and d = 6, a = 3 and h = 4.
    const float a = (dist2 + r1 * r1 - r2 * r2) / (2.0f * d);
    if (dist2 == sumSquared) {
        points[0] = center + a * u;
        return TouchingOutside;
    }
    const float h = std::sqrt(r1 * r1 - a * a);
    Vector2D n(-between.y, between.x);
    n.Normalize();
    const Vector2D mid = center + a * u;
    points[0] = mid + h * n;
    points[1] = mid - h * n;
    return TwoPoints;
}

IntersectionCode Circle2D::IntersectLineSegment(const LineSegment2D& segment, Vector2D points[2]) const
{
    return segment.IntersectCircle(*this, points);
}

} // namespace Math

#include "core/Core_File.h"

namespace Math {

void Circle2D::Save(Core::File& file) const
{
    center.Save(file);
    file.WriteFloat(radius);
}

void Circle2D::Load(Core::File& file)
{
    center.Load(file);
    radius = file.ReadFloat();
}

} // namespace Math
