// Idle contact tests: shapes of still objects intersected where they stand.

#include <gtest/gtest.h>

#include "collision2d/Collision_IdleTests.h"
#include "collision2d/Collision_PairTests.h"
#include "collision2d/Collision_StaticShape.h"
#include "test_swept_body.h"

using Collision2D::DGEO_C;
using SweptTestSupport::Body;

namespace
{
    const uint8_t kIdleLayer = 3;

    void ExpectVecNear(const Math::Vector2D& v, float x, float y)
    {
        EXPECT_NEAR(v.x, x, 1e-5f);
        EXPECT_NEAR(v.y, y, 1e-5f);
    }

    // Two still objects, the first owning the pair with updateOnIdle set.
    void Still(Body& a, Body& b, Math::Vector2D pa = {0, 0}, Math::Vector2D pb = {0, 0}, float aDegrees = 0.0f)
    {
        a.object.updateOnIdle = 1;
        a.Pose(pa, pa, aDegrees, aDegrees);
        b.Pose(pb, pb);
        a.object.index = 1;
        b.object.index = 2;
    }
}

TEST(IdleTests, CrossingSegmentsGiveOpposedOnePointRecords)
{
    Body a, b;
    a.Segment({-2, 0}, {2, 0}, 10);
    b.Segment({1, -2}, {1, 2}, 20);
    Still(a, b);
    Collision2D::CollideWithDynamicObject(a.object, b.object, &kIdleLayer);
    ASSERT_EQ(a.object.results.geometryCount, 1);
    ASSERT_EQ(b.object.results.geometryCount, 1);
    const DGEO_C& ga = a.object.results.geometryResults[0];
    const DGEO_C& gb = b.object.results.geometryResults[0];
    ASSERT_EQ(ga.currentLineSegmentsNumber, 1);
    ASSERT_EQ(gb.currentLineSegmentsNumber, 1);
    const Collision2D::LNS_C& ra = ga.lineSegments[0];
    const Collision2D::LNS_C& rb = gb.lineSegments[0];
    EXPECT_EQ(ra.numberOfIntersectedPoints, 1);
    ExpectVecNear(ra.contactPoint[0], 1, 0);
    ExpectVecNear(ra.normal[0], -1, 0);  // left normal of B's direction (0,1)
    ExpectVecNear(rb.normal[0], 1, 0);
    EXPECT_EQ(ra.penetrationDistance, 0.0f);
    EXPECT_EQ(ra.userId, 20u);
    EXPECT_EQ(ra.myLineSegmentUserId[0], 10);
    EXPECT_EQ(rb.userId, 10u);
    EXPECT_EQ(rb.myLineSegmentUserId[0], 20);
    EXPECT_EQ(ga.id, (2 + 9535) | (3 << 24));
    EXPECT_EQ(gb.id, (1 + 9535) | (3 << 24));
}

TEST(IdleTests, CollinearOverlapGivesItsTwoEndPoints)
{
    Body a, b;
    a.Segment({0, 0}, {10, 0}, 1);
    b.Segment({2, 0}, {4, 0}, 2);
    Still(a, b);
    Collision2D::CollideWithDynamicObject(a.object, b.object, &kIdleLayer);
    const Collision2D::LNS_C& r = a.object.results.geometryResults[0].lineSegments[0];
    ASSERT_EQ(r.numberOfIntersectedPoints, 2);
    ExpectVecNear(r.contactPoint[0], 2, 0);
    ExpectVecNear(r.contactPoint[1], 4, 0);
    ExpectVecNear(r.normal[0], 0, 1);
    ExpectVecNear(r.normal[1], 0, 1);
}

TEST(IdleTests, CirclesTouchingOrCrossing)
{
    struct Case
    {
        float bx;
        int points;
    } cases[] = {{2.0f, 1}, {1.0f, 2}, {3.0f, 0}};
    for (const Case& k : cases)
    {
        Body a, b;
        a.Circle({0, 0}, 1, 1);
        b.Circle({0, 0}, 1, 2);
        Still(a, b, {0, 0}, {k.bx, 0});
        Collision2D::CollideWithDynamicObject(a.object, b.object, &kIdleLayer);
        if (k.points == 0)
        {
            EXPECT_EQ(a.object.results.geometryCount, 0);
            EXPECT_EQ(b.object.results.geometryCount, 0);
            EXPECT_EQ(a.object.results.geometryResults[0].currentCirclesNumber, 0);
            continue;
        }
        ASSERT_EQ(a.object.results.geometryCount, 1) << k.bx;
        const Collision2D::CIR_C& r = a.object.results.geometryResults[0].circles[0];
        EXPECT_EQ(r.numberOfIntersectedPoints, k.points) << k.bx;
        ExpectVecNear(r.normal[0], -1, 0);
        ExpectVecNear(b.object.results.geometryResults[0].circles[0].normal[0], 1, 0);
    }
}

TEST(IdleTests, NormalsComeFromTheWorldShapes)
{
    // A is turned by 90 degrees: its local segment (-1,0)..(1,0) stands at (0,-1)..(0,1)
    // in the world, direction (0,1). The circle of B lies on its front (left) side. The
    // normal of A's record is the right normal of the world direction, (1,0); from the
    // unturned local direction it would be (0,-1).
    Body a, b;
    a.Segment({-1, 0}, {1, 0}, 1);
    b.Circle({0, 0}, 1, 2);
    Still(a, b, {0, 0}, {-0.5f, 0}, 90.0f);
    Collision2D::CollideWithDynamicObject(a.object, b.object, &kIdleLayer);
    ASSERT_EQ(a.object.results.geometryCount, 1);
    const Collision2D::CIR_C& r = a.object.results.geometryResults[0].circles[0];
    ExpectVecNear(r.normal[0], 1, 0);
    ExpectVecNear(b.object.results.geometryResults[0].lineSegments[0].normal[0], -1, 0);

    // Circles: A's circle at local (2,0), turned to (0,2); B's at (0,3.5). A's normal is
    // from B's world centre to A's, (0,-1), not from the local centres.
    Body c, d;
    c.Circle({2, 0}, 1, 1);
    d.Circle({0, 0}, 1, 2);
    Still(c, d, {0, 0}, {0, 3.5f}, 90.0f);
    Collision2D::CollideWithDynamicObject(c.object, d.object, &kIdleLayer);
    ASSERT_EQ(c.object.results.geometryCount, 1);
    ExpectVecNear(c.object.results.geometryResults[0].circles[0].normal[0], 0, -1);
}

TEST(IdleTests, StaticSegmentRecordGathersUpToFourPoints)
{
    Collision2D::StaticCollisionLineSegment wall;
    wall.SetGeometry(new Math::LineSegment2D({-10, 0}, {10, 0}));
    wall.slot = 6;
    wall.userId = 31;
    struct Case
    {
        int segments;
        int expected;
    } cases[] = {{3, 3}, {5, 4}};
    for (const Case& k : cases)
    {
        Body a;
        for (int s = 0; s < k.segments; ++s)
            a.Segment({static_cast<float>(s), -1}, {static_cast<float>(s), 1}, 100 + s);
        a.Pose({0, 0}, {0, 0});
        ASSERT_TRUE(Collision2D::IdleStaticLineSegment(a.object, wall, &kIdleLayer));
        ASSERT_EQ(a.object.results.lineSegmentCount, 1);
        const Collision2D::LNS_C& r = a.object.results.lineSegmentResults[0];
        EXPECT_EQ(r.numberOfIntersectedPoints, k.expected);
        ExpectVecNear(r.normal[0], 0, 1);
        EXPECT_EQ(r.userId, 31u);
        EXPECT_EQ(r.id, (6 + 3535) | (3 << 24));
        // Beyond four points the last slot is overwritten: the fifth segment's point.
        ExpectVecNear(r.contactPoint[k.expected - 1], static_cast<float>(k.segments - 1), 0);
        EXPECT_EQ(r.myLineSegmentUserId[k.expected - 1], 100 + k.segments - 1);
    }

    Body clear;
    clear.Segment({0, 1}, {0, 2}, 1);
    clear.Pose({0, 0}, {0, 0});
    EXPECT_FALSE(Collision2D::IdleStaticLineSegment(clear.object, wall, &kIdleLayer));
    EXPECT_EQ(clear.object.results.lineSegmentCount, 0);
}

TEST(IdleTests, StaticCircleNormalFromTheWorldCentre)
{
    // A's circle at local (2,0), turned by 90 degrees to the world point (0,2); the
    // static circle at (0,3). The normal points from the static centre to A's world
    // centre.
    Collision2D::StaticCollisionCircle post;
    post.SetGeometry(new Math::Circle2D({0, 3}, 1));
    post.slot = 2;
    Body a;
    a.Circle({2, 0}, 1, 8);
    a.Pose({0, 0}, {0, 0}, 90.0f, 90.0f);
    ASSERT_TRUE(Collision2D::IdleStaticCircle(a.object, post, &kIdleLayer));
    const Collision2D::CIR_C& r = a.object.results.circleResults[0];
    EXPECT_EQ(r.numberOfIntersectedPoints, 2);
    ExpectVecNear(r.normal[0], 0, -1);
    ExpectVecNear(r.normal[1], 0, -1);
    EXPECT_EQ(r.myCircleUserId[0], 8);
    EXPECT_EQ(r.id, (2 + 535) | (3 << 24));
    EXPECT_EQ(r.contactOrientation, 90.0f);
}
