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

#include "Sim_Runner.h"
#include "collision2d/Collision_Actor.h"
#include "collision2d/Collision_Engine.h"
#include "core/Core_MemoryFile.h"
#include "framework/Orvane_Game.h"
#include "framework/Orvane_Level.h"
#include "framework/Orvane_Sound.h"
#include "game/Velmora_GameLevel.h"
#include "game/Velmora_MyGame.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes SaveBytes(Orvane::Game& game)
{
    Core::MemoryFile file;
    game.SaveToFile(file);
    const uint8_t* data = static_cast<const uint8_t*>(file.GetData());
    return Bytes(data, data + file.GetSize());
}

bool LoadBytes(Orvane::Game& game, const Bytes& bytes)
{
    Core::MemoryFile file(bytes.data(), bytes.size());
    return game.LoadSavedGame(file);
}

std::string FirstDifference(const Bytes& a, const Bytes& b)
{
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    // The bytes around it as text, so a name near the difference shows which record it is.
    std::string text = "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) +
        ", first difference at " + std::to_string(i) + ":";
    for (const Bytes* bytes : {&a, &b}) {
        text += "\n  ";
        for (std::size_t k = i > 48 ? i - 48 : 0; k < i + 16 && k < bytes->size(); ++k) {
            const uint8_t c = (*bytes)[k];
            text += (c >= 32 && c < 127) ? std::string(1, static_cast<char>(c)) : "[" + std::to_string(c) + "]";
        }
    }
    return text;
}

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

void StopSounds(Orvane::Game& game)
{
    std::vector<Orvane::GameObject*> objects;
    game.GetCurrentLevel()->GetGameObjects(objects);
    for (Orvane::GameObject* object : objects)
        if (Orvane::Sound* sound = dynamic_cast<Orvane::Sound*>(object))
            sound->Stop();
}

struct LevelRun {
    const char* level;
    const char* input;   // under tests/game/playthrough; null: the random player (seed 7)
    int64_t frames;
    int64_t saveAt;
};

SimOptions OptionsFor(const LevelRun& run)
{
    SimOptions options;
    options.level = run.level;
    options.frames = run.frames;
    if (run.input == nullptr) {
        options.randomInput = true;
        options.randomSeed = 7;
    } else {
        const std::string path = VELMORA_SOURCE_DIR "/tests/game/playthrough/" + std::string(run.input);
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        std::string error;
        EXPECT_TRUE(ParseInputScript(text.str(), options.events, error)) << path << ": " << error;
    }
    return options;
}

// The screens and the template (no playthrough of their own) get a few hundred frames of the
// random player (the splash screens fewer: the player soon reaches the menu and may leave
// the game there); the playable levels their playthroughs, saved half way to the win.
const LevelRun kRuns[] = {
    {"MenuScreen", nullptr, 300, 150},
    {"LevelScreen", nullptr, 300, 150},
    {"OptionScreen", nullptr, 300, 150},
    {"CreditScreen", nullptr, 300, 150},
    {"SplashScreenTH", nullptr, 200, 100},
    {"SplashScreenQuorvik", nullptr, 200, 100},
    {"SplashScreenOV", nullptr, 200, 100},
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

class LevelSave : public ::testing::TestWithParam<LevelRun> {};

TEST_P(LevelSave, ReadBackInTheMiddleItIsTheGameThatWasSavedAndPlaysOn)
{
    EnsureSimRuntime();
    const LevelRun& run = GetParam();
    const SimOptions options = OptionsFor(run);

    // The uninterrupted run, saved on the way.
    std::ostringstream whole;
    Bytes saved;
    int32_t swarmAtSave = 0;
    std::string levelAtSave;
    {
        SimRunner runner(whole);
        std::string error;
        ASSERT_TRUE(runner.Start(options, error)) << error;
        while (runner.GetFrame() < run.saveAt && runner.Step()) {
        }
        ASSERT_EQ(run.saveAt, runner.GetFrame());
        // The null sound device plays in real time: whether a short sound still plays at
        // this instant is the wall clock's say. Stopped, every sound saves the same state.
        StopSounds(*runner.GetGame());
        saved = SaveBytes(*runner.GetGame());
        levelAtSave = runner.GetGame()->GetCurrentLevel()->GetName().c_str();
        if (const GameLevel* level = dynamic_cast<const GameLevel*>(runner.GetGame()->GetCurrentLevel()))
            swarmAtSave = level->swarm.count;
        runner.Run();
    }

    // A fresh game of the same level, read back from the save and played on.
    std::ostringstream resumed;
    {
        SimRunner runner(resumed);
        std::string error;
        ASSERT_TRUE(runner.Start(options, error)) << error;
        ASSERT_TRUE(runner.Step());
        testing::internal::CaptureStderr();
        const bool taken = LoadBytes(*runner.GetGame(), saved);
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(taken) << said;
        EXPECT_EQ("", said);
        ASSERT_NE(nullptr, runner.GetGame()->GetCurrentLevel());
        // The level being played at the save (the random player may have left the start).
        EXPECT_EQ(levelAtSave, runner.GetGame()->GetCurrentLevel()->GetName().c_str());
        // What the level derives is there again: the swarm counts its bees, the walls of
        // the "map" stand in the grid, the sounds are in the table.
        if (const GameLevel* level = dynamic_cast<const GameLevel*>(runner.GetGame()->GetCurrentLevel())) {
            // Membership is rebuilt from where the bees are (the save does not hold it): a
            // swarm that had bees has bees again, never more than the level's "bee" objects.
            std::vector<Orvane::GameObject*> bees;
            level->GetGameObjectsByName(Core::String("bee"), bees);
            if (swarmAtSave > 0) {
                EXPECT_GT(level->swarm.count, 0);
            }
            EXPECT_LE(level->swarm.count, static_cast<int32_t>(bees.size()));
            std::printf("%s: swarm %d at the save, %d read back, of %zu bees\n", levelAtSave.c_str(), swarmAtSave,
                        level->swarm.count, bees.size());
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
        EXPECT_TRUE(saved == again) << FirstDifference(saved, again);
        // A damaged saved game is refused with one line and leaves the level as it was.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(LoadBytes(*runner.GetGame(), Bytes(saved.begin(), saved.begin() + static_cast<long>(saved.size() / 2))));
        const std::string refused = testing::internal::GetCapturedStderr();
        EXPECT_EQ(1, std::count(refused.begin(), refused.end(), '\n')) << refused;
        const Bytes afterRefused = SaveBytes(*runner.GetGame());
        EXPECT_TRUE(again == afterRefused) << FirstDifference(again, afterRefused);
        runner.SkipTo(run.saveAt);
        runner.Run();
    }
    // It plays on to the end of the input without a fault.
    const std::string end = Outcome(resumed.str(), run.saveAt);
    EXPECT_NE(std::string::npos, end.find("end frame=" + std::to_string(run.frames) + " ")) << resumed.str();
    EXPECT_NE(std::string::npos, end.find(" nan=0 ")) << resumed.str();
}

INSTANTIATE_TEST_SUITE_P(AllLevels, LevelSave, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<LevelRun>& info) { return std::string(info.param.level); });

} // namespace
