// AStarGraphFinder on the 128 x 128 grid: a cross-map route through a walled map and the
// worst case (a goal outside the grid: every cell is expanded once), next to a textbook
// binary-heap grid A* (lazy deletion, re-parenting) over the same moves and costs.

#include "game/navigation/Game_AStarGraphFinder.h"
#include "game/navigation/Game_GraphNode.h"
#include "game/navigation/Game_WalkabilityGrid.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <queue>
#include <random>
#include <vector>

namespace {

// Benchmarks AStarGraphFinder on a walled random map and on an open map with an unreachable goal,
// next to a textbook binary-heap A* over the same moves and step costs from GraphNode. RunFinder
// and RunTextbook both return a positive count of expansions when the goal is reached and the
// negated count when it is not. The maze benchmarks skip themselves on a negative result. The
// unreachable benchmarks instead report the negated value, so their expansions counter reads
// positive. kSize is the grid's side in cells.
constexpr int kSize = WalkabilityGrid::kSize;

// Random wall bars (a seeded mix of horizontal and vertical runs) over about a quarter of
// the map, with the corners kept clear.
std::unique_ptr<WalkabilityGrid> MakeMaze()
{
    auto grid = std::make_unique<WalkabilityGrid>();
    std::mt19937 rng(2026);
    for (int bar = 0; bar < 300; ++bar) {
        const int x = static_cast<int>(rng() % kSize), y = static_cast<int>(rng() % kSize);
        const int length = 3 + static_cast<int>(rng() % 12);
        const bool horizontal = (rng() & 1) != 0;
        for (int i = 0; i < length; ++i)
            grid->SetCell(horizontal ? x + i : x, horizontal ? y : y + i, 1);
    }
    // Clearing a 6 x 6 block in two opposite corners keeps the start (2, 2) and goal (kSize-3,
    // kSize-3) used below open, whatever bars landed there.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            grid->SetCell(x, y, 0);
            grid->SetCell(kSize - 1 - x, kSize - 1 - y, 0);
        }
    return grid;
}

int RunFinder(const WalkabilityGrid* grid, int sx, int sy, int gx, int gy, PathWaypointList& path)
{
    AStarGraphFinder finder(grid);
    finder.SetStartAndGoal(sx, sy, gx, gy);
    SearchState state;
    int steps = 0;
    // Each SearchStep that returns Searching counts as one step. The loop ends on the first other
    // state, and the sign of the result records whether that state was Found.
    while ((state = finder.SearchStep()) == SearchState::Searching)
        ++steps;
    // BuildPath runs after every search, found or not, so its cost is part of each timed run.
    path.clear();
    finder.BuildPath(path, 64.0f, gx * 64.0f + 32.0f, gy * 64.0f + 32.0f, 0.5f);
    return state == SearchState::Found ? steps : -steps;
}

// The textbook search: decrease-key by pushing again and skipping stale entries.
int RunTextbook(const WalkabilityGrid* grid, int sx, int sy, int gx, int gy, std::vector<int>& path)
{
    struct Entry {
        int f, g, cell;
        // std::priority_queue pops its largest element, so the reversed comparison makes it pop
        // the smallest f first.
        bool operator<(const Entry& o) const { return f > o.f; }
    };
    // The buffers are static so repeated calls reuse one allocation. best and closed are reset on
    // each call, while parent needs no reset because it is only read along links written in this
    // call.
    static std::vector<int> best(kSize * kSize), parent(kSize * kSize);
    static std::vector<char> closed(kSize * kSize);
    std::fill(best.begin(), best.end(), 1 << 30);
    std::fill(closed.begin(), closed.end(), 0);
    std::priority_queue<Entry> open;
    const int start = sy * kSize + sx;
    best[start] = 0;
    parent[start] = -1;
    open.push({0, 0, start});
    int expansions = 0;
    while (!open.empty()) {
        const Entry e = open.top();
        open.pop();
        // A cell pushed several times, once per improvement of its cost, leaves stale entries
        // behind. Only the first pop, the cheapest, is expanded.
        if (closed[e.cell])
            continue;
        closed[e.cell] = 1;
        const int x = e.cell % kSize, y = e.cell / kSize;
        // The goal is tested when it is popped, not when it is pushed, so the returned count
        // leaves out the goal's own pop.
        if (x == gx && y == gy) {
            path.clear();
            // The path is collected from the goal back to the start, ending at the -1 parent that
            // was set on the start.
            for (int c = e.cell; c != -1; c = parent[c])
                path.push_back(c);
            return expansions;
        }
        ++expansions;
        const unsigned dirs = GraphNode::OpenDirections(grid, x, y);
        for (int i = 0; i < GraphNode::kDirections; ++i) {
            if (!(dirs & (1u << i)))
                continue;
            const int nx = x + GraphNode::kStepX[i], ny = y + GraphNode::kStepY[i];
            const int n = ny * kSize + nx;
            const int g = e.g + GraphNode::kStepCost[i];
            // An entry is pushed only for a strictly cheaper g. Equal-cost routes keep the parent
            // they reached first.
            if (closed[n] || g >= best[n])
                continue;
            best[n] = g;
            parent[n] = e.cell;
            open.push({g + std::abs(gx - nx) + std::abs(gy - ny), g, n});
        }
    }
    return -expansions;
}

void BM_Finder_MazeCrossing(benchmark::State& state)
{
    const auto grid = MakeMaze();
    PathWaypointList path;
    int steps = 0;
    for (auto _ : state) {
        steps = RunFinder(grid.get(), 2, 2, kSize - 3, kSize - 3, path);
        benchmark::DoNotOptimize(path.size());
    }
    if (steps < 0)
        state.SkipWithError("maze route not found");
    state.counters["expansions"] = steps;
    state.counters["waypoints"] = static_cast<double>(path.size());
}

void BM_Textbook_MazeCrossing(benchmark::State& state)
{
    const auto grid = MakeMaze();
    std::vector<int> path;
    int steps = 0;
    for (auto _ : state) {
        steps = RunTextbook(grid.get(), 2, 2, kSize - 3, kSize - 3, path);
        benchmark::DoNotOptimize(path.size());
    }
    if (steps < 0)
        state.SkipWithError("maze route not found");
    state.counters["expansions"] = steps;
    state.counters["waypoints"] = static_cast<double>(path.size());
}

void BM_Finder_UnreachableOpenGrid(benchmark::State& state)
{
    WalkabilityGrid grid;
    PathWaypointList path;
    int steps = 0;
    for (auto _ : state) {
        // The goal lies beyond the grid, so the search runs out of open cells and RunFinder
        // returns a negative step count.
        steps = RunFinder(&grid, 64, 64, 200, 200, path);
        benchmark::DoNotOptimize(steps);
    }
    state.counters["expansions"] = -steps;
}

void BM_Textbook_UnreachableOpenGrid(benchmark::State& state)
{
    WalkabilityGrid grid;
    grid.SetCell(127, 127, 1);  // the textbook form needs the goal on the grid: a walled goal
    std::vector<int> path;
    int steps = 0;
    for (auto _ : state) {
        steps = RunTextbook(&grid, 64, 64, 127, 127, path);
        benchmark::DoNotOptimize(steps);
    }
    state.counters["expansions"] = -steps;
}

BENCHMARK(BM_Finder_MazeCrossing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Textbook_MazeCrossing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Finder_UnreachableOpenGrid)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Textbook_UnreachableOpenGrid)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
