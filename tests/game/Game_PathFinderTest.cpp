#include "game/navigation/Game_AStarGraphFinder.h"
#include "game/navigation/Game_GraphNode.h"
#include "game/navigation/Game_GridCellQuery.h"
#include "game/navigation/Game_WalkabilityGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// A picture of part of the grid: the first line is row oy, the first column ox.
// '.' free, '#' wall, 'S' start, 'G' goal (free), 'o' a cell the path must pass, 'X'
// the goal on a wall.
struct Picture {
    int ox;
    int oy;
    std::vector<std::string> rows;
};

struct Scene {
    std::unique_ptr<WalkabilityGrid> grid = std::make_unique<WalkabilityGrid>();
    int sx = 0, sy = 0, gx = 0, gy = 0;
};

Scene Load(const Picture& p)
{
    Scene scene;
    for (int r = 0; r < static_cast<int>(p.rows.size()); ++r) {
        for (int c = 0; c < static_cast<int>(p.rows[r].size()); ++c) {
            const int x = p.ox + c, y = p.oy + r;
            switch (p.rows[r][c]) {
            case '#': scene.grid->SetCell(x, y, 1); break;
            case 'X': scene.grid->SetCell(x, y, 1); scene.gx = x; scene.gy = y; break;
            case 'S': scene.sx = x; scene.sy = y; break;
            case 'G': scene.gx = x; scene.gy = y; break;
            default: break;
            }
        }
    }
    return scene;
}

struct Search {
    SearchState state;
    int steps;
    PathWaypointList path;
};

Search RunSearch(const WalkabilityGrid* grid, int sx, int sy, int gx, int gy, float targetX, float targetY)
{
    AStarGraphFinder finder(grid);
    finder.SetStartAndGoal(sx, sy, gx, gy);
    Search s{SearchState::Searching, 0, {}};
    while ((s.state = finder.SearchStep()) == SearchState::Searching)
        ++s.steps;
    finder.BuildPath(s.path, 64.0f, targetX, targetY, 0.5f);
    return s;
}

// The picture with the found path drawn in: 'o' on every cell between start and goal.
std::vector<std::string> Drawn(const Picture& p, const PathWaypointList& path)
{
    std::vector<std::string> rows = p.rows;
    for (std::string& row : rows)
        std::replace(row.begin(), row.end(), 'o', '.');
    for (std::size_t i = 1; i + 1 < path.size(); ++i) {
        const int c = static_cast<int>(path[i].x) / 64 - p.ox;
        const int r = static_cast<int>(path[i].y) / 64 - p.oy;
        if (r >= 0 && r < static_cast<int>(rows.size()) && c >= 0 && c < static_cast<int>(rows[r].size()))
            rows[r][c] = 'o';
        else
            rows.push_back("off the picture: " + std::to_string(c) + "," + std::to_string(r));
    }
    return rows;
}

void ExpectPath(const Picture& p)
{
    const Scene scene = Load(p);
    const Search s = RunSearch(scene.grid.get(), scene.sx, scene.sy, scene.gx, scene.gy, scene.gx * 64.0f + 32.0f,
                         scene.gy * 64.0f + 32.0f);
    ASSERT_EQ(s.state, SearchState::Found);
    ASSERT_FALSE(s.path.empty());
    EXPECT_EQ(s.path.front().x, scene.sx * 64.0f + 32.0f);
    EXPECT_EQ(s.path.front().y, scene.sy * 64.0f + 32.0f);
    EXPECT_EQ(s.path.back().x, scene.gx * 64.0f + 32.0f);
    EXPECT_EQ(s.path.back().y, scene.gy * 64.0f + 32.0f);
    const std::vector<std::string> drawn = Drawn(p, s.path);
    std::string got, want;
    for (const std::string& r : drawn)
        got += r + "\n";
    for (const std::string& r : p.rows)
        want += r + "\n";
    EXPECT_EQ(got, want);
}

TEST(WalkabilityGrid, CellsOutsideTheGridReadAsFreeAndIgnoreWrites)
{
    WalkabilityGrid grid;
    grid.SetCell(3, 4, 7);
    grid.SetCell(200, 3, 1);
    grid.SetCell(-1, 5, 1);
    grid.SetCell(127, 127, 2);
    EXPECT_EQ(grid.GetCell(3, 4), 7);
    EXPECT_TRUE(grid.IsBlocked(3, 4));
    EXPECT_EQ(grid.GetCell(127, 127), 2);
    EXPECT_EQ(grid.GetCell(128, 0), 0);
    EXPECT_EQ(grid.GetCell(-1, 5), 0);
    EXPECT_EQ(grid.GetCell(200, 3), 0);
    EXPECT_FALSE(grid.IsBlocked(-1, 5));
    EXPECT_FALSE(grid.IsBlocked(128, 0));
    EXPECT_EQ(grid.GetSize(), 128);
}

TEST(GraphNode, GeneratesNeighboursOnceUnderTheStricterDiagonalRule)
{
    WalkabilityGrid grid;
    GraphNode open(&grid, 10, 10);
    EXPECT_TRUE(open.GenerateNeighbours());
    ASSERT_EQ(open.neighbours.size(), 8u);
    const int wantX[8] = {9, 10, 11, 11, 11, 10, 9, 9};
    const int wantY[8] = {11, 11, 11, 10, 9, 9, 9, 10};
    const int wantCost[8] = {14, 10, 14, 10, 14, 10, 14, 10};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(open.neighbours[i].x, wantX[i]) << i;
        EXPECT_EQ(open.neighbours[i].y, wantY[i]) << i;
        EXPECT_EQ(open.neighbours[i].stepCost, wantCost[i]) << i;
    }
    grid.SetCell(9, 10, 1);
    EXPECT_TRUE(open.GenerateNeighbours());
    EXPECT_EQ(open.neighbours.size(), 8u);  // generated once only

    // A wall two cells away still forbids the diagonal step whose target touches it:
    // (12, 11) blocks the step to (11, 11) and (12, 9) the step to (11, 9).
    WalkabilityGrid walls;
    walls.SetCell(12, 11, 1);
    walls.SetCell(12, 9, 1);
    GraphNode near(&walls, 10, 10);
    near.GenerateNeighbours();
    EXPECT_EQ(near.neighbours.size(), 6u);
    for (const GraphNode& n : near.neighbours)
        EXPECT_FALSE(n.x == 11 && n.y != 10) << n.x << "," << n.y;

    // At the corner of the grid only the three steps inside remain.
    GraphNode corner(&grid, 0, 0);
    EXPECT_TRUE(corner.GenerateNeighbours());
    EXPECT_EQ(corner.neighbours.size(), 3u);
    GraphNode noGrid(nullptr, 5, 5);
    EXPECT_FALSE(noGrid.GenerateNeighbours());
}

TEST(GraphNode, NeighbourRuleHoldsEverywhereOnARandomGrid)
{
    // The rule as stated, cell by cell, against the finder's form, edges included.
    std::mt19937 rng(77);
    WalkabilityGrid grid;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            if (rng() % 4 == 0)
                grid.SetCell(x, y, 1 + static_cast<int>(rng() % 3));
    for (int y = -1; y <= 128; ++y) {
        for (int x = -1; x <= 128; ++x) {
            unsigned want = 0;
            for (int i = 0; i < 8; ++i) {
                const int nx = x + GraphNode::kStepX[i], ny = y + GraphNode::kStepY[i];
                bool ok = !grid.IsBlocked(nx, ny);
                if (i % 2 == 0)
                    ok = ok && !grid.IsBlocked(nx, ny + 1) && !grid.IsBlocked(nx + 1, ny) && !grid.IsBlocked(nx, ny - 1)
                         && !grid.IsBlocked(nx - 1, ny);
                ok = ok && nx >= 0 && nx < 128 && ny >= 0 && ny < 128;
                if (ok)
                    want |= 1u << i;
            }
            ASSERT_EQ(GraphNode::OpenDirections(&grid, x, y), want) << x << "," << y;
        }
    }
}

TEST(AStarGraphFinder, StartInTheGoalCellIsFoundAtOnce)
{
    WalkabilityGrid grid;
    const Search s = RunSearch(&grid, 3, 4, 3, 4, 230.0f, 288.0f);
    EXPECT_EQ(s.state, SearchState::Found);
    EXPECT_EQ(s.steps, 0);
    ASSERT_EQ(s.path.size(), 1u);
    EXPECT_EQ(s.path[0].x, 224.0f);
    EXPECT_EQ(s.path[0].y, 288.0f);
    EXPECT_EQ(s.path[0].size, 64.0f);
    EXPECT_EQ(s.path[0].lookX, 256.0f);  // 32 towards the destination
    EXPECT_EQ(s.path[0].lookY, 288.0f);

    // A destination exactly on the centre gives a zero direction and no NaN.
    const Search centre = RunSearch(&grid, 3, 4, 3, 4, 224.0f, 288.0f);
    EXPECT_EQ(centre.path[0].direction.x, 0.0f);
    EXPECT_EQ(centre.path[0].lookX, 224.0f);
    EXPECT_FALSE(std::isnan(centre.path[0].lookY));

    // Even a blocked start on a blocked goal, or one outside the grid.
    grid.SetCell(3, 4, 1);
    EXPECT_EQ(RunSearch(&grid, 3, 4, 3, 4, 0, 0).state, SearchState::Found);
    EXPECT_EQ(RunSearch(&grid, -3, 200, -3, 200, 0, 0).path.size(), 1u);
}

TEST(AStarGraphFinder, FailsWithoutStartOrUnreachableGoal)
{
    WalkabilityGrid grid;
    AStarGraphFinder idle(&grid);
    EXPECT_EQ(idle.SearchStep(), SearchState::Failed);
    EXPECT_EQ(idle.GetState(), SearchState::Searching);  // unchanged
    PathWaypointList untouched(1);
    idle.BuildPath(untouched, 64.0f, 0, 0, 0.5f);
    EXPECT_EQ(untouched.size(), 1u);

    const Picture walledIn = {20, 20, {
        ".....",
        ".###.",
        ".#G#.",
        ".###.",
        "S....",
    }};
    const Scene a = Load(walledIn);
    const Search enclosed = RunSearch(a.grid.get(), a.sx, a.sy, a.gx, a.gy, 0, 0);
    EXPECT_EQ(enclosed.state, SearchState::Failed);
    EXPECT_TRUE(enclosed.path.empty());
    // Every other cell of the grid was expanded once.
    EXPECT_EQ(enclosed.steps, 128 * 128 - 9);

    const Picture blockedGoal = {0, 0, {"S..X"}};
    const Scene b = Load(blockedGoal);
    EXPECT_EQ(RunSearch(b.grid.get(), b.sx, b.sy, b.gx, b.gy, 0, 0).state, SearchState::Failed);
    EXPECT_EQ(RunSearch(b.grid.get(), 0, 0, 128, 5, 0, 0).state, SearchState::Failed);   // goal outside
    EXPECT_EQ(RunSearch(b.grid.get(), 0, 0, -1, 0, 0, 0).state, SearchState::Failed);
}

TEST(AStarGraphFinder, DiagonalNextToAWallGoesAroundByStraightSteps)
{
    // From (5, 5) to (6, 6): open, the diagonal is taken directly.
    ExpectPath({4, 4, {
        "....",
        ".S..",
        "..G.",
        "....",
    }});
    // Any blocked side neighbour of (6, 6) refuses the diagonal. Of the two straight
    // routes of equal cost, the one through the higher direction index (3: +x, before
    // 1: +y) is popped first.
    ExpectPath({4, 4, {
        "....",
        ".So.",
        "..G#",
        "....",
    }});
    ExpectPath({4, 4, {
        "....",
        ".So.",
        "..G.",
        "..#.",
    }});
    ExpectPath({4, 4, {
        "....",
        ".S#.",
        ".oG.",
        "....",
    }});
    ExpectPath({4, 4, {
        "....",
        ".So.",
        ".#G.",
        "....",
    }});
}

TEST(AStarGraphFinder, EqualCostsPopFirstInFirst)
{
    // After the start, the two neighbours with f 11 are (6, 5) (direction 3) and (5, 6)
    // (direction 1); direction 3 is handled first, so it comes out first.
    WalkabilityGrid grid;
    grid.SetCell(7, 6, 1);
    AStarGraphFinder finder(&grid);
    finder.SetStartAndGoal(5, 5, 6, 6);
    GraphNode node;
    EXPECT_FALSE(finder.GetCurrentNode(node));
    ASSERT_EQ(finder.SearchStep(), SearchState::Searching);
    ASSERT_TRUE(finder.GetCurrentNode(node));
    EXPECT_EQ(node.x, 5);
    EXPECT_EQ(node.g, 0);
    ASSERT_EQ(finder.SearchStep(), SearchState::Searching);
    finder.GetCurrentNode(node);
    EXPECT_EQ(node.x, 6);
    EXPECT_EQ(node.y, 5);
    EXPECT_EQ(node.f, 11);
    ASSERT_EQ(finder.SearchStep(), SearchState::Searching);
    finder.GetCurrentNode(node);
    EXPECT_EQ(node.x, 5);
    EXPECT_EQ(node.y, 6);
}

TEST(AStarGraphFinder, RoutesAroundWallsAndAlongTheGridEdge)
{
    // The grid's own edge bounds the search: nothing leaves row 0 or column 0.
    ExpectPath({0, 0, {
        "S#....",
        "o#.##.",
        "o#.#G.",
        "o#.#o.",
        "o..#oo",
        ".o.##o",
        "..oooo",
    }});
    // Into a pocket: the diagonal into (32, 33) is refused next to the wall above it.
    ExpectPath({30, 30, {
        "........",
        ".S......",
        ".o####..",
        ".oooo#..",
        "...#o#..",
        "...#G#..",
        "...#.#..",
        "........",
    }});
}

TEST(AStarGraphFinder, WaypointsRunFromStartCentreToGoalCentreLookingAhead)
{
    WalkabilityGrid grid;
    const float targetX = 10 * 64.0f + 5.0f, targetY = 2 * 64.0f + 40.0f;
    const Search s = RunSearch(&grid, 2, 2, 10, 2, targetX, targetY);
    ASSERT_EQ(s.state, SearchState::Found);
    ASSERT_EQ(s.path.size(), 9u);
    for (std::size_t i = 0; i < s.path.size(); ++i) {
        const PathWaypoint& w = s.path[i];
        EXPECT_EQ(w.x, (2 + static_cast<int>(i)) * 64.0f + 32.0f);
        EXPECT_EQ(w.y, 2 * 64.0f + 32.0f);
        const float dx = w.lookX - w.x, dy = w.lookY - w.y;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 32.0f, 1e-4f) << i;
        // Towards the destination.
        EXPECT_GE(dx * (targetX - w.x) + dy * (targetY - w.y), 0.0f) << i;
    }
}

// The path finder written the slow, literal way: a multimap as open set (equal keys keep
// their insertion order), maps as closed set and parent map, node lists from
// GraphNode::GenerateNeighbours taken from the back.
std::vector<std::pair<int, int>> LiteralSearch(const WalkabilityGrid* grid, int sx, int sy, int gx, int gy, bool& found)
{
    using Cell = std::pair<int, int>;
    std::multimap<int, GraphNode> open;
    std::map<Cell, bool> inOpen;
    std::map<Cell, GraphNode> closed;
    std::map<Cell, Cell> parent;
    GraphNode start(grid, sx, sy);
    open.emplace(0, start);
    inOpen[{sx, sy}] = true;
    found = false;
    while (!open.empty()) {
        GraphNode current = open.begin()->second;
        open.erase(open.begin());
        inOpen.erase({current.x, current.y});
        if (current.x == gx && current.y == gy) {
            found = true;
            std::vector<Cell> path = {{gx, gy}};
            Cell at = {gx, gy};
            for (auto it = parent.find(at); it != parent.end(); it = parent.find(at)) {
                at = it->second;
                path.insert(path.begin(), at);
                if (at == Cell(sx, sy))
                    break;
            }
            return path;
        }
        current.GenerateNeighbours();
        while (!current.neighbours.empty()) {
            GraphNode n = current.neighbours.back();
            current.neighbours.pop_back();
            const Cell cell = {n.x, n.y};
            if (closed.count(cell) || inOpen.count(cell))
                continue;
            parent.emplace(cell, Cell(current.x, current.y));
            n.g = current.g + n.stepCost;
            n.h = std::abs(gx - n.x) + std::abs(gy - n.y);
            n.f = n.g + n.h;
            open.emplace(n.f, n);
            inOpen[cell] = true;
        }
        closed.emplace(Cell(current.x, current.y), current);
    }
    return {};
}

TEST(AStarGraphFinder, MatchesTheLiteralSearchOnRandomGrids)
{
    std::mt19937 rng(1213);
    int foundCount = 0, failedCount = 0;
    for (int round = 0; round < 60; ++round) {
        WalkabilityGrid grid;
        const int density = 5 + static_cast<int>(rng() % 30);
        // A 40 x 40 patch of walls; the rest of the grid is open.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                if (static_cast<int>(rng() % 100) < density)
                    grid.SetCell(x, y, 1);
        const int sx = static_cast<int>(rng() % 40), sy = static_cast<int>(rng() % 40);
        const int gx = static_cast<int>(rng() % 40), gy = static_cast<int>(rng() % 40);
        bool found = false;
        const std::vector<std::pair<int, int>> literal = LiteralSearch(&grid, sx, sy, gx, gy, found);
        const Search fast = RunSearch(&grid, sx, sy, gx, gy, 0.0f, 0.0f);
        ASSERT_EQ(fast.state, found ? SearchState::Found : SearchState::Failed) << "round " << round;
        ASSERT_EQ(fast.path.size(), literal.size()) << "round " << round;
        for (std::size_t i = 0; i < literal.size(); ++i) {
            EXPECT_EQ(fast.path[i].x, literal[i].first * 64.0f + 32.0f) << "round " << round << " waypoint " << i;
            EXPECT_EQ(fast.path[i].y, literal[i].second * 64.0f + 32.0f) << "round " << round << " waypoint " << i;
        }
        (found ? foundCount : failedCount)++;
    }
    EXPECT_GT(foundCount, 10);
    EXPECT_GT(failedCount, 3);
}

TEST(GridCellQuery, ListsCellCentresInsideTheGridRowsOuter)
{
    WalkabilityGrid grid;
    const GridCellQuery query(&grid, 64.0f);
    std::vector<Math::Vector2D> list = {Math::Vector2D(-1, -1)};
    query.ListCellCentres(-1, 1, 126, 128, list);
    // Kept what was there; rows 126 and 127, columns 0 and 1.
    const std::vector<Math::Vector2D> want = {
        {-1, -1}, {32, 8096}, {96, 8096}, {32, 8160}, {96, 8160},
    };
    EXPECT_EQ(list, want);

    // Around (100, 100) with radius 40: the square 60..140 covers cells 0..2.
    list.clear();
    query.ListCellsAround(100.0f, 100.0f, 40.0f, list);
    ASSERT_EQ(list.size(), 9u);
    EXPECT_EQ(list.front(), Math::Vector2D(32, 32));
    EXPECT_EQ(list.back(), Math::Vector2D(160, 160));
    // Cells count down from the origin: -60 lies in cell -1, outside the grid, so the
    // square -60..20 x -30..50 lists only cell (0, 0).
    list.clear();
    query.ListCellsAround(-20.0f, 10.0f, 40.0f, list);
    EXPECT_EQ(list, std::vector<Math::Vector2D>({{32, 32}}));
    // A square just left of and below the origin lists nothing: it is not mirrored into
    // cell 0 as truncation would.
    list.clear();
    query.ListCellsAround(-40.0f, -40.0f, 20.0f, list);
    EXPECT_TRUE(list.empty());
    // A huge radius lists the whole grid once; a query without a cell size lists nothing.
    list.clear();
    query.ListCellsAround(0.0f, 0.0f, 1e30f, list);
    EXPECT_EQ(list.size(), 128u * 128u);
    list.clear();
    GridCellQuery().ListCellsAround(10.0f, 10.0f, 5.0f, list);
    EXPECT_TRUE(list.empty());
}

TEST(GridCellQuery, CountsCellsFromTheMapOrigin)
{
    WalkabilityGrid grid;
    // A map whose corner sits at (-815, -384): cell (0, 0) spans -815..-751 x -384..-320.
    const GridCellQuery query(&grid, 64.0f, -815.0f, -384.0f);
    struct Case {
        float x, y, radius;
        std::vector<Math::Vector2D> want;
    };
    const Case cases[] = {
        // Just inside the corner cell.
        {-810.0f, -380.0f, 1.0f, {{-783, -352}}},
        // On the boundary between cells 0 and 1 of x: -751 belongs to cell 1.
        {-751.0f, -352.0f, 0.0f, {{-719, -352}}},
        // Left of the origin: outside.
        {-820.0f, -352.0f, 2.0f, {}},
        // Straddling the origin's x: only the inside column is listed.
        {-815.0f, -352.0f, 10.0f, {{-783, -352}}},
    };
    for (const Case& c : cases) {
        std::vector<Math::Vector2D> list;
        query.ListCellsAround(c.x, c.y, c.radius, list);
        EXPECT_EQ(list, c.want) << "around (" << c.x << ", " << c.y << ") radius " << c.radius;
    }
}

TEST(AStarGraphFinder, BuildsWaypointsFromTheMapOrigin)
{
    WalkabilityGrid grid;
    AStarGraphFinder finder(&grid);
    finder.SetStartAndGoal(0, 0, 2, 0);
    SearchState state;
    while ((state = finder.SearchStep()) == SearchState::Searching) {
    }
    ASSERT_EQ(state, SearchState::Found);
    PathWaypointList path;
    finder.BuildPath(path, 64.0f, -600.0f, -352.0f, 0.5f, -815.0f, -384.0f);
    ASSERT_EQ(path.size(), 3u);
    EXPECT_EQ(path.front().x, -783.0f);
    EXPECT_EQ(path.front().y, -352.0f);
    EXPECT_EQ(path.back().x, -655.0f);
    // The look point is 32 units from the centre towards the target (straight along x).
    EXPECT_FLOAT_EQ(path.front().lookX, -751.0f);
    EXPECT_FLOAT_EQ(path.front().lookY, -352.0f);
}

TEST(WalkabilityGrid, RevisionCountsOnlyRealChanges)
{
    WalkabilityGrid grid;
    const std::uint32_t start = grid.GetRevision();
    grid.SetCell(3, 4, 0);       // already 0
    grid.SetCell(200, 3, 1);     // outside
    EXPECT_EQ(grid.GetRevision(), start);
    grid.SetCell(3, 4, 1);       // a door closes
    grid.SetCell(3, 4, 1);
    EXPECT_EQ(grid.GetRevision(), start + 1);
    grid.SetCell(3, 4, 0);       // and opens
    EXPECT_EQ(grid.GetRevision(), start + 2);
}

} // namespace
