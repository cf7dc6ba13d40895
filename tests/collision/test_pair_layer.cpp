// The contact tests as the layer's per-frame update runs them: a bee crossing a wall
// and two bees meeting head-on, in one frame.

#include <gtest/gtest.h>

#include "collision2d/Collision_Actor.h"
#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_Layer.h"
#include "collision2d/Collision_StaticShape.h"

using namespace Collision2D;
using Math::Vector2D;

namespace
{
    struct BeeActor
    {
        CollisionActor actor;
        BeeActor()
        {
            auto* a = new CollisionAnimation();
            auto* f = new CollisionFrame();
            f->SetBoundingRectangle(OrvRect(5, -5, 5, -5), false);
            f->AddCircle(Vector2D(0, 0), 5, 1, false);
            a->AddCollisionFrame(f);
            actor.AddCollisionAnimation(a);
        }
        ~BeeActor() { actor.DeleteContents(); }
    };

    DynamicObject* AddBee(CollisionLayer& layer, CollisionActor& actor, Vector2D at)
    {
        auto* d = new DynamicObject();
        d->SetCollisionActor(&actor, 0, 0);
        d->SetCollisionType(1);
        d->SetCanCollid(0, true);
        layer.AddObject(d, at);
        d->ResetOldPose();
        return d;
    }
}

TEST(PairLayer, OneFrameOfWallAndHeadOnContacts)
{
    BeeActor bee;
    EngineSettings settings;
    CollisionLayer layer{settings};
    auto* wall = new StaticCollisionLineSegment();
    wall->SetGeometry(new Math::LineSegment2D(Vector2D(100, 50), Vector2D(300, 50)));  // faces up
    layer.AddObject(wall, Vector2D(0, 0));

    DynamicObject* diver = AddBee(layer, bee.actor, Vector2D(200, 80));
    DynamicObject* east = AddBee(layer, bee.actor, Vector2D(400, 300));
    DynamicObject* west = AddBee(layer, bee.actor, Vector2D(475, 300));

    diver->SetPosition(Vector2D(200, 40));
    east->SetPosition(Vector2D(440, 300));
    west->SetPosition(Vector2D(435, 300));
    layer.Update(1.0f / 60.0f);

    // The diver's lowest point meets the wall's front when its centre is at y = 55.
    ASSERT_EQ(diver->results.lineSegmentCount, 1);
    const LNS_C& hit = diver->results.lineSegmentResults[0];
    EXPECT_EQ(hit.id, wall->ContactId(layer.GetNumber()));
    EXPECT_NEAR(hit.contactPosition.y, 55.0f, 1e-3f);
    EXPECT_NEAR(hit.contactPoint[0].y, 50.0f, 1e-3f);
    EXPECT_FLOAT_EQ(hit.normal[0].y, 1.0f);
    EXPECT_EQ(diver->results.geometryCount, 0);

    // Head-on: the two bees close 80 units in the frame from a gap of 75 between centres
    // and touch at a gap of 10, in sub-step 17 of 20.
    ASSERT_EQ(east->results.geometryCount, 1);
    ASSERT_EQ(west->results.geometryCount, 1);
    const DGEO_C& e = east->results.geometryResults[0];
    const DGEO_C& w = west->results.geometryResults[0];
    EXPECT_EQ(e.id, west->ContactId(layer.GetNumber()));
    EXPECT_EQ(w.id, east->ContactId(layer.GetNumber()));
    EXPECT_GT(e.contactPosition.x, 432.0f);
    EXPECT_LT(e.contactPosition.x, 434.5f);
    ASSERT_EQ(e.currentCirclesNumber, 1);
    ASSERT_EQ(w.currentCirclesNumber, 1);
    EXPECT_FLOAT_EQ(e.circles[0].normal[0].x, -1.0f);
    EXPECT_FLOAT_EQ(w.circles[0].normal[0].x, 1.0f);
    EXPECT_EQ(east->results.lineSegmentCount, 0);

    // The poses are committed: a frame without motion finds nothing new.
    layer.Update(1.0f / 60.0f);
    EXPECT_EQ(diver->results.lineSegmentCount, 0);
    EXPECT_EQ(east->results.geometryCount, 0);
}
