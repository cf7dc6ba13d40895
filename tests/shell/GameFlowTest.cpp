// The game's flow through its screens, driven as a player would: keys and clicks through the
// input hardware, on the headless runner's fixed step.
#include <sstream>
#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "game/Velmora_MenuLevel.h"
#include "game/Velmora_OptionLevel.h"
#include "game/Velmora_SelectLevel.h"

namespace {

struct Change {
    int64_t frame;
    std::string what;
};

// "frame F KIND NAME" lines of the runner's output, in order.
std::vector<Change> Lines(const std::string& output, const std::string& kind)
{
    std::vector<Change> changes;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string frameWord, lineKind, what;
        int64_t frame = 0;
        if (words >> frameWord >> frame >> lineKind >> what && frameWord == "frame" && lineKind == kind)
            changes.push_back({frame, what});
    }
    return changes;
}

std::vector<std::string> Names(const std::vector<Change>& changes)
{
    std::vector<std::string> names;
    for (const Change& c : changes)
        names.push_back(c.what);
    return names;
}

class GameFlowTest : public ShellTest {
protected:
    // Presses a key (or button) for one frame and runs `after` frames more.
    void Tap(const char* key, int64_t after = 20)
    {
        runner->GetInput().Press(key);
        RunFrames(1);
        runner->GetInput().Release(key);
        RunFrames(after);
    }
};

TEST_F(GameFlowTest, WithoutInputTheThreeSplashScreensLeadToTheMenu)
{
    StartAt("", 800);
    const std::vector<Change> levels = Lines(output.str(), "level");
    ASSERT_EQ(Names(levels),
              (std::vector<std::string>{"SplashScreenTH", "SplashScreenOV", "SplashScreenQuorvik", "MenuScreen"}));
    EXPECT_EQ(levels[0].frame, 0);
    // Each screen stays a little over three seconds of 60 frames.
    for (size_t i = 1; i < levels.size(); ++i) {
        EXPECT_GE(levels[i].frame - levels[i - 1].frame, 181) << levels[i].what;
        EXPECT_LE(levels[i].frame - levels[i - 1].frame, 184) << levels[i].what;
    }
    EXPECT_EQ(Names(Lines(output.str(), "flow")), (std::vector<std::string>{"SPLASH", "MENU"}));
    EXPECT_EQ(Game().GetFlowState(), MyGame::kMenu);
}

TEST_F(GameFlowTest, AClickDuringTheFirstSplashScreenGoesStraightToTheMenu)
{
    StartAt("", 5);
    Tap("MouseLeft", 10);
    EXPECT_EQ(Names(Lines(output.str(), "level")), (std::vector<std::string>{"SplashScreenTH", "MenuScreen"}));
    EXPECT_EQ(Level().GetName(), Core::String("MenuScreen"));
}

TEST_F(GameFlowTest, SpaceOrEscapeSkipsTheSplashScreensToo)
{
    for (const char* key : {"Space", "Escape", "Enter", "MouseRight"}) {
        SCOPED_TRACE(key);
        output.str("");
        StartAt("", 3);
        Tap(key, 5);
        EXPECT_EQ(Level().GetName(), Core::String("MenuScreen"));
        runner.reset();
    }
}

TEST_F(GameFlowTest, MenuKeysReachEveryScreenAndComeBack)
{
    StartAt("MenuScreen", 10);
    // Down selects start, Enter opens level select; there Up selects "goback".
    Tap("Down");
    Tap("Enter");
    EXPECT_EQ(Level().GetName(), Core::String("LevelScreen"));
    Tap("Up");
    Tap("Enter");
    EXPECT_EQ(Level().GetName(), Core::String("MenuScreen"));
    // Down twice: options; there Up selects "return1".
    Tap("Down");
    Tap("Down");
    Tap("Enter");
    EXPECT_EQ(Level().GetName(), Core::String("OptionScreen"));
    Tap("Up");
    Tap("Enter");
    EXPECT_EQ(Level().GetName(), Core::String("MenuScreen"));
    // Up from nothing selects exit, Up again credits; there an arrow then Enter returns.
    Tap("Up");
    Tap("Up");
    Tap("Enter");
    EXPECT_EQ(Level().GetName(), Core::String("CreditScreen"));
    Tap("Enter");   // Enter alone does nothing on the credits screen
    EXPECT_EQ(Level().GetName(), Core::String("CreditScreen"));
    Tap("Down");
    Tap("Enter");
    EXPECT_EQ(Level().GetName(), Core::String("MenuScreen"));
    EXPECT_EQ(Names(Lines(output.str(), "level")),
              (std::vector<std::string>{"MenuScreen", "LevelScreen", "MenuScreen", "OptionScreen", "MenuScreen",
                                        "CreditScreen", "MenuScreen"}));
    EXPECT_EQ(Names(Lines(output.str(), "flow")),
              (std::vector<std::string>{"MENU", "LEVEL", "MENU", "OPTION", "MENU", "CREDIT", "MENU"}));
}

TEST_F(GameFlowTest, MenuExitByKeyboardQuitsTheGame)
{
    StartAt("MenuScreen", 10);
    runner->GetInput().Press("Up");
    RunFrames(1);
    runner->GetInput().Release("Up");
    RunFrames(3);
    runner->GetInput().Press("Enter");
    RunFrames(1);
    // The quit message ends the runner at its next pump.
    EXPECT_FALSE(runner->Step());
    EXPECT_TRUE(runner->HasQuit());
}

TEST_F(GameFlowTest, ClickingTheFirstLevelButtonStartsItAndEntersTheGame)
{
    StartAt("LevelScreen", 10);
    // The strip puts its first entry, and the button it carries, at (0, -100).
    runner->GetInput().MoveTo(0, -100);
    RunFrames(5);
    Tap("MouseLeft", 5);
    EXPECT_EQ(Level().GetName(), Core::String("Tutorial01"));
    EXPECT_EQ(Game().GetFlowState(), MyGame::kInGame);
    EXPECT_TRUE(Game().inGame);
    // Escape pauses once per press, not while held.
    runner->GetInput().Press("Escape");
    RunFrames(10);
    EXPECT_TRUE(Game().paused);
    runner->GetInput().Release("Escape");
    RunFrames(1);
    Tap("Escape", 2);
    EXPECT_FALSE(Game().paused);
}

TEST_F(GameFlowTest, MenuPupilFollowsThePointerWithinItsLimits)
{
    struct Case {
        int x, y;
        float ex, ey;
    };
    const Case cases[] = {{511, 0, 149.7f, 0}, {-512, 0, -75, 0}, {0, 383, 0, 124.7f}, {0, -384, 0, -75}};
    StartAt("MenuScreen", 3);
    for (const Case& c : cases) {
        runner->GetInput().MoveTo(c.x, c.y);
        RunFrames(2);
        std::vector<Orvane::GameObject*> pupils;
        Level().GetGameObjectsByName(Core::String("eyeBG"), pupils);
        ASSERT_EQ(pupils.size(), 1u);
        EXPECT_NEAR(pupils[0]->GetPositionX(), c.ex, 0.5f) << c.x << "," << c.y;
        EXPECT_NEAR(pupils[0]->GetPositionY(), c.ey, 0.5f) << c.x << "," << c.y;
    }
}

TEST_F(GameFlowTest, LevelSelectStripSnapsToTheKeyboardSelection)
{
    StartAt("LevelScreen", 3);
    auto* select = dynamic_cast<SelectLevel*>(&Level());
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->GetEntryCount(), 9);
    for (int i = 0; i < 3; ++i)
        Tap("Right", 2);
    EXPECT_EQ(select->GetSelection(), 3);
    std::vector<Orvane::GameObject*> frames;
    Level().GetGameObjectsByName(Core::String("select"), frames);
    ASSERT_EQ(frames.size(), 9u);
    const float step = frames[1]->GetPositionX() - frames[0]->GetPositionX();
    EXPECT_GT(step, 16.0f);
    EXPECT_FLOAT_EQ(frames[3]->GetPositionX(), 0.0f);
    EXPECT_FLOAT_EQ(frames[0]->GetPositionX(), -3.0f * step);
    // Left from the first entry wraps to the last.
    for (int i = 0; i < 4; ++i)
        Tap("Left", 2);
    EXPECT_EQ(select->GetSelection(), 8);
}

TEST_F(GameFlowTest, OptionsPageOpensTheControlsAndComesBack)
{
    StartAt("OptionScreen", 3);
    auto* options = dynamic_cast<OptionLevel*>(&Level());
    ASSERT_NE(options, nullptr);
    Tap("Down", 2);
    EXPECT_EQ(options->GetSelection(), 1);
    Tap("Enter", 2);
    EXPECT_TRUE(options->IsShowingControls());
    Tap("Enter", 2);
    EXPECT_FALSE(options->IsShowingControls());
    // Enter on "sound" does nothing.
    Tap("Up", 2);
    Tap("Enter", 2);
    EXPECT_FALSE(options->IsShowingControls());
    EXPECT_EQ(Level().GetName(), Core::String("OptionScreen"));
}

} // namespace
