// The level's grid: filled from the "map" tiles, cells counted from the map's origin, line
// of sight across it, the lines doors write, and the markers collected at start.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PlayLevelFixture.h"
#include "framework/Orvane_TileBank.h"
#include "framework/Orvane_TileMap.h"

namespace {

class GameLevelGridTest : public PlayLevelFixture {};

// The grid's cells (x from 0 to width - 1, y from 0 to height - 1) as rows of '#' and '.'.
std::vector<std::string> GridPicture(const GameLevel& level, int width, int height)
{
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x)
            row += level.grid.GetCell(x, y) == 1 ? '#' : (level.grid.GetCell(x, y) == 0 ? '.' : '?');
        rows.push_back(row);
    }
    return rows;
}

TEST_F(GameLevelGridTest, FillsTheGridFromTheMapsWallTiles)
{
    const std::vector<std::string> map = {
        "##########",
        "#....#...#",
        "#.##.#.#.#",
        "#........#",
        "##########",
    };
    SetMap(map, Math::Vector2D(-300.0f, -200.0f));
    // Tiles of the bank's second row (16..31) are walls, every other tile is floor: the
    // ends of that row on one side, their neighbours on the other.
    OnBuild([](PlayLevelBuild& b) {
        b.map->SetTile(6, 1, Orvane::TileBankEntry(1, 15));   // tile 31: wall
        b.map->SetTile(7, 2, Orvane::TileBankEntry(0, 15));   // tile 15: floor
        b.map->SetTile(9, 3, Orvane::TileBankEntry(2, 0));    // tile 32: floor
        b.map->SetTile(1, 3, Orvane::TileBankEntry(1, 0));    // tile 16: wall
        // Only a shown tile counts: a hidden wall tile is floor, on a wall cell of the rows
        // and on a floor cell given a wall tile.
        b.map->SetVisibleTile(0, 2, false);
        b.map->SetTile(3, 3, Orvane::TileBankEntry(1, 0));
        b.map->SetVisibleTile(3, 3, false);
    });
    Start();
    const std::vector<std::string> want = {
        "##########..",
        "#....##..#..",
        "..##.#...#..",
        "##..........",
        "##########..",
        "............",
    };
    EXPECT_EQ(GridPicture(Level(), 12, 6), want);
    // Nothing beyond the map's 10 x 5 cells was written.
    int walls = 0;
    for (int y = 0; y < WalkabilityGrid::kSize; ++y)
        for (int x = 0; x < WalkabilityGrid::kSize; ++x)
            walls += Level().grid.GetCell(x, y) != 0 && (x >= 10 || y >= 5);
    EXPECT_EQ(walls, 0);
    ASSERT_NE(Level().tileMap, nullptr);
    EXPECT_EQ(Level().GetGridOrigin(), Math::Vector2D(-300.0f, -200.0f));
}

TEST_F(GameLevelGridTest, CellsCountFromTheMapOriginWithFloor)
{
    SetMap({"...", "..."}, Math::Vector2D(100.0f, 100.0f));
    Start();
    const GameLevel& level = Level();
    struct Case {
        float x, y;
        float cellX, cellY;
        bool inside;
    };
    const Case cases[] = {
        {110.0f, 100.0f, 0, 0, true},
        {163.9f, 164.0f, 0, 1, true},
        {164.0f, 163.9f, 1, 0, true},
        // Left of or below the origin: negative cells, outside, not mirrored into cell 0.
        {90.0f, 100.0f, -1, 0, false},
        {110.0f, 99.99f, 0, -1, false},
        {36.0f, 36.0f, -1, -1, false},
        {35.9f, 100.0f, -2, 0, false},
        // Far right: cell 128 is past the grid.
        {100.0f + 64.0f * 128.0f, 100.0f, 128, 0, false},
        {100.0f + 64.0f * 127.5f, 100.0f, 127, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        EXPECT_EQ(level.WorldToCell(Math::Vector2D(c.x, c.y)), Math::Vector2D(c.cellX, c.cellY));
        int32_t x = 0, y = 0;
        EXPECT_EQ(level.WorldToCellIndex(Math::Vector2D(c.x, c.y), x, y), c.inside);
        EXPECT_EQ(x, static_cast<int32_t>(c.cellX));
        EXPECT_EQ(y, static_cast<int32_t>(c.cellY));
    }
    // A cell's centre, and snapping to it; a point nowhere lies outside.
    EXPECT_EQ(level.CellToWorld(Math::Vector2D(0, 1)), Math::Vector2D(132.0f, 196.0f));
    EXPECT_EQ(level.CellToWorld(Math::Vector2D(-1, 0)), Math::Vector2D(68.0f, 132.0f));
    EXPECT_EQ(level.SnapToCellCentre(Math::Vector2D(163.9f, 164.0f)), Math::Vector2D(132.0f, 196.0f));
    int32_t x = 0, y = 0;
    EXPECT_FALSE(level.WorldToCellIndex(Math::Vector2D(std::nanf(""), 120.0f), x, y));
    EXPECT_FALSE(level.WorldToCellIndex(Math::Vector2D(1e30f, -1e30f), x, y));
}

TEST_F(GameLevelGridTest, WithoutAMapCellsCountFromTheWorldOrigin)
{
    Start();
    const GameLevel& level = Level();
    EXPECT_EQ(level.tileMap, nullptr);
    EXPECT_EQ(level.WorldToCell(Math::Vector2D(63.9f, 64.0f)), Math::Vector2D(0, 1));
    EXPECT_EQ(level.WorldToCell(Math::Vector2D(-0.5f, 10.0f)), Math::Vector2D(-1, 0));
    EXPECT_EQ(level.CellToWorld(Math::Vector2D(0, 1)), Math::Vector2D(32.0f, 96.0f));
}

// A line-of-sight case: the map with the looker 'B' and the thing looked at 'A' on floor, or
// 'b' and 'a' standing on a wall; both at their cells' centres unless shifted.
struct SightCase {
    const char* what;
    std::vector<std::string> map;
    bool seen;
};

TEST_F(GameLevelGridTest, LineOfSightTable)
{
    const SightCase cases[] = {
        {"same cell", {"A"}, true},
        {"a row of floor", {"B....A"}, true},
        {"a wall between on a row", {"B..#.A"}, false},
        {"a gentle slope over floor", {"B.....", "......", ".....A"}, true},
        {"a gentle slope through a wall", {"B.....", "...#..", ".....A"}, false},
        {"the diagonal", {"B...", ".#..", "..#.", "...A"}, false},
        {"the diagonal over floor", {"B...", "....", "....", "...A"}, true},
        {"a column of floor", {"B", ".", ".", "A"}, true},
        {"a column with a wall", {"B", ".", "#", "A"}, false},
        // Steeper than 45 degrees: the walk follows the line to its end cell. Walls on
        // every cell that a walk running past the end column would take stay unseen.
        {"steep over floor", {"B#", ".#", ".#", "..", "#A"}, true},
        {"steep, the other way round", {"A#", ".#", "#.", "#.", "#B"}, true},
        {"steep through a wall", {"B.", "#.", ".#", "..", ".A"}, false},
        {"steep, two columns over", {"..A", "...", ".#.", "...", "...", "B.."}, false},
        {"steep, two columns over floor", {"#.A", "#..", "#..", "#..", ".##", "B##"}, true},
        // A wall in either end cell hides.
        {"the looked-at cell is a wall", {"B...a"}, false},
        {"the looker's cell is a wall", {"b...A"}, false},
        {"both in one wall cell", {"a"}, false},
    };
    for (const SightCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> rows = c.map;
        Math::Vector2D a, b;
        bool haveB = false;
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t col = 0; col < rows[r].size(); ++col) {
                const Math::Vector2D centre(64.0f * col + 32.0f, 64.0f * r + 32.0f);
                char& cell = rows[r][col];
                if (cell == 'A' || cell == 'a') a = centre;
                if (cell == 'B' || cell == 'b') { b = centre; haveB = true; }
                cell = cell == 'a' || cell == 'b' ? '#' : (cell == '#' ? '#' : '.');
            }
        if (!haveB)
            b = a + Math::Vector2D(5.0f, -7.0f);
        SetMap(rows);
        Start();
        EXPECT_EQ(Level().HasLineOfSight(a, b), c.seen);
    }
}

TEST_F(GameLevelGridTest, SightEndsForWalksOutsideTheGridAndFarPoints)
{
    SetMap({"#.", ".."});
    Start();
    const GameLevel& level = Level();
    // Both ends outside the map: every cell reads as free.
    EXPECT_TRUE(level.HasLineOfSight(Math::Vector2D(-500.0f, -300.0f), Math::Vector2D(-900.0f, 40.0f)));
    // From outside into the wall cell.
    EXPECT_FALSE(level.HasLineOfSight(Math::Vector2D(10.0f, 10.0f), Math::Vector2D(-300.0f, -300.0f)));
    // Points nowhere or very far away end the walk too (the answer does not matter).
    (void)level.HasLineOfSight(Math::Vector2D(std::nanf(""), 0.0f), Math::Vector2D(96.0f, 96.0f));
    (void)level.HasLineOfSight(Math::Vector2D(1e30f, 1e30f), Math::Vector2D(-1e30f, 96.0f));
}

TEST_F(GameLevelGridTest, GridLinesAsDoorsWriteThem)
{
    SetMap({"......", "......", "......", "......"}, Math::Vector2D(-64.0f, -64.0f));
    Start();
    GameLevel& level = Level();
    const Math::Vector2D p(10.0f, 10.0f);   // cell (1, 1)
    struct Case {
        const char* what;
        Math::Vector2D d;
        int32_t n;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"right", {1, 0}, 3, {"......", ".###..", "......", "......"}},
        {"left runs off the grid", {-1, 0}, 4, {"......", "##....", "......", "......"}},
        {"up", {0.05f, 0.9f}, 3, {"......", ".#....", ".#....", ".#...."}},
        {"down", {0, -1}, 2, {".#....", ".#....", "......", "......"}},
        {"a diagonal writes along x", {0.7f, 0.7f}, 2, {"......", ".##...", "......", "......"}},
        {"too short a direction", {0.05f, 0.05f}, 3, {"......", "......", "......", "......"}},
        {"no cells", {1, 0}, 0, {"......", "......", "......", "......"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        level.SetGridLine(p, c.d, c.n, 1);
        EXPECT_EQ(GridPicture(level, 6, 4), c.want);
        level.SetGridLine(p, c.d, c.n, 0);   // the door opens again
        EXPECT_EQ(GridPicture(level, 6, 4), std::vector<std::string>(4, "......"));
    }
    // A closed door hides what lies behind it; an open one does not.
    const Math::Vector2D looker(-32.0f, 96.0f), target(288.0f, 96.0f);   // cells (0, 2) and (5, 2)
    EXPECT_TRUE(level.HasLineOfSight(target, looker));
    level.SetGridLine(Math::Vector2D(160.0f, 40.0f), Math::Vector2D(0, 1), 2, 1);   // cells (3, 1), (3, 2)
    EXPECT_FALSE(level.HasLineOfSight(target, looker));
    level.SetGridLine(Math::Vector2D(160.0f, 40.0f), Math::Vector2D(0, 1), 2, 0);
    EXPECT_TRUE(level.HasLineOfSight(target, looker));
}

TEST_F(GameLevelGridTest, CollectsRespawnPointsAndPatrolRoutes)
{
    SetMap({"....", "...."});
    OnBuild([](PlayLevelBuild& b) {
        b.Add(MakeMarker("spawnpoint", 10, 20));
        b.Add(MakeMarker("spawnpoint", 30, 40), 2);
        // Route 0: a patrol object and the chain of its first mounts.
        Orvane::GameObject* p0 = b.Add(MakeMarker("patrol", 100, 100));
        Orvane::GameObject* p1 = b.Add(MakeMarker("waypoint", 200, 100));
        Orvane::GameObject* p2 = b.Add(MakeMarker("waypoint", 200, 200));
        Orvane::GameObject* side = b.Add(MakeMarker("waypoint", 999, 999));
        p0->Mount(p1);
        p1->Mount(p2);
        p1->Mount(side);   // only first mounts make the route
        // Route 1: a chain that leads back into itself ends at the repeat.
        Orvane::GameObject* q0 = b.Add(MakeMarker("patrol", 300, 300));
        Orvane::GameObject* q1 = b.Add(MakeMarker("waypoint", 400, 300));
        q0->Mount(q1);
        q1->Mount(q0);
    });
    Start();
    const GameLevel& level = Level();
    EXPECT_EQ(level.respawnPointCount, 2);
    EXPECT_EQ(level.respawnPoints, std::vector<Math::Vector2D>({{10, 20}, {30, 40}}));
    EXPECT_EQ(level.patrolRouteCount, 2);
    EXPECT_EQ(level.patrolPoints.size(), level.patrolPointRoutes.size());
    ASSERT_GE(level.patrolPoints.size(), 5u);
    EXPECT_EQ(level.patrolPointRoutes, std::vector<int32_t>({0, 0, 0, 1, 1}));
    EXPECT_EQ(level.patrolPoints[0], Math::Vector2D(100, 100));
    EXPECT_EQ(level.patrolPoints[2], Math::Vector2D(200, 200));
    EXPECT_EQ(level.patrolPoints[4], Math::Vector2D(400, 300));
}

} // namespace
