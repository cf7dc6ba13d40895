// Collision tile maps: the text file grammar, tile animation and the per-frame test.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "collision2d/Collision_Actor.h"
#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_Engine.h"
#include "collision2d/Collision_Layer.h"
#include "collision2d/Collision_TileMap.h"
#include "collision2d/Collision_TileMapFile.h"

using namespace Collision2D;
using Math::Vector2D;

namespace {

const std::string kHeader2x2 = "C: 2\nR: 2\nDim: 10\nNumberTiles: 1\n-";
const std::string kTile = "T\nFrm: 1\nDurations: 1\nImages:      0\nIds:5\n-";

TEST(TileMapFileTest, Grammar)
{
    struct Case {
        const char* what;
        std::string text;
        bool ok;
    } cases[] = {
        {"two used cells", kHeader2x2 + kTile + "NumberCells:2\n(0,0,0)\n(1,1,0)\n", true},
        {"CRLF line ends", "C: 2\r\nR: 2\r\nDim: 10\r\nNumberTiles: 1\r\n-T\r\nFrm: 1\r\nDurations: 1\r\n"
                           "Images:      0\r\nIds:5\r\n-NumberCells:1\r\n(1,0,0)\r\n", true},
        {"last entry without its trailing character", kHeader2x2 + kTile + "NumberCells:1\n(0,1,0)", true},
        {"no used cells", kHeader2x2 + kTile + "NumberCells:0\n", true},
        {"empty file", "", false},
        {"header cut short", "C: 2\nR: 2\nDim", false},
        {"number field of 12 characters", "C: 000000000002\nR: 2\nDim: 10\nNumberTiles: 0\n-NumberCells:0\n", false},
        {"negative rows", "C: 2\nR: -2\nDim: 10\nNumberTiles: 0\n-NumberCells:0\n", false},
        {"cell size 0", "C: 2\nR: 2\nDim: 0\nNumberTiles: 0\n-NumberCells:0\n", false},
        {"columns beyond the cap", "C: 100000\nR: 2\nDim: 10\nNumberTiles: 0\n-NumberCells:0\n", false},
        {"tile count larger than the file", "C: 2\nR: 2\nDim: 10\nNumberTiles: 4000\n-NumberCells:0\n", false},
        {"cell column outside the grid", kHeader2x2 + kTile + "NumberCells:1\n(2,0,0)\n", false},
        {"negative cell row", kHeader2x2 + kTile + "NumberCells:1\n(0,-1,0)\n", false},
        {"tile index not below the tile count", kHeader2x2 + kTile + "NumberCells:1\n(0,0,1)\n", false},
        {"cell count larger than the file", kHeader2x2 + kTile + "NumberCells:900\n(0,0,0)\n", false},
        {"cell entry without its closing parenthesis", kHeader2x2 + kTile + "NumberCells:1\n(0,0,0\n", false},
        {"fewer cell entries than counted", kHeader2x2 + kTile + "NumberCells:3\n(0,0,0)\n(1,1,0)\n", false},
        {"frame count larger than the file", kHeader2x2 + "T\nFrm: 1000\nDurations: 1\n", false},
        {"fewer durations than frames", kHeader2x2 + "T\nFrm: 3\nDurations: 1 2\nImages:      0 0 0\nIds:5 5 5\n-"
                                        "NumberCells:0\n", false},
        {"a non-finite duration", kHeader2x2 + "T\nFrm: 1\nDurations: 1e999\nImages:      0\nIds:5\n-NumberCells:0\n",
         false},
    };
    for (const Case& c : cases) {
        TileMapFileData data;
        std::string error;
        EXPECT_EQ(TileMapFile::Parse(c.text.data(), c.text.size(), data, &error), c.ok) << c.what << ": " << error;
    }
}

TEST(TileMapFileTest, FillsTheMap)
{
    const std::string text =
        "C: 4\nR: 3\nDim: 32\nNumberTiles: 2\n-"
        "Tile 0\nFrm: 2\nDurations: 0.5 0.25\nImages:      3 4\nIds:300 8\n-"
        "Tile 1\nFrm: 1\nDurations: 1\nImages:      5\nIds:9\n-"
        "NumberCells:2\n(0,0,1)\n(3,2,0)\n";
    TileMap map;
    ASSERT_TRUE(map.ReadInformationFromText(text.data(), text.size()));
    EXPECT_EQ(map.Width(), 128);
    EXPECT_EQ(map.Height(), 96);
    EXPECT_EQ(map.NumberOfTiles(), 2);
    EXPECT_EQ(map.tiles[0].ids[0], 44);  // 300 keeps its low byte
    EXPECT_EQ(map.GetCell(3, 2).Id(), 44);
    EXPECT_EQ(map.GetCell(0, 0).MyImage(), 5);
    EXPECT_TRUE(map.IsCellUsed(0, 0));
    EXPECT_FALSE(map.IsCellUsed(1, 1));
    EXPECT_EQ(map.GetCell(1, 1).myTileIndex, -1);
    EXPECT_EQ(map.GetCell(1, 1).Id(), 255);
    EXPECT_FALSE(map.IsCellUsed(4, 0));

    // A file written to disk reads the same; a missing file leaves the map as it was.
    const std::string path = ::testing::TempDir() + "collision_map.txt";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    TileMap fromFile;
    EXPECT_TRUE(fromFile.ReadInformation(path));
    EXPECT_EQ(fromFile.NumberOfColumns(), 4);
    EXPECT_FALSE(map.ReadInformation(path + ".missing"));
    EXPECT_EQ(map.NumberOfColumns(), 4);
    std::remove(path.c_str());
}

TEST(TileMapTest, TilesAnimateOneFrameAtMostPerUpdate)
{
    const std::string text = "C: 1\nR: 1\nDim: 10\nNumberTiles: 2\n-"
                             "A\nFrm: 2\nDurations: 0.5 0.25\nImages:      1 2\nIds:7 8\n-"
                             "B\nFrm: 1\nDurations: 0.1\nImages:      3\nIds:9\n-NumberCells:1\n(0,0,0)\n";
    TileMap map;
    ASSERT_TRUE(map.ReadInformationFromText(text.data(), text.size()));
    map.Update(0.3f);
    EXPECT_EQ(map.tiles[0].currentFrame, 0);
    map.Update(0.3f);
    EXPECT_EQ(map.tiles[0].currentFrame, 1);
    EXPECT_EQ(map.tiles[0].elapsedTime, 0.0f);
    EXPECT_EQ(map.GetCell(0, 0).Id(), 8);
    for (int i = 0; i < 5; ++i) map.Update(5.0f);  // one frame per update, the rest dropped
    EXPECT_EQ(map.tiles[0].currentFrame, 0);
    EXPECT_EQ(map.tiles[1].currentFrame, 0);  // a single frame never changes
}

// A map drawn as text: '#' is a used cell with tile 0 (id 5), row 0 at the bottom.
std::string MapText(const std::vector<std::string>& rows, int cellSize)
{
    const int columns = static_cast<int>(rows[0].size());
    const int rowCount = static_cast<int>(rows.size());
    std::string cells;
    int used = 0;
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < columns; ++c)
            if (rows[static_cast<size_t>(rowCount - 1 - r)][static_cast<size_t>(c)] == '#') {
                cells += "(" + std::to_string(c) + "," + std::to_string(r) + ",0)\n";
                ++used;
            }
    return "C: " + std::to_string(columns) + "\nR: " + std::to_string(rowCount) + "\nDim: " +
           std::to_string(cellSize) + "\nNumberTiles: 1\n-T\nFrm: 1\nDurations: 1\nImages:      0\nIds:5\n-"
           "NumberCells:" + std::to_string(used) + "\n" + cells;
}

struct Entry {
    int cellX, cellY, side;
    bool operator==(const Entry& o) const { return cellX == o.cellX && cellY == o.cellY && side == o.side; }
};
std::ostream& operator<<(std::ostream& os, const Entry& e)
{
    return os << "(" << e.cellX << "," << e.cellY << " side " << e.side << ")";
}

class TileMapTestScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine.Reset();
        engine.AddLayer();
        engine.AddLayer();  // the map lives in layer 1: its contact id carries that layer
        auto* a = new CollisionAnimation();
        auto* f = new CollisionFrame();
        f->SetBoundingRectangle(OrvRect(5, -5, 5, -5), false);
        f->AddHotSpot(Vector2D(0, 0), false);
        a->AddCollisionFrame(f);
        actor.AddCollisionAnimation(a);
    }
    void TearDown() override
    {
        engine.Reset();
        actor.DeleteContents();
    }
    TileMap* AddMap(const std::vector<std::string>& rows, Vector2D at)
    {
        const std::string text = MapText(rows, 10);
        auto* map = new TileMap();
        EXPECT_TRUE(map->ReadInformationFromText(text.data(), text.size()));
        map->SetBoundingRectangle(static_cast<float>(map->Height()), 0, static_cast<float>(map->Width()), 0);
        mapId = engine.AddObject(map, 1, at);
        return map;
    }
    DynamicObject* AddObject(Vector2D from, Vector2D to, bool rectangle)
    {
        auto* o = new DynamicObject();
        o->SetCollisionActor(&actor, 0, 0);
        o->SetCanCollid(0, true);
        o->SetBoundingRectangleCheckingTileMap(rectangle);
        engine.AddObject(o, 1, from);
        o->ResetOldPose();
        o->position = to;
        return o;
    }
    static std::vector<Entry> NewEntries(const TMAP_C& r)
    {
        std::vector<Entry> v;
        for (int i = 0; i < r.currentNewIdsNumber; ++i)
            v.push_back({r.newEntries[i].cellX, r.newEntries[i].cellY, r.newEntries[i].collisionSide});
        return v;
    }
    static std::vector<Entry> StaticEntries(const TMAP_C& r)
    {
        std::vector<Entry> v;
        for (int i = 0; i < r.currentStaticIdsNumber; ++i)
            v.push_back({r.staticEntries[i].cellX, r.staticEntries[i].cellY, r.staticEntries[i].collisionSide});
        return v;
    }
    CollisionEngine engine;
    CollisionActor actor;
    CollisionId mapId = 0;
};

TEST_F(TileMapTestScene, RectangleMovingRightIntoAColumn)
{
    AddMap({"...#..",
            "...#..",
            "...#..",
            "...#.."}, Vector2D(0, 0));
    // A 10 x 10 box from (20, 15) to (30, 15): its right edge enters column 3.
    DynamicObject* o = AddObject(Vector2D(20, 15), Vector2D(30, 15), true);
    engine.Update(0.016f);
    const CollisionResults& r = o->GetCollisionResults();
    ASSERT_EQ(r.tileMapCount, 1);
    const TMAP_C& t = r.tileMapResults[0];
    EXPECT_EQ(NewEntries(t), (std::vector<Entry>{{3, 1, 1}, {3, 2, 1}}));
    EXPECT_EQ(StaticEntries(t), (std::vector<Entry>{{3, 2, 3}, {3, 1, 6}}));  // top, then bottom
    EXPECT_EQ(t.newEntries[0].normal, Vector2D(-1, 0));
    EXPECT_EQ(t.newEntries[0].position, Vector2D(25, 15));  // the right edge at the boundary
    EXPECT_EQ(t.newEntries[0].id, 5);
    EXPECT_EQ(t.id, EncodeCollisionId(8535 + 1, 1, 0));
    EXPECT_EQ(engine.GetObject(t.id), engine.GetObject(mapId));  // the record names the map
}

TEST_F(TileMapTestScene, StillRectangleRestsOnCellsOnly)
{
    AddMap({"......",
            "######",
            "......",
            "......"}, Vector2D(0, 0));
    // The box (20, 20)-(30, 30) lies on row 2 with its bottom edge.
    DynamicObject* o = AddObject(Vector2D(25, 25), Vector2D(25, 25), true);
    engine.Update(0.016f);
    ASSERT_EQ(o->GetCollisionResults().tileMapCount, 1);
    const TMAP_C& t = o->GetCollisionResults().tileMapResults[0];
    EXPECT_EQ(t.currentNewIdsNumber, 0);
    // In the order bottom, top, left, right edge.
    EXPECT_EQ(StaticEntries(t), (std::vector<Entry>{{2, 2, 6}, {3, 2, 6}, {2, 2, 2}, {3, 2, 1}}));
    // Off the used row: nothing, and no record is committed.
    o->position = Vector2D(25, 45);
    o->ResetOldPose();
    engine.Update(0.016f);
    EXPECT_EQ(o->GetCollisionResults().tileMapCount, 0);
}

TEST_F(TileMapTestScene, HotSpotThroughACornerAndOffIt)
{
    AddMap({"......",
            "......",
            ".##...",
            "##...."}, Vector2D(100, 50));
    // Right and up exactly through the corner (10, 10) of cell (1, 1), in map coordinates.
    DynamicObject* corner = AddObject(Vector2D(105, 55), Vector2D(115, 65), false);
    // Right and up, crossing x = 10 first: cell (1, 0) by its left side, then (1, 1) by
    // its bottom side.
    DynamicObject* steep = AddObject(Vector2D(105, 55), Vector2D(115, 62), false);
    // Straight right along a row (a zero vertical motion divides nothing).
    DynamicObject* level = AddObject(Vector2D(105, 55), Vector2D(115, 55), false);
    engine.Update(0.016f);

    const TMAP_C& c = corner->GetCollisionResults().tileMapResults[0];
    ASSERT_EQ(corner->GetCollisionResults().tileMapCount, 1);
    EXPECT_EQ(NewEntries(c), (std::vector<Entry>{{1, 1, 4}}));
    EXPECT_EQ(c.newEntries[0].normal, Vector2D(-1, -1));
    EXPECT_EQ(c.newEntries[0].position, Vector2D(110, 60));  // world: the corner, map moved

    const TMAP_C& s = steep->GetCollisionResults().tileMapResults[0];
    ASSERT_EQ(steep->GetCollisionResults().tileMapCount, 1);
    EXPECT_EQ(NewEntries(s), (std::vector<Entry>{{1, 0, 1}, {1, 1, 3}}));
    EXPECT_FLOAT_EQ(s.newEntries[0].position.x, 110);
    EXPECT_FLOAT_EQ(s.newEntries[0].position.y, 58.5f);
    EXPECT_FLOAT_EQ(s.newEntries[1].position.x, 105 + 50.0f / 7.0f);
    EXPECT_FLOAT_EQ(s.newEntries[1].position.y, 60);

    const TMAP_C& l = level->GetCollisionResults().tileMapResults[0];
    ASSERT_EQ(level->GetCollisionResults().tileMapCount, 1);
    EXPECT_EQ(NewEntries(l), (std::vector<Entry>{{1, 0, 1}}));
    EXPECT_EQ(l.newEntries[0].position, Vector2D(110, 55));
}

// Where a test looks and what it writes, case by case. Maps are 6 x 4 cells of 10; a
// box is 10 x 10 about its position; hot spots sit on the object's position.
TEST_F(TileMapTestScene, TestsLookOnlyAtTheGridAndWriteTheCellsTheyMeet)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        Vector2D mapAt;
        bool wideRectangle;   // the map's world rectangle reaches far beyond its grid
        Vector2D from, to;
        bool rectangle;
        std::vector<Entry> newEntries;
        std::vector<Vector2D> positions;   // of the new entries
        std::vector<Entry> staticEntries;
    } cases[] = {
        // Ranges wholly outside the grid visit nothing, not the border row or column.
        {"box moving right below the grid", {"......", "......", "......", "######"}, Vector2D(0, 0), true,
         Vector2D(20, -30), Vector2D(30, -30), true, {}, {}, {}},
        {"box moving up right of the grid", {".....#", ".....#", ".....#", ".....#"}, Vector2D(0, 0), true,
         Vector2D(80, 15), Vector2D(80, 25), true, {}, {}, {}},
        {"box moving right inside the grid", {"......", "......", "......", "######"}, Vector2D(0, 0), true,
         Vector2D(20, 4), Vector2D(30, 4), true, {{3, 0, 1}}, {Vector2D(25, 4)}, {{2, 0, 3}, {3, 0, 3}, {2, 0, 2}}},
        // A hot spot off the map counts in the border cell nearest to it.
        {"hot spot resting left of the map", {"......", "......", "......", "#....."}, Vector2D(0, 0), true,
         Vector2D(-5, 5), Vector2D(-5, 5), false, {}, {}, {{0, 0, 0}}},
        {"hot spot resting below the map", {"......", "......", "......", ".#...."}, Vector2D(0, 0), true,
         Vector2D(15, -20), Vector2D(15, -20), false, {}, {}, {{1, 0, 0}}},
        {"hot spot coming in from the left", {"......", "......", "......", "#....."}, Vector2D(0, 0), true,
         Vector2D(-5, 5), Vector2D(5, 5), false, {}, {}, {{0, 0, 0}}},
        // A straight crossing: the crossed coordinate at the boundary, the other the
        // object's own, in world coordinates whatever the map's position.
        {"hot spot right across a column, drifting up", {"......", "......", "......", ".#...."},
         Vector2D(100, 50), false, Vector2D(105, 52), Vector2D(115, 58), false, {{1, 0, 1}}, {Vector2D(110, 58)}, {}},
        {"hot spot left across a column, drifting down", {"......", "......", "......", "#....."},
         Vector2D(100, 50), false, Vector2D(115, 58), Vector2D(105, 52), false, {{0, 0, 2}}, {Vector2D(110, 52)}, {}},
        {"hot spot up across a row, drifting right", {"......", "......", "#.....", "......"},
         Vector2D(100, 50), false, Vector2D(102, 55), Vector2D(108, 65), false, {{0, 1, 3}}, {Vector2D(108, 60)}, {}},
        {"hot spot down across a row, drifting left", {"......", "......", "......", "#....."},
         Vector2D(100, 50), false, Vector2D(108, 65), Vector2D(102, 55), false, {{0, 0, 6}}, {Vector2D(102, 60)}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.Reset();
        engine.AddLayer();
        engine.AddLayer();
        TileMap* map = AddMap(c.rows, c.mapAt);
        if (c.wideRectangle) map->SetBoundingRectangle(500, -500, 500, -500);
        DynamicObject* o = AddObject(c.from, c.to, c.rectangle);
        if (!c.rectangle) o->orientation = o->oldOrientation = 30;
        engine.Update(0.016f);
        const CollisionResults& r = o->GetCollisionResults();
        if (c.newEntries.empty() && c.staticEntries.empty()) {
            EXPECT_EQ(r.tileMapCount, 0);
            continue;
        }
        EXPECT_EQ(r.tileMapCount, 1);
        if (r.tileMapCount != 1) continue;
        const TMAP_C& t = r.tileMapResults[0];
        EXPECT_EQ(NewEntries(t), c.newEntries);
        EXPECT_EQ(StaticEntries(t), c.staticEntries);
        for (size_t i = 0; i < c.positions.size() && i < static_cast<size_t>(t.currentNewIdsNumber); ++i) {
            EXPECT_FLOAT_EQ(t.newEntries[i].position.x, c.positions[i].x) << i;
            EXPECT_FLOAT_EQ(t.newEntries[i].position.y, c.positions[i].y) << i;
        }
        // The record names its partner only: no contact pose or depth of its own.
        EXPECT_EQ(t.id, engine.GetObject(mapId) ? EncodeCollisionId(8535 + 1, 1, 0) : 0);
        EXPECT_EQ(t.contactPosition, Vector2D(0, 0));
        EXPECT_EQ(t.contactOrientation, 0.0f);
        EXPECT_EQ(t.penetrationDistance, 0.0f);
    }
}

// A hot spot that swings about its object while the object moves: which boundary it
// crosses first, and where the entries put the object, follow the object's own path.
TEST_F(TileMapTestScene, TurningHotSpotCrossesInTheOrderOfTheObjectsPath)
{
    AddMap({"######",
            "######",
            "######",
            "######"}, Vector2D(0, 0));
    CollisionActor swinging;
    auto* a = new CollisionAnimation();
    auto* f = new CollisionFrame();
    f->SetBoundingRectangle(OrvRect(5, -5, 5, -5), false);
    f->AddHotSpot(Vector2D(12, 0), false);
    a->AddCollisionFrame(f);
    swinging.AddCollisionAnimation(a);
    auto* o = new DynamicObject();
    o->SetCollisionActor(&swinging, 0, 0);
    o->SetCanCollid(0, true);
    o->SetBoundingRectangleCheckingTileMap(false);
    engine.AddObject(o, 1, Vector2D(19, 3));
    // The hot spot goes from (7, 3) to (12, 12), up and right through cell (1, 1)'s lower
    // left corner region; the object goes from (19, 3) to (12, 0), down and left.
    o->orientation = 180;
    o->ResetOldPose();
    o->position = Vector2D(12, 0);
    o->orientation = 90;
    engine.Update(0.016f);
    ASSERT_EQ(o->GetCollisionResults().tileMapCount, 1);
    const TMAP_C& t = o->GetCollisionResults().tileMapResults[0];
    // Against the object's path the corner (10, 10) lies on the side that puts the
    // horizontal boundary first (against the hot spot's own path it would be the other).
    EXPECT_EQ(NewEntries(t), (std::vector<Entry>{{0, 1, 3}, {1, 1, 1}}));
    ASSERT_EQ(t.currentNewIdsNumber, 2);
    const float slope = 3.0f / 7.0f;
    EXPECT_NEAR(t.newEntries[0].position.y, -2.0f, 1e-4);
    EXPECT_NEAR(t.newEntries[0].position.x, (-2.0f - 3.0f) / slope + 19.0f, 1e-3);
    EXPECT_NEAR(t.newEntries[1].position.x, 10.0f, 1e-4);
    EXPECT_NEAR(t.newEntries[1].position.y, (10.0f - 19.0f) * slope + 3.0f, 1e-3);
    EXPECT_EQ(t.newEntries[0].zAngle, 180.0f);
    swinging.DeleteContents();
}

TEST_F(TileMapTestScene, CellQueries)
{
    TileMap* map = AddMap({"##....",
                           "#....."}, Vector2D(0, 0));
    EXPECT_EQ(map->GetCollidedCellId(Vector2D(5, 5), 1), 5);    // above (0, 0)
    EXPECT_EQ(map->GetCollidedCellId(Vector2D(5, 5), 4), 255);  // right of it: unused
    EXPECT_EQ(map->GetCollidedCellId(Vector2D(5, 5), 5), 5);    // up-right: (1, 1)
    EXPECT_EQ(map->GetCollidedCellId(Vector2D(5, 5), 9), 255);  // no such direction
    EXPECT_EQ(map->GetCollidedCellId(Vector2D(5, 5), 2), 255);  // below the map
    DynamicObject* o = AddObject(Vector2D(10, 10), Vector2D(10, 10), true);
    engine.Update(0.016f);
    // Rectangle (5, 5)-(15, 15): top edge over row 1 columns 0-1, right edge column 1.
    EXPECT_EQ(map->GetCollidedCellsIDWithBoundingRectangle(*o, 5), (std::vector<uint8_t>{5, 5, 5}));
    EXPECT_EQ(map->GetCollidedCellsIDWithHotSpots(*o, 3), (std::vector<uint8_t>{5}));
}

}  // namespace
