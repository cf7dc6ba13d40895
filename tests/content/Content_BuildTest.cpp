// The four first playing levels built by the factory inside the running game: what stands in
// each layer right after the build, the mounts, what the recipes set, and what the level's
// start adds (the swarm and the guards).
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Sim_Runner.h"
#include "core/Core_ClassRegistry.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Level.h"
#include "framework/Orvane_ParticleSystem.h"
#include "framework/Orvane_Sprite.h"
#include "framework/Orvane_TileMap.h"
#include "game/Velmora_MyGame.h"
#include "game/Velmora_SelectLevel.h"
#include "game/levels/Velmora_LevelContent.h"
#include "game/levels/Velmora_MyLevelFactory.h"
#include "pal/PAL_FileSystem.h"
#include "renderer/Internal_TextureOGL.h"
#include "renderer/Renderer_TextureCache.h"

namespace {

uint32_t IndexOf(const char* level)
{
    for (uint32_t i = 0; i < MyLevelFactory::kLevelCount; ++i)
        if (std::strcmp(MyLevelFactory::GetLevelName(i), level) == 0)
            return i;
    return MyLevelFactory::kLevelCount;
}

class ContentBuild : public ::testing::Test {
protected:
    void SetUp() override { EnsureSimRuntime(); }
    void TearDown() override { runner.reset(); }

    void StartAt(const char* level, int64_t frames)
    {
        SimOptions options;
        options.level = level;
        options.frames = 1000000;
        runner.reset(new SimRunner(output));
        std::string error;
        ASSERT_TRUE(runner->Start(options, error)) << error;
        for (int64_t i = 0; i < frames; ++i)
            ASSERT_TRUE(runner->Step());
    }
    MyLevelFactory& Factory() { return *static_cast<MyLevelFactory*>(runner->GetGame()->GetLevelFactory()); }
    Orvane::Level& Level() { return *runner->GetGame()->GetCurrentLevel(); }
    size_t Count(const char* name)
    {
        std::vector<Orvane::GameObject*> found;
        Level().GetGameObjectsByName(Core::String(name), found);
        return found.size();
    }

    std::ostringstream output;
    std::unique_ptr<SimRunner> runner;
};

// The level table answers each level at its own index, by the exact name the game asks for:
// a repeated or misspelt name would send GoToLevel (and the level select) to another level.
TEST_F(ContentBuild, EveryLevelIsFoundByItsNameAtItsIndex)
{
    MyLevelFactory factory;
    for (uint32_t i = 0; i < MyLevelFactory::kLevelCount; ++i) {
        const char* name = MyLevelFactory::GetLevelName(i);
        ASSERT_NE(name, nullptr) << i;
        uint32_t found = MyLevelFactory::kLevelCount;
        EXPECT_TRUE(factory.GetLevelIndex(Core::String(name), found)) << name;
        EXPECT_EQ(found, i) << name;
    }
    EXPECT_EQ(MyLevelFactory::GetLevelName(MyLevelFactory::kLevelCount), nullptr);
    EXPECT_TRUE(MyLevelFactory::MakeLevelContent(MyLevelFactory::kLevelCount).layers.empty());
    for (const char* unknown : {"level01", "Level08", "", "Level01 "}) {
        uint32_t index = 99;
        EXPECT_FALSE(factory.GetLevelIndex(Core::String(unknown), index)) << unknown;
        EXPECT_EQ(index, 99u) << unknown;
    }
}

// Right after the build every row has made its object into its layer, in order, under its
// name and class.
TEST_F(ContentBuild, EveryRowBecomesItsObjectInItsLayer)
{
    struct Case {
        const char* level;
        size_t hud, layer1;
    };
    for (const Case& c : {Case{"Template", 22, 27}, Case{"Tutorial01", 25, 18}, Case{"Tutorial02", 22, 25},
                          Case{"Level01", 22, 36}}) {
        SCOPED_TRACE(c.level);
        StartAt(c.level, 2);   // built in the first frame, taken into the layers in the second
        const LevelContent& content = GetLevelContent(IndexOf(c.level));
        const size_t expected[4] = {c.hud, c.layer1, 0, 0};
        for (int32_t layer = 0; layer < 4; ++layer) {
            const std::vector<ObjectRow>& rows = content.layers[static_cast<size_t>(layer)];
            ASSERT_EQ(rows.size(), expected[layer]) << "layer " << layer;
            for (size_t r = 0; r < rows.size(); ++r) {
                Orvane::GameObject* made = Factory().GetMasterObject(layer, static_cast<int32_t>(r + 1));
                ASSERT_NE(made, nullptr) << "layer " << layer << " row " << r + 1;
                EXPECT_STREQ(made->GetName().c_str(), rows[r].name);
                EXPECT_EQ(made->GetLayer(), Level().GetLayer(static_cast<uint32_t>(layer))) << rows[r].name;
                EXPECT_STREQ(made->GetClassName(), rows[r].className) << rows[r].name;
            }
            EXPECT_EQ(Factory().GetMasterObject(layer, static_cast<int32_t>(rows.size() + 1)), nullptr);
        }
        // The HUD layer holds exactly its rows: the game adds nothing there.
        EXPECT_EQ(Level().GetLayer(0u)->GetGameObjectsCount(), c.hud);
        runner.reset();
    }
}

// The pictures a level's build is said to load are decoded ahead under the names given, so
// each must be a texture the build really made, under the same name and with the same
// mipmaps; a name that differs would be decoded for nothing and decoded again by the build.
TEST_F(ContentBuild, EachLevelsPictureListNamesTexturesItsBuildMakes)
{
    for (uint32_t index = 0; index < MyLevelFactory::kLevelCount; ++index) {
        const char* level = MyLevelFactory::GetLevelName(index);
        SCOPED_TRACE(level);
        StartAt(level, 1);
        std::map<std::string, bool> live;
        for (const Renderer::TextureOGL* texture : Renderer::TextureCache::GetInstance()->GetLiveTextures())
            live[PAL::FileKey(Core::String(texture->GetFileName()))] = texture->HasMipmaps();
        const std::vector<std::pair<std::string, bool>> files = Factory().GetPictureFiles(index);
        EXPECT_FALSE(files.empty());
        for (const auto& file : files) {
            const auto found = live.find(PAL::FileKey(Core::String(file.first.c_str())));
            ASSERT_NE(found, live.end()) << file.first;
            EXPECT_EQ(found->second, file.second) << file.first;
        }
        runner.reset();
    }
    MyLevelFactory factory;
    EXPECT_TRUE(factory.GetPictureFiles(MyLevelFactory::kLevelCount).empty());
}

// A mount leaves the child in the parent's list of mounted objects in mounting order; the
// game reads generators' doors and patrol routes from these lists.
TEST_F(ContentBuild, MountsJoinTheBuiltObjects)
{
    struct Case {
        const char* level;
        std::vector<std::pair<int32_t, std::vector<std::string>>> parents;   // layer1 row -> children
    };
    const Case cases[] = {
        {"Template", {{11, {}}, {15, {}}}},
        {"Tutorial01", {{6, {"door1"}}}},
        {"Tutorial02", {{5, {"door1"}}, {10, {"door2"}}, {12, {"p001"}}}},
        {"Level01", {{4, {"door3"}}, {10, {"door1"}}, {14, {"door2"}}, {15, {"p011"}}, {17, {"p021"}}, {20, {"door"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        StartAt(c.level, 1);
        for (const auto& parent : c.parents) {
            Orvane::GameObject* object = Factory().GetMasterObject(1, parent.first);
            ASSERT_NE(object, nullptr);
            std::vector<std::string> children;
            for (uint32_t k = 0; k < object->GetMountsCount(); ++k)
                children.emplace_back(object->GetMount(k)->GetName().c_str());
            EXPECT_EQ(children, parent.second) << "row " << parent.first;
        }
        // "door100" of Level01 belongs to no generator.
        if (std::strcmp(c.level, "Level01") == 0) {
            EXPECT_EQ(Factory().GetMasterObject(1, 11)->GetMountSupport(), nullptr);
        }
        runner.reset();
    }
}

// A child mounted on a second parent stays in the first parent's list as well: the first
// generator still switches its door.
TEST_F(ContentBuild, AMountLeavesTheChildWithItsEarlierParent)
{
    StartAt("Level01", 1);
    Orvane::GameObject* first = Factory().GetMasterObject(1, 4);    // "power", holding "door3"
    Orvane::GameObject* second = Factory().GetMasterObject(1, 10);  // "power", holding "door1"
    Orvane::GameObject* door3 = Factory().GetMasterObject(1, 7);
    ASSERT_TRUE(first != nullptr && second != nullptr && door3 != nullptr);
    second->Mount(door3);
    ASSERT_EQ(first->GetMountsCount(), 1u);
    EXPECT_EQ(first->GetMount(0), door3);
    ASSERT_EQ(second->GetMountsCount(), 2u);
    EXPECT_EQ(second->GetMount(1), door3);
}

// What the recipes set beyond the defaults, on the objects themselves.
TEST_F(ContentBuild, RecipesSetWhatTheRowsSay)
{
    StartAt("Tutorial01", 1);
    auto* dead = dynamic_cast<Orvane::Sprite*>(Factory().GetMasterObject(1, 8));
    ASSERT_NE(dead, nullptr);
    EXPECT_FALSE(dead->IsPlaying());
    EXPECT_EQ(dead->GetCurrentFrameIndex(), 4);
    EXPECT_FALSE(dead->GetLoop());
    EXPECT_FLOAT_EQ(dead->GetRotationAngle(), 180.0f);
    EXPECT_FALSE(Factory().GetMasterObject(1, 4)->GetVisible());   // beestartingpoint
    EXPECT_FALSE(Factory().GetMasterObject(1, 12)->GetVisible());  // MasterHit
    EXPECT_NE(dynamic_cast<Orvane::Sprite*>(Factory().GetMasterObject(1, 7))->GetDynamicObject(), nullptr);

    auto* graphic = dynamic_cast<Orvane::TileMap*>(Factory().GetMasterObject(1, 1));
    auto* map = dynamic_cast<Orvane::TileMap*>(Factory().GetMasterObject(1, 2));
    ASSERT_NE(graphic, nullptr);
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(graphic->GetVisible());
    EXPECT_FALSE(map->GetVisible());
    EXPECT_EQ(map->GetColumnsCount(), 32u);
    EXPECT_EQ(map->GetRowsCount(), 32u);
    EXPECT_NE(map->GetLinkedCollisionId(), 0u);

    auto* pointer = dynamic_cast<Orvane::ParticleSystem*>(Factory().GetMasterObject(1, 18));
    ASSERT_NE(pointer, nullptr);
    EXPECT_FLOAT_EQ(pointer->GetPositionX(), 1523.0f);
    EXPECT_FLOAT_EQ(pointer->GetPositionY(), 1376.0f);
    EXPECT_EQ(pointer->GetSrcBlendFactor(), 6);
    EXPECT_EQ(pointer->GetDstBlendFactor(), 1);
    EXPECT_FALSE(pointer->GetUseLocalCoordinates());
    EXPECT_EQ(pointer->GetParticleCount(), 200u);
    EXPECT_FLOAT_EQ(pointer->GetParticleSize(), 256.0f);

    // The HUD's sounds are silent objects without proxies; its sprites are HUD objects.
    for (int32_t row : {3, 4, 5}) {
        Orvane::GameObject* sound = Factory().GetMasterObject(0, row);
        ASSERT_NE(sound, nullptr);
        EXPECT_STREQ(sound->GetClassName(), "Orvane::Sound");
    }
    auto* cursor = dynamic_cast<Orvane::Sprite*>(Factory().GetMasterObject(0, 25));
    ASSERT_NE(cursor, nullptr);
    EXPECT_TRUE(cursor->IsHUDObject());
    runner.reset();

    // Tutorial02's "map" stands one unit below its "graphic".
    StartAt("Tutorial02", 1);
    EXPECT_FLOAT_EQ(Factory().GetMasterObject(1, 1)->GetPositionY(), 0.0f);
    EXPECT_FLOAT_EQ(Factory().GetMasterObject(1, 2)->GetPositionY(), -1.0f);
}

// After its start a level holds the swarm its class spawns and the guards it must have: the
// placed ones and one more per patrol route.
TEST_F(ContentBuild, AfterTheStartTheSwarmAndTheGuardsStand)
{
    struct Case {
        const char* level;
        const char* levelClass;
        size_t bees, guards;
    };
    const Case cases[] = {
        {"Template", "GameLevel", 0, 1},
        {"Tutorial01", "GameLevel_Tutorial01", 33, 0},
        {"Tutorial02", "GameLevel_Tutorial02", 33, 5},
        {"Level01", "GameLevel_Level01", 33, 7},
    };
    std::string missing;
    for (const Case& c : cases) {
        if (!Core::ClassRegistry::GetInstance().IsRegistered(c.levelClass)) {
            missing += std::string(" ") + c.levelClass;
            continue;
        }
        SCOPED_TRACE(c.level);
        StartAt(c.level, 3);
        EXPECT_STREQ(Level().GetClassName(), c.levelClass);
        EXPECT_EQ(Count("bee"), c.bees);
        EXPECT_EQ(Count("enemy"), c.guards);
        runner.reset();
    }
    if (!missing.empty())
        FAIL() << "level classes the game does not have:" << missing;
}

} // namespace

// The screens a player may go to next, as the pictures ahead are chosen from them: a table of
// the flow's ways on from each kind of screen.
TEST_F(ContentBuild, TheScreensAfterEachScreenAreTheFlowsWaysOn)
{
    const std::vector<std::string> levels(std::begin(SelectLevel::kLevelNames), std::end(SelectLevel::kLevelNames));
    std::vector<std::string> menu = {"LevelScreen", "OptionScreen", "CreditScreen"};
    menu.insert(menu.end(), levels.begin(), levels.end());
    std::vector<std::string> levelSelect = levels;
    levelSelect.emplace_back("MenuScreen");
    // Looking at Level03 (the fifth entry): it first, then outwards, the following before the
    // preceding; at either end, the rest in order.
    const std::vector<std::string> aroundLevel03 = {"Level03",    "Level04", "Level02",    "Level05",   "Level01",
                                                    "Level06",    "Tutorial02", "Level07", "Tutorial01", "MenuScreen"};
    std::vector<std::string> fromLast(levels.rbegin(), levels.rend());
    fromLast.emplace_back("MenuScreen");
    const struct {
        const char* level;
        std::vector<std::string> after;
        int32_t focus;
    } cases[] = {
        {"SplashScreenTH", {"SplashScreenOV", "SplashScreenQuorvik", "MenuScreen"}, -1},
        {"SplashScreenQuorvik", {"MenuScreen"}, -1},
        {"MenuScreen", menu, -1},
        {"LevelScreen", levelSelect, -1},
        {"OptionScreen", {"MenuScreen"}, -1},
        {"CreditScreen", {"MenuScreen"}, -1},
        {"Tutorial01", {"Tutorial02", "LevelScreen"}, -1},
        {"Level05", {"Level06", "LevelScreen"}, -1},
        {"Level07", {"LevelScreen"}, -1},
        {"LevelScreen", levelSelect, 0},
        {"LevelScreen", aroundLevel03, 4},
        {"LevelScreen", fromLast, 8},
        {"LevelScreen", levelSelect, 9},
        {"Level05", {"Level06", "LevelScreen"}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.level) + " looking at " + std::to_string(c.focus));
        StartAt(c.level, 1);
        EXPECT_EQ(c.after, MyGame::ScreensAfter(Level().GetName(), c.focus));
        runner.reset();
    }
}

// A screen on show, drawn as a player's is, keeps beside its own live textures only the
// pictures of the screens it may lead to, within the texture cache's budget: the largest level
// and the screens whose ways on lead to every level.
TEST_F(ContentBuild, AScreenKeepsOnlyThePicturesOfTheScreensItMayLeadTo)
{
    for (const char* level : {"Level07", "LevelScreen", "MenuScreen"}) {
        SCOPED_TRACE(level);
        SimOptions options;
        options.level = level;
        options.frames = 1000000;
        options.draw = true;
        runner.reset(new SimRunner(output));
        std::string error;
        ASSERT_TRUE(runner->Start(options, error)) << error;
        MyGame* game = runner->GetGame();
        Renderer::TextureCache* cache = Renderer::TextureCache::GetInstance();
        ASSERT_NE(nullptr, cache);
        // However long the workers take: the frames wait for them.
        for (int frame = 0; frame < 100000 && !game->HasMadeTexturesAhead(); ++frame) {
            ASSERT_TRUE(runner->Step());
            if (game->HasAskedForPictures())
                cache->WaitForPreparedPictures();
        }
        ASSERT_TRUE(game->HasMadeTexturesAhead());
        EXPECT_LE(cache->GetKeptBytes(), Renderer::TextureCache::kKeptPictureBudget);
        std::set<std::string> allowed;
        for (const Renderer::TextureOGL* texture : cache->GetLiveTextures())
            allowed.insert(PAL::FileKey(Core::String(texture->GetFileName())));
        size_t ahead = 0;
        for (const std::string& next : MyGame::ScreensAfter(Level().GetName())) {
            uint32_t index = 0;
            ASSERT_TRUE(Factory().GetLevelIndex(Core::String(next.c_str()), index)) << next;
            for (const auto& file : Factory().GetPictureFiles(index))
                ahead += allowed.insert(PAL::FileKey(Core::String(file.first.c_str()))).second ? 1 : 0;
        }
        EXPECT_GT(ahead, 0u);
        size_t kept = 0;
        for (const Core::String& key : cache->GetKeptPictureKeys()) {
            const std::string file = std::string(key.c_str()).substr(0, std::string(key.c_str()).find('|'));
            EXPECT_EQ(1u, allowed.count(file)) << file;
            ++kept;
        }
        EXPECT_GT(kept, 0u);
        runner.reset();
    }
}

// On the level select, the level the player steps to is the one whose pictures are kept ready:
// after each step (the arrow keys move the selection; the frames wait for the workers), every
// picture the selected level shows is kept or live, within the budget, the farthest levels'
// tile banks first to go.
TEST_F(ContentBuild, TheLevelSelectKeepsThePicturesOfTheLevelSelected)
{
    SimOptions options;
    options.level = "LevelScreen";
    options.frames = 1000000;
    options.draw = true;
    runner.reset(new SimRunner(output));
    std::string error;
    ASSERT_TRUE(runner->Start(options, error)) << error;
    MyGame* game = runner->GetGame();
    Renderer::TextureCache* cache = Renderer::TextureCache::GetInstance();
    ASSERT_NE(nullptr, cache);
    const auto settle = [&] {
        for (int frame = 0; frame < 100000 && !game->HasMadeTexturesAhead(); ++frame) {
            ASSERT_TRUE(runner->Step());
            if (game->HasAskedForPictures())
                cache->WaitForPreparedPictures();
        }
        ASSERT_TRUE(game->HasMadeTexturesAhead());
    };
    const auto step = [&](const char* key) {
        ASSERT_TRUE(runner->GetInput().Press(key));
        ASSERT_TRUE(runner->Step());
        ASSERT_TRUE(runner->GetInput().Release(key));
        ASSERT_TRUE(runner->Step());
    };
    settle();
    const SelectLevel* select = dynamic_cast<const SelectLevel*>(&Level());
    ASSERT_NE(nullptr, select);
    // Left from the first entry wraps to the last; then Right back round to the first.
    const struct {
        const char* key;
        int32_t selected;
    } steps[] = {{"Left", 8},  {"Left", 7},  {"Left", 6},  {"Right", 7}, {"Right", 8},
                 {"Right", 0}, {"Right", 1}, {"Right", 2}, {"Right", 3}, {"Right", 4}};
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.key) + " to " + SelectLevel::kLevelNames[s.selected]);
        step(s.key);
        settle();
        ASSERT_EQ(s.selected, select->GetSelection());
        EXPECT_EQ(s.selected, game->LevelInFocus());
        EXPECT_LE(cache->GetKeptBytes(), Renderer::TextureCache::kKeptPictureBudget);
        std::set<std::string> ready;
        for (const Renderer::TextureOGL* texture : cache->GetLiveTextures())
            ready.insert(PAL::FileKey(Core::String(texture->GetFileName())));
        for (const Core::String& key : cache->GetKeptPictureKeys())
            ready.insert(std::string(key.c_str()).substr(0, std::string(key.c_str()).find('|')));
        uint32_t index = 0;
        ASSERT_TRUE(Factory().GetLevelIndex(Core::String(SelectLevel::kLevelNames[s.selected]), index));
        const auto files = Factory().GetPictureFiles(index);
        ASSERT_FALSE(files.empty());
        for (const auto& file : files)
            EXPECT_EQ(1u, ready.count(PAL::FileKey(Core::String(file.first.c_str())))) << file.first;
    }
    runner.reset();
}
