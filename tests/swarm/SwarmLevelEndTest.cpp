// How a playing level ends for the player: a lost level keeps its game-over banner up for
// about two seconds before the game goes back to level select, while the pause menu's exit
// leaves at once.
#include "SwarmTestSupport.h"
#include "framework/Orvane_Level.h"

namespace {

class LevelEnd : public HudLevelTest { };

TEST_F(LevelEnd, ALostLevelShowsItsBannerForTwoSecondsBeforeLevelSelect)
{
    Start(120); // past the veil's fade-in
    Level().LoseLevel();
    Run(1);
    Orvane::GameObject* banner = nullptr;
    {
        std::vector<Orvane::GameObject*> found;
        Level().GetGameObjectsByName(Core::String("gameover"), found);
        ASSERT_FALSE(found.empty());
        banner = found.front();
    }
    EXPECT_TRUE(banner->GetVisible());
    int64_t frames = 1;
    while (Game().GetFlowState() == MyGame::kInGame && frames < 600) {
        Run(1);
        ++frames;
    }
    EXPECT_EQ(Game().GetFlowState(), MyGame::kLevelSelect);
    // About two seconds at 60 frames a second, give or take the frame the flags are read in.
    EXPECT_GE(frames, 119);
    EXPECT_LE(frames, 123);
    Run(2);
    EXPECT_EQ(Game().GetCurrentLevel()->GetName(), Core::String("LevelScreen"));
}

TEST_F(LevelEnd, PausingHoldsTheGameOverAndTheMenuExitStillLeavesAtOnce)
{
    Start(120);
    Level().LoseLevel();
    Run(60);
    // Paused, the lost level stays; the exit entry leaves for level select in the next frame.
    Tap("Escape", 0);
    Run(180);
    EXPECT_EQ(Game().GetFlowState(), MyGame::kInGame);
    Game().goToLevelSelect = true;
    Run(1);
    EXPECT_EQ(Game().GetFlowState(), MyGame::kLevelSelect);
}

} // namespace
