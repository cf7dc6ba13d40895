// The closed-loop player's saved games: a try of a level it loses is undone by reading back a
// saved game it kept on the way, and it plays on with another plan. What it recorded is then
// the winning line from the level's start, and replayed from the start as a plain script it
// is the same game frame for frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "Saves_LevelBytes.h"
#include "Sim_Runner.h"
#include "framework/Orvane_Game.h"
#include "input/Input_Mouse.h"

namespace {

using namespace LevelBytes;

// The runner's report lines (level changes, flow, wins, losses, the end line), without the
// player's own lines about the bees it won with and the tries it took.
std::vector<std::string> RunnerLines(const std::string& output)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line))
        if ((line.rfind("frame ", 0) == 0 || line.rfind("end ", 0) == 0) && line.find(" bees ") == std::string::npos &&
            line.find(" attempts ") == std::string::npos)
            lines.push_back(line);
    return lines;
}

bool Has(const std::vector<std::string>& lines, const std::string& what)
{
    for (const std::string& line : lines)
        if (line.find(what) != std::string::npos)
            return true;
    return false;
}

// Level07 at seed 3: the first try loses (she dies some 4,300 frames in); a later try read
// back from a saved game wins within the suite's frame budget for the level.
TEST(AutoplayRetry, ALostTryReadBackAndWonRecordsALineThatReplaysFromTheStartToTheSameWin)
{
    EnsureSimRuntime();
    SimOptions options;
    options.level = "Level07";
    options.seed = 3;
    options.frames = 4700;
    options.autoplay = true;

    // The player's run. line[f] is what frame f of the line it is on shows; a read-back
    // takes the line back to the saved game's frame, and the game read back must show what
    // that frame showed when the game was saved.
    std::ostringstream played;
    std::vector<uint64_t> line;
    std::vector<InputEvent> recording;
    int attempts = 0;
    int readBacks = 0;
    {
        SimRunner runner(played);
        std::string error;
        ASSERT_TRUE(runner.Start(options, error)) << error;
        StartFromTheSameSettleMemory(runner);
        while (runner.Step()) {
            const int64_t frame = runner.GetFrame();
            const uint64_t digest = FrameDigest(*runner.GetGame());
            if (static_cast<size_t>(frame) <= line.size()) {
                ++readBacks;
                ASSERT_GE(frame, 1);
                EXPECT_EQ(line[static_cast<size_t>(frame - 1)], digest)
                    << "the game read back is not the game saved at frame " << frame;
                line.resize(static_cast<size_t>(frame - 1));
            }
            ASSERT_EQ(static_cast<size_t>(frame - 1), line.size());
            line.push_back(digest);
        }
        runner.PrintEnd();
        attempts = runner.GetAttempt();
        recording = runner.GetAutoplayer()->Recording();
    }
    const std::vector<std::string> playedLines = RunnerLines(played.str());
    ASSERT_GE(attempts, 2) << "the first try won: this seed no longer shows a try read back\n" << played.str();
    EXPECT_EQ(attempts - 1, readBacks);
    ASSERT_TRUE(Has(playedLines, " won Level07")) << played.str();
    // The lost tries are not told: the lines are the winning line's.
    EXPECT_FALSE(Has(playedLines, " lost ")) << played.str();
    // The winning try was read back in the middle of the level, with the swarm under way and
    // the buttons held, not at its start.
    const std::string told = " attempts " + std::to_string(attempts) + " Level07 from ";
    const size_t at = played.str().find(told);
    ASSERT_NE(std::string::npos, at) << played.str();
    const int64_t from = std::stoll(played.str().substr(at + told.size()));
    EXPECT_GT(from, 600) << played.str();

    // The recording, written as a script and read back, replayed from the level's start.
    SimOptions replay = options;
    replay.autoplay = false;
    std::string error;
    ASSERT_TRUE(ParseInputScript(FormatInputScript(recording), replay.events, error)) << error;
    std::ostringstream replayed;
    int64_t parted = -1;
    size_t frames = 0;
    {
        SimRunner runner(replayed);
        ASSERT_TRUE(runner.Start(replay, error)) << error;
        StartFromTheSameSettleMemory(runner);
        while (runner.Step()) {
            const uint64_t digest = FrameDigest(*runner.GetGame());
            if (parted < 0 && (frames >= line.size() || line[frames] != digest))
                parted = static_cast<int64_t>(frames);
            ++frames;
        }
        runner.PrintEnd();
    }
    EXPECT_EQ(line.size(), frames);
    EXPECT_EQ(-1, parted) << "the replay parts from the player's winning line at frame " << parted;
    EXPECT_EQ(playedLines, RunnerLines(replayed.str())) << replayed.str();
}

} // namespace
