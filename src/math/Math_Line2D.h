#pragma once

#include "math/Math_IntersectionCode.h"
#include "math/Math_Vector2D.h"

namespace Math {

class Circle2D;
class Ray2D;

// An infinite line through point along direction (not normalised).
class Line2D {
public:
    Vector2D point;
    Vector2D direction;

    Line2D() = default;
    Line2D(const Vector2D& point_, const Vector2D& direction_) : point(point_), direction(direction_) { }
    Line2D(const Line2D&) = default;
    Line2D& operator=(const Line2D&) = default;

    // 0 (point), 19 same line, 20 parallel.
    IntersectionCode IntersectLine(const Line2D& other, Vector2D& point) const;
    // 0 two points, 1, 13 tangent.
    IntersectionCode IntersectCircle(const Circle2D& circle, Vector2D points[2]) const;
    bool TangentPoint(const Circle2D& circle, Vector2D& point) const;
    // 0 (point), 1, 19 the ray lies on the line, 20 parallel.
    IntersectionCode IntersectRay(const Ray2D& ray, Vector2D& point) const;
    // The dot, respectively cross, product of this direction and another (a line's or a
    // ray's) within +-eps: rays and lines share these tests through their directions.
    bool IsPerpendicular(const Vector2D& otherDirection) const;
    bool IsParallel(const Vector2D& otherDirection) const;
    // Degrees, 0 to 180.
    float AngleTo(const Line2D& other) const;
    float AngleTo(const Ray2D& other) const;
};

} // namespace Math
