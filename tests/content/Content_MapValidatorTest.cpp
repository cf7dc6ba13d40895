// The maps of the levels against their objects, and the validator against small faulty maps.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <set>

#include "Content_MapValidator.h"
#include "game/levels/Velmora_MyLevelFactory.h"

namespace {

class LevelMap : public ::testing::TestWithParam<MapCase> {};

TEST_P(LevelMap, FitsItsObjects)
{
    MapInput input;
    std::string error;
    ASSERT_TRUE(LoadLevelMap(GetParam(), input, error)) << error;
    const std::vector<std::string> problems = ValidateMap(input);
    for (const std::string& p : problems)
        ADD_FAILURE() << GetParam().level << ": " << p;
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelMap, ::testing::ValuesIn(MapCases()),
                         [](const ::testing::TestParamInfo<MapCase>& info) { return std::string(info.param.level); });

// A small level: the start room west of a wall at column 10 whose door (cells (10, 4) to
// (10, 6)) a generator opens; the destination east of it. Cell (x, y) spans world
// [64x, 64x + 64) x [64y, 64y + 64); row 0 is the bottom line of the text.
const char* const kYard[32] = {
    "################################", // row 31
    "#.........#....................#", // row 30
    "#.........#....................#",
    "#.........#....................#",
    "#.........#....................#",
    "#.........#....................#",
    "#.........#....................#",
    "#.........#....................#",
    "#.........#....................#",
    "#.........#....................#",
    "#.........#....................#",
    "#.........#....................#",
    "#.........#....................#",
    "#.........#....................#",
    "#.........#....................#",
    "#.........#....................#",
    "#.........#....................#",
    "#.........#....................#",
    "#.........#....................#",
    "#.........#....................#",
    "#.........#....................#",
    "#.........#....................#",
    "#.........#....................#",
    "#.........#....................#",
    "#.........#....................#", // row 7: the wall ends above the door ...
    "#..............................#", // rows 6 to 4: the door's cells (10, 4) to (10, 6)
    "#..............................#",
    "#..............................#",
    "#.........#....................#", // row 3: ... and goes on below it
    "#.........#....................#",
    "#.........#....................#", // row 1
    "################################", // row 0
};

MapObject At(const char* name, const char* className, int cellX, int cellY, float rotation = 0.0f)
{
    return {name, className, cellX * 64.0f + 32.0f, cellY * 64.0f + 32.0f, rotation};
}

class MapFault : public ::testing::Test {
public:
    void SetUp() override
    {
        input = MapInput{};
        for (const char* line : kYard)
            input.layout.emplace_back(line);
        input.objects = {
            At("beestartingpoint", "Orvane::Sprite", 3, 10),
            At("power", "DestroyablePower", 5, 12),
            At("door1", "DoorClass_Close", 10, 4, 90),
            At("targetDestination", "Orvane::Sprite", 20, 3),
        };
        input.mounts = {{1, 2}};
        input.start = "beestartingpoint";
        input.goals = {"targetDestination"};
    }
    void SetCell(int x, int y, char c) { input.layout[static_cast<size_t>(31 - y)][static_cast<size_t>(x)] = c; }
    std::string Problems() const
    {
        std::string all;
        for (const std::string& p : ValidateMap(input))
            all += p + "\n";
        return all;
    }

    MapInput input;
};

TEST_F(MapFault, TheYardFits)
{
    EXPECT_EQ(Problems(), "");
}

TEST_F(MapFault, EachFaultIsNamed)
{
    struct Case {
        const char* what;
        std::function<void(MapFault&)> change;
        const char* expected;
    };
    const Case cases[] = {
        {"a marker on a wall", [](MapFault& f) { f.input.objects[0] = At("beestartingpoint", "Orvane::Sprite", 10, 20); },
         "\"beestartingpoint\" at (672, 1312) stands on a wall at (10, 20)"},
        {"the ring broken", [](MapFault& f) { f.SetCell(31, 9, '.'); }, "the wall ring is open at (31, 9)"},
        {"a gap four cells wide", [](MapFault& f) { f.SetCell(10, 3, '.'); }, "its gap is wider than its three cells at (10, 3)"},
        {"a door standing on a wall", [](MapFault& f) { f.input.objects[2] = At("door1", "DoorClass_Close", 10, 5, 90); },
         "its cell (10, 7) is not floor"},
        {"the generator behind its own door", [](MapFault& f) { f.input.objects[1] = At("power", "DestroyablePower", 15, 12); },
         "\"targetDestination\" at (1312, 224) cannot be reached"},
        {"an open door its generator closes",
         [](MapFault& f) { f.input.objects[2].className = "DoorClass_Open"; },
         "\"targetDestination\" at (1312, 224) cannot be reached"},
        {"a store-area door reaching into the map",
         [](MapFault& f) { f.input.objects.push_back({"door2", "DoorClass", -70.0f, 1190.0f, 0.0f}); },
         "waits in the store area but takes the map's cell (0, 18)"},
        {"a marker right of the map", [](MapFault& f) { f.input.objects.push_back(At("spawnpoint", "Orvane::Sprite", 33, 3)); },
         "\"spawnpoint\" at (2144, 224) stands outside the map"},
        {"a patrol route through a wall",
         [](MapFault& f) {
             f.input.objects.push_back(At("patrol", "Orvane::Sprite", 3, 20));
             f.input.objects.push_back(At("p001", "Orvane::Sprite", 27, 4));
             f.input.mounts.push_back({4, 5});
         },
         "the patrol route from \"patrol\" at (224, 1312) cannot walk on to \"p001\" at (1760, 288)"},
    };
    for (const Case& c : cases) {
        SetUp();
        c.change(*this);
        EXPECT_NE(Problems().find(c.expected), std::string::npos) << c.what << ":\n" << Problems();
    }
}

TEST_F(MapFault, AnOpenDoorWithAWayRoundStillFits)
{
    // The door starts open and its generator closes it, but the wall has a second opening.
    input.objects[2].className = "DoorClass_Open";
    SetCell(10, 20, '.');
    EXPECT_EQ(Problems(), "");
}

// Every tile map of every level the factory builds, read back through a saved game, blocks
// the cells it blocked as built, with the same codes.
TEST(LevelTileMaps, ReadBackThroughASavedGameTheyBlockTheSameCells)
{
    std::set<std::string> withMap;
    for (const MapCase& c : MapCases())
        withMap.insert(c.level);
    for (uint32_t i = 0; i < MyLevelFactory::kLevelCount; ++i) {
        const char* level = MyLevelFactory::GetLevelName(i);
        std::vector<std::string> problems;
        int checked = 0;
        std::string error;
        ASSERT_TRUE(CheckLevelReadBack(level, problems, checked, error)) << level << ": " << error;
        for (const std::string& p : problems)
            ADD_FAILURE() << level << ": " << p;
        // A level with walls has a collision map with cells: the check saw it.
        if (withMap.count(level) != 0) {
            EXPECT_EQ(1, checked) << level;
        }
    }
}

// A 2 x 2 map: its rendering file and collision file as texts, and what a load makes of them.
std::string RenderingOf(const std::vector<std::array<int, 4>>& cells)
{
    std::string text = "Cl=2\nRw=2\nSize=64\nAnimations: 0\n\nCells count:" + std::to_string(cells.size()) + "\n";
    for (const auto& c : cells)
        text += "(" + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + "," +
            std::to_string(c[3]) + ")\n";
    return text;
}

// Tile n has the one code ids[n]; cells are (column, row, tile).
std::string CollisionOf(const std::vector<int>& ids, const std::vector<std::array<int, 3>>& cells)
{
    std::string text = "Cl=2\nRw=2\nSize=64\nTiles count:" + std::to_string(ids.size()) + "\n\n";
    for (size_t n = 0; n < ids.size(); ++n)
        text += "Tile " + std::to_string(n) + "\nCnt: 1\nDurations: 1\nImages:      0\nIds " + std::to_string(ids[n]) +
            "\n\n";
    text += "Cells count:" + std::to_string(cells.size()) + "\n";
    for (const auto& c : cells)
        text += "(" + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + ")\n";
    return text;
}

TEST(ReadBackCheck, NamesEachCellThatAMapReadBackBlocksOtherwise)
{
    // Tile n of the agreeing map has code n, up to the wall's number 17 (bank tile (1, 1)).
    std::vector<int> numbered(18);
    for (int n = 0; n < 18; ++n)
        numbered[static_cast<size_t>(n)] = n;
    // Bank tile (1, 1) is shown at (0, 0); bank tile (2, 0) (tile number 2) at (1, 1).
    const std::string walls = RenderingOf({{0, 0, 1, 1}, {1, 1, 2, 0}});
    struct Case {
        const char* what;
        std::string rendering, collision;
        const char* expected;   // empty: no problem
    };
    const Case cases[] = {
        {"numbered as a load numbers", walls, CollisionOf(numbered, {{0, 0, 17}, {1, 1, 2}}), ""},
        {"numbered by first use, as the map tool once wrote",
         walls, CollisionOf({17, 2}, {{0, 0, 0}, {1, 1, 1}}),
         "cell (0, 0) collides with code 17; read back with no tile (tile 0 becomes 17)\n"
         "cell (1, 1) collides with code 2; read back with no tile (tile 1 becomes 2)"},
        {"a tile shown where nothing collides", RenderingOf({{0, 0, 1, 1}, {1, 1, 2, 0}, {1, 0, 0, 0}}),
         CollisionOf(numbered, {{0, 0, 17}, {1, 1, 2}}),
         "cell (1, 0) does not collide; read back it does (code 0), a tile is shown there"},
        {"a cell that collides where no tile is shown", walls,
         CollisionOf(numbered, {{0, 0, 17}, {1, 1, 2}, {0, 1, 17}}),
         "cell (0, 1) collides (code 17); read back it does not, no tile is shown there"},
        {"a shown cell placed past the map, clamped onto a floor cell", RenderingOf({{0, 0, 1, 1}, {1, 1, 2, 0}, {5, 0, 1, 1}}),
         CollisionOf(numbered, {{0, 0, 17}, {1, 1, 2}}),
         "cell (1, 0) does not collide; read back it does (code 17), a tile is shown there"},
    };
    for (const Case& c : cases) {
        std::string all;
        for (const std::string& p : CheckReadBack(c.rendering, c.collision, 2, 2))
            all += p + "\n";
        if (std::string(c.expected).empty())
            EXPECT_EQ("", all) << c.what;
        else
            EXPECT_EQ(std::string(c.expected) + "\n", all) << c.what;
    }
}

} // namespace
