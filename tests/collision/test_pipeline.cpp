// The layer's per-frame pipeline end to end: which static shapes and tile maps a dynamic
// object meets, how often, and what the records name.
#include <gtest/gtest.h>

#include "collision2d/Collision_Actor.h"
#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_Engine.h"
#include "collision2d/Collision_Layer.h"
#include "collision2d/Collision_StaticShape.h"
#include "collision2d/Collision_TileMap.h"

using namespace Collision2D;
using Math::Vector2D;

namespace {

// Drives a CollisionEngine through whole Update calls and checks which records a moving
// DynamicObject ends up with. SetUp gives every test one shared actor whose single frame holds a
// radius-4 circle at the origin and a segment along y = -4. It also adds two layers and puts a
// grid on layer 1. Add places an object in layer 1 at one point and then moves it to another, so
// the next Update sweeps it between the two. Each test adds static shapes or a tile map, calls
// Update and reads the object's CollisionResults.
class PipelineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reset before building anything, so objects or layers left by an earlier test cannot
        // reach this one.
        engine.Reset();
        auto* a = new CollisionAnimation();
        auto* f = new CollisionFrame();
        f->SetBoundingRectangle(OrvRect(4, -4, 4, -4), false);
        f->AddCircle(Vector2D(0, 0), 4, 77, false);
        f->AddLineSegment(Vector2D(-4, -4), Vector2D(4, -4), 78, false);
        // The frame becomes frame 0 of animation 0, which are the indices Add passes to
        // SetCollisionActor.
        a->AddCollisionFrame(f);
        actor.AddCollisionAnimation(a);
        // Two layers, so layer 0 can hold a shape far from the object while every test object
        // lives in layer 1.
        engine.AddLayer();
        engine.AddLayer();
        // Cells of 50 from (-50, -50): the circle below straddles rows 0 and 1.
        engine.SetGrid(1, Vector2D(-50, -50), 400, 200, 50);
    }
    void TearDown() override
    {
        // TearDown reverses SetUp: the engine is emptied first, and then the actor its objects
        // referred to.
        engine.Reset();
        actor.DeleteContents();
    }
    // Builds an object of collision type `type` that reacts to groups 0 to 3 and registers it in
    // layer 1 at `from`. ResetOldPose then makes `from` its old pose, and only the current
    // position moves to `to`, so the next Update sees motion from `from` to `to`. With equal
    // points the object stands still, which the idle test relies on.
    DynamicObject* Add(Vector2D from, Vector2D to, uint8_t type)
    {
        auto* o = new DynamicObject();
        o->SetCollisionActor(&actor, 0, 0);
        o->SetCollisionType(type);
        for (int g = 0; g < 4; ++g) o->SetCanCollid(g, true);
        engine.AddObject(o, 1, from);
        o->ResetOldPose();
        o->position = to;
        return o;
    }
    CollisionEngine engine;
    CollisionActor actor;
};

TEST_F(PipelineTest, AStaticCircleInSeveralCellsIsMetOnceAndNamedByItsLayerAndSlot)
{
    // A circle in layer 0 first, so the one in layer 1 has number 2 but slot 1 there.
    auto* elsewhere = new StaticCollisionCircle();
    elsewhere->SetGeometry(new Math::Circle2D(Vector2D(500, 500), 3));
    engine.AddObject(elsewhere, 0, Vector2D());
    auto* circle = new StaticCollisionCircle();
    circle->SetGeometry(new Math::Circle2D(Vector2D(10, 0), 3));
    circle->SetZCollision(2);
    circle->SetUserId(31);
    const CollisionId id = engine.AddObject(circle, 1, Vector2D());
    ASSERT_EQ(circle->number, 2);
    const CollisionGrid& grid = engine.GetLayer(1)->GetGrid();
    // Worked cells: the circle spans x 7..13 and y -3..3. From the origin -50 with cell size 50,
    // that is column 1 and rows 0 and 1, hence the two cells checked.
    ASSERT_TRUE(grid.Cell(1, 0).staticCircles.Contains(1));
    ASSERT_TRUE(grid.Cell(1, 1).staticCircles.Contains(1));

    // Sweeping the radius-4 frame circle from x 0 to x 20 passes over the static circle at x 10.
    DynamicObject* o = Add(Vector2D(0, 0), Vector2D(20, 0), 1);
    engine.Update(0.016f);
    const CollisionResults& r = o->GetCollisionResults();
    ASSERT_EQ(r.circleCount, 1);  // met once although listed in two of its cells
    EXPECT_EQ(r.circleResults[0].id, EncodeCollisionId(535 + 1, 1, 2));
    // GetObject turns the record's id back into the very shape that was added, and agrees with the
    // id AddObject returned.
    EXPECT_EQ(engine.GetObject(r.circleResults[0].id), circle);
    EXPECT_EQ(engine.GetObject(r.circleResults[0].id), engine.GetObject(id));
    EXPECT_EQ(r.circleResults[0].userId, 31u);
    EXPECT_TRUE(engine.ObjectInCollision(o->ContactId(1)));
}

TEST_F(PipelineTest, RectangleObjectsSkipStaticShapesButMeetTileMaps)
{
    auto* circle = new StaticCollisionCircle();
    circle->SetGeometry(new Math::Circle2D(Vector2D(10, 0), 3));
    engine.AddObject(circle, 1, Vector2D());
    const std::string text = "C: 4\nR: 4\nDim: 10\nNumberTiles: 1\n-T\nFrm: 1\nDurations: 1\nImages:      0\n"
                             "Ids:3\n-NumberCells:1\n(2,2,0)\n";
    auto* map = new TileMap();
    ASSERT_TRUE(map->ReadInformationFromText(text.data(), text.size()));
    map->SetBoundingRectangle(40, 0, 40, 0);
    engine.AddObject(map, 1, Vector2D(0, -20));  // cell (2, 2) spans x 20..30, y 0..10

    // Type 0 is the rectangle type the test name refers to. With it, the static circle on the path
    // gives no circle record, while the tile map still does.
    DynamicObject* o = Add(Vector2D(0, 0), Vector2D(20, 0), 0);
    engine.Update(0.016f);
    const CollisionResults& r = o->GetCollisionResults();
    EXPECT_EQ(r.circleCount, 0);
    ASSERT_EQ(r.tileMapCount, 1);
    EXPECT_EQ(r.tileMapResults[0].id, EncodeCollisionId(8535 + 1, 1, 0));
    // At least one new entry, and the first one names tile id 3, the id given in the map text.
    EXPECT_GE(r.tileMapResults[0].currentNewIdsNumber, 1);
    EXPECT_EQ(r.tileMapResults[0].newEntries[0].id, 3);

    // A group the object does not react to is not tested at all.
    o->SetCanCollid(0, false);
    // Moving back to (0, 0) sweeps over the same tile again, so only the cleared group flag can
    // account for the empty result.
    o->position = Vector2D(0, 0);
    engine.Update(0.016f);
    EXPECT_EQ(o->GetCollisionResults().tileMapCount, 0);
}

TEST_F(PipelineTest, StillObjectsMeetStaticShapesOnlyWithUpdateOnIdle)
{
    auto* segment = new StaticCollisionLineSegment();
    segment->SetGeometry(new Math::LineSegment2D(Vector2D(-10, 0), Vector2D(10, 0)));
    engine.AddObject(segment, 1, Vector2D());
    DynamicObject* o = Add(Vector2D(0, 2), Vector2D(0, 2), 1);  // its circle crosses the segment
    engine.Update(0.016f);
    // Start and end poses match, so without update-on-idle no segment record appears even though
    // the shapes overlap.
    EXPECT_EQ(o->GetCollisionResults().lineSegmentCount, 0);
    o->SetUpdateOnIdle(true);
    engine.Update(0.016f);
    ASSERT_EQ(o->GetCollisionResults().lineSegmentCount, 1);
    EXPECT_EQ(o->GetCollisionResults().lineSegmentResults[0].id, EncodeCollisionId(3535 + 1, 1, 0));
    EXPECT_EQ(o->GetCollisionResults().lineSegmentResults[0].penetrationDistance, 0.0f);
}

TEST_F(PipelineTest, PosesAreCommittedAtTheEndOfTheFrame)
{
    // Moves from the origin to (5, 1) and turns to 10 in the same frame.
    DynamicObject* o = Add(Vector2D(0, 0), Vector2D(5, 1), 1);
    o->orientation = 10;
    engine.Update(0.016f);
    // After Update the current pose has become the old pose, so a following frame would sweep from
    // here.
    EXPECT_EQ(o->oldPosition, Vector2D(5, 1));
    EXPECT_EQ(o->oldOrientation, 10.0f);
    EXPECT_EQ(o->motionDelta, Vector2D(5, 1));  // this frame's motion stays readable
    // An object without a frame takes no part and keeps its old pose.
    auto* bare = new DynamicObject();
    engine.AddObject(bare, 1, Vector2D(3, 3));
    engine.Update(0.016f);
    // bare was added at (3, 3) but ResetOldPose was never called, so an old position still at (0,
    // 0) shows that the end-of-frame commit passed it by.
    EXPECT_EQ(bare->oldPosition, Vector2D(0, 0));
}

}  // namespace
