// The content of Level02 to Level05: the rows of each layer against the kind table, the
// HUDs, the mounts, and the levels as the factory builds them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Content_MapValidator.h"
#include "Sim_Runner.h"
#include "core/Core_ClassRegistry.h"
#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Level.h"
#include "framework/Orvane_Sprite.h"
#include "game/Velmora_DestroyablePower.h"
#include "game/Velmora_GameClasses.h"
#include "game/Velmora_GameLevel.h"
#include "game/Velmora_MyGame.h"
#include "game/levels/Velmora_AnimationCatalogue.h"
#include "game/levels/Velmora_LevelContent.h"
#include "game/levels/Velmora_MasterObjects.h"
#include "game/levels/Velmora_MyLevelFactory.h"
#include "game/levels/Velmora_PlayHudContent.h"
#include "game/levels/Velmora_PlayKinds.h"

namespace {

// One row of expectations per level; `index` is the number handed both to GetLevelContent and to
// the factory's CreateLevel. `layer1` is the row count of the play layer, and `masters` is how
// many of its rows have a name IsMasterName accepts. `restartX`/`restartY` are the only HUD values
// that differ between levels.
struct LevelCase {
    const char* level;
    uint32_t index;
    size_t layer1;        // objects of the play layer
    size_t masters;
    float restartX, restartY;
    const char* graphic;  // the tile maps' folders and the pointer's image and place
    const char* map;
    const char* pointer;
    float pointerX, pointerY;
};

// The indices run 11 to 14 in level order. Level03's restart place (552, -109) is the pair the HUD
// test passes to PlayHudRows, so only its restart row would also match the shared rows unchanged.
const LevelCase kLevels[] = {
    {"Level02", 11, 37, 10, 606, -72, "\\Resources\\TileMaps\\Level02\\graphic1215\\",
     "\\Resources\\TileMaps\\Level02\\map1697\\", "\\Resources\\ParticleSystems\\flare103.png", 351, 590},
    {"Level03", 12, 35, 9, 552, -109, "\\Resources\\TileMaps\\Level03\\graphic1238\\",
     "\\Resources\\TileMaps\\Level03\\map1462\\", "\\Resources\\ParticleSystems\\flare104.png", 1376, 281},
    {"Level04", 13, 52, 9, 551, -125, "\\Resources\\TileMaps\\Level04\\graphic1286\\",
     "\\Resources\\TileMaps\\Level04\\map1463\\", "\\Resources\\ParticleSystems\\flare105.png", 681, 281},
    {"Level05", 14, 42, 12, 554, -112, "\\Resources\\TileMaps\\Level05\\graphic1334\\",
     "\\Resources\\TileMaps\\Level05\\map1464\\", "\\Resources\\ParticleSystems\\flare106.png", 227, 1436},
};

// Looks the content up by index alone. A wrong index would silently pair a case with another
// level's rows, and the SCOPED_TRACE label would still show the case's name.
const LevelContent& ContentOf(const LevelCase& c)
{
    return GetLevelContent(c.index);
}

// Keys are std::string, so rows are grouped by their text rather than by `const char*` pointer
// identity. Callers index the map with operator[], which yields 0 for a name no row has; that lets
// a count of 0 assert a name is absent.
std::map<std::string, int> NameCounts(const std::vector<ObjectRow>& rows)
{
    std::map<std::string, int> counts;
    for (const ObjectRow& row : rows)
        ++counts[row.name];
    return counts;
}

// Checks each level's content: four layers, with the HUD at 0, the play layer at 1, and layers 2
// and 3 holding no rows.
TEST(Level02To05Rows, EachLevelHasItsHudAPlayLayerAndTwoEmptyLayers)
{
    for (const LevelCase& c : kLevels) {
        SCOPED_TRACE(c.level);
        const LevelContent& content = ContentOf(c);
        ASSERT_EQ(content.layers.size(), 4u);
        EXPECT_EQ(content.layers[1].size(), c.layer1);
        EXPECT_TRUE(content.layers[2].empty());
        EXPECT_TRUE(content.layers[3].empty());

        // The HUD is the playing levels' 22 rows; only "restart" stands elsewhere.
        const std::vector<ObjectRow>& hud = content.layers[0];
        // The reference HUD. Whatever these coordinates put into the "restart" row is never
        // compared, since that row is checked against the case's own restart place below.
        const std::vector<ObjectRow> common = PlayHudRows(552, -109);
        // ASSERT stops this level before the loop could index past the shorter vector.
        ASSERT_EQ(hud.size(), common.size());
        for (size_t i = 0; i < hud.size(); ++i) {
            SCOPED_TRACE(hud[i].name);
            EXPECT_STREQ(hud[i].name, common[i].name);
            EXPECT_STREQ(hud[i].className, common[i].className);
            EXPECT_EQ(hud[i].actor, common[i].actor);
            // Names are C strings, so they are compared by content with strcmp, not by pointer.
            const bool restart = std::strcmp(hud[i].name, "restart") == 0;
            EXPECT_EQ(hud[i].x, restart ? c.restartX : common[i].x);
            EXPECT_EQ(hud[i].y, restart ? c.restartY : common[i].y);
        }

        // The play layer: "graphic" first, "map" second, the pointer last.
        const std::vector<ObjectRow>& play = content.layers[1];
        // At least three rows keeps play[0], play[1] and back() distinct, so the pointer cannot be
        // mistaken for a tile map.
        ASSERT_GE(play.size(), 3u);
        EXPECT_EQ(play[0].kind, ObjectRow::Kind::kTileMap);
        EXPECT_STREQ(play[0].name, "graphic");
        EXPECT_STREQ(play[0].file, c.graphic);
        EXPECT_TRUE(play[0].visible);
        EXPECT_EQ(play[1].kind, ObjectRow::Kind::kTileMap);
        EXPECT_STREQ(play[1].name, "map");
        EXPECT_STREQ(play[1].file, c.map);
        EXPECT_FALSE(play[1].visible);
        // Both tile maps sit at the origin with z -1.
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(play[i].x, 0.0f);
            EXPECT_EQ(play[i].y, 0.0f);
            EXPECT_EQ(play[i].z, -1.0f);
        }
        EXPECT_EQ(play.back().kind, ObjectRow::Kind::kPointer);
        EXPECT_STREQ(play.back().name, "pointer");
        EXPECT_STREQ(play.back().file, c.pointer);
        EXPECT_EQ(play.back().x, c.pointerX);
        EXPECT_EQ(play.back().y, c.pointerY);

        // The test walks every play-layer row, not just sprites. Any row with a master's name must
        // also have a negative x, which places it in the store area left of the map.
        size_t masters = 0;
        for (const ObjectRow& row : play)
            if (IsMasterName(row.name)) {
                ++masters;
                EXPECT_LT(row.x, 0.0f) << row.name << ": masters stand in the store area";
            }
        EXPECT_EQ(masters, c.masters);
    }
}

// Every sprite of a play layer is of a kind: the kind gives its class, animations, actor and
// the values no row may change.
TEST(Level02To05Rows, EverySpriteAgreesWithItsKind)
{
    // ASSERT_NE and ASSERT_EQ below leave the whole test function. A bad row therefore stops the
    // checks for every later row and level, not just the current one.
    for (const LevelCase& c : kLevels) {
        const std::vector<ObjectRow>& play = ContentOf(c).layers[1];
        for (size_t i = 0; i < play.size(); ++i) {
            const ObjectRow& row = play[i];
            // Tile maps and the pointer are skipped; only sprite rows carry a kind.
            if (row.kind != ObjectRow::Kind::kSprite)
                continue;
            SCOPED_TRACE(std::string(c.level) + " row " + std::to_string(i + 1) + " " + row.name);
            const PlayKind* kind = KindOfRow(row);
            ASSERT_NE(kind, nullptr);
            // A sheet the catalogue lacks comes back without its ".png".
            EXPECT_STREQ(row.className, kind->className);
            EXPECT_EQ(row.actor, kind->actor);
            ASSERT_EQ(row.animations.size(), kind->animations.size());
            for (size_t a = 0; a < row.animations.size(); ++a) {
                // The catalogue entry for the kind's animation name gives the expected grid and
                // delays, while the image must be that same name with ".png" appended.
                const AnimationSpec expected = Anim(kind->animations[a]);
                EXPECT_STREQ(row.animations[a].image, (std::string(kind->animations[a]) + ".png").c_str());
                EXPECT_EQ(row.animations[a].columns, expected.columns);
                EXPECT_EQ(row.animations[a].rows, expected.rows);
                EXPECT_EQ(row.animations[a].delays, expected.delays);
            }
            // A kind has one scale, and both axes of the row must equal it.
            EXPECT_EQ(row.scaleX, kind->scale);
            EXPECT_EQ(row.scaleY, kind->scale);
            EXPECT_EQ(row.centreX, kind->centreX);
            EXPECT_EQ(row.centreY, kind->centreY);
            EXPECT_EQ(row.opacity, kind->opacity);
            EXPECT_EQ(row.playing, kind->playing);
            EXPECT_EQ(row.frame, kind->frame);
            EXPECT_EQ(row.loop, kind->loop);
        }
    }
}

// How many objects bear the names the game counts or looks up.
TEST(Level02To05Rows, NamesTheGameLooksUpOccurAsOften)
{
    // Expected number of play-layer rows with a given name in one level.
    struct Count {
        const char* level;
        const char* name;
        int count;
    };
    // Zero entries assert a name is absent; for example, Level05 has no "targetDestination" and
    // Level02 and Level04 have no "enemy".
    const Count counts[] = {
        {"Level02", "power", 3},   {"Level02", "turret", 5},      {"Level02", "patrol", 2},
        {"Level02", "enemyStatic", 2}, {"Level02", "enemy", 0},   {"Level02", "door", 1},
        {"Level02", "door1", 1},   {"Level02", "door2", 1},       {"Level02", "door100", 1},
        {"Level02", "TestLine", 1}, {"Level02", "beestartingpoint", 1}, {"Level02", "targetDestination", 1},
        {"Level03", "power", 5},   {"Level03", "patrol", 4},      {"Level03", "enemy", 2},
        {"Level03", "door1", 1},   {"Level03", "door5", 1},       {"Level03", "targetDestination", 1},
        {"Level04", "power", 5},   {"Level04", "patrol", 9},      {"Level04", "hive", 4},
        {"Level04", "enemy", 0},   {"Level04", "door1", 1},       {"Level04", "door5", 1},
        {"Level04", "targetDestination", 1},
        {"Level05", "power", 4},   {"Level05", "enemy", 4},       {"Level05", "spawn", 4},
        {"Level05", "sprite0", 3}, {"Level05", "patrol", 1},      {"Level05", "spawnpoint", 1},
        {"Level05", "queenSpawn", 1}, {"Level05", "QueenPath", 1}, {"Level05", "targetDestination", 0},
    };
    // Each count is matched to its level by name. An entry whose level is not in kLevels is never
    // checked and raises no failure.
    for (const Count& n : counts) {
        for (const LevelCase& c : kLevels) {
            if (std::strcmp(c.level, n.level) == 0) {
                EXPECT_EQ(NameCounts(ContentOf(c).layers[1])[n.name], n.count) << n.level << " " << n.name;
            }
        }
    }
}

// Mounts go by row; the names and places of both ends show a row number slipped.
struct MountCase {
    // One expected mount: the parent's and child's names and places, listed in the same order as
    // the level's `mounts`.
    const char* level;
    const char* parent;
    float px, py;
    const char* child;
    float cx, cy;
};

// Entries are filtered by level, and their order within a level must equal content.mounts. "door2"
// in Level02 is both a child and a parent, and "BeeSpawn40" is the child of two mounts, "door" and
// "door100".
const MountCase kMounts[] = {
    {"Level02", "power", 974, 127, "door2", 1120, 163},
    {"Level02", "door2", 1120, 163, "BeeSpawn30", 1316, 218},
    {"Level02", "power", 1373, 1923, "door1", 1248, 1823},
    {"Level02", "door", 607, 1057, "BeeSpawn40", 434, 1117},
    {"Level02", "power", 803, 1247, "door", 607, 1057},
    {"Level02", "door100", 990, 1507, "BeeSpawn40", 434, 1117},
    {"Level02", "patrol", 1549, 510, "p1", 1122, 507},
    {"Level02", "patrol", 1378, 675, "p2", 1761, 669},
    {"Level03", "power", 1434, 1115, "door4", 1058, 1059},
    {"Level03", "patrol", 1183, 608, "p011", 477, 611},
    {"Level03", "power", 219, 1374, "door2", 607, 1312},
    {"Level03", "power", 1435, 603, "door3", 1056, 549},
    {"Level03", "power", 227, 874, "door1", 608, 797},
    {"Level03", "power", 836, 984, "door5", 609, 1759},
    {"Level03", "patrol", 1181, 1115, "p021", 474, 1117},
    {"Level03", "patrol", 478, 1379, "p031", 1184, 1383},
    {"Level03", "patrol", 482, 862, "p041", 1188, 866},
    {"Level04", "power", 669, 1503, "door5", 801, 1310},
    {"Level04", "patrol", 605, 993, "p011", 607, 740},
    {"Level04", "door5", 801, 1310, "BeeSpawn4", 967, 1406},
    {"Level04", "p011", 607, 740, "p012", 1183, 739},
    {"Level04", "door3", 414, 1315, "BeeSpawn2", 245, 1345},
    {"Level04", "power", 537, 1505, "door3", 414, 1315},
    {"Level04", "door4", 799, 1696, "BeeSpawn3", 960, 1790},
    {"Level04", "power", 676, 1617, "door4", 799, 1696},
    {"Level04", "door2", 415, 1692, "BeeSpawn1", 220, 1818},
    {"Level04", "power", 536, 1622, "door2", 415, 1692},
    {"Level04", "power", 1634, 1274, "door1", 1375, 1632},
    {"Level04", "patrol", 1377, 1052, "p001", 1380, 1189},
    {"Level04", "patrol", 1509, 1186, "p021", 1511, 1048},
    {"Level04", "patrol", 1763, 1188, "p031", 1763, 1057},
    {"Level04", "patrol", 1892, 1058, "p041", 1894, 1185},
    {"Level04", "patrol", 1507, 1373, "p061", 1507, 1503},
    {"Level04", "patrol", 1760, 1375, "p071", 1762, 1505},
    {"Level04", "patrol", 1890, 1503, "p081", 1890, 1375},
    {"Level04", "patrol", 1375, 1507, "p051", 1375, 1370},
    {"Level05", "power", 926, 923, "door1", 734, 992},
    {"Level05", "power", 1123, 927, "door2", 1186, 991},
    {"Level05", "power", 925, 680, "door3", 735, 610},
    {"Level05", "power", 1122, 675, "door4", 1182, 610},
};

TEST(Level02To05Rows, MountsPairTheRightObjectsInOrder)
{
    for (const LevelCase& c : kLevels) {
        SCOPED_TRACE(c.level);
        const LevelContent& content = ContentOf(c);
        std::vector<MountCase> expected;
        for (const MountCase& m : kMounts)
            if (std::strcmp(m.level, c.level) == 0)
                expected.push_back(m);
        // A count mismatch stops this level before the pairwise loop can index `expected` past its
        // end.
        ASSERT_EQ(content.mounts.size(), expected.size());
        const std::vector<ObjectRow>& play = content.layers[1];
        for (size_t i = 0; i < expected.size(); ++i) {
            const MountRow& m = content.mounts[i];
            SCOPED_TRACE("mount " + std::to_string(i + 1));
            // Every mount joins two objects of the play layer.
            ASSERT_EQ(m.parentLayer, 1);
            ASSERT_EQ(m.childLayer, 1);
            // Rows are 1-based: row 1 is play[0] and row 10 is play[9]. Both bounds are asserted
            // before the subtraction and indexing below.
            ASSERT_GE(m.parentRow, 1);
            ASSERT_GE(m.childRow, 1);
            ASSERT_LE(static_cast<size_t>(m.parentRow), play.size());
            ASSERT_LE(static_cast<size_t>(m.childRow), play.size());
            const ObjectRow& parent = play[static_cast<size_t>(m.parentRow - 1)];
            const ObjectRow& child = play[static_cast<size_t>(m.childRow - 1)];
            EXPECT_STREQ(parent.name, expected[i].parent);
            EXPECT_EQ(parent.x, expected[i].px);
            EXPECT_EQ(parent.y, expected[i].py);
            EXPECT_STREQ(child.name, expected[i].child);
            EXPECT_EQ(child.x, expected[i].cx);
            EXPECT_EQ(child.y, expected[i].cy);
        }
    }
}

// The player may never blow a generator: the queen still reaches every site of Level05 with
// all four doors shut. (The validator's own case lets a door open once its generator is
// reachable.)
TEST(Level02To05Map, TheQueenReachesEverySiteWithEveryDoorShut)
{
    // The map case is built from "Level05", the start object "queenSpawn" and the name list
    // {"spawn"}; LoadLevelMap fills `input` or reports why it could not.
    const MapCase queen{"Level05", "queenSpawn", {"spawn"}};
    MapInput input;
    std::string error;
    ASSERT_TRUE(LoadLevelMap(queen, input, error)) << error;
    int generators = 0;
    // Counting the swaps proves all four generators were found. If their class name changed, the
    // test would fail here rather than pass with the doors still opening.
    for (MapObject& o : input.objects)
        if (o.className == "DestroyablePower") {
            o.className = "Orvane::Sprite";   // no longer opens the door it holds
            ++generators;
        }
    EXPECT_EQ(generators, 4);
    // Each problem goes on its own line of the failure message.
    const std::vector<std::string> problems = ValidateMap(input);
    std::string text;
    for (const std::string& p : problems)
        text += p + "\n";
    EXPECT_TRUE(problems.empty()) << text;

    // The check can fail: with the open way west of the door rows walled up the queen is shut
    // out of the generator band.
    MapInput walled = input;
    // The size check guards the index 16 used below.
    ASSERT_EQ(input.layout.size(), 32u);
    walled.layout[16].replace(1, 3, "###");    // map row 15: the west way past the doors
    walled.layout[16].replace(27, 3, "###");   // and the east one
    EXPECT_FALSE(ValidateMap(walled).empty());
}

// ---- The levels as the factory builds them, before they start. ----

class Level02To05Build : public ::testing::Test {
protected:
    // Starts the simulation on "MenuScreen" and steps one frame so a running game and its level
    // factory exist. The tests then build levels straight from the factory, without starting them.
    void SetUp() override
    {
        EnsureSimRuntime();
        SimOptions options;
        options.level = "MenuScreen";
        runner.reset(new SimRunner(output));
        std::string error;
        ASSERT_TRUE(runner->Start(options, error)) << error;
        ASSERT_TRUE(runner->Step());
    }
    // Destroys the runner, and with it the game, before the next test's SetUp makes a new one.
    void TearDown() override { runner.reset(); }
    // The static_cast is unchecked; it relies on the game's factory being a MyLevelFactory.
    MyLevelFactory& Factory() { return *static_cast<MyLevelFactory*>(runner->GetGame()->GetLevelFactory()); }

    // Declared before `runner`, so members are destroyed in reverse order and the stream outlives
    // the runner that writes to it.
    std::ostringstream output;
    std::unique_ptr<SimRunner> runner;
};

// A level that has not started may still hold its objects as pending additions, so both are
// counted.
uint32_t ObjectsOf(const Orvane::Layer* layer)
{
    return layer->GetGameObjectsCount() + layer->GetPendingAdditionsCount();
}

TEST_F(Level02To05Build, LayersHoldTheirObjectsAndTheHudIsFlagged)
{
    for (const LevelCase& c : kLevels) {
        SCOPED_TRACE(c.level);
        // Each level is released with Cleanup at the end of its iteration.
        Core::RefPtr<Orvane::Level> level(Factory().CreateLevel(c.index));
        ASSERT_TRUE(level);
        ASSERT_EQ(level->GetLayersCount(), 4u);
        EXPECT_EQ(level->GetLayer(0u)->GetName(), Core::String(c.level) + "_HUD");
        // 22 objects, matching the 22 HUD rows.
        EXPECT_EQ(ObjectsOf(level->GetLayer(0u)), 22u);
        EXPECT_EQ(ObjectsOf(level->GetLayer(1u)), c.layer1);
        // The far layers hold nothing but the level's two cameras.
        EXPECT_EQ(ObjectsOf(level->GetLayer(2u)), 1u);
        EXPECT_EQ(ObjectsOf(level->GetLayer(3u)), 1u);
        // Master objects are looked up by layer and 1-based row, the same numbering as the content
        // rows. Only sprites are checked for the HUD flag.
        for (int32_t row = 1; row <= 22; ++row) {
            Orvane::GameObject* object = Factory().GetMasterObject(0, row);
            ASSERT_NE(object, nullptr) << row;
            auto* sprite = dynamic_cast<Orvane::Sprite*>(object);
            if (sprite != nullptr) {
                EXPECT_TRUE(sprite->IsHUDObject()) << sprite->GetName().c_str();
            }
        }
        // Row 9 of the HUD layer is expected to be "restart", at this level's own place.
        Orvane::GameObject* restart = Factory().GetMasterObject(0, 9);
        ASSERT_NE(restart, nullptr);
        EXPECT_EQ(restart->GetName(), Core::String("restart"));
        EXPECT_EQ(restart->GetPosition().x, c.restartX);
        EXPECT_EQ(restart->GetPosition().y, c.restartY);
        level->Cleanup();
    }
}

// For each content mount, the factory's parent holds exactly one mount, and it is that mount's
// child.
TEST_F(Level02To05Build, EveryMountHoldsItsChildFirst)
{
    for (const LevelCase& c : kLevels) {
        SCOPED_TRACE(c.level);
        Core::RefPtr<Orvane::Level> level(Factory().CreateLevel(c.index));
        ASSERT_TRUE(level);
        for (const MountRow& m : ContentOf(c).mounts) {
            Orvane::GameObject* parent = Factory().GetMasterObject(m.parentLayer, m.parentRow);
            Orvane::GameObject* child = Factory().GetMasterObject(m.childLayer, m.childRow);
            ASSERT_TRUE(parent != nullptr && child != nullptr);
            ASSERT_EQ(parent->GetMountsCount(), 1u) << parent->GetName().c_str();
            EXPECT_EQ(parent->GetMount(0), child) << parent->GetName().c_str();
        }
        level->Cleanup();
    }
}

// Level02 (index 11) has two mounts onto the same child: row 10 "door" (mount 4 in content order)
// and row 16 "door100" (mount 6). The child, row 14 "BeeSpawn40", ends up with door100 as its
// support, the later of the two.
TEST_F(Level02To05Build, ACaptiveSwarmOnTwoDoorsFollowsTheLaterOne)
{
    Core::RefPtr<Orvane::Level> level(Factory().CreateLevel(11));
    ASSERT_TRUE(level);
    Orvane::GameObject* door = Factory().GetMasterObject(1, 10);
    Orvane::GameObject* door100 = Factory().GetMasterObject(1, 16);
    Orvane::GameObject* captives = Factory().GetMasterObject(1, 14);
    ASSERT_TRUE(door && door100 && captives);
    EXPECT_EQ(door->GetName(), Core::String("door"));
    EXPECT_EQ(door100->GetName(), Core::String("door100"));
    EXPECT_EQ(captives->GetName(), Core::String("BeeSpawn40"));
    EXPECT_EQ(door->GetMount(0), captives);
    EXPECT_EQ(door100->GetMount(0), captives);
    EXPECT_EQ(captives->GetMountSupport(), door100);
    // Both doors carry it: moving "door" moves it too.
    const Math::Vector2D before = captives->GetPosition();
    // Moving "door" 10 units right must move the captives exactly 10 units, although door100 is
    // their recorded support.
    door->SetPosition(door->GetPosition().x + 10.0f, door->GetPosition().y);
    EXPECT_EQ(captives->GetPosition().x, before.x + 10.0f);
    level->Cleanup();
}

// ---- The levels once started: what the level's start makes of the rows. ----

class Level02To05Start : public ::testing::Test {
protected:
    // No runner is started here; each test starts one per level through StartAt.
    void SetUp() override
    {
        EnsureSimRuntime();
        EnsureGameClassesRegistered();
    }
    void TearDown() override { runner.reset(); }
    // Runs the game on `level` for `frames` frames; false (with a reason) when the game cannot
    // play it yet, as long as its level class or the classes its rows name are missing.
    bool StartAt(const char* level, const char* levelClass, int64_t frames, std::string& why)
    {
        // Both the level class and "PointerClass" must be registered before the game is started at
        // all.
        for (const char* c : {levelClass, "PointerClass"})
            if (!Core::ClassRegistry::GetInstance().IsRegistered(c)) {
                why = std::string("the game does not have ") + c + " yet";
                return false;
            }
        SimOptions options;
        options.level = level;
        // A cap only; the frames actually run are counted by the loop below.
        options.frames = 1000000;
        runner.reset();   // one game, and one input, at a time
        runner.reset(new SimRunner(output));
        std::string error;
        EXPECT_TRUE(runner->Start(options, error)) << error;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        for (int64_t i = 0; i < frames; ++i)
            EXPECT_TRUE(runner->Step());
        // If the factory built the level under another class, the level is reported as not
        // playable yet rather than checked.
        if (std::strcmp(runner->GetGame()->GetCurrentLevel()->GetClassName(), levelClass) != 0) {
            why = std::string("the factory does not build ") + level + " as " + levelClass + " yet";
            return false;
        }
        return true;
    }
    // Every object of the current level with this exact name, whatever its layer.
    std::vector<Orvane::GameObject*> Named(const char* name)
    {
        std::vector<Orvane::GameObject*> objects;
        runner->GetGame()->GetCurrentLevel()->GetGameObjectsByName(Core::String(name), objects);
        return objects;
    }

    std::ostringstream output;
    std::unique_ptr<SimRunner> runner;
};

struct Point {
    float x, y;
};

// What a started level should contain. The number of "bee" objects is `swarm` plus `captives`; for
// Level02 that is 20 + 70 = 90.
struct StartCase {
    const char* level;
    const char* levelClass;
    int32_t swarm;
    size_t captives;                        // "bee" objects held at spawn points
    std::vector<Point> guards;              // every "enemy" right after the start
    size_t standing;                        // "enemyStatic"
    std::vector<std::pair<Point, const char*>> generators;   // created place, door it switches
};

// Level05's guard at (-338, 685) has a negative x, the same side as the store area.
const StartCase kStarts[] = {
    {"Level02", "GameLevel_Level02", 20, 70, {{1549, 510}, {1378, 675}}, 2,
     {{{974, 127}, "door2"}, {{1373, 1923}, "door1"}, {{803, 1247}, "door"}}},
    {"Level03", "GameLevel_Level03", 33, 0,
     {{903, 508}, {764, 505}, {1183, 608}, {1181, 1115}, {478, 1379}, {482, 862}}, 0,
     {{{1434, 1115}, "door4"}, {{219, 1374}, "door2"}, {{1435, 603}, "door3"}, {{227, 874}, "door1"},
      {{836, 984}, "door5"}}},
    {"Level04", "GameLevel_Level04", 45, 40,
     {{605, 993}, {1377, 1052}, {1509, 1186}, {1763, 1188}, {1892, 1058}, {1507, 1373}, {1760, 1375},
      {1890, 1503}, {1375, 1507}},
     0,
     {{{669, 1503}, "door5"}, {{537, 1505}, "door3"}, {{676, 1617}, "door4"}, {{536, 1622}, "door2"},
      {{1634, 1274}, "door1"}}},
    {"Level05", "GameLevel_Level05", 30, 0, {{1478, 873}, {737, 731}, {1806, 1284}, {1899, 1459}, {-338, 685}}, 0,
     {{{926, 923}, "door1"}, {{1123, 927}, "door2"}, {{925, 680}, "door3"}, {{1122, 675}, "door4"}}},
};

// Compares squared distances, so no square root is needed, and the reach is inclusive. With reach
// 16, dx 10 and dy 12 give 100 + 144 = 244 ≤ 256, which counts as near.
bool Near(const Orvane::GameObject* o, const Point& p, float reach)
{
    const float dx = o->GetPositionX() - p.x;
    const float dy = o->GetPositionY() - p.y;
    return dx * dx + dy * dy <= reach * reach;
}

// Two frames in: the swarm, the captive bees, every guard on its post or patrol point, and
// each generator holding the name of the door it switches (generators have moved to the
// middle of their cells, so they are matched within a cell).
TEST_F(Level02To05Start, TheStartSpawnsTheSwarmGuardsAndDoorNames)
{
    // Levels that cannot be played are collected and reported by one failure at the end, so the
    // other levels still run.
    std::string skipped;
    for (const StartCase& c : kStarts) {
        SCOPED_TRACE(c.level);
        std::string why;
        if (!StartAt(c.level, c.levelClass, 2, why)) {
            skipped += std::string(" ") + c.level + ": " + why + ";";
            continue;
        }
        GameLevel* level = GameLevel::GetCurrent();
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->swarm.count, c.swarm);
        EXPECT_EQ(Named("bee").size(), static_cast<size_t>(c.swarm) + c.captives);

        const std::vector<Orvane::GameObject*> guards = Named("enemy");
        EXPECT_EQ(guards.size(), c.guards.size());
        // Each expected point needs some guard within 16 units. One guard could satisfy two nearby
        // points; only the total count ties them together.
        for (const Point& p : c.guards) {
            bool found = false;
            for (const Orvane::GameObject* g : guards)
                found = found || Near(g, p, 16.0f);
            EXPECT_TRUE(found) << "no guard at (" << p.x << ", " << p.y << ")";
        }
        EXPECT_EQ(Named("enemyStatic").size(), c.standing);

        // Only objects named "power" that really are DestroyablePower count as generators.
        std::vector<DestroyablePower*> generators;
        for (Orvane::GameObject* o : Named("power"))
            if (auto* power = dynamic_cast<DestroyablePower*>(o))
                generators.push_back(power);
        EXPECT_EQ(generators.size(), c.generators.size());
        for (const auto& g : c.generators) {
            const DestroyablePower* match = nullptr;
            // If several generators lie within reach, the last one found is the match.
            for (const DestroyablePower* power : generators)
                if (Near(power, g.first, 64.0f))
                    match = power;
            ASSERT_NE(match, nullptr) << "no generator near (" << g.first.x << ", " << g.first.y << ")";
            EXPECT_EQ(match->GetTargetName(), Core::String(g.second)) << g.first.x << ", " << g.first.y;
        }
        // The game is torn down before the next level starts its own.
        runner.reset();
    }
    // A non-empty list fails the test, naming each skipped level and why.
    if (!skipped.empty())
        FAIL() << skipped;
}

// Level05: the queen is cloned onto "queenSpawn" and travels to her sites; "MasterQueen", her
// template in the store area, is a queen too but has no way off its island and stays put.
TEST_F(Level02To05Start, TheTemplateQueenStaysWhileTheQueenTravels)
{
    std::string why;
    // FAIL returns from the test, so nothing below runs on an unplayable Level05.
    if (!StartAt("Level05", "GameLevel_Level05", 2, why))
        FAIL() << why;
    std::vector<Orvane::GameObject*> queens = Named("queen");
    ASSERT_EQ(queens.size(), 1u);
    // Two frames in, the one queen stands within 16 units of her spawn.
    EXPECT_TRUE(Near(queens[0], {799, 1112}, 16.0f))
        << queens[0]->GetPositionX() << ", " << queens[0]->GetPositionY();
    std::vector<Orvane::GameObject*> masters = Named("MasterQueen");
    ASSERT_EQ(masters.size(), 1u);
    const Math::Vector2D masterStart = masters[0]->GetPosition();
    // The template must start exactly at its row's place, because the later check asks for no
    // movement at all.
    EXPECT_EQ(masterStart.x, -379.0f);
    EXPECT_EQ(masterStart.y, 1287.0f);

    // After 600 more frames the queen must be over 64 units from her spawn, while the template's
    // position is unchanged to the last bit.
    for (int i = 0; i < 600; ++i)
        ASSERT_TRUE(runner->Step());
    queens = Named("queen");
    ASSERT_EQ(queens.size(), 1u);
    EXPECT_FALSE(Near(queens[0], {799, 1112}, 64.0f)) << "the queen has not left her spawn";
    masters = Named("MasterQueen");
    ASSERT_EQ(masters.size(), 1u);
    EXPECT_EQ(masters[0]->GetPositionX(), masterStart.x);
    EXPECT_EQ(masters[0]->GetPositionY(), masterStart.y);
}

} // namespace
