// The closed-loop player of the headless runner: its route planner on small grids, its wins on
// seeds other than the recorded scripts' one, and its recordings, which must replay its run.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Sim_Autoplayer.h"
#include "TestSupport_Command.h"

namespace {

using Grid = Autoplayer::Grid;
using Cell = Autoplayer::Cell;

// Rows top to bottom as drawn; '#' a wall. Row 0 of the text is the grid's highest row.
Grid Parse(const std::vector<std::string>& rows)
{
    Grid g;
    g.rows = static_cast<int>(rows.size());
    g.columns = static_cast<int>(rows.front().size());
    g.blocked.assign(static_cast<size_t>(g.columns * g.rows), 0);
    for (int r = 0; r < g.rows; ++r)
        for (int x = 0; x < g.columns; ++x)
            g.blocked[static_cast<size_t>((g.rows - 1 - r) * g.columns + x)] =
                rows[static_cast<size_t>(r)][static_cast<size_t>(x)] == '#';
    return g;
}

struct RouteCase {
    const char* name;
    std::vector<std::string> rows;
    Cell from, to;
    bool reachable;
};

class RoutePlanner : public ::testing::TestWithParam<RouteCase> { };

TEST_P(RoutePlanner, RoutesOverFreeCellsOnlyAndNeverCutsACorner)
{
    const RouteCase& c = GetParam();
    const Grid g = Parse(c.rows);
    const std::vector<Cell> route = Autoplayer::PlanRoute(g, c.from, c.to);
    ASSERT_EQ(c.reachable, !route.empty());
    if (route.empty())
        return;
    EXPECT_EQ(c.to, route.back());
    for (size_t i = 0; i < route.size(); ++i) {
        EXPECT_FALSE(g.Blocked(route[i].x, route[i].y)) << c.name << ": step " << i << " is a wall";
        if (i == 0)
            continue;
        const int dx = route[i].x - route[i - 1].x, dy = route[i].y - route[i - 1].y;
        EXPECT_TRUE(std::abs(dx) <= 1 && std::abs(dy) <= 1 && (dx != 0 || dy != 0)) << c.name << ": a jump at " << i;
        // A diagonal step between two walls' corners would drag the swarm into them.
        if (dx != 0 && dy != 0) {
            EXPECT_FALSE(g.Blocked(route[i - 1].x + dx, route[i - 1].y)) << c.name << ": a corner cut at " << i;
            EXPECT_FALSE(g.Blocked(route[i - 1].x, route[i - 1].y + dy)) << c.name << ": a corner cut at " << i;
        }
    }
}

const RouteCase kRoutes[] = {
    {"ThroughTheOnlyGap", {"#######", "#..#..#", "#..#..#", "#.....#", "#######"}, {1, 3}, {5, 3}, true},
    {"DiagonalBetweenCornersIsRefused", {"####", "#.##", "##.#", "####"}, {1, 2}, {2, 1}, false},
    {"GoalWalledIn", {"#######", "#..#..#", "#..#..#", "#######"}, {1, 1}, {5, 1}, false},
    {"GoalInAWall", {"#####", "#...#", "#####"}, {1, 1}, {4, 1}, false},
    // A swarm pushed into a wall cell starts from the free cell beside it.
    {"StartInAWall", {"#####", "#...#", "#####"}, {0, 1}, {3, 1}, true},
    {"StartIsGoal", {"###", "#.#", "###"}, {1, 1}, {1, 1}, true},
};

INSTANTIATE_TEST_SUITE_P(Grids, RoutePlanner, ::testing::ValuesIn(kRoutes),
                         [](const ::testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.name); });

TEST(RoutePlannerCost, KeepsToTheMiddleOfAWidePassageRatherThanAlongItsWall)
{
    // A passage five cells high: the straight route along the bottom wall is as short as the
    // one through the middle, but the swarm veers off walls, so the middle is the way.
    const Grid g = Parse({"############", "#..........#", "#..........#", "#..........#", "#..........#",
                          "#..........#", "############"});
    const std::vector<Cell> route = Autoplayer::PlanRoute(g, Cell {1, 1}, Cell {10, 1});
    ASSERT_FALSE(route.empty());
    int awayFromWall = 0;
    for (const Cell& c : route)
        awayFromWall += c.y >= 2 ? 1 : 0;
    EXPECT_GT(awayFromWall, static_cast<int>(route.size()) / 2);
}

std::vector<std::string> Lines(const std::string& output, const char* what)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line))
        if (line.find(what) != std::string::npos)
            lines.push_back(line);
    return lines;
}

struct AutoplayCase {
    const char* level;
    const char* next;
    int seed;
    int frames;
};

class AutoplayWins : public ::testing::TestWithParam<AutoplayCase> { };

// Seeds other than the recorded scripts' seed 1: the player reads the game, so a different
// draw of the guards' patrols or the swarm's spread does not undo the win.
TEST_P(AutoplayWins, WinsTheLevelAndGoesOnToTheNext)
{
    const AutoplayCase& c = GetParam();
    int status = 0;
    const std::string output =
        TestSupport::RunCommand("ALSOFT_DRIVERS=null ./velmora_sim --autoplay --level " + std::string(c.level) +
                                    " --seed " + std::to_string(c.seed) + " --frames " + std::to_string(c.frames),
                                status);
    ASSERT_EQ(0, status) << output;
    EXPECT_TRUE(Lines(output, " lost ").empty()) << output;
    ASSERT_EQ(1u, Lines(output, std::string(" won " + std::string(c.level)).c_str()).size()) << output;
    // The last levels go on to none: the game stays in them after the win.
    if (c.next != nullptr) {
        EXPECT_EQ(1u, Lines(output, std::string(" level " + std::string(c.next)).c_str()).size()) << output;
    }
    // The player tells the swarm it won with: a win with no bee left is no win.
    const std::vector<std::string> bees = Lines(output, " bees ");
    ASSERT_EQ(1u, bees.size()) << output;
    int64_t frame = 0;
    int count = 0;
    char name[64] = {};
    ASSERT_EQ(3, std::sscanf(bees[0].c_str(), "frame %ld bees %d %63s", &frame, &count, name)) << bees[0];
    EXPECT_STREQ(c.level, name);
    EXPECT_GT(count, 0);
}

// Level04's recorded script once held only at seed 1; Level05 is the first of the queen's levels;
// in Level06 the guards and turrets see her and her hives.
// Level02 within 1,000 frames: of its three generators only the one beside the door in front of
// the destination opens the way, and the other two lie behind turrets and guards; a player
// that stings them first (the nearest or the cheapest to reach) takes over 1,300 frames or
// loses the swarm on the way.
INSTANTIATE_TEST_SUITE_P(Seeds, AutoplayWins,
                         ::testing::Values(AutoplayCase {"Level02", "Level03", 6, 1000},
                                           AutoplayCase {"Level04", "Level05", 4, 2000},
                                           AutoplayCase {"Level05", "Level06", 7, 3200},
                                           AutoplayCase {"Level06", nullptr, 5, 4500}),
                         [](const ::testing::TestParamInfo<AutoplayCase>& info) {
                             return std::string(info.param.level) + "Seed" + std::to_string(info.param.seed);
                         });

// What the player pressed, written as a script and replayed, is the same game: every line the
// runner prints (wins, level changes, the closing state with the swarm's count and centre).
TEST(AutoplayRecording, ReplaysAsTheSameRun)
{
    char path[] = "/tmp/velmora_autoplay_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    int status = 0;
    const std::string common = "ALSOFT_DRIVERS=null ./velmora_sim --level Tutorial01 --seed 3 --frames 800";
    const std::string played =
        TestSupport::RunCommand(common + " --autoplay --record '" + std::string(path) + "'", status);
    ASSERT_EQ(0, status) << played;
    std::ifstream file(path);
    std::stringstream script;
    script << file.rdbuf();
    EXPECT_NE(script.str().find(" down MouseLeft"), std::string::npos) << script.str().substr(0, 400);
    const std::string replayed = TestSupport::RunCommand(common + " --input '" + std::string(path) + "'", status);
    std::remove(path);
    ASSERT_EQ(0, status) << replayed;
    std::vector<std::string> expected = Lines(played, "frame");
    // The player's own reports of the win and of the tries it took are not the runner's.
    std::vector<std::string> kept;
    for (const std::string& line : expected)
        if (line.find(" bees ") == std::string::npos && line.find(" attempts ") == std::string::npos)
            kept.push_back(line);
    EXPECT_FALSE(Lines(played, " won Tutorial01").empty()) << played;
    EXPECT_EQ(kept, Lines(replayed, "frame"));
    EXPECT_EQ(Lines(played, "end frame="), Lines(replayed, "end frame="));
}

TEST(AutoplayArguments, RecordingNeedsThePlayerAndThePlayerNeedsNoScript)
{
    for (const char* args : {"--record /tmp/x.input", "--autoplay --random-input 3"}) {
        int status = 0;
        const std::string output =
            TestSupport::RunCommand("ALSOFT_DRIVERS=null ./velmora_sim --frames 1 " + std::string(args), status);
        EXPECT_NE(0, status) << args << "\n" << output;
        EXPECT_NE(output.find("velmora_sim:"), std::string::npos) << output;
    }
}

} // namespace
