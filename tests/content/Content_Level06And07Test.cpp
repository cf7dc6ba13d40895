// The two queen levels, Level06 and Level07, built by the factory inside the running game:
// what stands in each layer right after the build, the routes Level06's mounts make, and what
// the levels' starts and Level07's guard respawn add once the game's classes are in.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Sim_Runner.h"
#include "core/Core_ClassRegistry.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Level.h"
#include "framework/Orvane_ParticleSystem.h"
#include "framework/Orvane_Sprite.h"
#include "framework/Orvane_TileMap.h"
#include "game/Velmora_BoidBee.h"
#include "game/Velmora_Destroyable_Turret.h"
#include "game/Velmora_MyGame.h"
#include "game/levels/Velmora_LevelContent.h"
#include "game/levels/Velmora_MyLevelFactory.h"

namespace {

uint32_t FactoryIndexOf(const char* level)
{
    for (uint32_t i = 0; i < MyLevelFactory::kLevelCount; ++i)
        if (std::strcmp(MyLevelFactory::GetLevelName(i), level) == 0)
            return i;
    return MyLevelFactory::kLevelCount;
}

bool Registered(const char* className)
{
    return Core::ClassRegistry::GetInstance().IsRegistered(className);
}

// The classes a level's start needs before it can make its guards, swarm and queen.
std::string MissingClasses(const char* levelClass)
{
    std::string missing;
    for (const char* c : {levelClass, "DestroyableGuard", "BoidBee", "QueenBoid"})
        if (!Registered(c))
            missing += std::string(" ") + c;
    return missing;
}

class QueenLevels : public ::testing::Test {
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
        Steps(frames);
    }
    void Steps(int64_t frames)
    {
        for (int64_t i = 0; i < frames; ++i)
            ASSERT_TRUE(runner->Step());
    }
    MyLevelFactory& Factory() { return *static_cast<MyLevelFactory*>(runner->GetGame()->GetLevelFactory()); }
    Orvane::Level& Level() { return *runner->GetGame()->GetCurrentLevel(); }
    std::vector<Orvane::GameObject*> Named(const char* name)
    {
        std::vector<Orvane::GameObject*> found;
        Level().GetGameObjectsByName(Core::String(name), found);
        return found;
    }

    std::ostringstream output;
    std::unique_ptr<SimRunner> runner;
};

// Right after the build every row of both layers that hold objects has made its object into
// its layer, under its name and (once the game has it) its class: 22 in each HUD, 52 and 50
// in the play layers, nothing more from the rows.
TEST_F(QueenLevels, TheBuildMakesEveryRowIntoItsLayer)
{
    struct Case {
        const char* level;
        size_t layer1;
        float missionY, restartX, restartY;
    };
    for (const Case& c : {Case{"Level06", 52, 350, 517, -108}, Case{"Level07", 50, 250, 566, -152}}) {
        SCOPED_TRACE(c.level);
        StartAt(c.level, 1);
        const LevelContent& content = GetLevelContent(FactoryIndexOf(c.level));
        ASSERT_EQ(content.layers.size(), 4u);
        const size_t expected[4] = {22, c.layer1, 0, 0};
        for (int32_t layer = 0; layer < 4; ++layer) {
            const std::vector<ObjectRow>& rows = content.layers[static_cast<size_t>(layer)];
            ASSERT_EQ(rows.size(), expected[layer]) << "layer " << layer;
            for (size_t r = 0; r < rows.size(); ++r) {
                Orvane::GameObject* made = Factory().GetMasterObject(layer, static_cast<int32_t>(r + 1));
                ASSERT_NE(made, nullptr) << "layer " << layer << " row " << r + 1;
                EXPECT_STREQ(made->GetName().c_str(), rows[r].name);
                EXPECT_EQ(made->GetLayer(), Level().GetLayer(static_cast<uint32_t>(layer))) << rows[r].name;
                if (Registered(rows[r].className)) {
                    EXPECT_STREQ(made->GetClassName(), rows[r].className) << rows[r].name;
                }
            }
            EXPECT_EQ(Factory().GetMasterObject(layer, static_cast<int32_t>(rows.size() + 1)), nullptr);
        }
        // Built and not yet taken in: the HUD waits with exactly its rows, "layer2" and
        // "layer3" with their cameras ("layer1" also holds what the level's start has copied
        // from its masters). The two levels' HUDs differ only where the mission text and the
        // pause menu's "restart" entry are made.
        const uint32_t pending[4] = {22, 0, 1, 1};
        for (uint32_t layer : {0u, 2u, 3u})
            EXPECT_EQ(Level().GetLayer(layer)->GetPendingAdditionsCount(), pending[layer]) << "layer " << layer;
        for (uint32_t layer = 0; layer < 4; ++layer)
            EXPECT_EQ(Level().GetLayer(layer)->GetGameObjectsCount(), 0u) << "layer " << layer;
        const std::vector<ObjectRow>& hud = content.layers[0];
        const std::vector<ObjectRow>& other = GetLevelContent(FactoryIndexOf("Level06")).layers[0];
        for (size_t r = 0; r < hud.size(); ++r) {
            EXPECT_STREQ(hud[r].name, other[r].name);
            EXPECT_STREQ(hud[r].className, other[r].className);
        }
        Orvane::GameObject* mission = Named("missionText").at(0);
        EXPECT_FLOAT_EQ(mission->GetPositionX(), -500.0f);
        EXPECT_FLOAT_EQ(mission->GetPositionY(), c.missionY);
        EXPECT_FLOAT_EQ(hud[8].x, c.restartX);
        EXPECT_FLOAT_EQ(hud[8].y, c.restartY);
        EXPECT_STREQ(hud[8].name, "restart");

        // The hidden map stands where its picture does, both 32 x 32 at the level's origin.
        auto* graphic = dynamic_cast<Orvane::TileMap*>(Factory().GetMasterObject(1, 1));
        auto* map = dynamic_cast<Orvane::TileMap*>(Factory().GetMasterObject(1, 2));
        ASSERT_NE(graphic, nullptr);
        ASSERT_NE(map, nullptr);
        EXPECT_TRUE(graphic->GetVisible());
        EXPECT_FALSE(map->GetVisible());
        EXPECT_EQ(map->GetColumnsCount(), 32u);
        EXPECT_EQ(map->GetRowsCount(), 32u);
        EXPECT_FLOAT_EQ(map->GetPositionX(), graphic->GetPositionX());
        EXPECT_FLOAT_EQ(map->GetPositionY(), graphic->GetPositionY());
        auto* pointer = dynamic_cast<Orvane::ParticleSystem*>(Factory().GetMasterObject(1, static_cast<int32_t>(c.layer1)));
        ASSERT_NE(pointer, nullptr);
        EXPECT_STREQ(pointer->GetName().c_str(), "pointer");
        runner.reset();
    }
}

// The routes the level reads at its start: each "patrol" in search order, then its chain of
// first mounted children. Level06's mounts leave "p1" on all three of its parents, so the
// three eastern routes each end there; Level07 mounts nothing.
TEST_F(QueenLevels, PatrolRoutesFollowTheMounts)
{
    using Route = std::vector<std::pair<float, float>>;
    const auto routes = [this]() {
        std::vector<Route> all;
        for (Orvane::GameObject* marker : Named("patrol")) {
            Route route;
            for (Orvane::GameObject* at = marker; at != nullptr; at = at->GetMountsCount() > 0 ? at->GetMount(0) : nullptr)
                route.emplace_back(at->GetPositionX(), at->GetPositionY());
            all.push_back(route);
        }
        return all;
    };
    StartAt("Level06", 1);
    const std::vector<Route> level06 = {
        {{215, 1443}},
        {{289, 1826}},
        {{671, 1826}},
        {{414, 1226}, {1042, 1244}},
        {{1437, 1240}, {1426, 744}, {1042, 1244}},
        {{1822, 1239}, {1829, 749}, {1042, 1244}},
    };
    EXPECT_EQ(routes(), level06);
    // "p1" is on three parents' lists and mounts nothing; the generator carries the door.
    Orvane::GameObject* p1 = Named("p1").at(0);
    EXPECT_EQ(p1->GetMountsCount(), 0u);
    for (const char* parent : {"p2", "p3"})
        EXPECT_EQ(Named(parent).at(0)->GetMount(0), p1) << parent;
    Orvane::GameObject* power = Named("power").at(0);
    ASSERT_EQ(power->GetMountsCount(), 1u);
    EXPECT_STREQ(power->GetMount(0)->GetName().c_str(), "door1");
    runner.reset();

    StartAt("Level07", 1);
    const std::vector<Route> level07 = {{{611, 614}},  {{605, 349}},  {{1694, 224}}, {{612, 1123}},
                                        {{1693, 611}}, {{606, 866}},  {{1186, 611}}};
    EXPECT_EQ(routes(), level07);
    EXPECT_TRUE(Named("power").empty());
    EXPECT_TRUE(Named("door1").empty());
    EXPECT_EQ(Named("spawnpoint").size(), 7u);
}

// Once the level has started: a guard on every patrol point beside the placed ones (Level06
// 5 + 6, Level07 1 + 7), the swarm's 45 bees and one queen.
TEST_F(QueenLevels, AfterTheStartTheGuardsSwarmAndQueenStand)
{
    struct Case {
        const char* level;
        const char* levelClass;
        size_t guards;
    };
    std::string missing;
    for (const Case& c : {Case{"Level06", "GameLevel_Level06", 11}, Case{"Level07", "GameLevel_Level07", 8}}) {
        const std::string lacking = MissingClasses(c.levelClass);
        if (!lacking.empty()) {
            missing += lacking;
            continue;
        }
        SCOPED_TRACE(c.level);
        StartAt(c.level, 3);
        EXPECT_STREQ(Level().GetClassName(), c.levelClass);
        EXPECT_EQ(Named("enemy").size(), c.guards);
        EXPECT_EQ(Named("bee").size(), 45u);
        EXPECT_EQ(Named("queen").size(), 1u);
        // The templates stay where they wait, never counted among the guards.
        EXPECT_EQ(Named("MasterEnemy").size(), 1u);
        runner.reset();
    }
    if (!missing.empty())
        FAIL() << "classes the game does not have:" << missing;
}

// Level06's second way to win on its own content: with every guard gone and every turret
// stung to the ground the level is won while the queen lives and sites are still to found.
// The templates waiting outside the map must not count as guards or turrets standing.
TEST_F(QueenLevels, Level06IsWonOnceItsGuardsAndTurretsAreGone)
{
    const std::string lacking = MissingClasses("GameLevel_Level06");
    if (!lacking.empty())
        FAIL() << "classes the game does not have:" << lacking;
    StartAt("Level06", 3);
    ASSERT_EQ(Named("enemy").size(), 11u);
    const std::vector<Orvane::GameObject*> turrets = Named("turret");
    ASSERT_EQ(turrets.size(), 4u);
    const size_t sites = Named("spawn").size();
    ASSERT_EQ(sites, 10u);

    for (Orvane::GameObject* guard : Named("enemy"))
        guard->Destroy();
    Steps(5);
    EXPECT_EQ(output.str().find("won Level06"), std::string::npos) << "turrets still stand";

    Core::RefPtr<BoidBee> bee(new ("Content_Level06And07Test", __LINE__) BoidBee());
    for (Orvane::GameObject* object : turrets) {
        Destroyable_Turret* turret = dynamic_cast<Destroyable_Turret*>(object);
        ASSERT_NE(turret, nullptr);
        for (int i = 0; i < 1000 && !turret->IsDestroyedTurret(); ++i)
            turret->TakeSting(bee.Get());
        ASSERT_TRUE(turret->IsDestroyedTurret());
    }
    Steps(5);
    EXPECT_NE(output.str().find("won Level06"), std::string::npos) << output.str();
    EXPECT_EQ(output.str().find("lost Level06"), std::string::npos) << output.str();
    EXPECT_EQ(Named("queen").size(), 1u);
    EXPECT_GT(Named("spawn").size(), 0u) << "won by clearing, not by founding every site";
}

// Level07 brings in a fresh guard at one of its respawn points in the first frame after more
// than 5 s of frame time have gathered, and none before.
TEST_F(QueenLevels, Level07RespawnsAGuardJustAfterItsInterval)
{
    const std::string lacking = MissingClasses("GameLevel_Level07");
    if (!lacking.empty())
        FAIL() << "classes the game does not have:" << lacking;
    StartAt("Level07", 3);
    const size_t atStart = Named("enemy").size();
    ASSERT_EQ(atStart, 8u);
    // 5 s at 60 frames a second is 300 frames; the guard comes in the frame after the one
    // that pushes the timer past 5 s, and joins its layer in the same frame.
    Steps(290);
    EXPECT_EQ(Named("enemy").size(), atStart);
    int64_t frames = 0;
    while (Named("enemy").size() == atStart && frames < 30) {
        Steps(1);
        ++frames;
    }
    ASSERT_EQ(Named("enemy").size(), atStart + 1) << "no guard within 30 frames after 293";
    // The newcomer stands on a respawn point.
    std::vector<Orvane::GameObject*> guards = Named("enemy");
    Orvane::GameObject* newcomer = guards.back();
    bool onPoint = false;
    for (Orvane::GameObject* point : Named("spawnpoint"))
        onPoint = onPoint || (point->GetPositionX() == newcomer->GetPositionX() &&
                              point->GetPositionY() == newcomer->GetPositionY());
    EXPECT_TRUE(onPoint) << newcomer->GetPositionX() << ", " << newcomer->GetPositionY();
    EXPECT_LE(runner->GetFrame(), 3 + 290 + 30);
}

} // namespace
