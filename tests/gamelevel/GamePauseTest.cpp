// A playing level's HUD at work: the pause menu by keyboard (the controls page, restart), the
// veil that fades in as the level starts, the paused level as a player sees it, and what the
// headless runner reports of a playing level.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "PlayLevelFixture.h"
#include "TestSupport_GoldenPicture.h"
#include "framework/Orvane_Sprite.h"
#include "game/Velmora_MyGame.h"
#include "game/Velmora_PauseMenuClass.h"
#include "renderer/Renderer_Surface.h"

namespace {

const std::vector<std::string> kHall = {
    "##########################",
    "#........................#",
    "#..######........#####...#",
    "#..#....#........#.......#",
    "#..#....#....##..#..######",
    "#.......#....##..#.......#",
    "#..######........#####...#",
    "#........................#",
    "#...####....#########....#",
    "#...#..#....#.......#....#",
    "#...#..#............#....#",
    "#........................#",
    "#........................#",
    "##########################",
};

class GamePauseTest : public PlayLevelFixture {
protected:
    void StartPlaying(int64_t frames = 5)
    {
        SetMap(kHall, Math::Vector2D(-512.0f, -384.0f));
        UsePlayHud();
        SetCameraStart(Math::Vector2D(300.0f, 150.0f));
        Start(frames);
    }
    PauseMenuClass* Menu()
    {
        const std::vector<Orvane::GameObject*> found = Named("pausemenu");
        return found.empty() ? nullptr : dynamic_cast<PauseMenuClass*>(found.front());
    }
    bool Shows(const char* name)
    {
        const std::vector<Orvane::GameObject*> found = Named(name);
        return !found.empty() && found.front()->GetVisible();
    }
};

TEST_F(GamePauseTest, EscapeDownDownEnterShowsTheControlsPage)
{
    StartPlaying();
    ASSERT_NE(Menu(), nullptr);
    EXPECT_FALSE(Shows("controlscreen"));
    EXPECT_NE(EndLine().find(" paused=0 "), std::string::npos);
    Tap("Escape");
    ASSERT_TRUE(Game().paused);
    EXPECT_TRUE(Shows("resume"));
    EXPECT_FALSE(Shows("controlscreen"));
    Tap("Down");
    Tap("Down");
    EXPECT_FALSE(Shows("controlscreen"));
    Tap("Enter");
    EXPECT_TRUE(Menu()->IsShowingControls());
    EXPECT_TRUE(Shows("controlscreen"));
    const std::string end = EndLine();
    EXPECT_NE(end.find(" paused=1 "), std::string::npos) << end;
    EXPECT_NE(end.find(" controls=1"), std::string::npos) << end;
    // Enter on the page's back button closes it; the menu is still up.
    Tap("Enter");
    EXPECT_FALSE(Shows("controlscreen"));
    EXPECT_TRUE(Game().paused);
    EXPECT_NE(EndLine().find(" controls=0"), std::string::npos);
}

TEST_F(GamePauseTest, RestartRebuildsTheLevelAtTheNextFrame)
{
    StartPlaying();
    EXPECT_EQ(Builds(), 1);
    Level().swarm.count = 42;   // something the rebuild must not carry over
    Tap("Escape");
    Tap("Down");
    Hold("Enter");
    RunFrames(1);   // the menu asks for the restart in this frame...
    EXPECT_EQ(Builds(), 1);
    EXPECT_TRUE(Game().IsLevelChangePending());
    RunFrames(1);   // ...and the next frame builds the level afresh
    EXPECT_EQ(Builds(), 2);
    EXPECT_FALSE(Game().IsLevelChangePending());
    EXPECT_EQ(Level().swarm.count, 0);
    Release("Enter");
    RunFrames(2);
    EXPECT_EQ(Builds(), 2);
}

TEST_F(GamePauseTest, TheVeilFadesFromOneToNothingOverAHundredFrames)
{
    StartPlaying(1);
    std::vector<float> opacity;
    std::vector<bool> shown;
    for (int frame = 0; frame < 110; ++frame) {
        RunFrames(1);
        const std::vector<Orvane::GameObject*> veil = Named("trans");
        ASSERT_EQ(veil.size(), 1u);
        opacity.push_back(veil.front()->GetOpacity());
        shown.push_back(veil.front()->GetVisible());
    }
    // Frame 1 starts the veil at 1 and takes its first step; each frame takes 0.01 off.
    EXPECT_NEAR(opacity[0], 0.99f, 1e-4);
    EXPECT_NEAR(opacity[49], 0.50f, 1e-3);
    for (size_t i = 1; i < 99; ++i) {
        EXPECT_NEAR(opacity[i - 1] - opacity[i], 0.01f, 1e-4) << "frame " << i + 1;
        EXPECT_TRUE(shown[i]) << "frame " << i + 1;
    }
    // After a hundred steps it is gone (a float's last bit may take one step more) and hides.
    EXPECT_LE(opacity[100], 0.0f);
    EXPECT_FALSE(shown[105]);
}

// The five entries stand in one column at one size, the look of either screen-mode
// picture included, and a click anywhere on that common outline reaches each of them.
TEST_F(GamePauseTest, ThePauseMenusEntriesAreOneSizeAndAnswerOverTheirWholeOutline)
{
    StartPlaying();
    Tap("Escape");
    RunFrames(3);
    ASSERT_TRUE(Game().paused);
    const auto sprite = [this](const char* name) -> Orvane::Sprite* {
        const std::vector<Orvane::GameObject*> found = Named(name);
        return found.empty() ? nullptr : dynamic_cast<Orvane::Sprite*>(found.front());
    };
    const Orvane::Sprite* resume = sprite("resume");
    ASSERT_NE(resume, nullptr);
    const float width = float(resume->GetFrameWidth(0)) * resume->GetScaleX();
    const float height = float(resume->GetFrameHeight(0)) * resume->GetScaleY();
    EXPECT_GT(width, 4.0f * height) << "a bar, wide enough for the longest label";
    for (const char* name : {"resume", "restart", "control", "screenresolution", "exit"}) {
        const Orvane::Sprite* entry = sprite(name);
        ASSERT_NE(entry, nullptr) << name;
        ASSERT_TRUE(entry->GetVisible()) << name;
        for (int32_t animation = 0; animation < entry->GetAnimationsCount(); ++animation) {
            EXPECT_EQ(float(entry->GetFrameWidth(animation)) * entry->GetScaleX(), width) << name << " " << animation;
            EXPECT_EQ(float(entry->GetFrameHeight(animation)) * entry->GetScaleY(), height) << name << " " << animation;
        }
        EXPECT_EQ(entry->GetPositionX(), resume->GetPositionX()) << name;
        const float x = entry->GetPositionX(), y = entry->GetPositionY();
        for (const Math::Vector2D& point :
             {Math::Vector2D(x - width / 2 + 2, y), Math::Vector2D(x + width / 2 - 2, y),
              Math::Vector2D(x, y + height / 2 - 2), Math::Vector2D(x, y - height / 2 + 2)})
            EXPECT_TRUE(MyGame::IsPointInSprite(entry, point)) << name << " at " << point.x << ", " << point.y;
    }
}

// The pause menu over a playing level, as a player sees it, against a golden picture a
// person has looked at (both shrunk 4 times). VELMORA_UPDATE_GOLDEN=1 rewrites it.
TEST_F(GamePauseTest, ThePauseMenuOverALevelMatchesItsGoldenPicture)
{
    StartPlaying(120);
    PointAt(0, -14);   // the bee cursor on "resume"
    Tap("Escape");
    RunFrames(5);
    ASSERT_TRUE(Game().paused);
    const std::string shot = testing::TempDir() + "velmora_pause_" + std::to_string(getpid()) + ".png";
    ASSERT_TRUE(Screenshot(shot));
    std::vector<uint8_t> rgba;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(Renderer::Surface::ReadImageFile(shot.c_str(), rgba, w, h));
    std::remove(shot.c_str());
    ASSERT_EQ(w, 1024);
    ASSERT_EQ(h, 768);
    const TestSupport::RgbPicture small = TestSupport::Shrink(rgba, w, h, 4);
    const std::string golden = VELMORA_SOURCE_DIR "/tests/gamelevel/golden/PauseMenuOverLevelGolden.png";
    if (TestSupport::UpdateGoldenRequested()) {
        ASSERT_TRUE(TestSupport::WriteGolden(golden, small));
        GTEST_SKIP() << "golden picture rewritten: " << golden;
    }
    const TestSupport::GoldenDifference difference = TestSupport::CompareWithGolden(golden, small, 48);
    ASSERT_EQ(difference.problem, "");
    EXPECT_LE(difference.worst, 48);
    EXPECT_LE(difference.mean, 3.0);
}

TEST_F(GamePauseTest, TheRunnerReportsALossOnceAndTheEndLineCarriesIt)
{
    StartPlaying();
    RunFrames(3);
    EXPECT_EQ(output.str().find(" lost "), std::string::npos);
    Level().LoseLevel();
    RunFrames(30);
    const std::string lines = output.str();
    const size_t lost = lines.find(" lost PlayLevel\n");
    ASSERT_NE(lost, std::string::npos) << lines;
    EXPECT_EQ(lines.find(" lost ", lost + 1), std::string::npos) << lines;
    const std::string end = EndLine();
    EXPECT_NE(end.find(" level=PlayLevel "), std::string::npos) << end;
    EXPECT_NE(end.find(" gameOver=1 swarm=0 centre=0,0 nan=0 controls=0\n"), std::string::npos) << end;
}

} // namespace
