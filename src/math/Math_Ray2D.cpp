/*
 * Intersections of a 2-D ray with a circle and with another ray. The circle tests solve the
 * quadratic in t that CircleQuadratic gives and keep only roots with t >= 0. The ray test treats
 * crossing rays by their parameters and parallel ones by whether they share a line and how their
 * origins lie along it.
 */
#include "math/Math_Ray2D.h"

#include "math/Internal_ShapeArithmetic.h"
#include "math/Math_Circle2D.h"
#include "math/Math_LineSegment2D.h"

#include <cmath>

namespace Math {

using Internal::Cross;
using Internal::ParameterAlong;

IntersectionCode Ray2D::IntersectCircle(const Circle2D& circle, Vector2D points[2]) const
{
    const Internal::Quadratic q = Internal::CircleQuadratic(origin, direction, circle.center, circle.radius);
    if (q.disc < 0.0f)
        return NoIntersection;
    if (q.disc == 0.0f) {
        // A ray that only touches reports one point, not a tangent.
        const float t = -q.b / (2.0f * q.a);
        // The negated test also rejects a NaN t.
        if (!(t >= 0.0f))
            return NoIntersection;
        points[0] = origin + t * direction;
        return OnePoint;
    }
    const float root = std::sqrt(q.disc);
    // t1 takes the minus root, so when 2a is positive it is the nearer point.
    const float t1 = (-q.b - root) / (2.0f * q.a);
    const float t2 = (root - q.b) / (2.0f * q.a);
    if (t1 >= 0.0f) {
        points[0] = origin + t1 * direction;
        if (t2 >= 0.0f) {
            points[1] = origin + t2 * direction;
            return TwoPoints;
        }
        return OnePoint;
    }
    // Only the farther root is ahead of the origin.
    if (t2 >= 0.0f) {
        // The origin lies inside the circle: the exit point.
        points[0] = origin + t2 * direction;
        return OnePoint;
    }
    return NoIntersection;
}

bool Ray2D::TangentPoint(const Circle2D& circle, Vector2D& point) const
{
    const Internal::Quadratic q = Internal::CircleQuadratic(origin, direction, circle.center, circle.radius);
    // A near-zero discriminant counts here, so a slightly negative one still yields a touching
    // point.
    if (!IsNearZero(q.disc))
        return false;
    const float t = -q.b / (2.0f * q.a);
    if (!(t >= 0.0f))
        return false;
    point = origin + t * direction;
    return true;
}

IntersectionCode Ray2D::IntersectRay(const Ray2D& other, Vector2D& point, LineSegment2D& overlapSegment,
                                     Ray2D& overlapRay) const
{
    const Vector2D& o1 = origin;
    const Vector2D& r1 = direction;
    const Vector2D& o2 = other.origin;
    const Vector2D& r2 = other.direction;
    const Vector2D o2o1 = o2 - o1;
    const float k = Cross(r1, r2);
    // Only a cross product outside the tolerance band counts as crossing; nearly parallel rays go
    // to the parallel cases.
    if (k > kTolerance || k < -kTolerance) {
        const float t = Cross(o2o1, r2) / k;
        const float s = Cross(o2o1, r1) / k;
        // t is the parameter along this ray and s along the other; both must be ahead of their
        // origins.
        if (t < 0.0f || s < 0.0f)
            return NoIntersection;
        point = o1 + t * r1;
        return Intersecting;
    }
    const float offset = r1.y * o2o1.x - r1.x * o2o1.y;
    // Exact test: any non-zero offset puts the other origin off this ray's line.
    if (offset != 0.0f)
        return ParallelApart;

    const float l = ParameterAlong(o1, o2, r2); // this origin along the other ray
    const float m = ParameterAlong(o2, o1, r1); // the other origin along this ray
    const float dot = r1.Dot(r2);
    const bool sameWay = dot > 0.0f;
    if (l > 0.0f) {
        if (sameWay) {
            overlapRay = *this;
            return RaysSameWay;
        }
        overlapSegment = LineSegment2D(o1, o2);
        return RaysFacing;
    }
    if (m > 0.0f) {
        if (sameWay) {
            overlapRay = other;
            return RaysSameWay;
        }
        overlapSegment = LineSegment2D(o1, o2);
        return RaysFacing;
    }
    // With neither origin ahead on the other ray, the rays share only an origin that sits at
    // parameter 0.
    if (l == 0.0f) {
        point = o1;
        return Intersecting;
    }
    if (m == 0.0f) {
        point = o2;
        return Intersecting;
    }
    return CollinearApart;
}

} // namespace Math
