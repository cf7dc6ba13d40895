#pragma once

#include "math/Math_IntersectionCode.h"
#include "math/Math_Vector2D.h"

namespace Core {
class File;
}

namespace Math {

class LineSegment2D;

class Circle2D {
public:
    Vector2D center;
    float radius;

    Circle2D() : center(), radius(1.0f) { }
    Circle2D(const Vector2D& center_, float radius_) : center(center_), radius(radius_) { }
    Circle2D(const Circle2D&) = default;
    Circle2D& operator=(const Circle2D&) = default;

    // 2 apart, 3 this inside the other, 15 two points, 19 identical, 26 the other
    // inside this, 27 touching from inside, 28 touching from outside (point in [0]).
    IntersectionCode IntersectCircle(const Circle2D& other, Vector2D points[2]) const;
    // The segment's IntersectCircle against this circle.
    IntersectionCode IntersectLineSegment(const LineSegment2D& segment, Vector2D points[2]) const;

    // Stream form: centre (8 bytes) then radius (4 bytes).
    void Save(Core::File& file) const;
    void Load(Core::File& file);
};

} // namespace Math
