// The geometric kernels of the swept tests, one pair of shapes and one sub-step at a
// time, with a sink that records what they report. Geometry is on integer, axis-aligned
// coordinates so that the expected values are exact in single precision.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "collision2d/Collision_FrameMotion.h"
#include "collision2d/Collision_SweptProcedures.h"
#include "test_swept_body.h"

using Collision2D::ContactReport;
using Collision2D::ContactRule;
using Collision2D::FrameMotion;
using Collision2D::SubStepMotion;
using Math::Vector2D;

namespace
{
    class RecordingSink : public Collision2D::ContactSink
    {
    public:
        explicit RecordingSink(float thickness = 0.0f) { threshold = thickness; }
        void Contact(const ContactReport& c) override { reports.push_back(c); }
        std::vector<ContactReport> reports;
    };

    FrameMotion Translation(Vector2D from, Vector2D by)
    {
        FrameMotion m;
        m.oldPosition = from;
        m.motionDelta = by;
        return m;
    }

    // The only sub-step of a one-step frame.
    SubStepMotion Whole(const FrameMotion& m) { return SubStepMotion(m, 1.0f, 1.0f, 1); }

    using SweptTestSupport::ExpectVec;
}

// ---- circle against an idle circle ----------------------------------------------------

TEST(SweptKernels, CircleCircleWorkedExample)
{
    // Radius 1 from (0,0) to (10,0) against the circle (5,0) radius 1.
    RecordingSink sink;
    Collision2D::SweepCircleAgainstCircle({0, 0}, 1, {10, 0}, {10, 0}, {0, 0}, {5, 0}, 1, sink);
    ASSERT_EQ(sink.reports.size(), 1u);
    const ContactReport& c = sink.reports[0];
    EXPECT_FLOAT_EQ(c.fraction, 0.3f);
    ExpectVec(c.points[0], 4, 0);
    ExpectVec(c.normal, -1, 0);
    EXPECT_FLOAT_EQ(c.penetration, 7.0f);
}

TEST(SweptKernels, CircleCirclePartnerBehindTheMotionGivesNothingEvenWhenOverlapping)
{
    RecordingSink sink(10.0f);
    Collision2D::SweepCircleAgainstCircle({0, 0}, 1, {10, 0}, {10, 0}, {0, 0}, {-1, 0}, 1, sink);
    EXPECT_TRUE(sink.reports.empty());
}

TEST(SweptKernels, CircleCircleExistingOverlapsAgainstTheThreshold)
{
    struct Case
    {
        float thickness;
        float partnerX;  // overlap depth 2 - partnerX... partner ahead on +x
        bool expected;
    } cases[] = {
        {0.5f, 1.75f, true},   // depth 0.25 < 0.5
        {0.25f, 1.75f, false}, // depth equals the threshold: strict
        {0.0f, 1.75f, false},  // no thickness, no existing overlap accepted
    };
    for (const Case& k : cases)
    {
        RecordingSink sink(k.thickness);
        Collision2D::SweepCircleAgainstCircle({0, 0}, 1, {4, 0}, {4, 0}, {0, 0}, {k.partnerX, 0}, 1, sink);
        EXPECT_EQ(!sink.reports.empty(), k.expected) << k.thickness;
        if (!sink.reports.empty())
        {
            EXPECT_EQ(sink.reports[0].fraction, 0.0f);
            EXPECT_FLOAT_EQ(sink.threshold, 0.25f);
        }
    }
}

TEST(SweptKernels, CircleTurningInPlaceReportsOnlyTheOverlap)
{
    // A circle at the pivot of an object that only turns has no path. It must not read
    // the foot of a projection on a zero direction: only the overlap as it stands.
    RecordingSink sink(1.0f);
    Collision2D::SweepCircleAgainstCircle({0, 0}, 1, {0, 0}, {0, 0}, {0, 0}, {1.5f, 0}, 1, sink);
    ASSERT_EQ(sink.reports.size(), 1u);
    const ContactReport& c = sink.reports[0];
    EXPECT_EQ(c.fraction, 0.0f);
    ExpectVec(c.normal, -1, 0);
    ExpectVec(c.points[0], 0.5f, 0);
    EXPECT_FLOAT_EQ(sink.threshold, 0.5f);

    RecordingSink apart(1.0f);
    Collision2D::SweepCircleAgainstCircle({0, 0}, 1, {0, 0}, {0, 0}, {0, 0}, {3, 0}, 1, apart);
    EXPECT_TRUE(apart.reports.empty());
}

// ---- segment against an idle circle --------------------------------------------------

TEST(SweptKernels, SegmentCircleFaceCase)
{
    const FrameMotion m = Translation({0, 0}, {0, -1});
    RecordingSink sink;
    // (1,1.5)..(-1,1.5) moved down to (1,0.5)..(-1,0.5): its front normal points down.
    Collision2D::SweepSegmentAgainstCircle(Whole(m), {1, 0.5f}, {-1, 0.5f}, {0, 0}, 1, sink);
    ASSERT_EQ(sink.reports.size(), 1u);
    const ContactReport& c = sink.reports[0];
    EXPECT_FLOAT_EQ(c.fraction, 0.5f);
    ExpectVec(c.points[0], 0, 1);
    ExpectVec(c.normal, 0, 1);
    EXPECT_FLOAT_EQ(c.penetration, 0.5f);
}

TEST(SweptKernels, SegmentCircleBackSideIsNotSolid)
{
    const FrameMotion m = Translation({0, 0}, {0, -1});
    RecordingSink sink(10.0f);
    Collision2D::SweepSegmentAgainstCircle(Whole(m), {-1, 0.5f}, {1, 0.5f}, {0, 0}, 1, sink);
    EXPECT_TRUE(sink.reports.empty());
}

TEST(SweptKernels, SegmentCircleTangentLineTouchesAtTheEndOfTheSubStep)
{
    const FrameMotion m = Translation({0, 0}, {0, -1});
    RecordingSink sink;
    Collision2D::SweepSegmentAgainstCircle(Whole(m), {1, 1}, {-1, 1}, {0, 0}, 1, sink);
    ASSERT_EQ(sink.reports.size(), 1u);
    EXPECT_EQ(sink.reports[0].fraction, 1.0f);
    ExpectVec(sink.reports[0].points[0], 0, 1);
    ExpectVec(sink.reports[0].normal, 0, 1);
}

TEST(SweptKernels, SegmentCircleEndPointsOutsideAndFootOutsideGiveNothing)
{
    const FrameMotion m = Translation({0, 0}, {0, -1});
    RecordingSink sink(10.0f);
    // The line cuts the circle but neither end point is inside and the foot is off the
    // segment.
    Collision2D::SweepSegmentAgainstCircle(Whole(m), {5, 0.5f}, {2, 0.5f}, {0, 0}, 1, sink);
    EXPECT_TRUE(sink.reports.empty());
}

TEST(SweptKernels, SegmentCircleEndPointEntersTheCircle)
{
    // (4,3)..(0,3) moved down by 4: the foot (0,3) of the centre is an end point, so the
    // end points decide. B enters at (0,5) half-way; A only reaches the circle at t1.
    const FrameMotion m = Translation({0, 0}, {0, -4});
    RecordingSink sink;
    Collision2D::SweepSegmentAgainstCircle(Whole(m), {4, 3}, {0, 3}, {0, 0}, 5, sink);
    ASSERT_EQ(sink.reports.size(), 1u);
    EXPECT_FLOAT_EQ(sink.reports[0].fraction, 0.5f);
    ExpectVec(sink.reports[0].points[0], 0, 5);
    ExpectVec(sink.reports[0].normal, 0, 1);
    EXPECT_FLOAT_EQ(sink.reports[0].penetration, 2.0f);
}

// ---- circle against an idle segment --------------------------------------------------

TEST(SweptKernels, CircleSegmentFaceCase)
{
    const FrameMotion m = Translation({0, 3}, {0, -6});
    RecordingSink sink;
    Collision2D::SweepCircleAgainstSegment(Whole(m), {0, 3}, 1, {0, -3}, {0, -3}, {-5, 0}, {5, 0}, sink);
    ASSERT_EQ(sink.reports.size(), 1u);
    const ContactReport& c = sink.reports[0];
    EXPECT_FLOAT_EQ(c.fraction, 1.0f / 3.0f);
    ExpectVec(c.points[0], 0, 0);
    ExpectVec(c.normal, 0, 1);
    EXPECT_FLOAT_EQ(c.penetration, 4.0f);
}

TEST(SweptKernels, CircleSegmentFromBehindGetsNoFaceContact)
{
    const FrameMotion m = Translation({0, -3}, {0, 6});
    RecordingSink sink;
    Collision2D::SweepCircleAgainstSegment(Whole(m), {0, -3}, 1, {0, 3}, {0, 3}, {-5, 0}, {5, 0}, sink);
    EXPECT_TRUE(sink.reports.empty());
}

TEST(SweptKernels, CircleSegmentStillCircleOverlapOnly)
{
    // No motion at all: the leading point 0.5 behind the segment is an existing overlap.
    const FrameMotion m = Translation({0, 0.5f}, {0, 0});
    RecordingSink sink(1.0f);
    Collision2D::SweepCircleAgainstSegment(Whole(m), {0, 0.5f}, 1, {0, 0.5f}, {0, 0.5f}, {-5, 0}, {5, 0}, sink);
    ASSERT_EQ(sink.reports.size(), 1u);
    EXPECT_EQ(sink.reports[0].fraction, 0.0f);
    ExpectVec(sink.reports[0].normal, 0, 1);
    EXPECT_FLOAT_EQ(sink.threshold, 0.5f);
}

// ---- segment against a static segment ------------------------------------------------

namespace
{
    // An own segment (local = world at t0) moved by `by` in one sub-step against za..zb.
    RecordingSink StaticSegmentCase(Vector2D a0, Vector2D b0, Vector2D by, Vector2D za, Vector2D zb,
                                    float thickness = 0.0f)
    {
        const FrameMotion m = Translation({0, 0}, by);
        RecordingSink sink(thickness);
        const Vector2D a1 = a0 + by;
        const Vector2D b1 = b0 + by;
        Collision2D::SweepSegmentAgainstStaticSegment(Whole(m), a0, b0, a1, b1, a1, b1, za, zb, sink);
        return sink;
    }
}

TEST(SweptKernels, StaticSegmentFrontSideTwoPointContact)
{
    // Own segment (2,4)..(-2,4) (normal down) moving down by 4 onto (-5,2)..(5,2)
    // (normal up): both ends cross at distance 2 of 4.
    RecordingSink sink = StaticSegmentCase({2, 4}, {-2, 4}, {0, -4}, {-5, 2}, {5, 2});
    ASSERT_EQ(sink.reports.size(), 1u);
    const ContactReport& c = sink.reports[0];
    EXPECT_EQ(c.count, 2);
    EXPECT_FLOAT_EQ(c.fraction, 0.5f);
    ExpectVec(c.points[0], 2, 2);
    ExpectVec(c.points[1], -2, 2);
    ExpectVec(c.normal, 0, 1);
    EXPECT_FLOAT_EQ(c.penetration, 2.0f);
}

TEST(SweptKernels, StaticSegmentFromBehindGivesNoEndPointContact)
{
    RecordingSink sink = StaticSegmentCase({2, 4}, {-2, 4}, {0, -4}, {5, 2}, {-5, 2});
    EXPECT_TRUE(sink.reports.empty());
}

TEST(SweptKernels, StaticSegmentNearlyEqualDistancesMakeOneTwoPointContact)
{
    struct Case
    {
        float bStartY;  // A starts at y 4 and crosses at distance 2.0
        int expectedCount;
        float expectedFraction;
    } cases[] = {
        {4.0003f, 2, 0.5f},  // 2.0003 within 0.0005 of 2.0: one contact of two points
        {4.001f, 1, 0.5f},   // 2.001 apart: the nearer end alone
    };
    for (const Case& k : cases)
    {
        // Equal paths of length 4 for both ends.
        const FrameMotion m = Translation({0, 0}, {0, -4});
        RecordingSink sink;
        const Vector2D a0(2, 4), b0(-2, k.bStartY);
        const Vector2D a1(2, 0), b1(-2, k.bStartY - 4);
        Collision2D::SweepSegmentAgainstStaticSegment(Whole(m), a0, b0, a1, b1, a1, b1, {-5, 2}, {5, 2}, sink);
        ASSERT_EQ(sink.reports.size(), 1u) << k.bStartY;
        EXPECT_EQ(sink.reports[0].count, k.expectedCount) << k.bStartY;
        EXPECT_FLOAT_EQ(sink.reports[0].fraction, k.expectedFraction);
        if (k.expectedCount == 1)
            ExpectVec(sink.reports[0].points[0], 2, 2);
    }
}

TEST(SweptKernels, StaticSegmentOverlapThresholdIsInclusive)
{
    // End A already 0.5 behind the static segment, moving further down.
    RecordingSink taken = StaticSegmentCase({2, 1.5f}, {-2, 1.5f}, {0, -1}, {-5, 2}, {5, 2}, 0.5f);
    ASSERT_FALSE(taken.reports.empty());
    EXPECT_EQ(taken.reports[0].fraction, 0.0f);
    RecordingSink refused = StaticSegmentCase({2, 1.5f}, {-2, 1.5f}, {0, -1}, {-5, 2}, {5, 2}, 0.4f);
    EXPECT_TRUE(refused.reports.empty());
}

TEST(SweptKernels, ShortStaticSegmentStillGivesUnitNormals)
{
    // A static segment shorter than the tolerance: directions are normalised copies,
    // so the reported normal is a unit vector, not the unnormalised tiny one.
    RecordingSink sink = StaticSegmentCase({0, 1}, {-1, 1}, {0, -2}, {-0.0002f, 0}, {0.0002f, 0});
    ASSERT_EQ(sink.reports.size(), 1u);
    const Vector2D n = sink.reports[0].normal;
    EXPECT_FLOAT_EQ(std::sqrt(n.x * n.x + n.y * n.y), 1.0f);
    ExpectVec(n, 0, 1);
}

// ---- segment passes between dynamic objects ---------------------------------------------

namespace
{
    RecordingSink SegmentPassCase(Vector2D a0, Vector2D b0, Vector2D by, Vector2D pa, Vector2D pb, bool& approached,
                                  float thickness = 0.0f)
    {
        const FrameMotion m = Translation({0, 0}, by);
        RecordingSink sink(thickness);
        const Vector2D a1 = a0 + by;
        const Vector2D b1 = b0 + by;
        approached = false;
        Collision2D::SweepSegmentPass(Whole(m), 1.0f, a0, b0, a1, b1, a1, b1, pa, pb, approached, sink);
        return sink;
    }
}

TEST(SweptKernels, SegmentPassParallelFacingSegmentsGiveTwoPoints)
{
    bool approached = false;
    RecordingSink sink = SegmentPassCase({2, 4}, {-2, 4}, {0, -4}, {-5, 2}, {5, 2}, approached);
    EXPECT_TRUE(approached);
    ASSERT_EQ(sink.reports.size(), 1u);
    EXPECT_EQ(sink.reports[0].count, 2);
    EXPECT_FLOAT_EQ(sink.reports[0].fraction, 0.5f);
    ExpectVec(sink.reports[0].normal, 0, 1);
}

TEST(SweptKernels, SegmentPassSlightlyRotatedGivesTheNearerEnd)
{
    const FrameMotion m = Translation({0, 0}, {0, -4});
    RecordingSink sink;
    bool approached = false;
    const Vector2D a0(2, 4), b0(-2, 4.25f), a1(2, 0), b1(-2, 0.25f);
    Collision2D::SweepSegmentPass(Whole(m), 1.0f, a0, b0, a1, b1, a1, b1, {-5, 2}, {5, 2}, approached, sink);
    ASSERT_EQ(sink.reports.size(), 1u);
    EXPECT_EQ(sink.reports[0].count, 1);
    ExpectVec(sink.reports[0].points[0], 2, 2);
}

TEST(SweptKernels, SegmentPassThicknessAcceptsAnEndPointBehind)
{
    bool approached = false;
    // A lies 0.5 behind the partner at t0 and keeps moving into it.
    RecordingSink taken = SegmentPassCase({2, 1.5f}, {-2, 1.5f}, {0, -1}, {-5, 2}, {5, 2}, approached, 1.0f);
    ASSERT_FALSE(taken.reports.empty());
    EXPECT_EQ(taken.reports[0].fraction, 0.0f);
    ExpectVec(taken.reports[0].points[0], 2, 2);
    RecordingSink refused = SegmentPassCase({2, 1.5f}, {-2, 1.5f}, {0, -1}, {-5, 2}, {5, 2}, approached, 0.4f);
    EXPECT_TRUE(refused.reports.empty());
}

TEST(SweptKernels, SegmentPassFromBehindNeitherHitsNorApproaches)
{
    bool approached = true;
    RecordingSink sink = SegmentPassCase({-2, 4}, {2, 4}, {0, -4}, {5, 2}, {-5, 2}, approached);
    EXPECT_TRUE(sink.reports.empty());
    EXPECT_FALSE(approached);
}

TEST(SweptKernels, SegmentPassCollinearEndPointIsAlwaysKept)
{
    // End B moves along the partner's line while lying between its ends.
    bool approached = false;
    const FrameMotion m = Translation({0, 0}, {3, 0});
    RecordingSink sink;
    const Vector2D a0(0, 6), b0(0, 2), a1(3, 6), b1(3, 2);
    Collision2D::SweepSegmentPass(Whole(m), 1.0f, a0, b0, a1, b1, a1, b1, {-5, 2}, {5, 2}, approached, sink);
    bool sawCollinear = false;
    for (const ContactReport& c : sink.reports)
        if (c.rule == ContactRule::Always)
        {
            sawCollinear = true;
            EXPECT_EQ(c.fraction, 1.0f);
            ExpectVec(c.points[0], 3, 2);
            ExpectVec(c.normal, 0, 1);
        }
    EXPECT_TRUE(sawCollinear);
}

// ---- circle passes between moving objects -----------------------------------------------

TEST(SweptKernels, CirclePassTable)
{
    struct Case
    {
        Vector2D held;
        float thickness;
        bool contact;
        float fraction;
    } cases[] = {
        {{3, 0}, 0.0f, true, 0.25f},   // x = 1 of a path of 4
        {{3, 2.5f}, 0.0f, false, 0},   // side 2.5 > R = 2
        {{1.7f, 0}, 0.5f, true, 0.0f}, // overlap 0.3 below the thickness
        {{1.7f, 0}, 0.2f, false, 0},   // overlap 0.3 above it
    };
    for (const Case& k : cases)
    {
        RecordingSink sink(k.thickness);
        bool approached = false;
        Collision2D::SweepCirclePass({0, 0}, {4, 0}, 1, k.held, 1, {0, 0}, {0, 0}, approached, sink);
        EXPECT_TRUE(approached);
        ASSERT_EQ(!sink.reports.empty(), k.contact) << k.held.x << "," << k.held.y;
        if (k.contact)
        {
            EXPECT_FLOAT_EQ(sink.reports[0].fraction, k.fraction);
        }
    }
    RecordingSink first;
    bool approached = false;
    Collision2D::SweepCirclePass({0, 0}, {4, 0}, 1, {3, 0}, 1, {0, 0}, {0, 0}, approached, first);
    ExpectVec(first.reports[0].points[0], 2, 0);
    ExpectVec(first.reports[0].normal, -1, 0);
    EXPECT_EQ(first.reports[0].penetration, 0.0f);
}

TEST(SweptKernels, CirclePassMovingAwayDoesNotApproach)
{
    RecordingSink sink(10.0f);
    bool approached = false;
    Collision2D::SweepCirclePass({0, 0}, {-4, 0}, 1, {1, 0}, 1, {0, 0}, {0, 0}, approached, sink);
    EXPECT_FALSE(approached);
    EXPECT_TRUE(sink.reports.empty());
}

TEST(SweptKernels, SegmentCirclePassTangentAtTheEndOfTheSubStep)
{
    // Own segment moving down by 1, ending on the line y = 1 that touches the circle.
    const FrameMotion m = Translation({0, 0}, {0, -1});
    RecordingSink sink;
    bool approached = false;
    Collision2D::SweepSegmentCirclePass(Whole(m), 0.0f, {2, 1}, {-2, 1}, {0, 0}, 1, approached, sink);
    ASSERT_EQ(sink.reports.size(), 1u);
    EXPECT_EQ(sink.reports[0].fraction, 1.0f);
    ExpectVec(sink.reports[0].points[0], 0, 1);
    ExpectVec(sink.reports[0].normal, 0, 1);
}

TEST(SweptKernels, SegmentCirclePassEndPointEntersWhileTheCentreProjectsOffTheSegment)
{
    // (4,3)..(0,3) moved down by 4 against the partner circle (0,0) r 5 held at t0: the
    // centre's foot (0,3) is an end point, so the end points decide; B enters the circle
    // half-way, at (0,5), measured from its position at t0.
    const FrameMotion m = Translation({0, 0}, {0, -4});
    RecordingSink sink;
    bool approached = false;
    Collision2D::SweepSegmentCirclePass(Whole(m), 0.0f, {4, 3}, {0, 3}, {0, 0}, 5, approached, sink);
    EXPECT_TRUE(approached);
    ASSERT_EQ(sink.reports.size(), 1u);
    EXPECT_FLOAT_EQ(sink.reports[0].fraction, 0.5f);
    ExpectVec(sink.reports[0].points[0], 0, 5);
    ExpectVec(sink.reports[0].normal, 0, 1);
    EXPECT_FLOAT_EQ(sink.reports[0].penetration, 2.0f);
}

TEST(SweptKernels, CircleSegmentPassCollinearPathContactsAtTheLeadingPoint)
{
    // The partner circle's point facing the segment's front runs along the segment's
    // line: a contact at that leading point when it reaches the segment's nearer end.
    bool approached = false;
    RecordingSink along;
    const FrameMotion pm2 = Translation({-4, 1}, {6, 0});
    // Front normal (0,1) for the segment (0,0)..(5,0); the circle centred at y 1 has its
    // point facing the segment's front at y 0, on the segment's line.
    Collision2D::SweepCircleSegmentPass(Whole(pm2), {0, 0}, {5, 0}, {-4, 1}, {2, 1}, {2, 1}, 1, approached, along);
    ASSERT_EQ(along.reports.size(), 1u);
    EXPECT_FLOAT_EQ(along.reports[0].fraction, 4.0f / 6.0f);
    ExpectVec(along.reports[0].points[0], -4, 0);
    EXPECT_EQ(along.reports[0].penetration, 0.0f);
    ExpectVec(along.reports[0].normal, 0, 1);
}

// ---- a seeded property test against fine time sampling ------------------------------

TEST(SweptKernels, CircleContactsAgreeWithFineTimeSampling)
{
    std::mt19937 rng(20261214u);
    std::uniform_real_distribution<double> coord(-10.0, 10.0);
    std::uniform_real_distribution<double> rad(0.25, 2.0);
    int contacts = 0;
    int checked = 0;
    for (int trial = 0; trial < 2000; ++trial)
    {
        const Vector2D d(static_cast<float>(coord(rng)), static_cast<float>(coord(rng)));
        const Vector2D d1(static_cast<float>(coord(rng)), static_cast<float>(coord(rng)));
        const Vector2D c(static_cast<float>(coord(rng)), static_cast<float>(coord(rng)));
        const float r = static_cast<float>(rad(rng));
        const float rr = static_cast<float>(rad(rng));
        const double sum = static_cast<double>(r) + rr;
        auto gap = [&](double t) {
            const double x = d.x + (static_cast<double>(d1.x) - d.x) * t - c.x;
            const double y = d.y + (static_cast<double>(d1.y) - d.y) * t - c.y;
            return std::sqrt(x * x + y * y) - sum;
        };
        if (gap(0.0) <= 1e-3)
            continue;  // start overlaps belong to the threshold rule, not to this check
        // First time the distance drops to the sum of the radii, by fine sampling.
        const int samples = 200000;
        double first = -1.0;
        for (int s = 1; s <= samples; ++s)
        {
            const double t = static_cast<double>(s) / samples;
            if (gap(t) <= 0.0)
            {
                first = t;
                break;
            }
        }
        // Skip grazing paths whose answer hangs on rounding.
        double minGap = 1e9;
        for (int s = 0; s <= 1000; ++s)
            minGap = std::min(minGap, gap(s / 1000.0));
        if (std::fabs(minGap) < 1e-2)
            continue;
        RecordingSink sink;
        Collision2D::SweepCircleAgainstCircle(d, r, d1, d1, d, c, rr, sink);
        ++checked;
        if (first < 0.0)
        {
            EXPECT_TRUE(sink.reports.empty()) << "trial " << trial;
            continue;
        }
        ASSERT_EQ(sink.reports.size(), 1u) << "trial " << trial;
        ++contacts;
        const ContactReport& rep = sink.reports[0];
        EXPECT_NEAR(rep.fraction, first, 2e-4) << "trial " << trial;
        // The contact point lies on the partner circle, the normal is a unit vector from
        // its centre, and the moving circle touches there at the reported time.
        const double px = rep.points[0].x - c.x, py = rep.points[0].y - c.y;
        EXPECT_NEAR(std::sqrt(px * px + py * py), rr, 1e-3);
        EXPECT_NEAR(std::sqrt(rep.normal.x * rep.normal.x + rep.normal.y * rep.normal.y), 1.0, 1e-5);
        EXPECT_GE(rep.penetration, 0.0f);
    }
    EXPECT_GT(contacts, 100);
    EXPECT_GT(checked, 1000);
}

TEST(SweptKernels, SegmentTurningAboutTheFootReportsOnlyTheOverlap)
{
    // The foot of the circle's centre is the pivot of an object that only turns: that
    // point has no path. Its overlap with the circle is measured behind the segment's
    // front, never from a ray without direction.
    FrameMotion m;
    m.orientationDelta = 10.0f;
    RecordingSink sink(1.0f);
    Collision2D::SweepSegmentAgainstCircle(Whole(m), {1, 0}, {-1, 0}, {0, -0.5f}, 1, sink);
    ASSERT_EQ(sink.reports.size(), 1u);
    EXPECT_EQ(sink.reports[0].fraction, 0.0f);
    ExpectVec(sink.reports[0].points[0], 0, 0.5f);
    ExpectVec(sink.reports[0].normal, 0, 1);
    EXPECT_FLOAT_EQ(sink.threshold, 0.5f);
}

TEST(SweptKernels, RandomInputGivesFiniteContactsWithinTheSubStep)
{
    // Random shapes and motions, a quarter of them without any path or only turning:
    // every reported contact has a finite fraction in [0, 1], finite points, a unit
    // normal and a finite penetration.
    std::mt19937 rng(424242u);
    std::uniform_real_distribution<float> coord(-6.0f, 6.0f);
    std::uniform_real_distribution<float> rad(0.25f, 3.0f);
    std::uniform_real_distribution<float> turn(-30.0f, 30.0f);
    std::uniform_int_distribution<int> kind(0, 3);
    auto v = [&] { return Vector2D(coord(rng), coord(rng)); };
    int reports = 0;
    for (int trial = 0; trial < 20000; ++trial)
    {
        FrameMotion m;
        m.oldPosition = v();
        const int k = kind(rng);
        m.motionDelta = k == 0 ? Vector2D(0, 0) : v();
        m.orientationDelta = k == 1 ? 0.0f : turn(rng);
        m.offset = k == 2 ? v() : Vector2D(0, 0);
        const int n = 1 + trial % 4;
        const float dt = 1.0f / static_cast<float>(n);
        const SubStepMotion ss(m, dt, static_cast<float>(1 + trial % n), n);
        const Vector2D la = v(), lb = v(), lc = v();
        const Vector2D a0 = m.Place(la, ss.t0), b0 = m.Place(lb, ss.t0);
        const Vector2D a1 = m.Place(la, ss.t1), b1 = m.Place(lb, ss.t1);
        const Vector2D d0 = m.Place(lc, ss.t0), d1 = m.Place(lc, ss.t1), dEnd = m.Place(lc, 1.0f);
        const Vector2D za = v(), zb = v(), c = v();
        const float r = rad(rng), rr = rad(rng);
        RecordingSink sink(rad(rng));
        bool approached = false;
        switch (trial % 8)
        {
        case 0: Collision2D::SweepSegmentAgainstCircle(ss, a1, b1, c, rr, sink); break;
        case 1: Collision2D::SweepCircleAgainstSegment(ss, d0, r, d1, dEnd, za, zb, sink); break;
        case 2: Collision2D::SweepCircleAgainstCircle(d0, r, d1, dEnd, d0, c, rr, sink); break;
        case 3:
            Collision2D::SweepSegmentAgainstStaticSegment(ss, a0, b0, a1, b1, m.Place(la, 1), m.Place(lb, 1), za, zb,
                                                          sink);
            break;
        case 4:
            Collision2D::SweepSegmentPass(ss, 1.0f - ss.t0, a0, b0, a1, b1, m.Place(la, 1), m.Place(lb, 1), za, zb,
                                          approached, sink);
            break;
        case 5: Collision2D::SweepCirclePass(d0, d1, r, c, rr, d0, d0, approached, sink); break;
        case 6: Collision2D::SweepSegmentCirclePass(ss, 1.0f - ss.t1, a1, b1, c, rr, approached, sink); break;
        default: Collision2D::SweepCircleSegmentPass(ss, za, zb, d0, d1, dEnd, r, approached, sink); break;
        }
        for (const ContactReport& rep : sink.reports)
        {
            ++reports;
            ASSERT_TRUE(std::isfinite(rep.fraction)) << "trial " << trial;
            EXPECT_GE(rep.fraction, 0.0f) << "trial " << trial;
            EXPECT_LE(rep.fraction, 1.0f) << "trial " << trial;
            EXPECT_TRUE(std::isfinite(rep.penetration)) << "trial " << trial;
            for (int p = 0; p < rep.count; ++p)
                EXPECT_TRUE(std::isfinite(rep.points[p].x) && std::isfinite(rep.points[p].y)) << "trial " << trial;
            const float len = std::sqrt(rep.normal.x * rep.normal.x + rep.normal.y * rep.normal.y);
            EXPECT_NEAR(len, 1.0f, 1e-4f) << "trial " << trial << " case " << trial % 8;
        }
    }
    EXPECT_GT(reports, 1000);
}
