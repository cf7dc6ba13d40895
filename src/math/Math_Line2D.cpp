/*
 * Intersects infinite lines with lines, circles and rays, and measures angles, parallelism and
 * perpendicularity between directions. The parallel cases use a near-zero cross product, and an
 * exact offset check then tells a coincident line from a parallel one.
 */
#include "math/Math_Line2D.h"

#include "math/Internal_ShapeArithmetic.h"
#include "math/Math_Circle2D.h"
#include "math/Math_Ray2D.h"

#include <cmath>

namespace Math {

using Internal::Cross;

namespace {

// Both directions are normalised, the cosine goes through ClampedCosine before acos, and the
// radians are turned into degrees.
float AngleInDegrees(const Vector2D& first, const Vector2D& second)
{
    const Vector2D u = first.Normalized();
    const Vector2D v = second.Normalized();
    const float cosine = u.Dot(v) / (u.Length() * v.Length());
    return std::acos(Internal::ClampedCosine(cosine)) * kRadiansToDegrees;
}

} // namespace

IntersectionCode Line2D::IntersectLine(const Line2D& other, Vector2D& out) const
{
    const Vector2D p2p1 = other.point - point;
    const float k = Cross(direction, other.direction);
    if (IsNearZero(k)) {
        const float offset = direction.y * p2p1.x - direction.x * p2p1.y;
        // Only an exactly zero offset of the other line's point from this line counts as the same
        // line.
        return offset != 0.0f ? ParallelApart : Collinear;
    }
    // t is the parameter along this direction. For example, the x axis along (1, 0) against a line
    // through (2, 5) along (0, 1) gives k = 1 and t = 2, so out is (2, 0).
    const float t = Cross(p2p1, other.direction) / k;
    out = point + t * direction;
    return Intersecting;
}

IntersectionCode Line2D::IntersectCircle(const Circle2D& circle, Vector2D points[2]) const
{
    const Internal::Quadratic q = Internal::CircleQuadratic(point, direction, circle.center, circle.radius);
    if (q.disc < 0.0f)
        return NoIntersection;
    // Tangency here needs an exactly zero discriminant, whereas TangentPoint accepts a near-zero
    // one.
    if (q.disc == 0.0f) {
        const float t = -q.b / (2.0f * q.a);
        points[0] = point + t * direction;
        return Tangent;
    }
    const float root = std::sqrt(q.disc);
    // t1 is the smaller root when q.a is positive.
    const float t1 = (-q.b - root) / (2.0f * q.a);
    const float t2 = (root - q.b) / (2.0f * q.a);
    points[0] = point + t1 * direction;
    points[1] = point + t2 * direction;
    return Intersecting;
}

bool Line2D::TangentPoint(const Circle2D& circle, Vector2D& out) const
{
    const Internal::Quadratic q = Internal::CircleQuadratic(point, direction, circle.center, circle.radius);
    if (!IsNearZero(q.disc))
        return false;
    const float t = -q.b / (2.0f * q.a);
    out = point + t * direction;
    return true;
}

IntersectionCode Line2D::IntersectRay(const Ray2D& ray, Vector2D& out) const
{
    const Vector2D op1 = ray.origin - point;
    const float k = Cross(direction, ray.direction);
    if (IsNearZero(k)) {
        const float offset = direction.y * op1.x - direction.x * op1.y;
        return offset != 0.0f ? ParallelApart : Collinear;
    }
    // c is the parameter along the ray; a negative value puts the crossing behind the ray's
    // origin.
    const float c = Cross(op1, direction) / k;
    if (c < 0.0f)
        return NoIntersection;
    out = ray.origin + c * ray.direction;
    return Intersecting;
}

bool Line2D::IsPerpendicular(const Vector2D& otherDirection) const
{
    const float dot = direction.Dot(otherDirection);
    return IsNearZero(dot);
}

bool Line2D::IsParallel(const Vector2D& otherDirection) const
{
    return IsNearZero(Internal::Cross(direction, otherDirection));
}

float Line2D::AngleTo(const Line2D& other) const
{
    return AngleInDegrees(direction, other.direction);
}

float Line2D::AngleTo(const Ray2D& other) const
{
    return AngleInDegrees(direction, other.direction);
}

} // namespace Math
