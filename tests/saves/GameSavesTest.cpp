// Saved games on the levels the game builds: every level the factory makes is played with its
// own input (a playable level its scripted playthrough, a screen a seeded random player),
// saved in the middle of the run, read back into a fresh game and played on with the same
// input. The load must be taken, the loaded game must save the bytes it was read from, and it
// must end the run as the uninterrupted one did.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "Saves_LevelBytes.h"
#include "Sim_Runner.h"
#include "collision2d/Collision_Actor.h"
#include "collision2d/Collision_Engine.h"
#include "core/Core_MemoryFile.h"
#include "framework/Orvane_Game.h"
#include "framework/Orvane_Level.h"
#include "framework/Orvane_Sprite.h"
#include "game/Velmora_GameLevel.h"
#include "game/Velmora_MyGame.h"
#include "input/Input_Keyboard.h"
#include "input/Input_KeyboardImp.h"
#include "input/Input_Mouse.h"
#include "input/Input_MouseImp.h"

namespace {

using namespace LevelBytes;

// The report lines of a run from `from` on that tell how it ends: wins, losses, the end line.
std::string Outcome(const std::string& output, int64_t from)
{
    std::istringstream lines(output);
    std::string line, kept;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string first, what;
        int64_t frame = -1;
        if (line.rfind("end ", 0) == 0) {
            kept += line + "\n";
        } else if (words >> first >> frame >> what && first == "frame" && frame >= from &&
                   (what == "won" || what == "lost")) {
            kept += line + "\n";
        }
    }
    return kept;
}

struct LevelRun {
    const char* level;
    const char* input; // under tests/game/playthrough; null: the random player (seed 7)
    int64_t frames;
    int64_t saveAt;
};

SimOptions OptionsFor(const LevelRun& run)
{
    return LevelRunOptions(run.level, run.input, run.frames);
}

// The screens and the template (no playthrough of their own) get a few hundred frames of the
// random player, saved on the screen itself at a frame where the player's hands have settled
// (the devices wait after every level change while anything is held): the level-select
// screen before it starts Level07 (the resumed run plays into it and back), the splash
// screens before the player skips them (the random player leaves the game from the menu at
// frame 125); the playable levels their playthroughs, saved half way to the win.
const LevelRun kRuns[] = {
    {"MenuScreen", nullptr, 300, 150},
    {"LevelScreen", nullptr, 300, 100},
    {"OptionScreen", nullptr, 300, 150},
    {"CreditScreen", nullptr, 300, 150},
    {"SplashScreenTH", nullptr, 120, 2},
    {"SplashScreenQuorvik", nullptr, 120, 2},
    {"SplashScreenOV", nullptr, 120, 2},
    {"Template", nullptr, 300, 150},
    {"Tutorial01", "Tutorial01.input", 1900, 900},
    {"Tutorial02", "Tutorial02.input", 4400, 2000},
    {"Level01", "Level01.input", 2200, 1000},
    {"Level02", "Level02.input", 4200, 2000},
    {"Level03", "Level03.input", 3000, 1400},
    {"Level04", "Level04.input", 1800, 800},
    {"Level05", "Level05.input", 3200, 1500},
    {"Level06", "Level06.input", 4700, 2200},
    {"Level07", "Level07.input", 4700, 2200},
};

class LevelSave : public ::testing::TestWithParam<LevelRun> { };

TEST_P(LevelSave, ReadBackInTheMiddleItIsTheGameThatWasSavedAndPlaysOnFrameForFrame)
{
    EnsureSimRuntime();
    const LevelRun& run = GetParam();
    const SimOptions options = OptionsFor(run);

    // The uninterrupted run, saved on the way; what every later frame shows is kept.
    std::ostringstream whole;
    Bytes saved;
    int32_t swarmAtSave = -1;
    std::string levelAtSave;
    HeldDevices devices;
    std::vector<uint64_t> wholeFrames;
    {
        SimRunner runner(whole);
        ASSERT_NO_FATAL_FAILURE(StartAndPlayTo(runner, options, run.saveAt));
        ASSERT_EQ(run.saveAt, runner.GetFrame());
        saved = SaveBytes(*runner.GetGame());
        devices = TakeDevices(*runner.GetGame());
        levelAtSave = runner.GetGame()->GetCurrentLevel()->GetName().c_str();
        if (const GameLevel* level = dynamic_cast<const GameLevel*>(runner.GetGame()->GetCurrentLevel()))
            swarmAtSave = level->swarm.count;
        while (runner.Step())
            wholeFrames.push_back(FrameDigest(*runner.GetGame()));
        runner.PrintEnd();
    }

    // A fresh game of the same level, read back from the save and played on.
    std::ostringstream resumed;
    int64_t firstParted = -1;
    std::vector<std::string> resumedAtParting;
    {
        SimRunner runner(resumed);
        std::string error;
        ASSERT_TRUE(runner.Start(options, error)) << error;
        StartFromTheSameSettleMemory(runner);
        ASSERT_TRUE(runner.Step());
        // The input stands where it stood at the save (the random player moves the pointer by
        // steps from where it is), then the saved game is read over the running one.
        runner.SkipTo(run.saveAt);
        testing::internal::CaptureStderr();
        const bool taken = LoadBytes(*runner.GetGame(), saved);
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(taken) << said;
        EXPECT_EQ("", said);
        ASSERT_NE(nullptr, runner.GetGame()->GetCurrentLevel());
        // The level being played at the save (the random player may have left the start).
        EXPECT_EQ(levelAtSave, runner.GetGame()->GetCurrentLevel()->GetName().c_str());
        // What the level derives is there again: the swarm as it was, the walls of the
        // "map" in the grid, the sounds in the table.
        if (const GameLevel* level = dynamic_cast<const GameLevel*>(runner.GetGame()->GetCurrentLevel())) {
            EXPECT_EQ(swarmAtSave, level->swarm.count);
            int walls = 0;
            for (int x = 0; x < WalkabilityGrid::kSize; ++x)
                for (int y = 0; y < WalkabilityGrid::kSize; ++y)
                    walls += level->grid.GetCell(x, y) == 1 ? 1 : 0;
            EXPECT_GT(walls, 0) << "the grid has no wall";
            EXPECT_EQ(18u, level->sounds.size());
        }
        // The loaded game saves the bytes it was read from, its collision tile maps' cells
        // included (reading a tile map back gives each collision cell the drawn tile's
        // number, used where a tile is shown; the level's maps are built to that rule).
        const Bytes again = SaveBytes(*runner.GetGame());
        EXPECT_EQ(saved.size(), again.size());
        EXPECT_TRUE(saved == again) << FirstDifference(saved, again);
        // A damaged saved game is refused with one line and leaves the level as it was (the
        // frames below play on from the game the refusal restored).
        testing::internal::CaptureStderr();
        EXPECT_FALSE(
            LoadBytes(*runner.GetGame(), Bytes(saved.begin(), saved.begin() + static_cast<long>(saved.size() / 2))));
        const std::string refused = testing::internal::GetCapturedStderr();
        EXPECT_EQ(1, std::count(refused.begin(), refused.end(), '\n')) << refused;
        const Bytes afterRefused = SaveBytes(*runner.GetGame());
        EXPECT_TRUE(again == afterRefused) << FirstDifference(again, afterRefused);
        // A load waits for the player to let go of the mouse and keys; this run goes on with
        // the input of one that never stopped, buttons held across the save. (A save taken
        // while the devices still wait after a level change could not hand them over.)
        ASSERT_FALSE(devices.settling) << "the devices still wait for the player to let go at the save";
        HandOverDevices(*runner.GetGame(), devices);
        std::size_t index = 0;
        while (runner.Step()) {
            const uint64_t digest = FrameDigest(*runner.GetGame());
            if (firstParted < 0 && (index >= wholeFrames.size() || digest != wholeFrames[index])) {
                firstParted = runner.GetFrame() - 1;
                resumedAtParting = DescribeObjects(*runner.GetGame());
            }
            ++index;
        }
        EXPECT_EQ(wholeFrames.size(), index);
        runner.PrintEnd();
    }
    if (firstParted >= 0) {
        // Where the two runs part, object by object: the uninterrupted run once more to there.
        std::ostringstream again;
        SimRunner runner(again);
        std::string error;
        ASSERT_TRUE(runner.Start(options, error)) << error;
        StartFromTheSameSettleMemory(runner);
        while (runner.GetFrame() <= firstParted && runner.Step()) {
        }
        ADD_FAILURE() << "the loaded game parts from the uninterrupted run at frame " << firstParted << ": "
                      << DifferentLines(DescribeObjects(*runner.GetGame()), resumedAtParting);
    }
    // Both end the run alike: the same wins and losses at the same frames, the same closing line.
    const std::string wholeEnd = Outcome(whole.str(), run.saveAt);
    EXPECT_NE(std::string::npos, wholeEnd.find("end frame=" + std::to_string(run.frames) + " ")) << whole.str();
    EXPECT_NE(std::string::npos, wholeEnd.find(" nan=0 ")) << whole.str();
    EXPECT_EQ(wholeEnd, Outcome(resumed.str(), run.saveAt));
}

INSTANTIATE_TEST_SUITE_P(AllLevels, LevelSave, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<LevelRun>& info) { return std::string(info.param.level); });

} // namespace
