// The collision tables: the names scripts are promised, receivers of the wrong class or
// destroyed, numbers and paths that name nothing, and a level's own script working through
// the collision engine of a small level, every answer compared with the engine's own.
#include "ScriptStateSupport.h"
#include "ScriptTableLists.h"
#include "ScriptTablesSupport.h"

#include "collision2d/Collision_Actor.h"
#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_Engine.h"
#include "collision2d/Collision_Layer.h"
#include "collision2d/Collision_ScriptTables.h"
#include "collision2d/Collision_Shape.h"
#include "collision2d/Collision_StaticShape.h"
#include "collision2d/Collision_TileMap.h"
#include "framework/Orvane_Game.h"
#include "framework/Orvane_GameClock.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Level.h"
#include "framework/Orvane_ScriptClasses.h"
#include "framework/Orvane_Sprite.h"
#include "framework/Orvane_TileMap.h"
#include "script/Lua_Script.h"
#include "script/Lua_ShapeScript.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Collision2D;
using ScriptStateTest::Global;
using ScriptTablesTest::Names;
using ScriptTablesTest::State;
namespace L = ScriptTableLists;

// A four-column, three-row map with two tiles: tile 0 has two frames with ids 7 and 8, tile 1 has
// one frame with id 9. The tests read cell (3,2) as tile 0 with id 7, and cell (0,0) as used, so
// each cell line is column, row, tile.
const char kSmallMap[] = "C: 4\nR: 3\nDim: 32\nNumberTiles: 2\n"
                         "-"
                         "Tile 0\nFrm: 2\nDurations: 0.5 0.25\nImages:      3 4\nIds:7 8\n-"
                         "Tile 1\nFrm: 1\nDurations: 1\nImages:      5\nIds:9\n-"
                         "NumberCells:2\n(0,0,1)\n(3,2,0)\n";

// Collects the names from a table up to the entry whose name is null, in table order. A null table
// gives an empty list, which is what rows without fields are compared against.
template <class Entry> std::vector<std::string> EntryNames(const Entry* entries)
{
    std::vector<std::string> names;
    for (const Entry* e = entries; e != nullptr && e->name != nullptr; ++e)
        names.push_back(e->name);
    return names;
}

// One row per script class: the names its tables actually hold, the lists they must equal, and a
// way to build an object that reaches them.
struct ClassNames {
    const char* className;
    std::vector<std::string> methods;
    std::vector<std::string> fields;
    // Written in the same space-separated form as the field lists below and turned into a list by
    // Names. An empty string stands for a class with no tables of that kind.
    const char* expectedMethods;
    const char* expectedFields;
    // Builds a fresh object for each row, so the reachability check runs on a live object that is
    // freed at the end of its iteration.
    std::function<std::unique_ptr<Core::Base>()> make;
};

// Every table holds exactly the names below, in this order, and an object of the class
// reaches each of them once the tables are registered.
TEST(ScriptCollisionTables, EveryTableHoldsItsNamesAndAnObjectReachesThem)
{
    // Captured by reference in the CollisionLayer row, so it must outlive the array and every call
    // of make.
    EngineSettings settings;
    const ClassNames tables[] = {
        {"CollisionEngine", EntryNames(CollisionEngineScriptTable()), {}, L::kCollisionEngine, "",
         [] { return std::make_unique<CollisionEngine>(); }},
        {"CollisionLayer", EntryNames(CollisionLayerScriptTable()), {}, L::kCollisionLayer, "",
         [&settings] { return std::make_unique<CollisionLayer>(settings); }},
        {"CollisionTileMap", EntryNames(CollisionTileMapScriptTable()), {}, L::kCollisionTileMap, "",
         [] { return std::make_unique<Collision2D::TileMap>(); }},
        {"Cell", EntryNames(CellScriptTable()), EntryNames(CellScriptFields()), L::kCell, "MyTile isUsed myTileIndex",
         [] { return std::make_unique<Cell>(); }},
        {"Tile", EntryNames(TileScriptTable()), EntryNames(TileScriptFields()), L::kTile, "isActivated",
         [] { return std::make_unique<Tile>(); }},
        {"DynamicCollisionCircle", EntryNames(DynamicCollisionCircleScriptTable()),
         EntryNames(DynamicCollisionCircleScriptFields()), L::kDynamicShape,
         "circleNoFlip circleHVFlip circleHFlip circleVFlip",
         [] { return std::make_unique<DynamicCollisionCircle>(); }},
        {"DynamicCollisionLineSegment", EntryNames(DynamicCollisionLineSegmentScriptTable()),
         EntryNames(DynamicCollisionLineSegmentScriptFields()), L::kDynamicShape,
         "lineSegmentNoFlip lineSegmentHVFlip lineSegmentHFlip lineSegmentVFlip",
         [] { return std::make_unique<DynamicCollisionLineSegment>(); }},
        {"DynamicCollisionHotSpot", EntryNames(DynamicCollisionHotSpotScriptTable()), {}, L::kDynamicHotSpot, "",
         [] { return std::make_unique<DynamicCollisionHotSpot>(); }},
        {"StaticCollisionCircle", EntryNames(StaticCollisionCircleScriptTable()),
         EntryNames(StaticCollisionCircleScriptFields()), L::kStaticCircle, "circle",
         [] { return std::make_unique<StaticCollisionCircle>(); }},
        {"StaticCollisionLineSegment", EntryNames(StaticCollisionLineSegmentScriptTable()),
         EntryNames(StaticCollisionLineSegmentScriptFields()), L::kStaticLineSegment, "lineSegment",
         [] { return std::make_unique<StaticCollisionLineSegment>(); }},
    };
    // Classes are registered before any object is handed to the state, so that reading o.name
    // resolves through the registered tables.
    State state;
    ASSERT_NE(state.get(), nullptr);
    Orvane::RegisterScriptClasses(state.get());
    for (const ClassNames& t : tables) {
        // Vector equality checks order as well as content, so a reordered table fails here too.
        EXPECT_EQ(t.methods, Names(t.expectedMethods)) << t.className;
        EXPECT_EQ(t.fields, Names(t.expectedFields)) << t.className;
        std::unique_ptr<Core::Base> object = t.make();
        state.Set("o", object.get());
        for (const std::string& name : t.methods)
            EXPECT_EQ(state.Run("return type(o." + name + ")"), "function") << t.className << "." << name;
        // The script drops its reference and a collection runs before the unique_ptr frees the
        // object at the end of the iteration, so the state never holds a freed object.
        state.Run("o = nil");
        state.Collect();
    }
    // Fixes the sizes of three tables by position: 0 is CollisionEngine, 2 is CollisionTileMap, 7
    // is DynamicCollisionHotSpot.
    EXPECT_EQ(tables[0].methods.size(), 28u);
    EXPECT_EQ(tables[2].methods.size(), 16u);
    EXPECT_EQ(tables[7].methods.size(), 8u);
}

// One engine with one layer holding a static circle at (10,20) of radius 5 and the small tile map,
// handed to the script as ce, m and sc.
class ScriptCollisionTablesHostile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(state.get(), nullptr);
        Orvane::RegisterScriptClasses(state.get());
        // Creates layer 0, which both objects below are added to.
        engine.AddLayer();
        auto* circle = new StaticCollisionCircle();
        circle->SetGeometry(new Math::Circle2D(Math::Vector2D(10.0f, 20.0f), 5.0f));
        // A zero identifier means the add failed, so the circle's id is checked before anything
        // uses it.
        circleId = engine.AddObject(circle, 0, Math::Vector2D());
        ASSERT_NE(circleId, 0);
        // Raw pointers are kept so the tests can check from C++ what script calls did or did not
        // change.
        staticCircle = circle;
        map = new Collision2D::TileMap();
        // The size drops the terminating null that sizeof counts.
        ASSERT_TRUE(map->ReadInformationFromText(kSmallMap, sizeof kSmallMap - 1));
        ASSERT_NE(engine.AddObject(map, 0, Math::Vector2D()), 0);
        state.Set("ce", &engine);
        state.Set("m", map);
        state.Set("sc", staticCircle);
    }
    void TearDown() override
    {
        // Lua gives nil to every name past the single value, so all five globals are cleared, then
        // collected, before the engine member is destroyed.
        state.Run("ce, m, sc, bad, cell = nil");
        state.Collect();
    }

    // Declared before engine, so the state is destroyed after the engine and the shapes it holds.
    State state;
    CollisionEngine engine;
    StaticCollisionCircle* staticCircle = nullptr;
    Collision2D::TileMap* map = nullptr;
    CollisionId circleId = 0;
};

// A method called on an object of another class, or on one the engine has let go, does
// nothing: no answer and no change.
TEST_F(ScriptCollisionTablesHostile, WrongClassAndDestroyedReceiversAnswerNothing)
{
    // Dot calls pass an object of another class as self. select('#', ...) counts the returned
    // values, so 0 means the call answered nothing at all.
    EXPECT_EQ(state.Run("return select('#', ce.GetMaximumInterpolationValue(m)), select('#', m.Width(sc)), "
                        "select('#', sc.GetId(m)), select('#', m.GetCell(ce, 0, 0))"),
              "0,0,0,0");
    // Setters called with a wrong receiver change nothing: the circle's group still reads 0, and
    // on the C++ side the bound still has its default.
    EXPECT_EQ(state.Run("ce.SetMaximumInterpolationValue(m, 9); sc.SetZCollision(m, 3); return sc:GetZ_Collision()"),
              "0");
    EXPECT_EQ(engine.GetMaximumInterpolationValue(), EngineSettings().maximumInterpolationValue);

    // Shapes and cells handed out before the engine let them go stand for nothing after.
    EXPECT_EQ(state.Run("circles = ce:GetStaticCircles(0); cell = m:GetCell(3, 2); tile = cell.MyTile; "
                        "return #circles, circles[1]:GetId() == sc:GetId(), cell:Id(), tile:CurrentId()"),
              "1,true,7,7");
    engine.ClearStaticObjects(0);
    engine.Reset(); // deletes the layer with the map
    // After the release every method on the old circle, cell, tile and map answers nothing, a
    // field write on the circle reads back nil, and so does the cell's isUsed.
    EXPECT_EQ(state.Run("circles[1].circle = circles[1]:GetCircle(); return select('#', circles[1]:GetId()), "
                        "circles[1].circle, select('#', sc:GetCircle()), select('#', cell:Id()), cell.isUsed, "
                        "select('#', tile:CurrentId()), select('#', m:NumberOfRows())"),
              "0,nil,0,0,nil,0,0");
    // The engine itself still answers: layer 0 is gone, so asking it for circles yields nothing,
    // while the interpolation bound keeps its value.
    EXPECT_EQ(state.Run("return select('#', ce:GetStaticCircles(0)), ce:GetMaximumInterpolationValue() > 1"), "0,true");
    // These two globals are not in the TearDown list, so they are cleared here.
    state.Run("circles, tile = nil");
}

// Identifiers and layer numbers that name nothing, or that no 32-bit integer holds, reach
// no object; answers are nothing, 0 or false.
TEST_F(ScriptCollisionTablesHostile, NumbersThatNameNothingReachNothing)
{
    // Layers that do not exist (1, 255), a negative one, NaN, a value beyond 32 bits, a string and
    // nil each give no answer from either call.
    for (const char* layer : {"1", "-1", "255", "0/0", "1e12", "'0'", "nil"}) {
        EXPECT_EQ(state.Run(std::string("return select('#', ce:GetStaticCircles(") + layer +
                            ")), select('#', "
                            "ce:GetStaticLineSegmentsNumber(" +
                            layer + "))"),
                  "0,0")
            << layer;
    }
    // A fractional layer number still reaches the only layer. The Number form answers 2 while the
    // list holds one circle, so it is not the same as the list's length.
    EXPECT_EQ(state.Run("return ce:GetStaticCirclesNumber(0.5), #ce:GetStaticCircles(0)"), "2,1");
    const std::string circle = std::to_string(circleId);
    // The static circle's own id is not a dynamic object, and 0, an unused id, an id beyond 32
    // bits, NaN and -1 name none. Each one makes the setters do nothing and the getters answer 0,
    // false or nothing.
    for (const std::string& id :
         {circle, std::string("0"), std::string("9536"), std::string("1e12"), std::string("0/0"), std::string("-1")}) {
        state.Run("ce:SetDynamicObjectCollisionThickness(" + id + ", 4); ce:SetDynamicObjectCanCollid(" + id +
                  ", 3, true)");
        EXPECT_EQ(state.Run("return ce:GetDynamicObjectCollisionThickness(" + id + "), ce:GetDynamicObjectCanCollid(" +
                            id + ", 3), select('#', ce:GetDynamicObjectCircles(" + id +
                            ")), ce:GetDynamicObjectCollisionType(" + id + ")"),
                  "0,false,0,false")
            << id;
    }
    // A group number becomes a byte whatever its size; a number too large for an
    // identifier changes nothing.
    EXPECT_EQ(state.Run("return ce:SetObjectZCollision(" + circle + ", 300) ~= 0, ce:SetObjectZCollision(1e12, 3)"),
              "true,0");
    // 300 does not fit a byte and keeps its low byte: 300 − 256 = 44.
    EXPECT_EQ(staticCircle->GetZCollision(), 44);
    // The group answer is read from the identifier itself: an id encoded with 77 in its last field
    // answers 77.
    EXPECT_EQ(state.Run("return ce:GetObjectZCollision(" + std::to_string(EncodeCollisionId(600, 0, 77)) + ")"), "77");
    // Cells outside the grid, in either direction.
    EXPECT_EQ(state.Run("return m:GetCellUsed(4, 0), m:GetCellUsed(0, 3), m:GetCellUsed(-1, -1), m:GetCellUsed(0, 0), "
                        "m:GetCellUsed(1e12, 0), select('#', m:GetCell(0, 3)), select('#', m:GetCell(0/0, 0))"),
              "false,false,false,true,false,0,0");
}

// Shapes a script writes into the engine are copied once their numbers are checked; a
// cell's tile and tile index are the map's alone.
TEST_F(ScriptCollisionTablesHostile, WrittenShapesAreCheckedAndCellsKeepTheirTiles)
{
    // The raw state is needed to push shape values through the C helpers as globals.
    lua_State* s = state.get();
    // A NaN radius, a negative radius and a segment in place of a circle are each written below
    // and must be refused.
    LuaPushCircle2D(s, Math::Circle2D(Math::Vector2D(1.0f, 2.0f), std::numeric_limits<float>::quiet_NaN()));
    lua_setglobal(s, "bad");
    LuaPushCircle2D(s, Math::Circle2D(Math::Vector2D(1.0f, 2.0f), -3.0f));
    lua_setglobal(s, "negative");
    LuaPushLineSegment2D(s, Math::LineSegment2D(Math::Vector2D(0.0f, 0.0f), Math::Vector2D(1.0f, 1.0f)));
    lua_setglobal(s, "segment");
    // Every write in this chain is refused, including the map object: the geometry keeps radius 5
    // and centre x 10.
    state.Run("sc.circle = bad; sc:SetCircle(bad); sc.circle = negative; sc:SetCircle(segment); sc.circle = segment; "
              "sc.circle = m");
    ASSERT_NE(staticCircle->GetGeometry(), nullptr);
    EXPECT_EQ(staticCircle->GetGeometry()->radius, 5.0f);
    EXPECT_EQ(staticCircle->GetGeometry()->center.x, 10.0f);
    // The value read from sc.circle is a copy. Setting it to 6 and assigning it writes 6, and the
    // later change to 8 never reaches the engine, so the read-back is 6.
    EXPECT_EQ(
        state.Run("local c = sc.circle; c:SetRadius(6); sc.circle = c; c:SetRadius(8); return sc.circle:GetRadius()"),
        "6");
    EXPECT_EQ(staticCircle->GetGeometry()->radius, 6.0f);

    // Built with centre (4,0) and radius 2. The checks below show the horizontal flip variant
    // mirrors x, so 4 becomes −4.
    DynamicCollisionCircle shape;
    shape.Build(Math::Vector2D(4.0f, 0.0f), 2.0f, true);
    state.Set("dc", &shape);
    // Both writes are refused, so the HFlip variant keeps radius 2 and centre x −4.
    state.Run("dc.circleHFlip = bad; dc.circleVFlip = segment");
    EXPECT_EQ(shape.variants[HFlip]->radius, 2.0f);
    EXPECT_EQ(shape.variants[HFlip]->center.x, -4.0f);
    // A circle written into a variant is stored as given, not mirrored: the no-flip copy with
    // radius 3 reads back from HFlip with x 4, not −4.
    EXPECT_EQ(
        state.Run("local c = dc.circleNoFlip; c:SetRadius(3); dc.circleHFlip = c; return dc.circleHFlip:GetRadius(), "
                  "dc.circleHFlip:GetCenter().X"),
        "3,4");

    // Cell (3,2) is the map's tile 0 cell, index 0.
    Cell& cell = map->GetCell(3, 2);
    Tile* before = cell.MyTile;
    state.Set("other", &map->tiles[1]);
    // The writes to the tile and to the tile index are ignored, even the out-of-range 1e9, but the
    // write to isUsed takes effect, as the C++ side confirms.
    state.Run("cell = m:GetCell(3, 2); cell.MyTile = other; cell.myTileIndex = 1e9; cell.isUsed = false");
    EXPECT_EQ(cell.MyTile, before);
    EXPECT_EQ(cell.myTileIndex, 0);
    EXPECT_EQ(cell.isUsed, 0);
    EXPECT_FALSE(map->IsCellUsed(3, 2));
    state.Run("dc, other, negative, segment = nil");
}

// A file a script names is read only from under Resources: names that would leave it read
// nothing and leave the map as it was.
TEST_F(ScriptCollisionTablesHostile, TileMapFilesComeOnlyFromUnderResources)
{
    // A real folder under the game directory, so a file that may be read exists under Resources.
    const std::string folder = Orvane::GetDirectory().c_str() + std::string("/Resources/TileMaps");
    std::filesystem::create_directories(folder);
    // Six columns and two rows, with one cell at (5,1) whose tile id is 3, so a successful read is
    // told apart from the four-column map.
    const char wide[] = "C: 6\nR: 2\nDim: 16\nNumberTiles: 1\n-Tile 0\nFrm: 1\nDurations: 1\nImages:      1\nIds:3\n-"
                        "NumberCells:1\n(5,1,0)\n";
    // The same text is written both inside the allowed folder and outside it under /tmp.
    std::ofstream(folder + "/script_collision_wide.txt", std::ios::binary) << wide;
    std::ofstream("/tmp/script_collision_outside.txt", std::ios::binary) << wide;
    // Escaping with .., an absolute path, escaping through a subfolder, and an empty name: none of
    // them may change the map.
    for (const char* name : {"../../../../../../tmp/script_collision_outside.txt", "/tmp/script_collision_outside.txt",
                             "TileMaps/../../../../../../tmp/script_collision_outside.txt", ""}) {
        state.Run(std::string("m:ReadInformation('") + name + "')");
        EXPECT_EQ(map->NumberOfColumns(), 4) << name;
    }
    // A non-string argument and a missing one are ignored as well.
    state.Run("m:ReadInformation(7); m:ReadInformation()");
    EXPECT_EQ(map->NumberOfColumns(), 4);
    // A bare file name resolves under Resources/TileMaps, where the wide map was written: 6
    // columns, 2 rows, and cell (5,1) used with id 3.
    EXPECT_EQ(state.Run("m:ReadInformation('script_collision_wide.txt'); return m:NumberOfColumns(), m:NumberOfRows(), "
                        "m:GetCellUsed(5, 1), m:GetCell(5, 1):Id()"),
              "6,2,true,3");
    // Both files written above are removed so later runs start from the same state.
    std::remove("/tmp/script_collision_outside.txt");
    std::filesystem::remove(folder + "/script_collision_wide.txt");
}

// ---- the demonstration on a small level -----------------------------------------------

Collision2D::CollisionActor* WalkerActor()
{
    // One animation with one frame: a 16 by 16 bounding rectangle, a circle at (3,1) of radius 6
    // whose user value 12 the level test expects back, a segment along the bottom edge and a hot
    // spot at (3,5).
    auto* actor = new CollisionActor();
    auto* animation = new CollisionAnimation();
    auto* frame = new CollisionFrame();
    frame->SetBoundingRectangle(OrvRect(8.0f, -8.0f, 8.0f, -8.0f), false);
    frame->AddCircle(Math::Vector2D(3.0f, 1.0f), 6.0f, 12, true);
    frame->AddLineSegment(Math::Vector2D(-8.0f, -8.0f), Math::Vector2D(8.0f, -8.0f), 0, true);
    frame->AddHotSpot(Math::Vector2D(3.0f, 5.0f), true);
    animation->AddCollisionFrame(frame);
    actor->AddCollisionAnimation(animation);
    return actor;
}

// A factory with a single level. Any name maps to index 0.
class CollisionLevelFactory : public Orvane::LevelFactory {
public:
    uint32_t GetLevelsCount() override { return 1; }
    void ResetObjects() override { }
    bool GetLevelIndex(const Core::String&, uint32_t& index) override
    {
        index = 0;
        return true;
    }
    Orvane::Level* CreateLevel(uint32_t) override
    {
        using namespace Orvane;
        Level* level = new Level();
        level->SetName("Walls");
        Layer* ground = new Layer(0.0f);
        ground->SetName("ground");
        level->AddLayer(ground);
        // Every collision object of the level is added under this one layer id.
        const int32_t n = ground->GetCollisionId();
        CollisionEngine* engine = GetGame()->GetCollisionEngine();

        // Three walls and two posts as static shapes of the layer.
        const float ends[3][4] = {{0, 0, 200, 0}, {200, 0, 200, 150}, {0, 150, 200, 150}};
        // The bottom, right and top walls of a 200 by 150 area, with groups 4, 5, 6 and user ids
        // 100, 101, 102.
        for (int i = 0; i < 3; ++i) {
            auto* wall = new StaticCollisionLineSegment();
            wall->SetGeometry(new Math::LineSegment2D(Math::Vector2D(ends[i][0], ends[i][1]),
                                                      Math::Vector2D(ends[i][2], ends[i][3])));
            wall->SetZCollision(static_cast<uint8_t>(4 + i));
            wall->SetUserId(100 + i);
            engine->AddObject(wall, n, Math::Vector2D());
        }
        // Posts at (60,75) with radius 7 and (100,75) with radius 8.
        for (int i = 0; i < 2; ++i) {
            auto* post = new StaticCollisionCircle();
            post->SetGeometry(new Math::Circle2D(Math::Vector2D(60.0f + 40.0f * i, 75.0f), 7.0f + i));
            engine->AddObject(post, n, Math::Vector2D());
        }

        // The walker actor becomes collision asset 0, which both the sprite's index and the proxy
        // below refer to.
        GetGame()->AddCollisionAssets(WalkerActor());
        auto* walker = new Sprite();
        walker->SetName("walker");
        walker->SetPosition(Math::Vector2D(30.0f, 40.0f));
        walker->SetCollisionActorIndex(0);
        auto* proxy = new DynamicObject();
        proxy->SetCollisionActor(GetGame()->GetCollisionAsset(0), 0, 0);
        proxy->SetCollisionType(1);
        walker->AttachCollisionObject(proxy, n);
        ground->AddGameObject(walker);

        auto* walls = new Orvane::TileMap();
        walls->SetName("walls");
        walls->SetPosition(Math::Vector2D(0.0f, 0.0f));
        auto* grid = new Collision2D::TileMap();
        // The grid is read from the same small map text as the fixture's map.
        grid->ReadInformationFromText(kSmallMap, sizeof kSmallMap - 1);
        grid->SetBoundingRectangle(96.0f, 0.0f, 128.0f, 0.0f);
        walls->AttachCollisionTileMap(grid, n);
        ground->AddGameObject(walls);

        // The script is loaded and run while the level is built, so its Work function exists
        // before the test calls it.
        level->SetScript("test_collision_level.lua");
        level->RunScript();
        return level;
    }
};

struct CollisionWorld {
    // A 160 by 120 game with no vertical sync, no drawing and a clock of fixed 1000/60 ms steps,
    // so each Frame advances the same time.
    CollisionWorld() : factory(new CollisionLevelFactory())
    {
        Engine::ApplicationSettings settings;
        settings.width = 160;
        settings.height = 120;
        settings.verticalSync = false;
        game = new Orvane::Game(factory.Get(), settings, 0);
        game->SetClock(std::unique_ptr<Orvane::GameClock>(new Orvane::FixedStepClock(1000.0 / 60.0)));
        game->SetDrawing(false);
    }
    // The game is shut down before its reference is let go.
    ~CollisionWorld()
    {
        game->Shutdown();
        game.Release();
    }
    // Returns the first object with the name, or null if the level has none.
    Orvane::GameObject* Named(const char* name) const
    {
        std::vector<Orvane::GameObject*> found;
        game->GetCurrentLevel()->GetGameObjectsByName(name, found);
        return found.empty() ? nullptr : found[0];
    }
    // Declared first, so the fake input is constructed before and destroyed after the game.
    TestSupport::FakeInputHardware input;
    Core::RefPtr<CollisionLevelFactory> factory;
    Core::RefPtr<Orvane::Game> game;
};

TEST(ScriptCollisionTables, ALevelScriptWorksThroughItsLevelsCollisionEngine)
{
    CollisionWorld world;
    // The current level is queried only after two frames have run.
    world.game->Frame();
    world.game->Frame();
    ASSERT_NE(world.game->GetCurrentLevel(), nullptr);
    LuaScript* script = world.game->GetCurrentLevel()->GetScriptEngine();
    ASSERT_NE(script, nullptr);
    ASSERT_FALSE(script->IsNotLoaded());
    CollisionEngine& engine = *world.game->GetCollisionEngine();
    Orvane::GameObject* walker = world.Named("walker");
    Orvane::GameObject* walls = world.Named("walls");
    ASSERT_NE(walker, nullptr);
    ASSERT_NE(walls, nullptr);
    const int32_t n = world.game->GetCurrentLevel()->GetLayer(0u)->GetCollisionId();
    CollisionLayer& layer = *engine.GetLayer(n);
    Collision2D::TileMap& map = *walls->GetTileMapCollisionObject();
    // The walker's collision id leads back through the engine to the dynamic object the proxy
    // became.
    auto* walkerObject = static_cast<DynamicObject*>(engine.GetObject(walker->GetCollisionId()));
    ASSERT_NE(walkerObject, nullptr);

    // Recorded before Work runs, so the script's earlier reading can be checked against it.
    const double interpolationBefore = engine.GetMaximumInterpolationValue();
    // Gives the script the game for the length of the test, and it is cleared at the end so the
    // script keeps no pointer past the world.
    script->SetGlobalObject("game", world.game.Get());
    ASSERT_TRUE(script->Call("Work"));
    // worked must read 1 after Work returns, which shows the script reached its last statement.
    ASSERT_EQ(Global(script, "worked"), 1.0) << "the script stopped before its end";

    // The interpolation bound.
    EXPECT_EQ(Global(script, "interpolationBefore"), interpolationBefore);
    // The engine's bound now reads 7, and the script must have seen the same value.
    EXPECT_EQ(engine.GetMaximumInterpolationValue(), 7);
    EXPECT_EQ(Global(script, "interpolationAfter"), 7.0);

    // The static shapes: three walls and two posts, and the next free slot of each kind.
    auto present = [](const auto& list) {
        double count = 0;
        for (const auto* shape : list)
            count += shape != nullptr ? 1 : 0;
        return count;
    };
    EXPECT_EQ(Global(script, "segmentCount"), present(layer.GetStaticLineSegments()));
    EXPECT_EQ(Global(script, "segmentCount"), 3.0);
    EXPECT_EQ(Global(script, "circleCount"), present(layer.GetStaticCircles()));
    EXPECT_EQ(Global(script, "circleCount"), 2.0);
    EXPECT_EQ(Global(script, "layerSegmentCount"), 3.0);
    EXPECT_EQ(Global(script, "layerCircleCount"), 2.0);
    EXPECT_EQ(Global(script, "segmentsNumber"), layer.GetStaticLineSegmentCount());
    EXPECT_EQ(Global(script, "layerSegmentsNumber"), layer.GetStaticLineSegmentCount());
    EXPECT_EQ(Global(script, "circlesNumber"), layer.GetStaticCircleCount());
    EXPECT_EQ(Global(script, "layerCirclesNumber"), layer.GetStaticCircleCount());
    // Index 2 holds the second wall added: group 4 + 1 = 5, user id 100 + 1 = 101.
    const StaticCollisionLineSegment* second = layer.GetStaticLineSegment(2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Global(script, "secondSegmentId"), second->GetNumber());
    EXPECT_EQ(Global(script, "secondSegmentGroup"), second->GetZCollision());
    EXPECT_EQ(Global(script, "secondSegmentGroup"), 5.0);
    EXPECT_EQ(Global(script, "secondSegmentUser"), 101.0);
    EXPECT_EQ(Global(script, "secondSegmentBX"), second->GetGeometry()->pointB.x);
    // Index 1 is the first post, added with radius 7. The engine then holds group 44 and radius
    // 11, as the script expects.
    const StaticCollisionCircle* first = layer.GetStaticCircle(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Global(script, "firstCircleId"), first->GetNumber());
    EXPECT_EQ(Global(script, "firstCircleRadius"), 7.0);
    EXPECT_EQ(first->GetZCollision(), 44);
    EXPECT_EQ(Global(script, "firstCircleGroup"), 44.0);
    EXPECT_EQ(first->GetGeometry()->radius, 11.0f);
    EXPECT_EQ(Global(script, "firstCircleNewRadius"), 11.0);

    // The tile map's grid and cells.
    EXPECT_EQ(Global(script, "rows"), map.NumberOfRows());
    EXPECT_EQ(Global(script, "columns"), map.NumberOfColumns());
    EXPECT_EQ(Global(script, "rows"), 3.0);
    EXPECT_EQ(Global(script, "columns"), 4.0);
    EXPECT_EQ(Global(script, "dimension"), map.Dimension());
    EXPECT_EQ(Global(script, "width"), map.Width());
    EXPECT_EQ(Global(script, "height"), map.Height());
    EXPECT_EQ(Global(script, "usedCorner"), 1.0);
    EXPECT_EQ(Global(script, "usedEmpty"), 0.0);
    EXPECT_EQ(Global(script, "usedOutside"), 0.0);
    EXPECT_EQ(Global(script, "outsideCells"), 0.0);
    // Cell (3,2) is the tile 0 cell. Its id, image, index and current tile id are compared with
    // what the script read.
    const Cell& cell = map.GetCell(3, 2);
    EXPECT_EQ(Global(script, "cellId"), cell.Id());
    EXPECT_EQ(Global(script, "cellImage"), cell.MyImage());
    EXPECT_EQ(Global(script, "cellUsed"), 1.0);
    EXPECT_EQ(Global(script, "cellTileIndex"), cell.myTileIndex);
    EXPECT_EQ(Global(script, "cellTileId"), cell.MyTile->CurrentId());
    EXPECT_EQ(Global(script, "emptyCellId"), 255.0);
    EXPECT_EQ(Global(script, "emptyCellTile"), 0.0);
    EXPECT_EQ(Global(script, "mapTop"), map.GetBoundingRectangle().top);

    // The walker's dynamic object and its frame's shapes.
    EXPECT_EQ(walkerObject->GetCollisionThickness(), 2.5f);
    // The thickness of 2.5 expected on the walker's object must match what the script read back.
    EXPECT_EQ(Global(script, "thickness"), 2.5);
    // The walker's object can collide with group 9.
    EXPECT_TRUE(walkerObject->GetCanCollid(9));
    EXPECT_EQ(Global(script, "canCollid9"), 1.0);
    // The group the script read must equal the one decoded from the walker's collision id.
    EXPECT_EQ(Global(script, "groupInId"), DecodeCollisionId(walker->GetCollisionId()).group);
    ASSERT_EQ(walkerObject->GetHotSpots().size(), 1u);
    EXPECT_EQ(Global(script, "spotCount"), 1.0);
    const DynamicCollisionHotSpot& spot = *walkerObject->GetHotSpots()[0];
    // Rows follow the variant index order NoFlip, HVFlip, HFlip, VFlip, the same order as the
    // circle field names in the table test.
    const char* const variants[4][2] = {
        {"noFlipX", "noFlipY"}, {"hvFlipX", "hvFlipY"}, {"hFlipX", "hFlipY"}, {"vFlipX", "vFlipY"}};
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(Global(script, variants[v][0]), spot.variants[v]->x) << variants[v][0];
        EXPECT_EQ(Global(script, variants[v][1]), spot.variants[v]->y) << variants[v][1];
    }
    // The four answers differ: the script read each variant, not one of them four times.
    EXPECT_NE(Global(script, "noFlipX"), Global(script, "hFlipX"));
    // Likewise for y between no flip and vertical flip.
    EXPECT_NE(Global(script, "noFlipY"), Global(script, "vFlipY"));
    // Compared against the horizontal flip variant of the walker's first circle.
    EXPECT_EQ(Global(script, "dynamicCircleRadius"), walkerObject->GetCircles()[0]->variants[HFlip]->radius);
    // The user value 12 given to the circle in WalkerActor.
    EXPECT_EQ(Global(script, "dynamicCircleUser"), 12.0);
    EXPECT_EQ(Global(script, "dynamicSegmentCount"), 1.0);
    EXPECT_EQ(Global(script, "currentCircleCount"), 1.0);
    // The current circle is compared with the x the engine holds at this point.
    EXPECT_EQ(Global(script, "currentCircleX"), walkerObject->GetCurrentCircles()[0].center.x);

    // The game keeps running with what the script changed.
    world.game->Frame();
    // One more frame leaves the bound of 7 in place.
    EXPECT_EQ(engine.GetMaximumInterpolationValue(), 7);
    script->SetGlobalObject("game", nullptr);
}

} // namespace
