#pragma once

#include "math/Math_IntersectionCode.h"
#include "math/Math_Vector2D.h"

namespace Core {
class File;
}

namespace Math {

class Circle2D;
class Line2D;
class Ray2D;

// A segment from pointA to pointB. Its direction pointB - pointA is recomputed by
// every test and never normalised: its length enters the tests as it is.
// Outputs that a result code does not name are left untouched.
class LineSegment2D {
public:
    Vector2D pointA;
    Vector2D pointB;

    LineSegment2D() = default;
    LineSegment2D(const Vector2D& a, const Vector2D& b) : pointA(a), pointB(b) { }
    LineSegment2D(const LineSegment2D&) = default;
    LineSegment2D& operator=(const LineSegment2D&) = default;

    Vector2D Direction() const { return pointB - pointA; }

    // 0 crossing (point), 1, 19 collinear overlap (overlap), 20 parallel, 21 collinear
    // apart. A parallel pair counts as collinear while the unnormalised offset product
    // lies within +-1, so a long segment takes in a slightly offset one.
    IntersectionCode IntersectLineSegment(const LineSegment2D& other, Vector2D& point, LineSegment2D& overlap) const;
    // The same codes without outputs; here only an exactly zero offset is collinear.
    static IntersectionCode ClassifyLineSegment(const LineSegment2D& first, const LineSegment2D& second);
    // 1, 13 tangent, 14 one point, 15 two points (nearer first).
    IntersectionCode IntersectCircle(const Circle2D& circle, Vector2D points[2]) const;
    bool TangentPoint(const Circle2D& circle, Vector2D& point) const;
    // 0 (point), 1, 19 (overlap), 20 or 21.
    IntersectionCode IntersectRay(const Ray2D& ray, Vector2D& point, LineSegment2D& overlap) const;
    // 0 (point), 1, 19 or 20.
    IntersectionCode IntersectLine(const Line2D& line, Vector2D& point) const;

    bool IsPerpendicular(const LineSegment2D& other) const;
    bool IsParallel(const LineSegment2D& other) const;
    bool IsAligned(const LineSegment2D& other) const;
    // Radians, 0 to pi.
    float AngleTo(const LineSegment2D& other) const;

    // Stream form: pointA then pointB, 16 bytes.
    void Save(Core::File& file) const;
    void Load(Core::File& file);
};

} // namespace Math
