// The levels' content rows as data: counts and order per layer, the classes the game's logic
// finds them as, their animations against their collision actors, their mounts, and the files
// they name.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Assets_Manifest.h"
#include "collision2d/Collision_Actor.h"
#include "core/Core_ClassRegistry.h"
#include "game/levels/Velmora_AnimationCatalogue.h"
#include "game/levels/Velmora_CollisionActors.h"
#include "game/levels/Velmora_LevelContent.h"
#include "game/levels/Velmora_MyLevelFactory.h"
#include "game/levels/Velmora_ObjectCreator.h"

namespace {

// Finds the level by comparing each factory name with strcmp, in factory order. With no match it
// records a non-fatal failure and returns an empty LevelContent, so the calling test still gets a
// reference and can go on.
const LevelContent& Content(const char* level)
{
    for (uint32_t i = 0; i < MyLevelFactory::kLevelCount; ++i)
        if (std::strcmp(MyLevelFactory::GetLevelName(i), level) == 0)
            return GetLevelContent(i);
    // Static so the returned reference stays valid after the function returns; every missing name
    // gets this same empty object.
    static const LevelContent none;
    ADD_FAILURE() << "no level " << level;
    return none;
}

// Copies each row's name in row order, with duplicates kept (Tutorial01's "sprite1" appears three
// times). EXPECT_EQ can then compare a whole layer and print both lists on a mismatch.
std::vector<std::string> Names(const std::vector<ObjectRow>& rows)
{
    std::vector<std::string> names;
    for (const ObjectRow& row : rows)
        names.emplace_back(row.name);
    return names;
}

// Every layer1 row of the four levels in creation order; masters, tile maps and the pointer
// stand at their places among the level's own objects.
TEST(ContentRows, PlayLayersHoldTheirObjectsInCreationOrder)
{
    // Level name to the exact layer-1 names. Repeated names such as "power", "enemy" and "sprite1"
    // make the counts matter as well as the order.
    const std::map<std::string, std::vector<std::string>> orders = {
        {"Template",
         {"map", "graphic", "itemneed", "masterFire", "QueenRing", "QueenPath", "targetDestination", "MasterSpawn",
          "MasterBullet", "turret", "power", "beestartingpoint", "MasterHive", "spawnpoint", "patrol", "door2",
          "queenSpawn", "dummy", "MasterHit", "MasterEnemy", "TestLine", "MasterBee", "MasterSign", "MasterSpark",
          "MasterFov", "MasterQueen", "pointer"}},
        {"Tutorial01",
         {"graphic", "map", "itemneed", "beestartingpoint", "targetDestination", "power", "door1", "sprite0", "sprite1",
          "sprite1", "sprite1", "MasterHit", "sprite2", "sprite3", "MasterBar", "MasterLife", "MasterBee", "pointer"}},
        {"Tutorial02",
         {"graphic", "map", "itemneed", "targetDestination", "power", "beestartingpoint", "p001", "door1", "masterFire",
          "power", "door2", "patrol", "MasterHit", "MasterBar", "MasterLife", "enemy", "MasterEnemy", "enemy", "enemy",
          "enemy", "MasterFov", "MasterBee", "MasterSign", "MasterSpark", "pointer"}},
        {"Level01",
         {"graphic", "map", "itemneed", "power", "beestartingpoint", "p011", "door3", "masterFire", "door1", "power",
          "door100", "door", "door2", "power", "patrol", "p021", "patrol", "MasterHit", "targetDestination", "power",
          "sprite0", "sprite1", "sprite2", "MasterBar", "MasterLife", "enemy", "enemy", "enemy", "MasterEnemy", "enemy",
          "enemy", "MasterFov", "MasterBee", "MasterSign", "MasterSpark", "pointer"}},
    };
    // std::map iterates in key order, so levels are checked alphabetically, not in the order
    // written above.
    for (const auto& level : orders) {
        const LevelContent& c = Content(level.first.c_str());
        // The ASSERT ends the test before layers[1] to layers[3] are indexed on a level without
        // four layers. Layer 0 holds the HUD, layer 1 the play objects, and layers 2 and 3 must be
        // empty.
        ASSERT_EQ(c.layers.size(), 4u) << level.first;
        EXPECT_EQ(Names(c.layers[1]), level.second) << level.first;
        EXPECT_TRUE(c.layers[2].empty() && c.layers[3].empty()) << level.first;
    }
}

TEST(ContentRows, HudLayersHoldTwentyTwoRowsAndTutorial01ItsOwnTwentyFive)
{
    // The 22 HUD names, in order, that Template, Tutorial02 and Level01 all share.
    const std::vector<std::string> common = {"debug", "missionText", "beegui", "leftwing", "rightwing", "overlay",
                                             "sound", "pause", "restart", "trans", "MasterArrow", "gameover",
                                             "levelclear", "pausemenu", "resume", "logo", "control", "exit",
                                             "screenresolution", "return", "controlscreen", "beecursor"};
    for (const char* level : {"Template", "Tutorial02", "Level01"})
        EXPECT_EQ(Names(Content(level).layers[0]), common) << level;
    // Tutorial01's HUD has 25 rows: the common 22 in its own order plus three swarm rows at
    // indices 2 to 4.
    const std::vector<ObjectRow>& t01 = Content("Tutorial01").layers[0];
    EXPECT_EQ(Names(t01),
              (std::vector<std::string>{"debug", "missionText", "BeeSwarmLess", "BeeSwamMid", "BeeSwarmMass", "beegui",
                                        "leftwing", "rightwing", "overlay", "sound", "pause", "restart", "levelclear",
                                        "trans", "MasterArrow", "gameover", "pausemenu", "exit", "screenresolution",
                                        "resume", "logo", "control", "controlscreen", "return", "beecursor"}));
    // Indices 2, 3 and 4 are "BeeSwarmLess", "BeeSwamMid" and "BeeSwarmMass"; each must be a sound
    // row, not a sprite.
    for (size_t i = 2; i <= 4; ++i)
        EXPECT_EQ(t01[i].kind, ObjectRow::Kind::kSound) << t01[i].name;

    // Where the levels' HUDs differ: the restart entry (and Tutorial01's veil, menu backdrop
    // and controls page); everything else stands where every level puts it.
    struct Place {
        const char* level;
        const char* name;
        float x, y;
    };
    // Only these name and level pairs have their positions pinned. The coordinates are written
    // literals, so exact float equality is intended.
    const Place places[] = {
        {"Tutorial01", "restart", 0, -6},        {"Tutorial01", "trans", 130, 204},
        {"Tutorial01", "pausemenu", 52, 178},    {"Tutorial01", "controlscreen", -1018, 196},
        {"Tutorial02", "restart", 538, -90},     {"Tutorial02", "trans", 0, 0},
        {"Tutorial02", "controlscreen", 0, 0},   {"Level01", "restart", 565, -117},
        {"Template", "restart", 585, -80},       {"Level01", "missionText", -500, 350},
    };
    // Every row with the name is compared, so a duplicated name must match at each occurrence.
    // "found" turns a missing row into a failure instead of a silent pass.
    for (const Place& p : places) {
        bool found = false;
        for (const ObjectRow& row : Content(p.level).layers[0])
            if (std::strcmp(row.name, p.name) == 0) {
                found = true;
                EXPECT_EQ(row.x, p.x) << p.level << " " << p.name;
                EXPECT_EQ(row.y, p.y) << p.level << " " << p.name;
            }
        EXPECT_TRUE(found) << p.level << " " << p.name;
    }
}

// The classes under which the game's logic and classes look these names up: a row of that
// name must be of that class (or, for doors, of the door family), in every level.
TEST(ContentRows, NamesTheGameLooksUpAreOfTheClassItExpects)
{
    // The name-to-class contract. Names absent from this map are not checked, and rows named
    // "door…" are handled separately below.
    const std::map<std::string, std::string> contract = {
        {"pointer", "PointerClass"},        {"map", "Orvane::TileMap"},         {"graphic", "Orvane::TileMap"},
        {"beestartingpoint", "Orvane::Sprite"}, {"targetDestination", "Orvane::Sprite"}, {"queenSpawn", "Orvane::Sprite"},
        {"power", "DestroyablePower"},      {"enemy", "DestroyableGuard"},      {"MasterEnemy", "DestroyableGuard"},
        {"MasterBee", "BoidBee"},           {"masterFire", "Projectile_FireBall"}, {"MasterBullet", "Projectile_Bullet"},
        {"MasterHive", "HiveBlock"},        {"MasterQueen", "QueenBoid"},       {"MasterFov", "Orvane::Sprite"},
        {"MasterSign", "Orvane::Sprite"},   {"MasterSpark", "Orvane::Sprite"},  {"MasterLife", "Orvane::Sprite"},
        {"MasterBar", "LifeBarClass"},      {"MasterHit", "OpaqueReduce"},      {"MasterSpawn", "Orvane::Sprite"},
        {"patrol", "Orvane::Sprite"},       {"spawnpoint", "Orvane::Sprite"},   {"TestLine", "Orvane::Sprite"},
        {"QueenPath", "Orvane::Sprite"},    {"turret", "Destroyable_Turret"},   {"QueenRing", "RingClass"},
        {"debug", "Orvane::Text"},          {"missionText", "Orvane::Text"},    {"beegui", "GUIClass"},
        {"trans", "TransitionClass"},       {"MasterArrow", "ArrowClass"},      {"pausemenu", "PauseMenuClass"},
        {"leftwing", "Orvane::Sprite"},     {"rightwing", "Orvane::Sprite"},    {"beecursor", "Orvane::Sprite"},
    };
    // Factory indices below 7 are skipped; only levels from index 7 to kLevelCount - 1 are held to
    // the contract.
    for (uint32_t i = 7; i < MyLevelFactory::kLevelCount; ++i) {   // the playing levels
        const LevelContent& c = GetLevelContent(i);
        for (size_t layer = 0; layer < c.layers.size(); ++layer)
            for (const ObjectRow& row : c.layers[layer]) {
                const std::string name(row.name);
                // rfind(…, 0) == 0 is a prefix test. A sprite row whose name begins with "door"
                // passes when its class begins with "DoorClass" (for example "DoorClass_Close" or
                // "DoorClass_Open"). The continue skips the contract lookup for it.
                if (name.rfind("door", 0) == 0 && row.kind == ObjectRow::Kind::kSprite) {
                    EXPECT_EQ(std::string(row.className).rfind("DoorClass", 0), 0u) << MyLevelFactory::GetLevelName(i) << " " << name;
                    continue;
                }
                // A name missing from the contract is accepted under any class.
                auto expected = contract.find(name);
                if (expected != contract.end()) {
                    EXPECT_EQ(row.className, expected->second) << MyLevelFactory::GetLevelName(i) << " layer " << layer << " " << name;
                }
            }
    }
}

// Every class a row names can be made by the creator once the game has the class. Classes
// the game does not register yet (still being written) are listed and the test skips.
TEST(ContentRows, EveryClassARowNamesCanBeMade)
{
    // The set removes duplicates and sorts, so each unregistered class is listed once whatever its
    // number of rows.
    std::set<std::string> missing;
    for (uint32_t i = 0; i < MyLevelFactory::kLevelCount; ++i)
        for (const std::vector<ObjectRow>& layer : GetLevelContent(i).layers)
            for (const ObjectRow& row : layer) {
                // A class the creator knows is fine, whether or not the registry has it yet.
                if (IsKnownContentClass(row.className))
                    continue;
                // Registered but unknown to the creator means a row of that class could not be
                // built. That case fails at once, naming the row.
                if (Core::ClassRegistry::GetInstance().IsRegistered(row.className)) {
                    ADD_FAILURE() << MyLevelFactory::GetLevelName(i) << " " << row.name << ": the creator cannot make the registered class "
                                  << row.className;
                } else {
                    missing.insert(row.className);
                }
            }
    // Any unregistered class makes the test fail after all rows are scanned, with the whole sorted
    // list in one message.
    if (!missing.empty()) {
        std::string list;
        for (const std::string& m : missing)
            list += " " + m;
        FAIL() << "classes the game does not have:" << list;
    }
}

// Stands in for the running game's list of actors: owns what it is handed.
struct Actors {
    // Every actor the creator hands back through the callback. The destructor frees them, so the
    // table's pointers are valid only while this object lives.
    std::vector<Collision2D::CollisionActor*> owned;
    // Value-initialised, so each slot starts null before CreateCollisionActors fills it.
    CollisionActorTable table{};
    Actors() { CreateCollisionActors(table, [this](Collision2D::CollisionActor* a) { owned.push_back(a); }); }
    ~Actors()
    {
        for (Collision2D::CollisionActor* a : owned) {
            // Each actor's contents are released before the actor itself is deleted.
            a->DeleteContents();
            delete a;
        }
    }
};

// A sprite collides with the frame of its actor that matches its own animation and frame, so
// the two must agree in the number of animations and of frames in each.
TEST(ContentRows, EverySpriteAgreesWithItsCollisionActor)
{
    // One set of actors is built for the whole test and shared by every level and row.
    Actors actors;
    for (uint32_t i = 0; i < MyLevelFactory::kLevelCount; ++i)
        for (const std::vector<ObjectRow>& layer : GetLevelContent(i).layers)
            for (const ObjectRow& row : layer) {
                // Only sprite rows carry an actor index; text, tile map, sound and pointer rows
                // are skipped.
                if (row.kind != ObjectRow::Kind::kSprite)
                    continue;
                const std::string where = std::string(MyLevelFactory::GetLevelName(i)) + " " + row.name;
                // The bounds check comes first because table[row.actor] is indexed directly; an
                // out-of-range index ends the test.
                ASSERT_TRUE(row.actor >= 0 && row.actor < kCollisionActorCount) << where;
                const auto& animations = actors.table[row.actor]->animations;
                // Equal animation counts must hold before the loop below, which indexes both lists
                // by the same a.
                ASSERT_EQ(animations.size(), row.animations.size()) << where << " actor " << row.actor;
                for (size_t a = 0; a < animations.size(); ++a)
                    EXPECT_EQ(animations[a]->frames.size(), row.animations[a].delays.size())
                        << where << " animation " << row.animations[a].image;
                // The starting frame must index the first animation's delays. For example, a first
                // animation with 7 delays allows frames 0 to 6.
                EXPECT_TRUE(row.frame >= 0 && static_cast<size_t>(row.frame) < row.animations[0].delays.size()) << where;
            }
}

TEST(ContentRows, MountsJoinEachDoorToItsGeneratorAndEachPatrolPointToItsRoute)
{
    using Pair = std::pair<std::string, std::string>;
    // Parents are named with their x position truncated to int, because a level has several
    // "power" rows. A generator at x 734.x appears as "power@734"; the child is named alone.
    const std::map<std::string, std::vector<Pair>> mounts = {
        {"Template", {}},
        {"Tutorial01", {{"power@734", "door1"}}},
        {"Tutorial02", {{"power@1507", "door1"}, {"power@543", "door2"}, {"patrol@1122", "p001"}}},
        {"Level01",
         {{"power@1816", "door3"}, {"power@1444", "door1"}, {"power@1194", "door2"}, {"patrol@1828", "p011"},
          {"patrol@807", "p021"}, {"power@1228", "door"}}},
    };
    for (const auto& level : mounts) {
        const LevelContent& c = Content(level.first.c_str());
        std::vector<Pair> made;
        for (const MountRow& m : c.mounts) {
            // Every mount in these four levels joins two play-layer rows, so layer 1 is indexed
            // below.
            ASSERT_EQ(m.parentLayer, 1);
            ASSERT_EQ(m.childLayer, 1);
            // Mount rows are 1-based, hence the - 1. at() throws instead of reading past the layer
            // when a row number is too large.
            const ObjectRow& parent = c.layers[1].at(static_cast<size_t>(m.parentRow - 1));
            const ObjectRow& child = c.layers[1].at(static_cast<size_t>(m.childRow - 1));
            made.emplace_back(std::string(parent.name) + "@" + std::to_string(static_cast<int>(parent.x)), child.name);
        }
        EXPECT_EQ(made, level.second) << level.first;
    }
    // Every level's mounts name rows that exist.
    for (uint32_t i = 0; i < MyLevelFactory::kLevelCount; ++i) {
        // This covers every factory level, not just the four above. A layer must lie in [0,
        // layers) and a row in [1, that layer's row count].
        const LevelContent& c = GetLevelContent(i);
        for (const MountRow& m : c.mounts)
            for (auto lr : {std::make_pair(m.parentLayer, m.parentRow), std::make_pair(m.childLayer, m.childRow)})
                EXPECT_TRUE(lr.first >= 0 && static_cast<size_t>(lr.first) < c.layers.size() && lr.second >= 1 &&
                            static_cast<size_t>(lr.second) <= c.layers[static_cast<size_t>(lr.first)].size())
                    << MyLevelFactory::GetLevelName(i) << " mount " << lr.first << ":" << lr.second;
    }
}

// Reads manifest.tsv under the source directory given by VELMORA_SOURCE_DIR. A failed read is only
// an EXPECT, so the possibly empty manifest is still returned and later lookups report what is
// absent.
Assets::Manifest ReadManifest()
{
    Assets::Manifest manifest;
    std::string error;
    EXPECT_TRUE(manifest.Read(std::string(VELMORA_SOURCE_DIR) + "/tools/assets/manifest.tsv", &error)) << error;
    return manifest;
}

TEST(ContentRows, TheCatalogueMatchesTheSheetsTheDataMakes)
{
    const Assets::Manifest manifest = ReadManifest();
    // Sheet entries by name. The pointers refer into the local manifest, which outlives this map.
    std::map<std::string, const Assets::ManifestEntry*> sheets;
    for (const Assets::ManifestEntry& e : manifest.Entries())
        if (e.kind == Assets::Kind::Sheet)
            sheets[e.Name()] = &e;
    // The catalogue must hold exactly 64 entries, and each must find a sheet entry by name.
    ASSERT_EQ(AnimationCatalogue().size(), 64u);
    for (const CatalogueEntry& c : AnimationCatalogue()) {
        auto found = sheets.find(c.name);
        ASSERT_NE(found, sheets.end()) << c.name;
        const Assets::ManifestEntry& e = *found->second;
        EXPECT_EQ(e.columns, c.columns) << c.name;
        EXPECT_EQ(e.rows, c.rows) << c.name;
        EXPECT_EQ(e.frames, c.frames) << c.name;
        // frameTime is narrowed to float before EXPECT_FLOAT_EQ, which allows a few units in the
        // last place.
        EXPECT_FLOAT_EQ(static_cast<float>(e.frameTime), c.frameTime) << c.name;
        // The spec Anim builds must have one delay per catalogue frame.
        const AnimationSpec spec = Anim(c.name);
        EXPECT_EQ(spec.delays.size(), static_cast<size_t>(c.frames)) << c.name;
    }
    // The frame counts the game's classes rely on.
    EXPECT_EQ(Anim("DOOR0").delays.size(), 7u);
    EXPECT_EQ(Anim("GUARD_DEAD").delays.size(), 5u);
    EXPECT_EQ(Anim("GUARD_WALK").delays.size(), 8u);
}

// Every file a row names is in the data list and was made into the build's Resources (the
// tests run beside the game).
TEST(ContentRows, EveryFileARowNamesIsMade)
{
    const Assets::Manifest manifest = ReadManifest();
    // Manifest paths kept verbatim, with backslashes, so lookups must use the same spelling.
    std::set<std::string> listed;
    for (const Assets::ManifestEntry& e : manifest.Entries())
        listed.insert(e.path);
    // Checks a path twice: listed in the manifest as given, and present on disk. For the disk
    // check it prefixes "." and turns backslashes into slashes, so
    // "\Resources\Fonts\DefaultFont\DefaultFont.png" becomes
    // "./Resources/Fonts/DefaultFont/DefaultFont.png", relative to the working directory.
    auto expectFile = [&](const std::string& path, const std::string& where) {
        EXPECT_TRUE(listed.count(path) != 0) << where << ": the data list lacks " << path;
        std::string native = "." + path;
        for (char& ch : native)
            if (ch == '\\')
                ch = '/';
        EXPECT_TRUE(std::filesystem::exists(native)) << where << ": no file " << native;
    };
    for (uint32_t i = 0; i < MyLevelFactory::kLevelCount; ++i) {
        const LevelContent& c = GetLevelContent(i);
        // A level with four layers has one collision file per layer: for index 7,
        // "level7_layer0.txt" to "level7_layer3.txt". Any other level is checked for layers 0 to 2
        // only.
        const bool play = c.layers.size() == 4;
        for (size_t layer = 0; layer < (play ? 4u : 3u); ++layer)
            expectFile("\\Resources\\Layers Collisions\\level" + std::to_string(i) + "_layer" + std::to_string(layer) +
                           ".txt",
                       MyLevelFactory::GetLevelName(i));
        for (const std::vector<ObjectRow>& rows : c.layers)
            for (const ObjectRow& row : rows) {
                const std::string where = std::string(MyLevelFactory::GetLevelName(i)) + " " + row.name;
                // Each row kind names its files differently. Every case breaks, so no kind falls
                // through into another's checks.
                switch (row.kind) {
                case ObjectRow::Kind::kSprite:
                    for (const AnimationSpec& a : row.animations)
                        expectFile(std::string("\\Resources\\Animations\\") + a.image, where);
                    break;
                case ObjectRow::Kind::kText:
                    expectFile("\\Resources\\Fonts\\DefaultFont\\DefaultFont.fbf", where);
                    expectFile("\\Resources\\Fonts\\DefaultFont\\DefaultFont.png", where);
                    break;
                case ObjectRow::Kind::kTileMap:
                    // A tile map names three files built from row.file, the part and its own name:
                    // for "map", "tileBank_map.png", "rendering_map.txt" and "collision_map.txt".
                    for (const char* part : {"tileBank_", "rendering_", "collision_"})
                        expectFile(std::string(row.file) + part + row.name +
                                       (std::strcmp(part, "tileBank_") == 0 ? ".png" : ".txt"),
                                   where);
                    break;
                case ObjectRow::Kind::kSound:
                // Sound and pointer rows both name a single file directly in row.file.
                case ObjectRow::Kind::kPointer:
                    expectFile(row.file, where);
                    break;
                }
            }
    }
}

} // namespace
