/*
 * Table-driven tests check the result codes and written outputs of the 2D intersection routines
 * between segments, rays, lines and circles. Each row gives a case name, the code the routine must
 * return and the outputs it must write. Every output starts at a sentinel, so a row that expects
 * the sentinel shows the routine left that output alone. Near checks computed points within an
 * absolute tolerance on each axis, while EXPECT_EQ against the sentinel demands the value was
 * never touched.
 */
#include "math/Math_Circle2D.h"
#include "math/Math_Line2D.h"
#include "math/Math_LineSegment2D.h"
#include "math/Math_Ray2D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Math::Circle2D;
using Math::Line2D;
using Math::LineSegment2D;
using Math::Ray2D;
using Math::Vector2D;

// A sentinel the routines never produce, so a test sees whether an output was written.
const Vector2D kUntouched(-777.0f, -777.0f);
// A segment with both ends at the sentinel, used for overlap outputs that must stay unwritten.
const LineSegment2D kUntouchedSegment(kUntouched, kUntouched);

// Builds a segment from four coordinates, start point then end point, so the table rows stay
// short.
LineSegment2D Seg(float ax, float ay, float bx, float by)
{
    return LineSegment2D(Vector2D(ax, ay), Vector2D(bx, by));
}

::testing::AssertionResult Near(const Vector2D& got, const Vector2D& want, float tol = 1e-4f)
{
    // Passes when both axes differ by at most tol, bound included; 1e-4 absorbs float rounding in
    // computed points and still tells any real point from the sentinel.
    if (std::fabs(got.x - want.x) <= tol && std::fabs(got.y - want.y) <= tol)
        return ::testing::AssertionSuccess();
    // Prints both points so a failing row shows what was actually produced.
    return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ") != (" << want.x << ", " << want.y << ")";
}

TEST(LineSegment2D, IntersectsSegments)
{
    const LineSegment2D base = Seg(0, 0, 10, 0);
    // Every row drives both IntersectLineSegment and the static ClassifyLineSegment on the same
    // pair, so one table checks both routines.
    struct Case {
        const char* name;
        LineSegment2D self, other;
        int code;
        Vector2D point;          // when code is 0
        LineSegment2D overlap;   // when code is 19
        int classified;          // ClassifyLineSegment of the same pair
    } cases[] = {
        {"crossing", base, Seg(5, -5, 5, 5), 0, {5, 0}, kUntouchedSegment, 0},
        {"meeting at an end", base, Seg(10, 0, 10, 5), 0, {10, 0}, kUntouchedSegment, 0},
        {"meeting at a start", base, Seg(0, 5, 0, 0), 0, {0, 0}, kUntouchedSegment, 0},
        {"missing", base, Seg(5, 1, 5, 5), 1, kUntouched, kUntouchedSegment, 1},
        {"contained", base, Seg(2, 0, 4, 0), 19, kUntouched, Seg(2, 0, 4, 0), 19},
        {"contained reversed", base, Seg(4, 0, 2, 0), 19, kUntouched, Seg(4, 0, 2, 0), 19},
        {"other sticks out, same way", base, Seg(8, 0, 14, 0), 19, kUntouched, Seg(8, 0, 10, 0), 19},
        {"other sticks out, opposite", base, Seg(14, 0, 8, 0), 19, kUntouched, Seg(8, 0, 10, 0), 19},
        {"this sticks out, same way", Seg(8, 0, 14, 0), base, 19, kUntouched, Seg(8, 0, 10, 0), 19},
        {"identical", Seg(-4, 0, 6, 0), Seg(-4, 0, 6, 0), 19, kUntouched, Seg(-4, 0, 6, 0), 19},
        {"collinear apart", base, Seg(12, 0, 14, 0), 21, kUntouched, kUntouchedSegment, 21},
        {"parallel", base, Seg(0, 1, 10, 1), 20, kUntouched, kUntouchedSegment, 20},
        {"slightly offset, long segment", Seg(0, 0, 100, 0), Seg(0, 0.005f, 10, 0.005f), 19, kUntouched,
         Seg(0, 0.005f, 10, 0.005f), 20},
    };
    // Outputs are reset to the sentinels for each row, so one row's writes cannot pass the next
    // row's checks.
    for (const Case& c : cases) {
        Vector2D point = kUntouched;
        LineSegment2D overlap = kUntouchedSegment;
        // In the "contained reversed" row the overlap is (4,0)→(2,0): a fully contained other
        // segment comes back in its own direction. Where one segment sticks out, the overlap stops
        // at the shared end, x = 10.
        EXPECT_EQ(c.self.IntersectLineSegment(c.other, point, overlap), c.code) << c.name;
        EXPECT_TRUE(Near(point, c.point)) << c.name;
        EXPECT_TRUE(Near(overlap.pointA, c.overlap.pointA)) << c.name;
        EXPECT_TRUE(Near(overlap.pointB, c.overlap.pointB)) << c.name;
        // In the last row the segments are 0.005 apart over a length of 100. IntersectLineSegment
        // must return 19 for it, but ClassifyLineSegment must return 20, so the two routines are
        // held to different answers for near-collinear pairs.
        EXPECT_EQ(LineSegment2D::ClassifyLineSegment(c.self, c.other), c.classified) << c.name;
    }
}

TEST(LineSegment2D, OverlapTableOfOneEndInside)
{
    // Inside end x direction: the four rows of the overlap table, each way round.
    const LineSegment2D longer = Seg(0, 0, 10, 0);
    // Labels name which end lies inside the other segment (A or B; 1 for self, 2 for other) and
    // whether the two run the same way. Each expected overlap starts at that inside end and runs
    // toward the end that sticks out, stopping where the enclosing segment ends. For example, in
    // "A2 inside, opposite" other runs (3,0)→(-3,0), and the result is (3,0)→(0,0).
    struct Case { const char* name; LineSegment2D self, other; LineSegment2D overlap; } cases[] = {
        {"A2 inside, same", longer, Seg(7, 0, 13, 0), Seg(7, 0, 10, 0)},
        {"A2 inside, opposite", longer, Seg(3, 0, -3, 0), Seg(3, 0, 0, 0)},
        {"B2 inside, same", longer, Seg(-3, 0, 3, 0), Seg(3, 0, 0, 0)},
        {"B2 inside, opposite", longer, Seg(13, 0, 7, 0), Seg(7, 0, 10, 0)},
        {"A1 inside, same", Seg(7, 0, 13, 0), longer, Seg(7, 0, 10, 0)},
        {"A1 inside, opposite", Seg(3, 0, -3, 0), longer, Seg(3, 0, 0, 0)},
        {"B1 inside, same", Seg(-3, 0, 3, 0), longer, Seg(3, 0, 0, 0)},
        {"B1 inside, opposite", Seg(13, 0, 7, 0), longer, Seg(7, 0, 10, 0)},
        {"equal lengths: this is the short one", Seg(5, 0, 15, 0), longer, Seg(5, 0, 10, 0)},
    };
    // In the last row both segments have length 10. Its overlap (5,0)→(10,0) starts at self's
    // inside end, so with equal lengths self is treated as the enclosed one.
    for (const Case& c : cases) {
        Vector2D point = kUntouched;
        LineSegment2D overlap = kUntouchedSegment;
        EXPECT_EQ(c.self.IntersectLineSegment(c.other, point, overlap), 19) << c.name;
        EXPECT_TRUE(Near(overlap.pointA, c.overlap.pointA)) << c.name;
        EXPECT_TRUE(Near(overlap.pointB, c.overlap.pointB)) << c.name;
        // A collinear overlap must leave the single-point output exactly as it was.
        EXPECT_EQ(point, kUntouched) << c.name;
    }
}

TEST(LineSegment2D, IntersectsCircles)
{
    const Circle2D unit(Vector2D(0, 0), 1.0f);
    // The rows expect 13 for a tangent segment, 14 for one that meets the circle once and 15 for
    // one that crosses twice. Points come in order along the segment from pointA, so the backwards
    // row gives (1,0) before (-1,0). Segments wholly inside, short of the circle or of zero length
    // return 1 and write nothing.
    struct Case { const char* name; LineSegment2D seg; int code; Vector2D first, second; } cases[] = {
        {"tangent", Seg(-5, 1, 5, 1), 13, {0, 1}, kUntouched},
        {"from the centre out", Seg(0, 0, 5, 0), 14, {1, 0}, kUntouched},
        {"from outside in", Seg(-5, 0, 0, 0), 14, {-1, 0}, kUntouched},
        {"straight through", Seg(-5, 0, 5, 0), 15, {-1, 0}, {1, 0}},
        {"backwards through", Seg(5, 0, -5, 0), 15, {1, 0}, {-1, 0}},
        {"wholly inside", Seg(-0.5f, 0, 0.5f, 0), 1, kUntouched, kUntouched},
        {"short of the circle", Seg(-5, 0, -2, 0), 1, kUntouched, kUntouched},
        {"missing", Seg(-5, 2, 5, 2), 1, kUntouched, kUntouched},
        {"tangent beyond the end", Seg(2, 1, 5, 1), 1, kUntouched, kUntouched},
        {"zero length", Seg(0.5f, 0, 0.5f, 0), 1, kUntouched, kUntouched},
    };
    for (const Case& c : cases) {
        Vector2D points[2] = {kUntouched, kUntouched};
        EXPECT_EQ(c.seg.IntersectCircle(unit, points), c.code) << c.name;
        EXPECT_TRUE(Near(points[0], c.first)) << c.name;
        EXPECT_TRUE(Near(points[1], c.second)) << c.name;
        Vector2D fromCircle[2] = {kUntouched, kUntouched};
        // The circle-side call must agree with the segment-side call on the code for every row.
        EXPECT_EQ(unit.IntersectLineSegment(c.seg, fromCircle), c.code) << c.name;
        // Only the first point is compared here, and exactly, so both entry points must produce
        // bit-identical first points.
        EXPECT_EQ(fromCircle[0], points[0]) << c.name;
    }

    Vector2D tangent = kUntouched;
    // TangentPoint succeeds only when the touching point lies on the segment itself.
    EXPECT_TRUE(Seg(-5, 1, 5, 1).TangentPoint(unit, tangent));
    EXPECT_TRUE(Near(tangent, Vector2D(0, 1)));
    tangent = kUntouched;
    // A segment that crosses the circle is not tangent, and a segment whose line touches beyond
    // its end is not tangent either.
    EXPECT_FALSE(Seg(-5, 0, 5, 0).TangentPoint(unit, tangent));
    EXPECT_FALSE(Seg(2, 1, 5, 1).TangentPoint(unit, tangent));
    // Neither false call wrote the output.
    EXPECT_EQ(tangent, kUntouched);
}

TEST(LineSegment2D, IntersectsRaysAndLines)
{
    const Ray2D ray(Vector2D(0, 0), Vector2D(1, 0));
    // Overlap rows are clipped at the ray origin: a segment reaching behind the origin yields
    // (3,0)→(0,0) whichever way it runs. A segment that only touches the origin yields the single
    // point, with code 0. Segments lying wholly behind the origin return 21.
    struct RayCase { const char* name; LineSegment2D seg; int code; Vector2D point; LineSegment2D overlap; } rayCases[] = {
        {"ahead on the ray", Seg(2, 0, 4, 0), 19, kUntouched, Seg(2, 0, 4, 0)},
        {"reaching back over the origin", Seg(-2, 0, 3, 0), 19, kUntouched, Seg(3, 0, 0, 0)},
        {"start ahead, end behind", Seg(3, 0, -2, 0), 19, kUntouched, Seg(3, 0, 0, 0)},
        {"ending at the origin", Seg(-3, 0, 0, 0), 0, {0, 0}, kUntouchedSegment},
        {"behind the origin", Seg(-3, 0, -1, 0), 21, kUntouched, kUntouchedSegment},
        {"parallel", Seg(0, 1, 5, 1), 20, kUntouched, kUntouchedSegment},
        {"crossing", Seg(3, -1, 3, 1), 0, {3, 0}, kUntouchedSegment},
        {"crossing behind the origin", Seg(-3, -1, -3, 1), 1, kUntouched, kUntouchedSegment},
        {"short of the ray", Seg(3, 1, 3, 2), 1, kUntouched, kUntouchedSegment},
    };
    for (const RayCase& c : rayCases) {
        Vector2D point = kUntouched;
        LineSegment2D overlap = kUntouchedSegment;
        // A crossing behind the origin counts as a miss, like a segment that stops short of the
        // ray.
        EXPECT_EQ(c.seg.IntersectRay(ray, point, overlap), c.code) << c.name;
        EXPECT_TRUE(Near(point, c.point)) << c.name;
        EXPECT_TRUE(Near(overlap.pointA, c.overlap.pointA)) << c.name;
        EXPECT_TRUE(Near(overlap.pointB, c.overlap.pointB)) << c.name;
    }

    const Line2D line(Vector2D(0, 0), Vector2D(1, 0));
    // Against an infinite line, only the segment's own extent limits the crossing. A collinear
    // segment returns 19 without writing a point.
    struct LineCase { const char* name; LineSegment2D seg; int code; Vector2D point; } lineCases[] = {
        {"crossing", Seg(2, -1, 2, 3), 0, {2, 0}},
        {"short of the line", Seg(2, 1, 2, 3), 1, kUntouched},
        {"on the line", Seg(5, 0, 9, 0), 19, kUntouched},
        {"parallel", Seg(5, 2, 9, 2), 20, kUntouched},
    };
    for (const LineCase& c : lineCases) {
        Vector2D point = kUntouched;
        EXPECT_EQ(c.seg.IntersectLine(line, point), c.code) << c.name;
        EXPECT_TRUE(Near(point, c.point)) << c.name;
    }
}

TEST(LineSegment2D, RelationsAndAngle)
{
    const LineSegment2D a = Seg(0, 0, 10, 0);
    EXPECT_TRUE(a.IsPerpendicular(Seg(3, 3, 3, 8)));
    EXPECT_FALSE(a.IsPerpendicular(Seg(0, 0, 1, 1)));
    EXPECT_TRUE(a.IsParallel(Seg(0, 5, 3, 5)));
    // The offset segment is parallel but not aligned. Alignment needs the same carrier line, and
    // the disjoint segment at x 20..30 on the axis still qualifies.
    EXPECT_FALSE(a.IsAligned(Seg(0, 5, 3, 5)));
    EXPECT_TRUE(a.IsAligned(Seg(20, 0, 30, 0)));
    // These AngleTo results are in radians and take direction into account: the reversed segment
    // gives pi. A parallel but offset segment gives exactly 0.
    EXPECT_NEAR(a.AngleTo(Seg(0, 0, 0, 4)), 1.5707964f, 1e-6f);
    EXPECT_NEAR(a.AngleTo(Seg(0, 0, -4, 0)), 3.1415927f, 1e-6f);
    EXPECT_EQ(a.AngleTo(Seg(1, 1, 8, 1)), 0.0f);
}

TEST(Circle2D, IntersectsCircles)
{
    struct Case {
        const char* name;
        Circle2D self, other;
        int code;
        Vector2D first, second;
    } cases[] = {
        {"other inside", {{0, 0}, 5}, {{1, 0}, 1}, 26, kUntouched, kUntouched},
        {"this inside", {{1, 0}, 1}, {{0, 0}, 5}, 3, kUntouched, kUntouched},
        {"identical", {{2, 3}, 4}, {{2, 3}, 4}, 19, kUntouched, kUntouched},
        {"touching from inside", {{0, 0}, 2}, {{1, 0}, 1}, 27, {2, 0}, kUntouched},
        {"touching from outside", {{0, 0}, 1}, {{2, 0}, 1}, 28, {1, 0}, kUntouched},
        {"apart", {{0, 0}, 1}, {{3, 0}, 1}, 2, kUntouched, kUntouched},
        {"crossing", {{0, 0}, 1}, {{1, 0}, 1}, 15, {0.5f, 0.8660254f}, {0.5f, -0.8660254f}},
        {"crossing, other side first", {{1, 0}, 1}, {{0, 0}, 1}, 15, {0.5f, -0.8660254f}, {0.5f, 0.8660254f}},
    };
    for (const Case& c : cases) {
        Vector2D points[2] = {kUntouched, kUntouched};
        EXPECT_EQ(c.self.IntersectCircle(c.other, points), c.code) << c.name;
        EXPECT_TRUE(Near(points[0], c.first)) << c.name;
        EXPECT_TRUE(Near(points[1], c.second)) << c.name;
    }
    // A default-constructed circle has radius exactly 1.
    EXPECT_EQ(Circle2D().radius, 1.0f);
}

TEST(Ray2D, IntersectsCircles)
{
    const Circle2D unit(Vector2D(0, 0), 1.0f);
    // Direction length does not change the hit points ("long direction"). An origin on the rim
    // counts as the first hit. A ray that touches the circle returns 14, where a tangent segment
    // returns 13. A zero direction returns 1.
    struct Case { const char* name; Ray2D ray; int code; Vector2D first, second; } cases[] = {
        {"through", {{-5, 0}, {1, 0}}, 15, {-1, 0}, {1, 0}},
        {"long direction", {{-5, 0}, {2, 0}}, 15, {-1, 0}, {1, 0}},
        {"from the centre", {{0, 0}, {1, 0}}, 14, {1, 0}, kUntouched},
        {"from the rim inwards", {{-1, 0}, {1, 0}}, 15, {-1, 0}, {1, 0}},
        {"pointing away", {{5, 0}, {1, 0}}, 1, kUntouched, kUntouched},
        {"touching", {{-5, 1}, {1, 0}}, 14, {0, 1}, kUntouched},
        {"touching behind", {{5, 1}, {1, 0}}, 1, kUntouched, kUntouched},
        {"zero direction", {{0.5f, 0}, {0, 0}}, 1, kUntouched, kUntouched},
    };
    for (const Case& c : cases) {
        Vector2D points[2] = {kUntouched, kUntouched};
        EXPECT_EQ(c.ray.IntersectCircle(unit, points), c.code) << c.name;
        EXPECT_TRUE(Near(points[0], c.first)) << c.name;
        EXPECT_TRUE(Near(points[1], c.second)) << c.name;
    }
    Vector2D tangent = kUntouched;
    // The tangent point must lie ahead of the ray origin; the same line seen from behind returns
    // false.
    EXPECT_TRUE(Ray2D(Vector2D(-5, 1), Vector2D(1, 0)).TangentPoint(unit, tangent));
    EXPECT_TRUE(Near(tangent, Vector2D(0, 1)));
    EXPECT_FALSE(Ray2D(Vector2D(5, 1), Vector2D(1, 0)).TangentPoint(unit, tangent));
}

TEST(Ray2D, IntersectsRays)
{
    // Sentinel for the ray output, so rows can show it was left unwritten.
    const Ray2D untouchedRay(kUntouched, kUntouched);
    struct Case {
        const char* name;
        Ray2D self, other;
        int code;
        Vector2D point;
        LineSegment2D segment;
        // Same-way collinear rays return 23 and write the ray whose origin is further ahead,
        // unchanged; the vertical row keeps its un-normalised (0,2) direction. Facing rays return
        // 22 and a segment from self's origin to other's. Back-to-back rays return 21. Opposite
        // rays from one origin meet at a point, with code 0. A crossing behind either origin
        // returns 1.
        Ray2D ray;
    } cases[] = {
        {"same way, other ahead", {{0, 0}, {1, 0}}, {{5, 0}, {1, 0}}, 23, kUntouched, kUntouchedSegment, {{5, 0}, {1, 0}}},
        {"same way, this ahead", {{5, 0}, {1, 0}}, {{0, 0}, {1, 0}}, 23, kUntouched, kUntouchedSegment, {{5, 0}, {1, 0}}},
        {"facing", {{0, 0}, {1, 0}}, {{5, 0}, {-1, 0}}, 22, kUntouched, Seg(0, 0, 5, 0), untouchedRay},
        {"facing, seen from the other", {{5, 0}, {-1, 0}}, {{0, 0}, {1, 0}}, 22, kUntouched, Seg(5, 0, 0, 0), untouchedRay},
        {"back to back", {{0, 0}, {-1, 0}}, {{5, 0}, {1, 0}}, 21, kUntouched, kUntouchedSegment, untouchedRay},
        {"opposite from one origin", {{0, 0}, {1, 0}}, {{0, 0}, {-1, 0}}, 0, {0, 0}, kUntouchedSegment, untouchedRay},
        {"parallel", {{0, 0}, {1, 0}}, {{0, 1}, {1, 0}}, 20, kUntouched, kUntouchedSegment, untouchedRay},
        {"crossing", {{0, 0}, {1, 1}}, {{2, 0}, {-1, 1}}, 0, {1, 1}, kUntouchedSegment, untouchedRay},
        {"parallel diagonals", {{0, 0}, {1, 1}}, {{2, 0}, {1, 1}}, 20, kUntouched, kUntouchedSegment, untouchedRay},
        {"crossing behind", {{0, 0}, {1, 1}}, {{2, 0}, {1, -1}}, 1, kUntouched, kUntouchedSegment, untouchedRay},
        {"vertical, same way", {{0, 0}, {0, 1}}, {{0, 3}, {0, 2}}, 23, kUntouched, kUntouchedSegment, {{0, 3}, {0, 2}}},
    };
    for (const Case& c : cases) {
        Vector2D point = kUntouched;
        LineSegment2D segment = kUntouchedSegment;
        Ray2D ray = untouchedRay;
        EXPECT_EQ(c.self.IntersectRay(c.other, point, segment, ray), c.code) << c.name;
        EXPECT_TRUE(Near(point, c.point)) << c.name;
        EXPECT_TRUE(Near(segment.pointA, c.segment.pointA)) << c.name;
        EXPECT_TRUE(Near(segment.pointB, c.segment.pointB)) << c.name;
        EXPECT_TRUE(Near(ray.origin, c.ray.origin)) << c.name;
        EXPECT_TRUE(Near(ray.direction, c.ray.direction)) << c.name;
    }
}

TEST(Line2D, IntersectsLinesCirclesAndRays)
{
    const Circle2D unit(Vector2D(0, 0), 1.0f);
    Vector2D points[2] = {kUntouched, kUntouched};
    // A line crossing the circle returns 0 with both points in order along its direction, whereas
    // segments and rays return 15.
    EXPECT_EQ(Line2D(Vector2D(0, 0), Vector2D(1, 0)).IntersectCircle(unit, points), 0);
    EXPECT_TRUE(Near(points[0], Vector2D(-1, 0)));
    EXPECT_TRUE(Near(points[1], Vector2D(1, 0)));
    points[0] = points[1] = kUntouched;
    // A tangent line writes only the first point.
    EXPECT_EQ(Line2D(Vector2D(0, 1), Vector2D(1, 0)).IntersectCircle(unit, points), 13);
    EXPECT_TRUE(Near(points[0], Vector2D(0, 1)));
    EXPECT_EQ(points[1], kUntouched);
    // After a miss, points is not checked again.
    EXPECT_EQ(Line2D(Vector2D(0, 2), Vector2D(1, 0)).IntersectCircle(unit, points), 1);
    // A line's tangent point may lie behind its point.
    Vector2D tangent = kUntouched;
    EXPECT_TRUE(Line2D(Vector2D(5, 1), Vector2D(1, 0)).TangentPoint(unit, tangent));
    EXPECT_TRUE(Near(tangent, Vector2D(0, 1)));
    EXPECT_FALSE(Line2D(Vector2D(5, 0), Vector2D(1, 0)).TangentPoint(unit, tangent));

    // Lines through different points and with different direction lengths still count as the same
    // line.
    struct LineCase { const char* name; Line2D self, other; int code; Vector2D point; } lineCases[] = {
        {"same line", {{0, 0}, {1, 0}}, {{3, 0}, {2, 0}}, 19, kUntouched},
        {"parallel", {{0, 0}, {1, 0}}, {{3, 1}, {2, 0}}, 20, kUntouched},
        {"crossing", {{0, 0}, {1, 0}}, {{2, 3}, {0, 1}}, 0, {2, 0}},
    };
    for (const LineCase& c : lineCases) {
        Vector2D point = kUntouched;
        EXPECT_EQ(c.self.IntersectLine(c.other, point), c.code) << c.name;
        EXPECT_TRUE(Near(point, c.point)) << c.name;
    }

    const Line2D axis(Vector2D(0, 0), Vector2D(1, 0));
    // A ray heading away from the line misses. A ray lying on the line returns 19, and a parallel
    // ray returns 20, without writing a point.
    struct RayCase { const char* name; Ray2D ray; int code; Vector2D point; } rayCases[] = {
        {"ray towards the line", {{2, 3}, {0, -1}}, 0, {2, 0}},
        {"ray away from the line", {{2, 3}, {0, 1}}, 1, kUntouched},
        {"ray on the line", {{7, 0}, {-1, 0}}, 19, kUntouched},
        {"ray parallel", {{7, 1}, {-1, 0}}, 20, kUntouched},
    };
    for (const RayCase& c : rayCases) {
        Vector2D point = kUntouched;
        EXPECT_EQ(axis.IntersectRay(c.ray, point), c.code) << c.name;
        EXPECT_TRUE(Near(point, c.point)) << c.name;
    }

    // Line2D::AngleTo results are in degrees, unlike the segment version's radians. It also
    // accepts a ray, and the opposite ray gives 180.
    EXPECT_NEAR(axis.AngleTo(Line2D(Vector2D(0, 0), Vector2D(0, 1))), 90.0f, 1e-4f);
    EXPECT_NEAR(axis.AngleTo(Ray2D(Vector2D(0, 0), Vector2D(-3, 0))), 180.0f, 1e-4f);
    EXPECT_EQ(axis.AngleTo(Line2D(Vector2D(0, 0), Vector2D(5, 0))), 0.0f);
}

} // namespace
