// The pair tests between two dynamic objects: the geometric driver's three branches,
// the records it completes in both objects, and the stepped rectangle test.

#include <gtest/gtest.h>

#include "collision2d/Collision_Id.h"
#include "collision2d/Collision_PairTests.h"
#include "test_swept_body.h"

using Collision2D::CollideBoundingRectangles;
using Collision2D::CollideWithDynamicObject;
using Collision2D::DGEO_C;
using Collision2D::OrvRect;
using SweptTestSupport::Body;

namespace
{
    const uint8_t kPairLayer = 2;

    using SweptTestSupport::ExpectVec;
}

TEST(PairTests, BothMovedContactOfSelfAndFlaggedPartner)
{
    // Self moves 4 (4 sub-steps), the partner 10 (10 sub-steps): n = 10, dt = 0.1. In
    // sub-step 3 the partner is held at (3,0) and self's circle touches it half-way.
    // The partner's motion never faced self, so it is flagged at the end of the
    // sub-step with the mirror of self's contact.
    Body self, partner;
    self.Circle({0, 0}, 1, 11);
    partner.Circle({0, 0}, 1, 22);
    self.Pose({0, 0}, {4, 0});
    partner.Pose({3, -2}, {3, 8});
    self.object.index = 1;
    partner.object.index = 3;
    partner.object.zCollision = 5;
    ASSERT_EQ(self.object.interpolationSteps, 4);
    ASSERT_EQ(partner.object.interpolationSteps, 10);

    CollideWithDynamicObject(self.object, partner.object, &kPairLayer);

    ASSERT_EQ(self.object.results.geometryCount, 1);
    ASSERT_EQ(partner.object.results.geometryCount, 1);
    const DGEO_C& mine = self.object.results.geometryResults[0];
    const DGEO_C& theirs = partner.object.results.geometryResults[0];
    EXPECT_NEAR(mine.contactPosition.x, 1.0f, 1e-5f);  // T = 0.25
    EXPECT_EQ(mine.contactPosition.y, 0.0f);
    EXPECT_NEAR(theirs.contactPosition.y, 1.0f, 1e-5f);  // its own fraction 1.0: T = 0.3
    EXPECT_EQ(mine.id, (3 + 9535) | (5 << 16) | (2 << 24));
    EXPECT_EQ(theirs.id, (1 + 9535) | (0 << 16) | (2 << 24));

    ASSERT_EQ(mine.currentCirclesNumber, 1);
    EXPECT_EQ(mine.currentLineSegmentsNumber, 0);
    const Collision2D::CIR_C& c = mine.circles[0];
    EXPECT_EQ(c.numberOfIntersectedPoints, 1);
    EXPECT_NEAR(c.contactPoint[0].x, 2.0f, 1e-5f);
    ExpectVec(c.normal[0], -1, 0);
    EXPECT_EQ(c.userId, 22u);
    EXPECT_EQ(c.myCircleUserId[0], 11);

    ASSERT_EQ(theirs.currentCirclesNumber, 1);
    const Collision2D::CIR_C& m = theirs.circles[0];
    EXPECT_NEAR(m.contactPoint[0].x, 2.0f, 1e-5f);
    ExpectVec(m.normal[0], 1, 0);
    EXPECT_EQ(m.userId, 11u);
    EXPECT_EQ(m.myCircleUserId[0], 22);
}

TEST(PairTests, SelfMovedPartnerIdleRecordsThePartnerAtItsOldPose)
{
    // 8 sub-steps of 1: self's circle touches the idle circle at (5,0) when its centre
    // reaches x = 3, the end of sub-step 3 (T = 0.375).
    Body self, partner;
    self.Circle({0, 0}, 1, 1);
    partner.Circle({0, 0}, 1, 2);
    partner.object.oldOrientation = 30.0f;
    self.Pose({0, 0}, {8, 0});
    partner.Pose({5, 0}, {5, 0}, 30.0f, 30.0f);
    ASSERT_TRUE(self.object.moved);
    ASSERT_FALSE(partner.object.moved);

    CollideWithDynamicObject(self.object, partner.object, &kPairLayer);

    ASSERT_EQ(self.object.results.geometryCount, 1);
    const DGEO_C& mine = self.object.results.geometryResults[0];
    ExpectVec(mine.contactPosition, 3, 0);
    ASSERT_EQ(mine.currentCirclesNumber, 1);
    ExpectVec(mine.circles[0].contactPoint[0], 4, 0);
    ExpectVec(mine.circles[0].normal[0], -1, 0);
    EXPECT_FLOAT_EQ(mine.circles[0].penetrationDistance, 5.0f);  // measured from the end of the frame

    const DGEO_C& theirs = partner.object.results.geometryResults[0];
    ExpectVec(theirs.contactPosition, 5, 0);
    EXPECT_EQ(theirs.contactOrientation, 30.0f);
    ASSERT_EQ(theirs.currentCirclesNumber, 1);
    ExpectVec(theirs.circles[0].normal[0], 1, 0);
}

TEST(PairTests, SegmentsOntoAnIdleSegmentFromItsFront)
{
    // Self's segment (2,4)..(-2,4) faces down and moves down by 4 onto the partner's
    // (-5,2)..(5,2), which faces up: both ends cross at once, one LNS_C of two points.
    Body self, partner;
    self.Segment({2, 4}, {-2, 4}, 7);
    partner.Segment({-5, 2}, {5, 2}, 8);
    self.Pose({0, 0}, {0, -4});
    partner.Pose({0, 0}, {0, 0});

    CollideWithDynamicObject(self.object, partner.object, &kPairLayer);

    ASSERT_EQ(self.object.results.geometryCount, 1);
    const DGEO_C& mine = self.object.results.geometryResults[0];
    ASSERT_EQ(mine.currentLineSegmentsNumber, 1);
    const Collision2D::LNS_C& l = mine.lineSegments[0];
    EXPECT_EQ(l.numberOfIntersectedPoints, 2);
    ExpectVec(l.contactPoint[0], 2, 2);
    ExpectVec(l.contactPoint[1], -2, 2);
    ExpectVec(l.normal[0], 0, 1);
    ExpectVec(l.normal[1], 0, 1);
    EXPECT_EQ(l.myLineSegmentUserId[0], 7);
    EXPECT_EQ(l.userId, 8u);
    ExpectVec(mine.contactPosition, 0, -2);

    const Collision2D::LNS_C& mirror = partner.object.results.geometryResults[0].lineSegments[0];
    EXPECT_EQ(mirror.numberOfIntersectedPoints, 2);
    ExpectVec(mirror.normal[0], 0, -1);
    ExpectVec(mirror.normal[1], 0, -1);
    EXPECT_EQ(mirror.userId, 7u);
    EXPECT_EQ(mirror.myLineSegmentUserId[0], 8);
}

TEST(PairTests, SegmentsFromBehindPassThrough)
{
    Body self, partner;
    self.Segment({2, 4}, {-2, 4}, 7);
    partner.Segment({5, 2}, {-5, 2}, 8);  // faces down, away from the approaching segment
    self.Pose({0, 0}, {0, -4});
    partner.Pose({0, 0}, {0, 0});
    CollideWithDynamicObject(self.object, partner.object, &kPairLayer);
    EXPECT_EQ(self.object.results.geometryCount, 0);
    EXPECT_EQ(partner.object.results.geometryCount, 0);
    EXPECT_EQ(self.object.results.geometryResults[0].currentLineSegmentsNumber, 0);
}

TEST(PairTests, NeitherMovedTestsOnlyWithUpdateOnIdleAndRunsAllFourIdleTests)
{
    for (bool onIdle : {false, true})
    {
        Body self, partner;
        // A segment crossing the partner's segment and a circle overlapping its circle.
        self.Segment({-2, 0}, {2, 0}, 1).Circle({10, 0}, 1, 2);
        partner.Segment({0, -2}, {0, 2}, 3).Circle({11, 0}, 1, 4);
        self.object.updateOnIdle = onIdle ? 1 : 0;
        self.Pose({0, 0}, {0, 0});
        partner.Pose({0, 0}, {0, 0});

        CollideWithDynamicObject(self.object, partner.object, &kPairLayer);

        if (!onIdle)
        {
            EXPECT_EQ(self.object.results.geometryCount, 0);
            EXPECT_EQ(partner.object.results.geometryCount, 0);
            continue;
        }
        ASSERT_EQ(self.object.results.geometryCount, 1);
        const DGEO_C& mine = self.object.results.geometryResults[0];
        // Both kinds are found: the segment test does not stop the circle test.
        EXPECT_EQ(mine.currentLineSegmentsNumber, 1);
        EXPECT_EQ(mine.currentCirclesNumber, 1);
        ExpectVec(mine.contactPosition, 0, 0);
        EXPECT_EQ(partner.object.results.geometryResults[0].currentLineSegmentsNumber, 1);
        EXPECT_EQ(partner.object.results.geometryResults[0].currentCirclesNumber, 1);
    }
}

// ---- the stepped rectangle test --------------------------------------------------------

TEST(PairTests, RectanglesNeitherMovedOverlapAtTheEndOfTheOnlySubStep)
{
    Body self, partner;
    self.object.collisionType = 0;
    self.Rect(OrvRect(2, -2, 2, -2)).Pose({10, 10}, {10, 10});
    partner.Rect(OrvRect(2, -2, 2, -2)).Pose({12, 11}, {12, 11});
    CollideBoundingRectangles(self.object, partner.object, &kPairLayer);
    ASSERT_EQ(self.object.results.rectangleCount, 1);
    ASSERT_EQ(partner.object.results.rectangleCount, 1);
    const Collision2D::BRECT_C& r = self.object.results.rectangleResults[0];
    EXPECT_EQ(r.rectangleIntersection, OrvRect(12, 10, 12, 9));
    ExpectVec(r.contactPosition, 10, 10);
    ExpectVec(self.object.interpolatedPosition, 10, 10);
    ExpectVec(partner.object.results.rectangleResults[0].contactPosition, 12, 11);
}

TEST(PairTests, RectangleOverlapMustBeAtLeastOneUnit)
{
    struct Case
    {
        float partnerX;
        bool contact;
    } cases[] = {{3.1f, false}, {3.0f, true}};  // overlaps of 0.9 and 1.0 in x
    for (const Case& k : cases)
    {
        Body self, partner;
        self.Rect(OrvRect(2, -2, 2, -2)).Pose({0, 0}, {0, 0});
        partner.Rect(OrvRect(2, -2, 2, -2)).Pose({k.partnerX, 0}, {k.partnerX, 0});
        CollideBoundingRectangles(self.object, partner.object, &kPairLayer);
        EXPECT_EQ(self.object.results.rectangleCount, k.contact ? 1 : 0) << k.partnerX;
    }
}

TEST(PairTests, RectangleTurnsAboutItsOwnOrigin)
{
    // Self turns by 90 degrees at (100, 0) without moving; the partner stands beside it.
    // Turned about the world origin the rectangle would leave for (0, 100) and never
    // meet the partner; about the object's own origin it overlaps at once.
    Body self, partner;
    self.Rect(OrvRect(1, -1, 1, -1)).Pose({100, 0}, {100, 0}, 0.0f, 90.0f);
    partner.Rect(OrvRect(1, -1, 1, -1)).Pose({101, 0}, {101, 0});
    CollideBoundingRectangles(self.object, partner.object, &kPairLayer);
    ASSERT_EQ(self.object.results.rectangleCount, 1);
    const Collision2D::BRECT_C& r = self.object.results.rectangleResults[0];
    ExpectVec(r.contactPosition, 100, 0);
    const float firstStep = 1.0f / static_cast<float>(self.object.interpolationSteps);
    EXPECT_FLOAT_EQ(r.contactOrientation, 90.0f * firstStep);
}

TEST(PairTests, RectanglesFollowEachObjectsOwnMotionOverTheLongerStepCount)
{
    // Self moves 5 units (5 steps), the partner 10 (10 steps): the loop has 10 sub-steps.
    // Moving each rectangle by its own step value ten times would carry self to x = 10
    // and meet the partner at (9, -1); placed at each sub-step's pose it stops at x = 5.
    Body self, partner;
    self.Rect(OrvRect(1, -1, 1, -1)).Pose({0, 0}, {5, 0});
    partner.Rect(OrvRect(1, -1, 1, -1)).Pose({9, -9}, {9, 1});
    ASSERT_EQ(self.object.interpolationSteps, 5);
    ASSERT_EQ(partner.object.interpolationSteps, 10);
    CollideBoundingRectangles(self.object, partner.object, &kPairLayer);
    EXPECT_EQ(self.object.results.rectangleCount, 0);
    EXPECT_EQ(partner.object.results.rectangleCount, 0);

    // The same pair with the partner's path crossing self's real path is found, at the
    // pose of the sub-step.
    Body a, b;
    a.Rect(OrvRect(1, -1, 1, -1)).Pose({0, 0}, {5, 0});
    b.Rect(OrvRect(1, -1, 1, -1)).Pose({4, -9}, {4, 1});
    CollideBoundingRectangles(a.object, b.object, &kPairLayer);
    ASSERT_EQ(a.object.results.rectangleCount, 1);
    const Collision2D::BRECT_C& r = a.object.results.rectangleResults[0];
    ExpectVec(r.contactPosition, 4, 0);  // t = 0.8
    ExpectVec(b.object.results.rectangleResults[0].contactPosition, 4, -1);
    EXPECT_EQ(r.id, (0 + 9535) | (2 << 24));
}

TEST(PairTests, ContactFoundOnlyForThePartnerPosesSelfAtThePartnersTime)
{
    // Self creeps 0.4 towards the partner, which rushes 8 towards self (8 sub-steps).
    // In sub-step 8 self's own pass falls short (but self faced the partner), and the
    // partner's pass reaches self at 0.6 of the sub-step: T = 0.875 + 0.125 * 0.6.
    Body self, partner;
    self.Circle({0, 0}, 1, 1);
    partner.Circle({0, 0}, 1, 2);
    self.Pose({0, 0}, {0.4f, 0});
    partner.Pose({10, 0}, {2, 0});
    CollideWithDynamicObject(self.object, partner.object, &kPairLayer);

    ASSERT_EQ(self.object.results.geometryCount, 1);
    ASSERT_EQ(partner.object.results.geometryCount, 1);
    const DGEO_C& mine = self.object.results.geometryResults[0];
    const DGEO_C& theirs = partner.object.results.geometryResults[0];
    EXPECT_NEAR(theirs.contactPosition.x, 2.4f, 1e-4f);
    EXPECT_NEAR(mine.contactPosition.x, 0.38f, 1e-4f);
    // The partner wrote the contact; self received its mirror.
    ASSERT_EQ(theirs.currentCirclesNumber, 1);
    ASSERT_EQ(mine.currentCirclesNumber, 1);
    ExpectVec(theirs.circles[0].normal[0], 1, 0);
    ExpectVec(mine.circles[0].normal[0], -1, 0);
    EXPECT_NEAR(mine.circles[0].contactPoint[0].x, 1.4f, 1e-4f);
}

TEST(PairTests, BothMovedSegmentMeetsARisingCircle)
{
    // Self's segment (facing down) sinks by 2, the partner's circle rises by 1: n = 2.
    // The circle's top reaches the segment at the end of sub-step 2 in the circle's own
    // pass; the segment's motion never faced the circle within reach, so self is flagged
    // with the mirror.
    Body self, partner;
    self.Segment({2, 4}, {-2, 4}, 5);
    partner.Circle({0, 0}, 1, 6);
    self.Pose({0, 0}, {0, -2});
    partner.Pose({0, 0}, {0, 1});
    CollideWithDynamicObject(self.object, partner.object, &kPairLayer);

    ASSERT_EQ(self.object.results.geometryCount, 1);
    ASSERT_EQ(partner.object.results.geometryCount, 1);
    const DGEO_C& theirs = partner.object.results.geometryResults[0];
    const DGEO_C& mine = self.object.results.geometryResults[0];
    ASSERT_EQ(theirs.currentLineSegmentsNumber, 1);
    const Collision2D::LNS_C& l = theirs.lineSegments[0];
    ExpectVec(l.contactPoint[0], 0, 2);
    ExpectVec(l.normal[0], 0, -1);
    EXPECT_EQ(l.penetrationDistance, 0.0f);
    EXPECT_EQ(l.userId, 5u);
    EXPECT_EQ(l.myCircleUserId[0], 6);
    ExpectVec(theirs.contactPosition, 0, 1);

    ASSERT_EQ(mine.currentCirclesNumber, 1);
    const Collision2D::CIR_C& c = mine.circles[0];
    ExpectVec(c.normal[0], 0, 1);
    EXPECT_EQ(c.userId, 6u);
    EXPECT_EQ(c.myLineSegmentUserId[0], 5);
    ExpectVec(mine.contactPosition, 0, -2);
}
