// Swept tests of a moving dynamic object against the static circles and segments of
// its layer: the sub-step loop, the one record per static shape and its fields.

#include <gtest/gtest.h>

#include "collision2d/Collision_Id.h"
#include "collision2d/Collision_StaticShape.h"
#include "collision2d/Collision_StaticTests.h"
#include "test_swept_body.h"

using Collision2D::CIR_C;
using Collision2D::LNS_C;
using SweptTestSupport::Body;

namespace
{
    const uint8_t kStaticLayer = 1;

    using SweptTestSupport::ExpectVec;

    struct StaticCircle
    {
        StaticCircle(Math::Vector2D c, float r, int32_t slot = 7, uint8_t group = 2)
        {
            shape.SetGeometry(new Math::Circle2D(c, r));
            shape.slot = slot;
            shape.zCollision = group;
            shape.userId = 4242;
        }
        Collision2D::StaticCollisionCircle shape;
    };

    struct StaticSegment
    {
        StaticSegment(Math::Vector2D a, Math::Vector2D b, int32_t slot = 7, uint8_t group = 2)
        {
            shape.SetGeometry(new Math::LineSegment2D(a, b));
            shape.slot = slot;
            shape.zCollision = group;
            shape.userId = 77;
        }
        Collision2D::StaticCollisionLineSegment shape;
    };
}

TEST(SweptStatic, ContactHalfWayThroughTheSecondOfFourSubSteps)
{
    // 4 sub-steps of 1 unit; the circle touches the static circle (3.5,0) r 1 when its
    // centre is at x = 1.5: fraction 0.5 of sub-step 2, T = 0.375.
    StaticCircle circle({3.5f, 0}, 1);
    Body straight;
    straight.Circle({0, 0}, 1, 5);
    straight.Pose({0, 0}, {4, 0});
    ASSERT_EQ(straight.object.interpolationSteps, 4);

    Collision2D::SweepAgainstStaticCircle(straight.object, circle.shape, &kStaticLayer);

    ASSERT_EQ(straight.object.results.circleCount, 1);
    const CIR_C& r = straight.object.results.circleResults[0];
    ExpectVec(r.contactPosition, 1.5f, 0);
    EXPECT_EQ(r.numberOfIntersectedPoints, 1);
    ExpectVec(r.contactPoint[0], 2.5f, 0);
    ExpectVec(r.normal[0], -1, 0);
    EXPECT_EQ(r.myCircleUserId[0], 5);
    EXPECT_EQ(r.userId, 4242u);
    EXPECT_EQ(r.id, (7 + 535) | (2 << 16) | (1 << 24));
    EXPECT_EQ(r.id, circle.shape.ContactId(kStaticLayer));
    EXPECT_FLOAT_EQ(r.penetrationDistance, 2.5f);  // from the end-of-frame pose
}

TEST(SweptStatic, EqualFractionsShareOneRecordAndAnEarlierOneRestartsIt)
{
    // Two circles symmetric about the path touch the static circle at the same fraction.
    Body pair;
    pair.Circle({0, 1}, 1, 1).Circle({0, -1}, 1, 2);
    pair.Pose({0, 0}, {8, 0});
    StaticCircle circle({5, 0}, 1);
    Collision2D::SweepAgainstStaticCircle(pair.object, circle.shape, &kStaticLayer);
    ASSERT_EQ(pair.object.results.circleCount, 1);
    const CIR_C& r = pair.object.results.circleResults[0];
    EXPECT_EQ(r.numberOfIntersectedPoints, 2);
    EXPECT_EQ(r.myCircleUserId[0], 1);
    EXPECT_EQ(r.myCircleUserId[1], 2);
    EXPECT_FLOAT_EQ(r.contactPoint[0].y, -r.contactPoint[1].y);
    EXPECT_FLOAT_EQ(r.normal[0].y, -r.normal[1].y);

    // A third circle, slightly behind the others' centres, touches strictly earlier in
    // the same sub-step: the record restarts at one point.
    Body three;
    three.Circle({0, 1}, 1, 1).Circle({0, -1}, 1, 2).Circle({-0.1f, 0}, 1, 3);
    three.Pose({0, 0}, {8, 0});
    Collision2D::SweepAgainstStaticCircle(three.object, circle.shape, &kStaticLayer);
    ASSERT_EQ(three.object.results.circleCount, 1);
    const CIR_C& s = three.object.results.circleResults[0];
    EXPECT_EQ(s.numberOfIntersectedPoints, 1);
    EXPECT_EQ(s.myCircleUserId[0], 3);
    ExpectVec(s.contactPoint[0], 4, 0);
    EXPECT_NEAR(s.contactPosition.x, 3.1f, 1e-5f);
}

TEST(SweptStatic, AFifthContactAtTheSameFractionOverwritesTheFourth)
{
    Body five;
    for (int32_t user = 1; user <= 5; ++user)
        five.Circle({0, 0}, 1, user);
    five.Pose({0, 0}, {8, 0});
    StaticCircle circle({5, 0}, 1);
    Collision2D::SweepAgainstStaticCircle(five.object, circle.shape, &kStaticLayer);
    ASSERT_EQ(five.object.results.circleCount, 1);
    const CIR_C& r = five.object.results.circleResults[0];
    EXPECT_EQ(r.numberOfIntersectedPoints, 4);
    EXPECT_EQ(r.myCircleUserId[0], 1);
    EXPECT_EQ(r.myCircleUserId[2], 3);
    EXPECT_EQ(r.myCircleUserId[3], 5);
}

TEST(SweptStatic, NoContactWritesNothing)
{
    Body self;
    self.Circle({0, 0}, 1, 5);
    self.Pose({0, 0}, {8, 0});
    StaticCircle circle({5, 3}, 1);  // passes 3 units away; the radii sum to 2
    Collision2D::SweepAgainstStaticCircle(self.object, circle.shape, &kStaticLayer);
    EXPECT_EQ(self.object.results.circleCount, 0);
    EXPECT_EQ(self.object.results.circleResults[0].numberOfIntersectedPoints, 0);
}

TEST(SweptStatic, CircleOntoTheFrontOfAStaticSegment)
{
    // Radius 1 from (0,5) down to (0,-3), 8 sub-steps: the circle's lowest point reaches
    // the segment y = 0 (front normal (0,1)) at the end of sub-step 4.
    struct Case
    {
        Math::Vector2D a, b;
        bool contact;
    } cases[] = {{{-5, 0}, {5, 0}, true}, {{5, 0}, {-5, 0}, false}};
    for (const Case& k : cases)
    {
        Body self;
        self.Circle({0, 0}, 1, 9);
        self.Pose({0, 5}, {0, -3});
        StaticSegment segment(k.a, k.b, 4, 0);
        Collision2D::SweepAgainstStaticLineSegment(self.object, segment.shape, &kStaticLayer);
        ASSERT_EQ(self.object.results.lineSegmentCount, k.contact ? 1 : 0);
        if (!k.contact)
            continue;
        const LNS_C& r = self.object.results.lineSegmentResults[0];
        ExpectVec(r.contactPosition, 0, 1);
        ExpectVec(r.contactPoint[0], 0, 0);
        ExpectVec(r.normal[0], 0, 1);
        EXPECT_EQ(r.myCircleUserId[0], 9);
        EXPECT_EQ(r.userId, 77u);
        EXPECT_EQ(r.id, (4 + 3535) | (1 << 24));
        EXPECT_FLOAT_EQ(r.penetrationDistance, 4.0f);
    }
}

TEST(SweptStatic, SegmentOntoTheFrontOfAStaticSegment)
{
    // Own segment (2,4)..(-2,4) facing down, moved down by 8 onto (-5,2)..(5,2): both end
    // points cross at the end of sub-step 2.
    Body self;
    self.Segment({2, 4}, {-2, 4}, 3);
    self.Pose({0, 0}, {0, -8});
    StaticSegment segment({-5, 2}, {5, 2});
    Collision2D::SweepAgainstStaticLineSegment(self.object, segment.shape, &kStaticLayer);
    ASSERT_EQ(self.object.results.lineSegmentCount, 1);
    const LNS_C& r = self.object.results.lineSegmentResults[0];
    EXPECT_EQ(r.numberOfIntersectedPoints, 2);
    ExpectVec(r.contactPoint[0], 2, 2);
    ExpectVec(r.contactPoint[1], -2, 2);
    ExpectVec(r.normal[0], 0, 1);
    ExpectVec(r.normal[1], 0, 1);
    EXPECT_EQ(r.myLineSegmentUserId[0], 3);
    EXPECT_EQ(r.myLineSegmentUserId[1], 3);
    ExpectVec(r.contactPosition, 0, -2);

    // From the static segment's back side: nothing.
    Body back;
    back.Segment({2, 4}, {-2, 4}, 3);
    back.Pose({0, 0}, {0, -8});
    StaticSegment reversed({5, 2}, {-5, 2});
    Collision2D::SweepAgainstStaticLineSegment(back.object, reversed.shape, &kStaticLayer);
    EXPECT_EQ(back.object.results.lineSegmentCount, 0);
}

TEST(SweptStatic, ShapesArePlacedAboutThePivotInEverySubStep)
{
    // The object turns by 90 degrees about its pivot (offset (10,0), so the pivot stands
    // at the world origin) without moving. Its circle sits on the pivot and stays at the
    // origin all frame. Placed about the local origin instead, later sub-steps would swing
    // it through (-2.93, 7.07), where a static circle waits.
    Body self;
    self.Circle({10, 0}, 1, 1);
    self.object.offset = Math::Vector2D(10, 0);
    self.Pose({-10, 0}, {-10, 0}, 0.0f, 90.0f);
    ASSERT_TRUE(self.object.moved);
    ExpectVec(self.object.oldCircles[0].center, 0, 0);
    StaticCircle onTheSwing({-2.9289f, 7.0711f}, 1);
    Collision2D::SweepAgainstStaticCircle(self.object, onTheSwing.shape, &kStaticLayer);
    EXPECT_EQ(self.object.results.circleCount, 0);
    EXPECT_NEAR(self.object.interpolatedCircles[0].center.x, 0.0f, 1e-4f);
    EXPECT_NEAR(self.object.interpolatedCircles[0].center.y, 0.0f, 1e-4f);

    // The circle turning in place has no path: an overlap that stands is still found,
    // at the start of the frame, within the thickness.
    Body overlapping;
    overlapping.Circle({10, 0}, 1, 1);
    overlapping.object.offset = Math::Vector2D(10, 0);
    overlapping.object.collisionThickness = 1.0f;
    overlapping.Pose({-10, 0}, {-10, 0}, 0.0f, 90.0f);
    StaticCircle beside({1.5f, 0}, 1);
    Collision2D::SweepAgainstStaticCircle(overlapping.object, beside.shape, &kStaticLayer);
    ASSERT_EQ(overlapping.object.results.circleCount, 1);
    const CIR_C& r = overlapping.object.results.circleResults[0];
    ExpectVec(r.contactPosition, -10, 0);
    EXPECT_EQ(r.contactOrientation, 0.0f);
    ExpectVec(r.normal[0], -1, 0);
    ExpectVec(r.contactPoint[0], 0.5f, 0);
}
