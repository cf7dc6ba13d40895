// Two games in one process: each built on the game's own levels, stepped in turn with its
// seed and input, must play exactly as it plays alone. Nothing one game keeps (identifiers,
// counters, the generator's sequence, the listener, the current level, scene graph, HUD or
// input devices) may leak into the other. A run is compared by its whole report (level
// changes, flow, wins, losses, the end line) and by the saved game it leaves, byte for byte.
#include "TestSupport_Bytes.h"
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Sim_Runner.h"
#include "core/Core_MemoryFile.h"
#include "framework/Orvane_Game.h"
#include "framework/Orvane_GameContext.h"
#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_Level.h"
#include "framework/Orvane_Sound.h"
#include "game/Velmora_MyGame.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Run {
    const char* level; // empty: the game's own start (the first splash screen)
    const char* input; // under tests/game/playthrough
    uint32_t seed;
    int64_t frames;
};

SimOptions OptionsFor(const Run& run)
{
    SimOptions options;
    options.level = run.level;
    options.seed = run.seed;
    options.frames = run.frames;
    const std::string path = VELMORA_SOURCE_DIR "/tests/game/playthrough/" + std::string(run.input);
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    EXPECT_TRUE(ParseInputScript(text.str(), options.events, error)) << path << ": " << error;
    EXPECT_FALSE(options.events.empty()) << path;
    return options;
}

// How a run ended: its report and the game it leaves as a saved game. The null sound device
// plays in real time, so whether a short sound still plays is the wall clock's say: every
// sound is stopped first, so that a stopped sound saves the same state in every run.
struct Ending {
    std::string report;
    Bytes saved;
};

Ending EndOf(SimRunner& runner, std::ostringstream& out)
{
    Orvane::Game& game = *runner.GetGame();
    // Between frames the game that ran last is current: this one is made so while its
    // sounds stop (their engine's context) and it saves.
    Orvane::GameScope scope(&game);
    if (Orvane::Level* level = game.GetCurrentLevel()) {
        std::vector<Orvane::GameObject*> objects;
        level->GetGameObjects(objects);
        for (Orvane::GameObject* object : objects)
            if (Orvane::Sound* sound = dynamic_cast<Orvane::Sound*>(object))
                sound->Stop();
    }
    Core::MemoryFile file;
    game.SaveToFile(file);
    const uint8_t* data = static_cast<const uint8_t*>(file.GetData());
    runner.PrintEnd();
    return Ending {out.str(), Bytes(data, data + file.GetSize())};
}

Ending Alone(const Run& run)
{
    std::ostringstream out;
    SimRunner runner(out);
    std::string error;
    EXPECT_TRUE(runner.Start(OptionsFor(run), error)) << error;
    while (runner.Step()) {
    }
    EXPECT_EQ(run.frames, runner.GetFrame());
    return EndOf(runner, out);
}

struct Pair {
    const char* name;
    Run first;
    Run second;
};

void PrintTo(const Pair& pair, std::ostream* out)
{
    *out << pair.name;
}

using TestSupport::FirstDifference;

// Twins (the same level, seed and input) and two different games: a shared value shows in
// the twins as a sequence drawn twice as fast, in the pair as one game's state in the other.
// The whole-game script walks the splash screens, the menus and into the first level, so its
// run changes level and flow several times.
const Pair kPairs[] = {
    {"Level01Twins", {"Level01", "Level01.input", 1, 900}, {"Level01", "Level01.input", 1, 900}},
    {"WholeGameBesideLevel02", {"", "WholeGame.input", 1, 1500}, {"Level02", "Level02.input", 5, 1500}},
};

class TwoGames : public ::testing::TestWithParam<Pair> { };

TEST_P(TwoGames, EachPlaysSideBySideAsItPlaysAlone)
{
    EnsureSimRuntime();
    const Pair& pair = GetParam();
    const Ending aloneFirst = Alone(pair.first);
    const Ending aloneSecond = Alone(pair.second);
    // A run that leaves no level or no report would compare nothing.
    ASSERT_NE(std::string::npos, aloneFirst.report.find(" level "));
    ASSERT_NE(std::string::npos, aloneSecond.report.find(" level "));
    ASSERT_FALSE(aloneFirst.saved.empty());

    std::ostringstream outFirst, outSecond;
    {
        SimRunner first(outFirst);
        SimRunner second(outSecond);
        std::string error;
        ASSERT_TRUE(first.Start(OptionsFor(pair.first), error)) << error;
        ASSERT_TRUE(second.Start(OptionsFor(pair.second), error)) << error;
        ASSERT_NE(first.GetGame(), second.GetGame());
        bool on = true;
        while (on) {
            const bool a = first.Step();
            const bool b = second.Step();
            on = a || b;
        }
        EXPECT_EQ(pair.first.frames, first.GetFrame());
        EXPECT_EQ(pair.second.frames, second.GetFrame());
        const Ending sideFirst = EndOf(first, outFirst);
        const Ending sideSecond = EndOf(second, outSecond);
        EXPECT_EQ(aloneFirst.report, sideFirst.report);
        EXPECT_EQ(aloneSecond.report, sideSecond.report);
        EXPECT_TRUE(aloneFirst.saved == sideFirst.saved) << FirstDifference(aloneFirst.saved, sideFirst.saved);
        EXPECT_TRUE(aloneSecond.saved == sideSecond.saved) << FirstDifference(aloneSecond.saved, sideSecond.saved);
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, TwoGames, ::testing::ValuesIn(kPairs),
                         [](const ::testing::TestParamInfo<Pair>& info) { return std::string(info.param.name); });

} // namespace
