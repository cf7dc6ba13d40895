// The Game table and the GameObject's physics entries through a script on a running game (a
// small window under Xvfb, as the frame tests have): level requests by index and name, and a
// body's velocity, speed and mass properties.
#include "FrameTestSupport.h"
#include "ScriptTablesSupport.h"

#include <gtest/gtest.h>

#include <string>

using ScriptTablesTest::State;

namespace {

// A running game, a script state with every table, and an object; made inside each test (the
// game's shutdown expects to run before the test's own storage goes).
struct World {
    World()
    {
        Orvane::RegisterScriptTables(state.get());
        state.Set("game", game.game.Get());
        state.Set("o", object.Get());
    }
    ~World()
    {
        state.Run("game, o = nil");
        state.Collect();
        object->RemovePhysicalProperties();
    }

    // The game holds the factory by reference count: it lives on the heap.
    Core::RefPtr<FrameTest::TestFactory> factory {new ("ScriptTablesGame", __LINE__) FrameTest::TestFactory()};
    FrameTest::GameHolder<> game {factory.Get()};
    State state;
    Core::RefPtr<Orvane::GameObject> object {new Orvane::GameObject()};
};

TEST(ScriptTablesGame, LevelRequestsByIndexAndNameAndOutOfRangeIndicesAreIgnored)
{
    World w;
    State& state = w.state;
    auto& game = w.game;
    EXPECT_EQ(state.Run("return game:GetLevelsCount(), game:GetCurrentLevelIndex()"), "3,0");
    const char* const ignored[] = {"game:GoToLevel(3)", "game:GoToLevel(-1)", "game:GoToLevel('nowhere')",
                                   "game:GoToLevel()", "game:GoToLevel(true)"};
    for (const char* call : ignored) {
        state.Run(call);
        EXPECT_FALSE(game->IsLevelChangePending()) << call;
    }
    state.Run("game:GoToLevel(2.9)");
    EXPECT_TRUE(game->IsLevelChangePending());
    EXPECT_EQ(game->GetPendingLevelIndex(), 2u);
    state.Run("game:GoToLevel('L1')");
    EXPECT_EQ(game->GetPendingLevelIndex(), 1u);
    EXPECT_EQ(state.Run("return type(game:GetCollisionEngine()), type(game:GetPhysicsEngine()), "
                        "select('#', game:GetSoundEngine()), select('#', game:GetSceneGraph()), "
                        "game:GetResolutionWidth(), game:GetResolutionHeight()"),
              "userdata,userdata,0,0,320,240");
    EXPECT_EQ(state.Run("game:SetMasterVolume(20); return game:GetMasterVolume() <= 10"), "true");
    EXPECT_EQ(state.Run("return type(game:GetSavedGames()), game:IsNetworkGame(), game:IsServer()"), "table,false,false");
}

TEST(ScriptTablesGame, AnObjectsBodyThroughItsScriptEntries)
{
    World w;
    State& state = w.state;
    auto& object = w.object;
    EXPECT_EQ(state.Run("return o:SetSpeed(3), select('#', o:GetVelocity()), o:GetSpeed(), o:RemovePhysicalProperties()"),
              "false,0,0,false")
        << "no body yet";
    ASSERT_TRUE(object->AddPhysicalProperties(FrameTest::UnitMass(), 0));
    EXPECT_EQ(state.Run("local m = o:GetMassProperties(); return m:GetMass(), o:GetPhysicsId() > 0, "
                        "o:AddPhysicalProperties(m, 0), select('#', o:AddPhysicalProperties(m, 7))"),
              "1,true,false,0");
    EXPECT_EQ(state.Run("local v = CreateVector(); v.X = 3; v.Y = 4; return o:SetVelocity(v), o:GetSpeed(), "
                        "o:GetVelocity().className"),
              "true,5,Vector2D");
    EXPECT_EQ(state.Run("o:SetSpeed(10); local d = o:GetVelocityDirection(); "
                        "return math.floor(o:GetVelocity().X + 0.5), math.floor(d.Y * 10 + 0.5)"),
              "6,8");
    EXPECT_EQ(state.Run("local m = o:GetMassProperties(); m:SetMass(4); o:SetMassProperties(m); "
                        "return o:GetMassProperties():GetMass()"),
              "4");
    EXPECT_EQ(state.Run("return o:RemovePhysicalProperties(), o:RemovePhysicalProperties(), o:GetPhysicsId()"),
              "true,false,0");
    state.Collect();
}

} // namespace
