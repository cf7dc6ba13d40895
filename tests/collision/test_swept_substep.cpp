// The sub-stepping bookkeeping: how one object's contacts of a sub-step are merged into
// its working result slots, mirrored into the other object and committed.

#include <gtest/gtest.h>

#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_SubStep.h"
#include "collision2d/Collision_SweptTests.h"
#include "test_swept_body.h"

using Collision2D::ContactReport;
using Collision2D::ContactRule;
using Collision2D::DGEO_C;
using Collision2D::GeometrySide;
using Collision2D::NoContactTime;
using Collision2D::ShapeKind;
using SweptTestSupport::Body;

namespace
{
    ContactReport At(float fraction, float x, ContactRule rule = ContactRule::Earliest)
    {
        ContactReport c;
        c.rule = rule;
        c.fraction = fraction;
        c.points[0] = Math::Vector2D(x, 0);
        c.normal = Math::Vector2D(0, 1);
        c.penetration = -3.0f;  // stored as 0
        return c;
    }
}

TEST(SweptSubStep, MergeRuleOfOneSubStep)
{
    Collision2D::DynamicObject object;
    float t = NoContactTime;
    bool hit = false;
    GeometrySide side(object, t, hit);
    side.SetShapes(ShapeKind::Segment, ShapeKind::Segment, 1, 2);
    const DGEO_C& geo = object.results.geometryResults[0];

    side.Contact(At(0.5f, 1));
    EXPECT_TRUE(hit);
    EXPECT_EQ(t, 0.5f);
    EXPECT_EQ(geo.currentLineSegmentsNumber, 0);  // written, not committed yet

    hit = false;
    side.Contact(At(0.7f, 2));  // later: not written, but the flag is set
    EXPECT_TRUE(hit);
    EXPECT_EQ(geo.lineSegments[0].contactPoint[0].x, 1.0f);

    side.Contact(At(0.5f, 3));  // equal: the first is committed, the second takes the next slot
    EXPECT_EQ(geo.currentLineSegmentsNumber, 1);
    EXPECT_EQ(geo.lineSegments[1].contactPoint[0].x, 3.0f);

    side.CommitWritten();
    EXPECT_EQ(geo.currentLineSegmentsNumber, 2);
    EXPECT_EQ(geo.lineSegments[0].penetrationDistance, 0.0f);
    EXPECT_EQ(geo.lineSegments[0].userId, 2u);
    EXPECT_EQ(geo.lineSegments[0].myLineSegmentUserId[0], 1);

    // A later call of the same sub-step finds an earlier contact of the other kind: both
    // counts go back to 0 before it is written.
    GeometrySide next(object, t, hit);
    next.SetShapes(ShapeKind::Circle, ShapeKind::Segment, 1, 5);
    next.Contact(At(0.25f, 4));
    next.CommitWritten();
    EXPECT_EQ(t, 0.25f);
    EXPECT_EQ(geo.currentLineSegmentsNumber, 0);
    EXPECT_EQ(geo.currentCirclesNumber, 1);
    EXPECT_EQ(geo.circles[0].contactPoint[0].x, 4.0f);
}

TEST(SweptSubStep, AnEqualContactCommitsOnlyASlotThisCallWrote)
{
    // A circle contact at 0.5 was written and committed by an earlier call of the
    // sub-step; a segment contact at the same fraction now arrives. The segment slot
    // holds nothing of this sub-step, so it must not be committed ahead of the contact:
    // the object ends with exactly one segment record, the one just written.
    Collision2D::DynamicObject object;
    float t = NoContactTime;
    bool hit = false;
    GeometrySide first(object, t, hit);
    first.SetShapes(ShapeKind::Circle, ShapeKind::Circle, 1, 2);
    first.Contact(At(0.5f, 1));
    first.CommitWritten();

    GeometrySide second(object, t, hit);
    second.SetShapes(ShapeKind::Segment, ShapeKind::Circle, 1, 3);
    second.Contact(At(0.5f, 7));
    second.CommitWritten();
    const DGEO_C& geo = object.results.geometryResults[0];
    EXPECT_EQ(geo.currentCirclesNumber, 1);
    ASSERT_EQ(geo.currentLineSegmentsNumber, 1);
    EXPECT_EQ(geo.lineSegments[0].contactPoint[0].x, 7.0f);
}

TEST(SweptSubStep, ContactsAtTheEndOfTheSubStepAreNeverDropped)
{
    struct Case
    {
        float before;  // fraction of an earlier contact, or none
        float after;   // the object's fraction afterwards
        int committed;
    } cases[] = {{NoContactTime, 1.0f, 1}, {0.3f, 0.3f, 2}};
    for (const Case& k : cases)
    {
        Collision2D::DynamicObject object;
        float t = NoContactTime;
        bool hit = false;
        GeometrySide side(object, t, hit);
        side.SetShapes(ShapeKind::Segment, ShapeKind::Segment, 1, 2);
        if (k.before != NoContactTime)
            side.Contact(At(k.before, 1));
        side.Contact(At(1.0f, 2, ContactRule::Always));
        side.CommitWritten();
        EXPECT_EQ(t, k.after);
        EXPECT_EQ(object.results.geometryResults[0].currentLineSegmentsNumber, k.committed);
    }
}

TEST(SweptSubStep, OneSidedContactIsMirroredAndFlagged)
{
    struct Case
    {
        bool partnerApproached;
        bool partnerFlagged;
    } cases[] = {{false, true}, {true, false}};
    for (const Case& k : cases)
    {
        Collision2D::DynamicObject self, partner;
        float tSelf = NoContactTime, tPartner = NoContactTime;
        bool hitSelf = false, hitPartner = false;
        GeometrySide s(self, tSelf, hitSelf);
        GeometrySide p(partner, tPartner, hitPartner);
        // Self's segment (user 11) meets the partner's circle (user 22).
        s.SetShapes(ShapeKind::Circle, ShapeKind::Segment, 11, 22);
        ContactReport c = At(0.5f, 6);
        c.penetration = 0.25f;
        s.Contact(c);
        p.approached = k.partnerApproached;
        Collision2D::FinishMovingCall(s, p, tSelf, tPartner, hitSelf, hitPartner);

        EXPECT_EQ(hitPartner, k.partnerFlagged);
        EXPECT_EQ(tPartner, k.partnerFlagged ? 1.0f : NoContactTime);
        const DGEO_C& mine = self.results.geometryResults[0];
        const DGEO_C& theirs = partner.results.geometryResults[0];
        ASSERT_EQ(mine.currentCirclesNumber, 1);
        // The mirror goes into the slot that names self's shape: a segment.
        ASSERT_EQ(theirs.currentLineSegmentsNumber, 1);
        EXPECT_EQ(theirs.currentCirclesNumber, 0);
        const Collision2D::LNS_C& m = theirs.lineSegments[0];
        EXPECT_EQ(m.numberOfIntersectedPoints, 1);
        EXPECT_EQ(m.contactPoint[0].x, 6.0f);
        EXPECT_EQ(m.normal[0].y, -1.0f);
        EXPECT_EQ(m.penetrationDistance, 0.25f);
        EXPECT_EQ(m.userId, 11u);
        EXPECT_EQ(m.myCircleUserId[0], 22);
    }
}

TEST(SweptSubStep, BothMovingSegmentsThePartnerPassFindsThePartnersContact)
{
    // Self's segment stands still in its frame-relative sense only by moving away; the
    // partner's segment (facing up) rises into self's (facing down). Self's pass finds
    // nothing (self moves away, upwards); the partner's pass finds the contact, and self,
    // whose motion never faced the partner, is flagged with the mirror.
    Body self, partner;
    self.Segment({2, 4}, {-2, 4}, 1);
    partner.Segment({-2, 0}, {2, 0}, 2);
    self.Pose({0, 0}, {0, 1});
    partner.Pose({0, 0}, {0, 8});
    const uint8_t layer = 0;
    const int32_t n = 8;
    float tSelf = NoContactTime, tPartner = NoContactTime;
    bool hitSelf = false, hitPartner = false;
    // Sub-step 5 of 8: self's segment at y 4.5 .. 4.625, the partner's rising from 4 to 5.
    Collision2D::SweepLineSegmentsAgainstLineSegments(self.object, partner.object, &layer, 0.125f, 5.0f, tSelf,
                                                      tPartner, n, hitSelf, hitPartner);
    EXPECT_TRUE(hitPartner);
    EXPECT_TRUE(hitSelf);  // flagged
    EXPECT_EQ(tSelf, 1.0f);
    EXPECT_NEAR(tPartner, 0.625f, 1e-5f);
    const DGEO_C& theirs = partner.object.results.geometryResults[0];
    ASSERT_EQ(theirs.currentLineSegmentsNumber, 1);
    EXPECT_EQ(theirs.lineSegments[0].numberOfIntersectedPoints, 2);
    EXPECT_FLOAT_EQ(theirs.lineSegments[0].normal[0].y, -1.0f);
    const DGEO_C& mine = self.object.results.geometryResults[0];
    ASSERT_EQ(mine.currentLineSegmentsNumber, 1);
    EXPECT_FLOAT_EQ(mine.lineSegments[0].normal[0].y, 1.0f);
}
