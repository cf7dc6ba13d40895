/*
 * Intersects and compares segments with segments, rays, lines and circles. Every test uses the
 * unnormalised direction pointB - pointA, so parameters 0 and 1 are the two ends, and WithinUnit
 * decides whether a crossing falls on the segment. The collinear segment cases go through SpanOf,
 * which picks the shorter segment and places its ends along the longer one. Save and Load stream
 * pointA and then pointB.
 */
#include "math/Math_LineSegment2D.h"

#include "math/Internal_ShapeArithmetic.h"
#include "math/Math_Circle2D.h"
#include "math/Math_Line2D.h"
#include "math/Math_Ray2D.h"

#include <cmath>

namespace Math {

using Internal::Cross;
using Internal::ParameterAlong;
using Internal::WithinUnit;

namespace {

// Which of the two segments is the short one for the collinear case, and where the
// short one's ends lie along the long one.
struct CollinearSpan {
    bool otherIsShort;
    bool startInside; // start of the short segment within the long one
    bool endInside;
};

// When the lengths are equal, this segment is taken as the short one. p1 and p2 place the short
// segment's ends along the long one, measured from its pointA.
CollinearSpan SpanOf(const LineSegment2D& self, const LineSegment2D& other)
{
    const Vector2D d1 = self.Direction();
    const Vector2D d2 = other.Direction();
    CollinearSpan span;
    span.otherIsShort = d2.Length() < d1.Length();
    const LineSegment2D& shortSeg = span.otherIsShort ? other : self;
    const LineSegment2D& longSeg = span.otherIsShort ? self : other;
    const Vector2D longDir = longSeg.Direction();
    const float p1 = ParameterAlong(shortSeg.pointA, longSeg.pointA, longDir);
    const float p2 = ParameterAlong(shortSeg.pointB, longSeg.pointA, longDir);
    span.startInside = WithinUnit(p1);
    span.endInside = WithinUnit(p2);
    return span;
}

} // namespace

IntersectionCode LineSegment2D::IntersectLineSegment(const LineSegment2D& other, Vector2D& point,
                                                     LineSegment2D& overlap) const
{
    const Vector2D d1 = Direction();
    const Vector2D d2 = other.Direction();
    const Vector2D a2a1 = other.pointA - pointA;
    const float c = Cross(d1, d2);
    // t runs along this segment and s along the other, each from its pointA. For example,
    // (0,0)-(2,0) against (1,-1)-(1,1) gives c = 4, t = 0.5 and s = 0.5, so the point is (1,0).
    if (c > kTolerance || c < -kTolerance) {
        const float t = Cross(a2a1, d2) / c;
        const float s = Cross(a2a1, d1) / c;
        if (WithinUnit(t) && WithinUnit(s)) {
            point = pointA + t * d1;
            return Intersecting;
        }
        return NoIntersection;
    }

    const float k = Cross(a2a1, d1);
    // The offset is a cross product with the unnormalised direction, so it grows with both the gap
    // and this segment's length.
    if (k < -1.0f || k > 1.0f)
        return ParallelApart;

    const CollinearSpan span = SpanOf(*this, other);
    // When both ends of the short segment lie on the long one, the short segment is the whole
    // overlap.
    if (span.startInside && span.endInside) {
        overlap = span.otherIsShort ? other : *this;
        return Collinear;
    }
    // The short segment is no longer than the long one, so with neither end inside the two share
    // no stretch.
    if (!span.startInside && !span.endInside)
        return CollinearApart;

    const float dot = d1.Dot(d2);
    // For parallel directions, a zero dot product happens only when one direction has zero length.
    if (dot == 0.0f)
        return CollinearApart;
    const bool sameWay = dot > 0.0f;
    // The overlap runs from the short segment's end inside the long one to the long
    // segment's end on the side of the short segment's other end.
    if (span.otherIsShort) {
        if (span.startInside)
            overlap = LineSegment2D(other.pointA, sameWay ? pointB : pointA);
        else
            overlap = LineSegment2D(other.pointB, sameWay ? pointA : pointB);
    } else {
        if (span.startInside)
            overlap = LineSegment2D(pointA, sameWay ? other.pointB : other.pointA);
        else
            overlap = LineSegment2D(pointB, sameWay ? other.pointA : other.pointB);
    }
    return Collinear;
}

IntersectionCode LineSegment2D::ClassifyLineSegment(const LineSegment2D& first, const LineSegment2D& second)
{
    const Vector2D d1 = first.Direction();
    const Vector2D d2 = second.Direction();
    const Vector2D a2a1 = second.pointA - first.pointA;
    // This is the same crossing test as in IntersectLineSegment, but it writes no outputs.
    const float c = Cross(d1, d2);
    if (c > kTolerance || c < -kTolerance) {
        const float t = Cross(a2a1, d2) / c;
        const float s = Cross(a2a1, d1) / c;
        return (WithinUnit(t) && WithinUnit(s)) ? Intersecting : NoIntersection;
    }
    const float k = Cross(a2a1, d1);
    if (k != 0.0f)
        return ParallelApart;
    const CollinearSpan span = SpanOf(first, second);
    if (span.startInside && span.endInside)
        return Collinear;
    if (!span.startInside && !span.endInside)
        return CollinearApart;
    const float dot = d1.Dot(d2);
    // With exactly one short end inside, only a zero-length direction turns the pair into
    // CollinearApart.
    return dot == 0.0f ? CollinearApart : Collinear;
}

IntersectionCode LineSegment2D::IntersectCircle(const Circle2D& circle, Vector2D points[2]) const
{
    const Vector2D d1 = Direction();
    const Internal::Quadratic q = Internal::CircleQuadratic(pointA, d1, circle.center, circle.radius);
    if (q.disc < 0.0f)
        return NoIntersection;
    // Tangency needs an exactly zero discriminant and a touching parameter that lies on the
    // segment.
    if (q.disc == 0.0f) {
        const float t = -q.b / (2.0f * q.a);
        if (!WithinUnit(t))
            return NoIntersection;
        points[0] = pointA + t * d1;
        return Tangent;
    }
    const float root = std::sqrt(q.disc);
    const float t1 = (-q.b - root) / (2.0f * q.a);
    const float t2 = (root - q.b) / (2.0f * q.a);
    // The roots are tried in order; when only one lies on the segment, points[0] holds it and
    // points[1] is left untouched.
    if (WithinUnit(t1)) {
        points[0] = pointA + t1 * d1;
        if (WithinUnit(t2)) {
            points[1] = pointA + t2 * d1;
            return TwoPoints;
        }
        return OnePoint;
    }
    if (WithinUnit(t2)) {
        points[0] = pointA + t2 * d1;
        return OnePoint;
    }
    return NoIntersection;
}

bool LineSegment2D::TangentPoint(const Circle2D& circle, Vector2D& point) const
{
    const Vector2D d1 = Direction();
    const Internal::Quadratic q = Internal::CircleQuadratic(pointA, d1, circle.center, circle.radius);
    if (!IsNearZero(q.disc))
        return false;
    const float t = -q.b / (2.0f * q.a);
    if (!WithinUnit(t))
        return false;
    point = pointA + t * d1;
    return true;
}

IntersectionCode LineSegment2D::IntersectRay(const Ray2D& ray, Vector2D& point, LineSegment2D& overlap) const
{
    const Vector2D d1 = Direction();
    const Vector2D& o = ray.origin;
    const Vector2D& r = ray.direction;
    const Vector2D oa1 = o - pointA;
    const float c = Cross(d1, r);
    if (c > kTolerance || c < -kTolerance) {
        const float s = Cross(oa1, d1) / c; // along the ray
        const float t = Cross(oa1, r) / c;  // along the segment
        // A negative s puts the crossing behind the ray's origin; a t outside the unit range puts
        // it off the segment.
        if (s < 0.0f)
            return NoIntersection;
        if (!WithinUnit(t))
            return NoIntersection;
        point = pointA + t * d1;
        return Intersecting;
    }
    const float k = d1.y * oa1.x - d1.x * oa1.y;
    if (k != 0.0f)
        return ParallelApart;
    // l and m are the parameters of the segment's ends along the ray from its origin; a positive
    // value means ahead of the origin.
    const float l = ParameterAlong(pointA, o, r);
    const float m = ParameterAlong(pointB, o, r);
    // With pointA ahead, the overlap is the whole segment, unless pointB lies behind the origin,
    // in which case the overlap runs from pointA to the origin.
    if (l > 0.0f) {
        overlap = (m < 0.0f) ? LineSegment2D(pointA, o) : LineSegment2D(pointA, pointB);
        return Collinear;
    }
    // Here pointA is at or behind the origin, so the overlap runs from pointB to the origin.
    if (m > 0.0f) {
        overlap = LineSegment2D(pointB, o);
        return Collinear;
    }
    // Both ends are at or behind the origin: an end exactly at the origin gives a single touching
    // point; otherwise the segment lies wholly behind the ray.
    if (l == 0.0f) {
        point = pointA;
        return Intersecting;
    }
    if (m == 0.0f) {
        point = pointB;
        return Intersecting;
    }
    return CollinearApart;
}

IntersectionCode LineSegment2D::IntersectLine(const Line2D& line, Vector2D& point) const
{
    const Vector2D d1 = Direction();
    const Vector2D pa1 = line.point - pointA;
    const float c = Cross(d1, line.direction);
    if (IsNearZero(c)) {
        const float k = d1.y * pa1.x - d1.x * pa1.y;
        return k != 0.0f ? ParallelApart : Collinear;
    }
    const float t = Cross(pa1, line.direction) / c;
    // t is the parameter along this segment; the line itself has no bound.
    if (!WithinUnit(t))
        return NoIntersection;
    point = pointA + t * d1;
    return Intersecting;
}

bool LineSegment2D::IsPerpendicular(const LineSegment2D& other) const
{
    const float dot = Direction().Dot(other.Direction());
    return IsNearZero(dot);
}

bool LineSegment2D::IsParallel(const LineSegment2D& other) const
{
    return IsNearZero(Cross(Direction(), other.Direction()));
}

bool LineSegment2D::IsAligned(const LineSegment2D& other) const
{
    if (!IsParallel(other))
        return false;
    const Vector2D d1 = Direction();
    const Vector2D a2a1 = other.pointA - pointA;
    const float k = d1.y * a2a1.x - d1.x * a2a1.y;
    // After the near-zero parallel test, only an exactly zero offset of the other start from this
    // line counts as aligned.
    return k == 0.0f;
}

float LineSegment2D::AngleTo(const LineSegment2D& other) const
{
    // Unlike Line2D::AngleTo, this returns radians.
    Vector2D d1 = Direction();
    Vector2D d2 = other.Direction();
    d1.Normalize();
    d2.Normalize();
    const float cosine = d1.Dot(d2) / (d1.Length() * d2.Length());
    return std::acos(Internal::ClampedCosine(cosine));
}

} // namespace Math

#include "core/Core_File.h"

namespace Math {

void LineSegment2D::Save(Core::File& file) const
{
    pointA.Save(file);
    pointB.Save(file);
}

void LineSegment2D::Load(Core::File& file)
{
    pointA.Load(file);
    pointB.Load(file);
}

} // namespace Math
