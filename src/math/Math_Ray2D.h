#pragma once

#include "math/Math_IntersectionCode.h"
#include "math/Math_Vector2D.h"

namespace Math {

class Circle2D;
class LineSegment2D;

// A half-line: the points origin + t * direction for t >= 0. The direction is not
// normalised; its length is free.
class Ray2D {
public:
    Vector2D origin;
    Vector2D direction;

    Ray2D() = default;
    Ray2D(const Vector2D& origin_, const Vector2D& direction_) : origin(origin_), direction(direction_) { }
    Ray2D(const Ray2D&) = default;
    Ray2D& operator=(const Ray2D&) = default;

    // 1, 14 (also for a ray that only touches) or 15 (nearer first).
    IntersectionCode IntersectCircle(const Circle2D& circle, Vector2D points[2]) const;
    bool TangentPoint(const Circle2D& circle, Vector2D& point) const;
    // 0 (point), 1, 20, 21, 22 facing (overlap segment between the origins),
    // 23 same way (overlap ray).
    IntersectionCode IntersectRay(const Ray2D& other, Vector2D& point, LineSegment2D& overlapSegment,
                                  Ray2D& overlapRay) const;
};

} // namespace Math
