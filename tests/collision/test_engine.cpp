// The collision engine and its layers: ids, slots, the grid, the pair filter of the
// per-frame pipeline, and the saved form of a whole engine.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "collision2d/Collision_Actor.h"
#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_Engine.h"
#include "collision2d/Collision_Layer.h"
#include "collision2d/Collision_StaticShape.h"
#include "collision2d/Collision_TileMap.h"
#include "core/Core_File.h"

using namespace Collision2D;
using Math::Vector2D;

namespace {

std::vector<uint8_t> EngineBytes(const Core::MemoryFile& f)
{
    return std::vector<uint8_t>(f.GetData(), f.GetData() + f.GetSize());
}

// One actor with a single 10 x 10 frame holding a segment, a circle and a hot spot.
struct BoxActor {
    CollisionActor actor;
    BoxActor()
    {
        auto* a = new CollisionAnimation();
        auto* f = new CollisionFrame();
        f->SetBoundingRectangle(OrvRect(5, -5, 5, -5), true);
        f->AddLineSegment(Vector2D(-5, -5), Vector2D(5, -5), 1, true);
        f->AddCircle(Vector2D(0, 0), 4, 2, true);
        f->AddHotSpot(Vector2D(0, -5), true);
        a->AddCollisionFrame(f);
        actor.AddCollisionAnimation(a);
    }
    ~BoxActor() { actor.DeleteContents(); }
};

StaticCollisionCircle* NewCircle(Vector2D c, float r)
{
    auto* s = new StaticCollisionCircle();
    s->SetGeometry(new Math::Circle2D(c, r));
    return s;
}

StaticCollisionLineSegment* NewSegment(Vector2D a, Vector2D b)
{
    auto* s = new StaticCollisionLineSegment();
    s->SetGeometry(new Math::LineSegment2D(a, b));
    return s;
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { engine.Reset(); }
    void TearDown() override { engine.Reset(); }
    DynamicObject* NewObject(uint8_t group = 0)
    {
        auto* o = new DynamicObject();
        o->SetCollisionActor(&box.actor, 0, 0);
        o->SetZCollision(group);
        return o;
    }
    BoxActor box;
    CollisionEngine engine;
};

TEST_F(EngineTest, FirstIdsOfEveryKind)
{
    EXPECT_EQ(engine.AddLayer(), 0);
    const CollisionId d = engine.AddObject(NewObject(3), 0, Vector2D(1, 2));
    EXPECT_EQ(d, 9536 | (3 << 16));
    EXPECT_EQ(engine.AddObject(NewCircle(Vector2D(50, 50), 10), 0, Vector2D()), 536);
    EXPECT_EQ(engine.AddObject(NewSegment(Vector2D(0, 0), Vector2D(10, 0)), 0, Vector2D()), 3536);
    EXPECT_EQ(engine.AddObject(new TileMap(), 0, Vector2D()), 8536);
    EXPECT_EQ(engine.AddLayer(), 1);
    EXPECT_EQ(engine.AddObject(NewObject(), 1, Vector2D()), 9536 | (1 << 24));
    // A layer that does not exist takes nothing.
    DynamicObject* stray = NewObject();
    EXPECT_EQ(engine.AddObject(stray, 7, Vector2D()), 0);
    delete stray;

    for (CollisionId nothing : {9535, 8535, 3535, 535, 100, 7000, 9536 | (9 << 24)}) {
        EXPECT_EQ(engine.GetObject(nothing), nullptr) << nothing;
        engine.RemoveObject(nothing);  // no effect, no crash
        EXPECT_EQ(engine.GetCollisionResults(nothing), nullptr) << nothing;
    }
    EXPECT_NE(engine.GetObject(d), nullptr);
    EXPECT_EQ(static_cast<DynamicObject*>(engine.GetObject(d))->position, Vector2D(1, 2));
    EXPECT_FALSE(engine.ObjectInCollision(536));  // a static shape never is
}

// Shapes are numbered by their engine's counters as they are added to a layer.
TEST_F(EngineTest, ResetRestartsLayerAndShapeNumbers)
{
    engine.AddLayer();
    engine.AddLayer();
    const CollisionId earlier = engine.AddObject(NewCircle(Vector2D(), 1), 1, Vector2D());
    const int32_t before = static_cast<StaticCollisionCircle*>(engine.GetObject(earlier))->number;
    engine.Reset();
    EXPECT_EQ(engine.AddLayer(), 0);
    EXPECT_EQ(engine.GetLayer(0)->GetNumber(), 0);
    const CollisionId first = engine.AddObject(NewCircle(Vector2D(), 1), 0, Vector2D());
    const CollisionId second = engine.AddObject(NewCircle(Vector2D(), 1), 0, Vector2D());
    EXPECT_EQ(static_cast<StaticCollisionCircle*>(engine.GetObject(first))->number, 1);
    EXPECT_EQ(static_cast<StaticCollisionCircle*>(engine.GetObject(second))->number, 2);
    EXPECT_GE(before, 1);
    // A copy gets a new number and its own geometry.
    const CollisionId copy = engine.CloneObject(first, Vector2D(), nullptr);
    auto* copied = static_cast<StaticCollisionCircle*>(engine.GetObject(copy));
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->number, 3);
    engine.RemoveObject(first);
    EXPECT_EQ(copied->geometry->radius, 1.0f);
}

TEST_F(EngineTest, DynamicSlotsAreReusedInTheOrderFreed)
{
    engine.AddLayer();
    std::vector<CollisionId> ids;
    for (int i = 0; i < 4; ++i) ids.push_back(engine.AddObject(NewObject(), 0, Vector2D()));
    engine.RemoveObject(ids[2]);  // slot 3
    engine.RemoveObject(ids[0]);  // slot 1
    engine.RemoveObject(ids[0]);  // again: the empty slot is not freed twice
    EXPECT_EQ(engine.AddObject(NewObject(), 0, Vector2D()) & 0xFFFF, 9535 + 3);
    EXPECT_EQ(engine.AddObject(NewObject(), 0, Vector2D()) & 0xFFFF, 9535 + 1);
    EXPECT_EQ(engine.AddObject(NewObject(), 0, Vector2D()) & 0xFFFF, 9535 + 5);

    // Static circles are never reused.
    const CollisionId c1 = engine.AddObject(NewCircle(Vector2D(), 1), 0, Vector2D());
    engine.RemoveObject(c1);
    EXPECT_EQ(engine.AddObject(NewCircle(Vector2D(), 1), 0, Vector2D()) & 0xFFFF, 535 + 2);
}

TEST_F(EngineTest, SlotArraysGrowInSteps)
{
    engine.AddLayer();
    CollisionLayer* layer = engine.GetLayer(0);
    for (int i = 0; i < 24; ++i) engine.AddObject(NewObject(), 0, Vector2D());
    EXPECT_EQ(layer->GetNextDynamicSlot(), 25);
    EXPECT_EQ(engine.AddObject(NewObject(), 0, Vector2D()) & 0xFFFF, 9535 + 25);
    EXPECT_NE(layer->GetDynamicObject(24), nullptr);
    for (int i = 0; i < 9; ++i) engine.AddObject(NewCircle(Vector2D(), 1), 0, Vector2D());
    EXPECT_EQ(layer->GetStaticCircles().size(), 20u);
}

TEST_F(EngineTest, SetGridAndPoseOperations)
{
    engine.AddLayer();
    engine.SetGrid(0, Vector2D(0, 0), 1000, 500, 20);
    const CollisionGrid& grid = engine.GetLayer(0)->GetGrid();
    EXPECT_EQ(grid.cellSize, 50.0f);
    EXPECT_EQ(grid.columnCount, 21);
    EXPECT_EQ(grid.rowCount, 11);
    engine.SetGrid(5, Vector2D(), 10, 10, 100);  // no such layer: ignored

    const CollisionId id = engine.AddObject(NewObject(), 0, Vector2D(0, 0));
    DynamicObject* o = static_cast<DynamicObject*>(engine.GetObject(id));
    engine.SetObjectOffset(id, Vector2D(2, 2));
    engine.SetObjectPosition(id, Vector2D(12, 12));
    EXPECT_EQ(o->position, Vector2D(10, 10));
    engine.SetObjectOffset(id, Vector2D(5, 0));
    EXPECT_EQ(o->position, Vector2D(7, 12));
    engine.SetObjectOrientation(id, 30);
    engine.SetObjectOldOrientation(id, 20);
    EXPECT_EQ(o->orientation, 30.0f);
    EXPECT_EQ(o->oldOrientation, 20.0f);

    // The answer packs the slot (without the kind's base), the layer and the old group.
    EXPECT_EQ(engine.SetObjectZCollision(id, 255), 1);
    EXPECT_EQ(o->zCollision, 254);
    EXPECT_EQ(engine.SetObjectZCollision(9535, 4), 0);

    engine.SetMaximumInterpolationValue(1);
    EXPECT_EQ(engine.GetMaximumInterpolationValue(), 20);
    engine.SetMaximumInterpolationValue(0);
    EXPECT_EQ(engine.GetMaximumInterpolationValue(), 20);
    engine.SetMaximumInterpolationValue(2);
    EXPECT_EQ(engine.GetMaximumInterpolationValue(), 2);
}

// Static shapes are filed in the cells they touch. The grid below is 4 x 4 cells of 100,
// origin (0, 0); '#' marks a cell listing the shape (row 3 on top).
std::vector<std::string> CellsListing(const CollisionGrid& g, bool circles, int32_t slot)
{
    std::vector<std::string> rows;
    for (int32_t r = g.rowCount - 1; r >= 0; --r) {
        std::string line;
        for (int32_t c = 0; c < g.columnCount; ++c) {
            const SlotList& l = circles ? g.Cell(c, r).staticCircles : g.Cell(c, r).staticSegments;
            line += l.Contains(slot) ? '#' : '.';
        }
        rows.push_back(line);
    }
    return rows;
}

TEST_F(EngineTest, StaticShapesAreFiledInTheCellsTheyTouch)
{
    engine.AddLayer();
    engine.SetGrid(0, Vector2D(0, 0), 399, 399, 100);  // 4 x 4
    const CollisionGrid& g = engine.GetLayer(0)->GetGrid();
    engine.AddObject(NewCircle(Vector2D(150, 150), 80), 0, Vector2D());  // slot 1
    engine.AddObject(NewCircle(Vector2D(250, 50), 0), 0, Vector2D());    // slot 2: radius 0
    engine.AddObject(NewSegment(Vector2D(10, 310), Vector2D(390, 390)), 0, Vector2D());  // slot 1
    engine.AddObject(NewSegment(Vector2D(120, 20), Vector2D(180, 80)), 0, Vector2D());   // slot 2: one cell
    engine.AddObject(NewSegment(Vector2D(-50, 150), Vector2D(350, 150)), 0, Vector2D()); // slot 3: starts outside

    // Only the cells of the circumference get the circle (not the centre cell when the
    // circle spans it).
    EXPECT_EQ(CellsListing(g, true, 1), (std::vector<std::string>{"....", "###.", "#.#.", "###."}));
    EXPECT_EQ(CellsListing(g, true, 2), (std::vector<std::string>{"....", "....", "....", "..#."}));
    EXPECT_EQ(CellsListing(g, false, 1), (std::vector<std::string>{"####", "....", "....", "...."}));
    EXPECT_EQ(CellsListing(g, false, 2), (std::vector<std::string>{"....", "....", "....", ".#.."}));
    EXPECT_EQ(CellsListing(g, false, 3), (std::vector<std::string>{"....", "....", "####", "...."}));
}

// The pipeline's pair step against a brute-force filter: 300 objects moving at random
// for 200 frames, some of them outside the grid; each frame the candidate lists must hold
// exactly the pairs whose swept rectangles overlap and pass the group filter, each owned
// by the object the ownership rule names.
TEST_F(EngineTest, GridPairsEqualBruteForceSweptRectangleFilter)
{
    engine.AddLayer();
    engine.SetGrid(0, Vector2D(-100, -100), 1000, 800, 60);
    std::mt19937 rng(20261214);
    std::uniform_real_distribution<float> where(-250.0f, 1050.0f);
    std::uniform_real_distribution<float> step(-25.0f, 25.0f);
    std::uniform_int_distribution<int> coin(0, 3);
    std::vector<CollisionId> ids;
    std::vector<DynamicObject*> objects;
    for (int i = 0; i < 300; ++i) {
        DynamicObject* o = NewObject(static_cast<uint8_t>(i % 3));
        for (int g = 0; g < 3; ++g) o->SetCanCollid(g, (i + g) % 4 != 0);
        o->SetUpdateOnIdle(i % 7 == 0);
        const CollisionId id = engine.AddObject(o, 0, Vector2D(where(rng), where(rng)));
        o->ResetOldPose();
        ids.push_back(id);
        objects.push_back(o);
    }
    long long totalPairs = 0;
    for (int frame = 0; frame < 200; ++frame) {
        for (size_t i = 0; i < objects.size(); ++i) {
            DynamicObject* o = objects[i];
            if (coin(rng) != 0) o->position = o->position + Vector2D(step(rng), step(rng));  // a quarter stand still
            if (coin(rng) == 0) o->orientation += step(rng);
        }
        engine.Update(1.0f / 60.0f);

        std::set<std::pair<int32_t, int32_t>> expected, actual;
        for (size_t i = 0; i < objects.size(); ++i) {
            for (size_t j = i + 1; j < objects.size(); ++j) {
                DynamicObject* a = objects[i];
                DynamicObject* b = objects[j];
                if (!a->GetCanCollid(b->zCollision)) continue;
                if (!RectanglesOverlap(a->sweptBoundingRectangle, b->sweptBoundingRectangle)) continue;
                DynamicObject* owner = a->moved ? a : b->moved ? b : a->updateOnIdle ? a : b->updateOnIdle ? b : nullptr;
                if (!owner) continue;
                expected.insert({owner->index, (owner == a ? b : a)->index});
            }
        }
        for (DynamicObject* o : objects)
            for (int32_t k = 0; k < o->candidateCount; ++k) actual.insert({o->index, o->candidates[static_cast<size_t>(k)]});
        ASSERT_EQ(actual, expected) << "frame " << frame;
        EXPECT_EQ(engine.GetLayer(0)->PairCandidatesThisFrame(), static_cast<int32_t>(expected.size()));
        totalPairs += static_cast<long long>(expected.size());
    }
    EXPECT_GT(totalPairs, 1000);  // the scene does produce pairs
}

TEST_F(EngineTest, StillObjectsPairOnlyWithUpdateOnIdle)
{
    engine.AddLayer();
    DynamicObject* a = NewObject();
    DynamicObject* b = NewObject();
    a->SetCanCollid(0, true);
    b->SetCanCollid(0, true);
    engine.AddObject(a, 0, Vector2D(10, 10));
    engine.AddObject(b, 0, Vector2D(12, 10));
    a->ResetOldPose();
    b->ResetOldPose();
    engine.Update(0.016f);
    EXPECT_EQ(a->candidateCount + b->candidateCount, 0);
    a->SetUpdateOnIdle(true);
    engine.Update(0.016f);
    EXPECT_EQ(a->candidateCount, 1);
    EXPECT_EQ(b->candidateCount, 0);
    // Objects of different layers never meet.
    engine.AddLayer();
    DynamicObject* c = NewObject();
    c->SetCanCollid(0, true);
    c->SetUpdateOnIdle(true);
    engine.AddObject(c, 1, Vector2D(10, 10));
    engine.Update(0.016f);
    EXPECT_EQ(c->candidateCount, 0);
    EXPECT_EQ(a->candidateCount, 1);
}

const char kSmallMap[] =
    "C: 4\nR: 3\nDim: 32\nNumberTiles: 2\n"
    "-"
    "Tile 0\nFrm: 2\nDurations: 0.5 0.25\nImages:      3 4\nIds:7 8\n-"
    "Tile 1\nFrm: 1\nDurations: 1\nImages:      5\nIds:9\n-"
    "NumberCells:2\n(0,0,1)\n(3,2,0)\n";

// An engine holding two layers, dynamic objects with results, static shapes and a tile
// map: saved, loaded into a fresh engine and saved again gives the same bytes.
TEST_F(EngineTest, SaveLoadSaveIsByteEqual)
{
    engine.AddLayer();
    engine.AddLayer();
    engine.SetGrid(1, Vector2D(-64, -64), 640, 480, 64);
    std::vector<CollisionId> ids;
    for (int i = 0; i < 6; ++i) {
        DynamicObject* o = NewObject(static_cast<uint8_t>(i % 2));
        o->SetCanCollid(0, true);
        o->SetCanCollid(1, true);
        o->SetCollisionType(i % 2);
        ids.push_back(engine.AddObject(o, i % 2, Vector2D(20.0f * i, 5.0f * i)));
        o->ResetOldPose();
    }
    engine.RemoveObject(ids[2]);  // an empty dynamic slot in layer 0
    for (int k = 0; k < 3; ++k) engine.AddObject(NewCircle(Vector2D(40.0f * k, 30), 12), 1, Vector2D());
    engine.AddObject(NewSegment(Vector2D(-30, -10), Vector2D(200, -10)), 1, Vector2D());
    engine.AddObject(NewSegment(Vector2D(0, 100), Vector2D(0, -100)), 0, Vector2D());
    TileMap* map = new TileMap();
    ASSERT_TRUE(map->ReadInformationFromText(kSmallMap, sizeof kSmallMap - 1));
    map->SetBoundingRectangle(96, 0, 128, 0);
    engine.AddObject(map, 1, Vector2D(-10, -10));
    for (int frame = 0; frame < 5; ++frame) {
        for (CollisionId id : ids)
            if (auto* o = static_cast<DynamicObject*>(engine.GetObject(id))) o->position = o->position + Vector2D(3, -2);
        engine.Update(0.1f);
    }

    Core::MemoryFile first;
    engine.Save(first);
    const EngineSettings saved = engine.GetSettings();

    CollisionEngine loaded;
    ASSERT_TRUE(loaded.Load(first));
    EXPECT_EQ(first.GetBytesLeft(), 0u);
    // The loaded engine takes the saved counters; the saving engine keeps its own.
    EXPECT_EQ(loaded.GetSettings().layerCounter, saved.layerCounter);
    EXPECT_EQ(loaded.GetSettings().tileMapCounter, saved.tileMapCounter);
    EXPECT_EQ(loaded.GetSettings().staticSegmentCounter, saved.staticSegmentCounter);
    EXPECT_EQ(engine.GetSettings().layerCounter, saved.layerCounter);
    ASSERT_EQ(loaded.GetLayerCount(), 2);
    EXPECT_EQ(loaded.GetObject(ids[2]), nullptr);
    EXPECT_NE(loaded.GetObject(ids[3]), nullptr);
    EXPECT_EQ(loaded.GetLayer(1)->GetGrid().cellSize, 64.0f);
    const TileMap* back = static_cast<const TileMap*>(loaded.GetObject(8536 | (1 << 24)));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetCell(3, 2).MyTile, &back->tiles[0]);  // found again from its index
    EXPECT_EQ(back->GetCell(1, 1).MyTile, nullptr);

    Core::MemoryFile second;
    loaded.Save(second);
    EXPECT_EQ(EngineBytes(second), EngineBytes(first));

    // Cut short anywhere, the stream is refused, appends no layer and leaves the
    // engine's settings alone.
    const std::vector<uint8_t> bytes = EngineBytes(first);
    CollisionEngine running;
    running.SetMaximumInterpolationValue(33);
    running.AddLayer();
    running.AddObject(NewSegment(Vector2D(0, 0), Vector2D(1, 0)), 0, Vector2D());
    const EngineSettings before = running.GetSettings();
    for (size_t n = 0; n < bytes.size(); n += 7) {
        Core::MemoryFile cut(bytes.data(), n);
        EXPECT_FALSE(running.Load(cut)) << n;
        EXPECT_EQ(running.GetLayerCount(), 1) << n;
        EXPECT_EQ(running.GetMaximumInterpolationValue(), 33) << n;
        EXPECT_EQ(running.GetSettings().layerCounter, before.layerCounter) << n;
        EXPECT_EQ(running.GetSettings().staticSegmentCounter, before.staticSegmentCounter) << n;
        EXPECT_EQ(running.GetSettings().tileMapCounter, before.tileMapCounter) << n;
    }
    // Damaged words: whatever a damaged stream makes the loader accept must itself save
    // and load back to the same bytes (no half-read state slips through).
    std::mt19937 rng(7);
    int accepted = 0;
    for (int trial = 0; trial < 400; ++trial) {
        std::vector<uint8_t> damaged = bytes;
        const size_t word = std::uniform_int_distribution<size_t>(0, damaged.size() / 4 - 1)(rng) * 4;
        const int32_t values[] = {-1, 0, 1, 2, 255, 0x7FFFFFFF, static_cast<int32_t>(0x80000000), 100000};
        std::memcpy(&damaged[word], &values[trial % 8], 4);
        Core::MemoryFile in(damaged.data(), damaged.size());
        CollisionEngine e;
        if (!e.Load(in)) continue;
        ++accepted;
        Core::MemoryFile again;
        e.Save(again);
        Core::MemoryFile in2(again.GetData(), static_cast<size_t>(again.GetSize()));
        CollisionEngine e2;
        ASSERT_TRUE(e2.Load(in2)) << trial;
        Core::MemoryFile third;
        e2.Save(third);
        EXPECT_EQ(EngineBytes(third), EngineBytes(again)) << trial;
        e.Update(0.016f);  // a loaded engine can run a frame
    }
    EXPECT_GT(accepted, 0);
}

// A moving object (or an idle one that tests on idle) meets each static shape of its
// cells once: the shape's tested flag is set when met and cleared before the next
// object's walk, and the flags of the last walk are kept in the saved shapes.
TEST_F(EngineTest, TestedFlagsMarkTheShapesOfTheLastWalk)
{
    engine.AddLayer();
    engine.SetGrid(0, Vector2D(0, 0), 400, 400, 100);
    std::vector<CollisionId> segments = {
        engine.AddObject(NewSegment(Vector2D(20, 20), Vector2D(80, 20)), 0, Vector2D()),    // cell (0, 0)
        engine.AddObject(NewSegment(Vector2D(10, 80), Vector2D(150, 80)), 0, Vector2D()),   // cells (0, 0), (1, 0)
        engine.AddObject(NewSegment(Vector2D(310, 310), Vector2D(390, 310)), 0, Vector2D()),  // cell (3, 3)
    };
    DynamicObject* near = NewObject();
    DynamicObject* far = NewObject();
    engine.AddObject(near, 0, Vector2D(50, 50));
    engine.AddObject(far, 0, Vector2D(350, 350));
    near->ResetOldPose();
    far->ResetOldPose();
    auto flags = [&](const CollisionEngine& e) {
        std::vector<int> v;
        for (CollisionId id : segments) v.push_back(static_cast<StaticCollisionLineSegment*>(e.GetObject(id))->tested);
        return v;
    };
    struct Step { const char* name; bool moveNear, moveFar, nearOnIdle; std::vector<int> tested; } steps[] = {
        {"the near object moves", true, false, false, {1, 1, 0}},
        {"nothing moves or tests on idle", false, false, false, {1, 1, 0}},
        {"the far object moves", false, true, false, {0, 0, 1}},
        {"the near object tests on idle", false, false, true, {1, 1, 0}},
        {"both move: the later walk's flags stay", true, true, false, {0, 0, 1}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.moveNear) near->position = near->position + Vector2D(1, 0);
        if (step.moveFar) far->position = far->position + Vector2D(-1, 0);
        near->updateOnIdle = step.nearOnIdle ? 1 : 0;
        engine.Update(0.016f);
        EXPECT_EQ(flags(engine), step.tested);
    }
    // Saved and loaded, the flags come back and the next walk clears them.
    Core::MemoryFile saved;
    engine.Save(saved);
    CollisionEngine loaded;
    ASSERT_TRUE(loaded.Load(saved));
    EXPECT_EQ(flags(loaded), (std::vector<int>{0, 0, 1}));
    static_cast<DynamicObject*>(loaded.GetObject(EncodeCollisionId(DynamicObjectIdBase + 1, 0, 0)))->SetCollisionActor(&box.actor, 0, 0);
    static_cast<DynamicObject*>(loaded.GetObject(EncodeCollisionId(DynamicObjectIdBase + 2, 0, 0)))->SetCollisionActor(&box.actor, 0, 0);
    auto* loadedNear = static_cast<DynamicObject*>(loaded.GetObject(EncodeCollisionId(DynamicObjectIdBase + 1, 0, 0)));
    loadedNear->position = loadedNear->position + Vector2D(1, 0);
    loaded.Update(0.016f);
    EXPECT_EQ(flags(loaded), (std::vector<int>{1, 1, 0}));
}

// A small world for engines side by side: fast boxes over a tile map and static shapes,
// with more shapes and a second tile map added part way through. Its saved bytes carry
// every result, counter, number and the interpolation bound.
class SideBySideWorld {
public:
    SideBySideWorld(CollisionEngine& engine, const BoxActor& box, int32_t bound, float speed)
        : engine(engine), speed(speed)
    {
        engine.Reset();
        engine.SetMaximumInterpolationValue(bound);
        engine.AddLayer();
        engine.SetGrid(0, Vector2D(-64, -64), 640, 480, 64);
        for (int i = 0; i < 4; ++i) {
            auto* o = new DynamicObject();
            o->SetCollisionActor(const_cast<CollisionActor*>(&box.actor), 0, 0);
            o->SetCanCollid(0, true);
            o->SetCollisionType(1);
            ids.push_back(engine.AddObject(o, 0, Vector2D(30.0f * i, 10.0f * i)));
            o->ResetOldPose();
        }
        engine.AddObject(NewSegment(Vector2D(-30, 60), Vector2D(300, 60)), 0, Vector2D());
        AddMap(Vector2D(0, 0));
    }
    void Frame(int frame)
    {
        if (frame == 3) {
            engine.AddObject(NewCircle(Vector2D(90, 40), 15), 0, Vector2D());
            AddMap(Vector2D(100, 0));
        }
        for (CollisionId id : ids)
            if (auto* o = static_cast<DynamicObject*>(engine.GetObject(id))) o->position = o->position + Vector2D(speed, 7);
        engine.Update(0.1f);
    }
    std::vector<uint8_t> Saved() const
    {
        Core::MemoryFile out;
        engine.Save(out);
        return EngineBytes(out);
    }

private:
    void AddMap(Vector2D at)
    {
        TileMap* map = new TileMap();
        map->ReadInformationFromText(kSmallMap, sizeof kSmallMap - 1);
        map->SetBoundingRectangle(96, 0, 128, 0);
        engine.AddObject(map, 0, at);
    }
    CollisionEngine& engine;
    float speed;
    std::vector<CollisionId> ids;
};

TEST(CollisionEngines, EnginesSideBySideRunAsEachAlone)
{
    BoxActor box;
    const int frames = 6;
    auto alone = [&](int32_t bound, float speed) {
        CollisionEngine engine;
        SideBySideWorld world(engine, box, bound, speed);
        for (int frame = 0; frame < frames; ++frame) world.Frame(frame);
        return world.Saved();
    };
    const std::vector<uint8_t> first = alone(3, 40.0f), second = alone(60, 25.0f);
    ASSERT_NE(first, second);

    CollisionEngine a, b;
    SideBySideWorld worldA(a, box, 3, 40.0f);
    SideBySideWorld worldB(b, box, 60, 25.0f);   // its set-up resets its engine
    for (int frame = 0; frame < frames; ++frame) {
        worldA.Frame(frame);
        worldB.Frame(frame);
        if (frame == 2) {
            // A load beside the running engines, one that fails and one that succeeds.
            CollisionEngine loading;
            Core::MemoryFile cut(second.data(), second.size() / 2);
            EXPECT_FALSE(loading.Load(cut));
            Core::MemoryFile whole(second.data(), second.size());
            EXPECT_TRUE(loading.Load(whole));
        }
    }
    EXPECT_EQ(worldA.Saved(), first);
    EXPECT_EQ(worldB.Saved(), second);
    EXPECT_EQ(a.GetMaximumInterpolationValue(), 3);
    const TileMap* later = static_cast<const TileMap*>(a.GetObject(8537));
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->number, 2);   // its engine's second tile map, whatever the other did
}

}  // namespace
