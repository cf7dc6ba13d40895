// The 2-D shape routines checked against a double-precision reference on seeded
// random shapes. Cases that lie too close to a decision boundary for float rounding to
// be settled (nearly parallel, a parameter near 0 or 1, a nearly tangent circle) are
// skipped; every other case must agree in code and in points.

#include "math/Math_Circle2D.h"
#include "math/Math_Line2D.h"
#include "math/Math_LineSegment2D.h"
#include "math/Math_Ray2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

namespace {

using Math::Circle2D;
using Math::Line2D;
using Math::LineSegment2D;
using Math::Ray2D;
using Math::Vector2D;

// The lower bounds below (more than half checked, more than 500 or 200 of each code) are sized for
// this many cases per test.
constexpr int kCases = 20000;

// mt19937's output sequence is fixed by the standard; the conversion to a range is
// ours, so the cases are the same with every standard library.
class Draw {
public:
    // Seeded per test, so a failing "case i" comes back the same on every run.
    explicit Draw(std::uint32_t seed) : rng_(seed) {}
    // Keeps the top 24 bits and scales by 2^-24, giving [0, 1) in steps of 2^-24: 0xFFFFFFFF >> 8
    // = 16777215 maps to 16777215/16777216.
    double Unit() { return (rng_() >> 8) * (1.0 / 16777216.0); }
    float Range(float lo, float hi) { return static_cast<float>(lo + (hi - lo) * Unit()); }
    // Reduces modulo the span: Int(-3, 3) takes the draw modulo 7 and adds -3.
    int Int(int lo, int hi) { return lo + static_cast<int>(rng_() % static_cast<std::uint32_t>(hi - lo + 1)); }
    Vector2D Point(float extent) { return Vector2D(Range(-extent, extent), Range(-extent, extent)); }

private:
    std::mt19937 rng_;
};

// Double-precision copies of the float shapes, used only for the reference answers.
struct D2 {
    double x, y;
};
D2 Of(const Vector2D& v) { return {v.x, v.y}; }
D2 Sub(D2 a, D2 b) { return {a.x - b.x, a.y - b.y}; }
D2 Add(D2 a, D2 b) { return {a.x + b.x, a.y + b.y}; }
D2 Mul(D2 a, double s) { return {a.x * s, a.y * s}; }
// Zero for parallel vectors; its sign says on which side v lies from u.
double Cross(D2 u, D2 v) { return u.x * v.y - u.y * v.x; }
double Dot(D2 u, D2 v) { return u.x * v.x + u.y * v.y; }

// Absolute near the origin, relative further out (float keeps ~7 digits).
::testing::AssertionResult Close(const Vector2D& got, D2 want, double tol = 2e-3)
{
    // With want (500, 2) the scale is 500 and each coordinate may be off by 1.0; with want (0.1,
    // 0.2) the scale is 1 and the allowance is 0.002.
    const double scale = std::max(1.0, std::max(std::fabs(want.x), std::fabs(want.y)));
    if (std::fabs(got.x - want.x) <= tol * scale && std::fabs(got.y - want.y) <= tol * scale)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ") vs (" << want.x << ", " << want.y << ")";
}

// True within margin of either end of [0, 1]: with margin 1e-3, 0.9995 counts and 0.998 does not.
bool NearEdge(double p, double margin) { return std::fabs(p) < margin || std::fabs(p - 1.0) < margin; }

TEST(ShapeProperty, CrossingSegmentsMatchReference)
{
    Draw draw(20261214);
    int checked = 0, crossing = 0;
    for (int i = 0; i < kCases; ++i) {
        const LineSegment2D s1(draw.Point(10), draw.Point(10));
        const LineSegment2D s2(draw.Point(10), draw.Point(10));
        const D2 a1 = Of(s1.pointA), a2 = Of(s2.pointA);
        const D2 d1 = Sub(Of(s1.pointB), a1), d2 = Sub(Of(s2.pointB), a2);
        // c is near zero for nearly parallel segments, where the float code and the reference may
        // disagree; those cases are skipped.
        const double c = Cross(d1, d2);
        if (std::fabs(c) < 0.05)
            continue;
        // Cramer's rule for a1 + t*d1 = a2 + s*d2: s1 (0,0)-(2,0) and s2 (1,-1)-(1,1) give c = 4,
        // t = 2/4 = 0.5, s = 2/4 = 0.5, crossing at (1, 0).
        const double t = Cross(Sub(a2, a1), d2) / c;
        const double s = Cross(Sub(a2, a1), d1) / c;
        if (NearEdge(t, 1e-3) || NearEdge(s, 1e-3))
            continue;
        const bool hit = t >= 0 && t <= 1 && s >= 0 && s <= 1;
        Vector2D point;
        LineSegment2D overlap;
        const int code = s1.IntersectLineSegment(s2, point, overlap);
        ASSERT_EQ(code, hit ? 0 : 1) << "case " << i;
        // The classification alone must give the same code as the full intersection.
        ASSERT_EQ(LineSegment2D::ClassifyLineSegment(s1, s2), code) << "case " << i;
        if (hit) {
            ASSERT_TRUE(Close(point, Add(a1, Mul(d1, t)))) << "case " << i;
            ++crossing;
        }
        ++checked;
    }
    // The skips must not remove most cases, and crossings must be a real share of what is left.
    EXPECT_GT(checked, kCases / 2);
    EXPECT_GT(crossing, checked / 10);
}

TEST(ShapeProperty, CollinearSegmentsOverlapLikeIntervals)
{
    // Points on a lattice line are exact in float, so the collinear branch is reached
    // without rounding; the reference is plain interval intersection.
    Draw draw(7);
    int overlapping = 0, apart = 0;
    for (int i = 0; i < kCases; ++i) {
        const Vector2D base(static_cast<float>(draw.Int(-20, 20)), static_cast<float>(draw.Int(-20, 20)));
        const Vector2D step(static_cast<float>(draw.Int(-3, 3)), static_cast<float>(draw.Int(-3, 3)));
        // A zero step would put every point at base, so there would be no line.
        if (step.x == 0 && step.y == 0)
            continue;
        int p[4];
        for (int& v : p)
            v = draw.Int(-10, 10);
        // Equal indices would make a segment of zero length.
        if (p[0] == p[1] || p[2] == p[3])
            continue;
        auto at = [&](int k) { return base + step * static_cast<float>(k); };
        const LineSegment2D s1(at(p[0]), at(p[1]));
        const LineSegment2D s2(at(p[2]), at(p[3]));
        // The shared stretch of the two index intervals: p = 3, -2, 5, 1 gives [-2, 3] and [1, 5],
        // so lo = 1 and hi = 3; lo == hi means the segments touch at a single point.
        const int lo = std::max(std::min(p[0], p[1]), std::min(p[2], p[3]));
        const int hi = std::min(std::max(p[0], p[1]), std::max(p[2], p[3]));

        // An unlikely value set beforehand shows whether the overlap branch writes the crossing
        // point; it must not.
        Vector2D point(-777, -777);
        LineSegment2D overlap;
        const int code = s1.IntersectLineSegment(s2, point, overlap);
        ASSERT_EQ(LineSegment2D::ClassifyLineSegment(s1, s2), code) << "case " << i;
        if (lo > hi) {
            ASSERT_EQ(code, 21) << "case " << i;
            ++apart;
            continue;
        }
        ASSERT_EQ(code, 19) << "case " << i;
        // The overlap covers exactly the shared interval, in either order.
        const Vector2D e0 = at(lo), e1 = at(hi);
        // Exact comparison holds because small integer multiples on the lattice are exact in
        // float.
        const bool forward = overlap.pointA == e0 && overlap.pointB == e1;
        const bool backward = overlap.pointA == e1 && overlap.pointB == e0;
        ASSERT_TRUE(forward || backward) << "case " << i << ": " << p[0] << ".." << p[1] << " and " << p[2] << ".."
                                         << p[3];
        ASSERT_EQ(point, Vector2D(-777, -777));
        ++overlapping;
    }
    EXPECT_GT(overlapping, 1000);
    EXPECT_GT(apart, 1000);
}

// Roots of |start + t * dir - centre|^2 = r^2 in double; false when there are none.
bool ReferenceRoots(D2 start, D2 dir, D2 centre, double r, double& t1, double& t2, double& disc)
{
    const D2 f = Sub(start, centre);
    // With start (-2, 0), dir (4, 0), centre at the origin and r = 1: a = 16, b = -16, c = 3, disc
    // = 64, so t1 = 0.25 and t2 = 0.75, giving (-1, 0) and (1, 0); a > 0 keeps t1 <= t2.
    const double a = Dot(dir, dir), b = 2 * Dot(dir, f), c = Dot(f, f) - r * r;
    disc = b * b - 4 * a * c;
    if (disc < 0)
        return false;
    const double q = std::sqrt(disc);
    t1 = (-b - q) / (2 * a);
    t2 = (-b + q) / (2 * a);
    return true;
}

TEST(ShapeProperty, SegmentsAndRaysAgainstCirclesMatchReference)
{
    Draw draw(99);
    int counts[16] = {};
    for (int i = 0; i < kCases; ++i) {
        const Circle2D circle(draw.Point(5), draw.Range(0.5f, 6.0f));
        const LineSegment2D seg(draw.Point(10), draw.Point(10));
        const D2 a = Of(seg.pointA), d = Sub(Of(seg.pointB), a);
        const double len2 = Dot(d, d);
        // Short segments are skipped, which also keeps a in the reference far from zero.
        if (len2 < 1.0)
            continue;
        double t1 = 0, t2 = 0, disc = 0;
        const bool roots = ReferenceRoots(a, d, Of(circle.center), circle.radius, t1, t2, disc);
        // Skip near-tangent lines (relative to the size of the quadratic) and roots near
        // the segment's ends or the ray's origin.
        if (std::fabs(disc) < 1e-3 * len2 * circle.radius * circle.radius)
            continue;
        if (roots && (NearEdge(t1, 1e-3) || NearEdge(t2, 1e-3)))
            continue;

        // Roots stay in ascending order, so the shapes must report the nearer point first.
        std::vector<double> inSeg, onRay;
        if (roots) {
            for (double t : {t1, t2}) {
                if (t >= 0 && t <= 1)
                    inSeg.push_back(t);
                if (t >= 0)
                    onRay.push_back(t);
            }
        }
        // Maps the number of hits to the expected code: none 1, one 14, two 15.
        const int want[3] = {1, 14, 15};

        Vector2D pts[2];
        const int segCode = seg.IntersectCircle(circle, pts);
        ASSERT_EQ(segCode, want[inSeg.size()]) << "case " << i;
        for (std::size_t k = 0; k < inSeg.size(); ++k)
            ASSERT_TRUE(Close(pts[k], Add(a, Mul(d, inSeg[k])))) << "case " << i << " point " << k;

        // The ray has the segment's start and its B - A direction, so both share one parameter and
        // the ray also counts roots beyond 1.
        const Ray2D ray(seg.pointA, seg.pointB - seg.pointA);
        const int rayCode = ray.IntersectCircle(circle, pts);
        ASSERT_EQ(rayCode, want[onRay.size()]) << "case " << i;
        for (std::size_t k = 0; k < onRay.size(); ++k)
            ASSERT_TRUE(Close(pts[k], Add(a, Mul(d, onRay[k])))) << "case " << i << " point " << k;

        const Line2D line(seg.pointA, seg.pointB - seg.pointA);
        const int lineCode = line.IntersectCircle(circle, pts);
        // A line meets the circle wherever the reference has roots, so only the presence of roots
        // decides.
        ASSERT_EQ(lineCode, roots ? 0 : 1) << "case " << i;
        if (roots) {
            ASSERT_TRUE(Close(pts[0], Add(a, Mul(d, t1)))) << "case " << i;
            ASSERT_TRUE(Close(pts[1], Add(a, Mul(d, t2)))) << "case " << i;
        }
        ++counts[segCode];
    }
    EXPECT_GT(counts[1], 500);
    EXPECT_GT(counts[14], 500);
    EXPECT_GT(counts[15], 500);
}

TEST(ShapeProperty, CirclePairsMatchReference)
{
    Draw draw(4242);
    // Room for every code this test can count, up to 26.
    int counts[32] = {};
    for (int i = 0; i < kCases; ++i) {
        const Circle2D c1(draw.Point(5), draw.Range(0.2f, 5.0f));
        const Circle2D c2(draw.Point(5), draw.Range(0.2f, 5.0f));
        const D2 p1 = Of(c1.center), p2 = Of(c2.center);
        const double r1 = c1.radius, r2 = c2.radius;
        const double d = std::sqrt(Dot(Sub(p2, p1), Sub(p2, p1)));
        // Stay clear of the touching distances.
        if (std::fabs(d - (r1 + r2)) < 1e-3 || std::fabs(d - std::fabs(r1 - r2)) < 1e-3)
            continue;
        int want;
        // r1 = 3, r2 = 1, d = 1: 1 + 1 < 3, so c2 lies inside c1 and the code is 26; code 3 is c1
        // inside c2, 2 is apart and 15 is crossing.
        if (r2 + d < r1)
            want = 26;
        else if (d + r1 < r2)
            want = 3;
        else if (d > r1 + r2)
            want = 2;
        else
            want = 15;
        Vector2D pts[2];
        const int code = c1.IntersectCircle(c2, pts);
        ASSERT_EQ(code, want) << "case " << i;
        if (code == 15) {
            // Both points lie on both circles; the first on the left of c1 -> c2.
            for (const Vector2D& p : pts) {
                const double e1 = std::sqrt(Dot(Sub(Of(p), p1), Sub(Of(p), p1))) - r1;
                const double e2 = std::sqrt(Dot(Sub(Of(p), p2), Sub(Of(p), p2))) - r2;
                ASSERT_LT(std::fabs(e1), 5e-3) << "case " << i;
                ASSERT_LT(std::fabs(e2), 5e-3) << "case " << i;
            }
            // Positive when pts[0] lies to the left of the line from c1's centre to c2's.
            const double side = Cross(Sub(p2, p1), Sub(Of(pts[0]), p1));
            // Very flat lenses put both points nearly on the centre line.
            if (std::fabs(Cross(Sub(p2, p1), Sub(Of(pts[0]), Of(pts[1])))) > 1e-2) {
                ASSERT_GT(side, 0.0) << "case " << i;
            }
        }
        ++counts[code];
    }
    for (int code : {2, 3, 15, 26})
        EXPECT_GT(counts[code], 200) << code;
}

TEST(ShapeProperty, RaysAndLinesCrossLikeReference)
{
    Draw draw(31337);
    int hits = 0;
    for (int i = 0; i < kCases; ++i) {
        // Directions are drawn as points within 3 of the origin, so they can be short; the k
        // threshold below removes the nearly parallel pairs.
        const Ray2D r1(draw.Point(10), draw.Point(3));
        const Ray2D r2(draw.Point(10), draw.Point(3));
        const D2 o1 = Of(r1.origin), o2 = Of(r2.origin), v1 = Of(r1.direction), v2 = Of(r2.direction);
        const double k = Cross(v1, v2);
        if (std::fabs(k) < 0.05)
            continue;
        const double t = Cross(Sub(o2, o1), v2) / k;
        const double s = Cross(Sub(o2, o1), v1) / k;
        // Only the ends near 0 matter, because rays have no far end.
        if (std::fabs(t) < 1e-3 || std::fabs(s) < 1e-3)
            continue;
        const D2 crossing = Add(o1, Mul(v1, t));

        Vector2D point;
        LineSegment2D segment;
        Ray2D overlapRay;
        const int code = r1.IntersectRay(r2, point, segment, overlapRay);
        ASSERT_EQ(code, (t >= 0 && s >= 0) ? 0 : 1) << "case " << i;
        if (code == 0) {
            ASSERT_TRUE(Close(point, crossing)) << "case " << i;
            ++hits;
        }

        const Line2D l1(r1.origin, r1.direction), l2(r2.origin, r2.direction);
        // Lines that are not parallel always meet, and they meet at the same point the rays would.
        ASSERT_EQ(l1.IntersectLine(l2, point), 0) << "case " << i;
        ASSERT_TRUE(Close(point, crossing)) << "case " << i;

        // The line through r1 against the ray r2: the ray's own parameter decides.
        const int lineRay = l1.IntersectRay(r2, point);
        ASSERT_EQ(lineRay, s >= 0 ? 0 : 1) << "case " << i;
        if (lineRay == 0) {
            ASSERT_TRUE(Close(point, crossing)) << "case " << i;
        }

        // The reference angle is between the directions, from 0 to 180 degrees, so opposite rays
        // count as 180.
        const double angle = std::acos(Dot(v1, v2) / std::sqrt(Dot(v1, v1) * Dot(v2, v2))) * 180.0 / M_PI;
        ASSERT_NEAR(l1.AngleTo(r2), angle, 1e-2) << "case " << i;
    }
    EXPECT_GT(hits, 1000);
}

TEST(ShapeProperty, AngleOfASegmentWithItselfIsZero)
{
    // Rounding in the normalised dot product can land just above 1; the angle must
    // still be a number.
    Draw draw(5);
    for (int i = 0; i < kCases; ++i) {
        const LineSegment2D s(draw.Point(100), draw.Point(100));
        // A direction of almost no length has no reliable angle.
        if ((s.pointB - s.pointA).Length() < 0.01f)
            continue;
        const float angle = s.AngleTo(s);
        ASSERT_FALSE(std::isnan(angle)) << "case " << i;
        ASSERT_LT(angle, 1e-3f) << "case " << i;
        const Line2D line(s.pointA, s.pointB - s.pointA);
        ASSERT_FALSE(std::isnan(line.AngleTo(line))) << "case " << i;
    }
}

} // namespace
