// Rectangle operations and the uniform grid's cell filing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "collision2d/Collision_Grid.h"
#include "collision2d/Collision_Rect.h"
#include "core/Core_File.h"

using Collision2D::CollisionGrid;
using Collision2D::OrvRect;

namespace {

struct OverlapCase {
    OrvRect a, b;
    bool overlap;
};

TEST(CollisionRect, OverlapCountsTouchingEdgesAndCorners)
{
    const OverlapCase cases[] = {
        {{10, 0, 10, 0}, {20, 10, 20, 10}, true},     // one shared corner
        {{10, 0, 10, 0}, {10, 10, 20, 0}, true},      // one shared edge
        {{10, 0, 10, 0}, {20, 10.001f, 20, 10}, false},
        {{10, 0, 10, 0}, {5, 2, 3, 4}, true},         // inside
        {{10, 0, 10, 0}, {-1, 0, 10, -5}, false},     // below
    };
    for (const OverlapCase& c : cases) {
        EXPECT_EQ(Collision2D::RectanglesOverlap(c.a, c.b), c.overlap);
        EXPECT_EQ(Collision2D::RectanglesOverlap(c.b, c.a), c.overlap);
    }
}

TEST(CollisionRect, IntersectionUnderOneUnitCountsAsNone)
{
    OrvRect out;
    // 0.5 wide, 5 high: written, but no intersection.
    EXPECT_FALSE(Collision2D::IntersectRectangles({10, 0, 10, 0}, {7, 9.5f, 20, 2}, out));
    EXPECT_EQ(out, OrvRect(7, 9.5f, 10, 2));
    // 1 by 1 is an intersection.
    EXPECT_TRUE(Collision2D::IntersectRectangles({10, 0, 10, 0}, {20, 9, 20, 9}, out));
    EXPECT_EQ(out, OrvRect(10, 9, 10, 9));
    // Disjoint rectangles: out is still written (negative extents).
    EXPECT_FALSE(Collision2D::IntersectRectangles({1, 0, 1, 0}, {5, 3, 5, 3}, out));
    EXPECT_EQ(out, OrvRect(1, 3, 1, 3));
}

TEST(CollisionRect, UnionAndRotation)
{
    OrvRect u;
    Collision2D::UniteRectangles({1, 0, 2, 0}, {5, -3, 1, 2}, u);
    EXPECT_EQ(u, OrvRect(5, -3, 2, 0));

    OrvRect r;
    Collision2D::RotateRectangle({1, 0, 2, 0}, r, 10, 20, 360);  // exempt: only moved
    EXPECT_EQ(r, OrvRect(21, 10, 12, 20));
    Collision2D::RotateRectangle({1, 0, 2, 0}, r, 0, 0, 90);
    EXPECT_NEAR(r.top, 2, 1e-5);
    EXPECT_NEAR(r.left, -1, 1e-5);
    EXPECT_NEAR(r.right, 0, 1e-5);
    EXPECT_NEAR(r.bottom, 0, 1e-5);
    // -360 is not exempt: the corners turn a full circle and come back within rounding.
    Collision2D::RotateRectangle({1, 0, 2, 0}, r, 5, 5, -360);
    EXPECT_NEAR(r.top, 6, 1e-4);
    EXPECT_NEAR(r.right, 7, 1e-4);
}

TEST(CollisionRect, StreamFormIsSixteenBytesInFieldOrder)
{
    Core::MemoryFile file;
    OrvRect(1, 2, 3, 4).Save(file);
    ASSERT_EQ(file.GetSize(), 16);
    const float expected[4] = {1, 2, 3, 4};
    EXPECT_EQ(0, std::memcmp(file.GetData(), expected, 16));
    OrvRect back;
    EXPECT_TRUE(back.Load(file));
    EXPECT_EQ(back, OrvRect(1, 2, 3, 4));
    EXPECT_FALSE(back.Load(file));  // nothing left
}

// A 6 x 4 grid of 100-unit cells with its origin at (-50, -50).
class GridTest : public ::testing::Test {
protected:
    void SetUp() override { grid.SetUp(Math::Vector2D(-50, -50), 600, 400, 4, 6, 100); }
    CollisionGrid grid;
};

TEST_F(GridTest, CellOfUsesFloorThenClamps)
{
    struct Case {
        float x, y;
        int column, row;
    } cases[] = {
        {-50, -50, 0, 0},    // the origin
        {49.9f, 49.9f, 0, 0},
        {50, 50, 1, 1},      // a border belongs to the next cell
        {-50.5f, 10, 0, 0},  // just left of the grid: clamped to the first column
        {-149, -149, 0, 0},  // truncation toward zero would also give 0 here; floor gives -1, clamped
        {549, 349, 5, 3},
        {10000, 10000, 5, 3},
        {-1e30f, 1e30f, 0, 3},
    };
    for (const Case& c : cases) {
        int column = -7, row = -7;
        grid.CellOf(c.x, c.y, column, row);
        EXPECT_EQ(column, c.column) << c.x << "," << c.y;
        EXPECT_EQ(row, c.row) << c.x << "," << c.y;
    }
    // The unclamped index is the floor: the band just left of the origin is column -1.
    EXPECT_EQ(grid.ColumnIndex(-0.5f), -1);
    EXPECT_EQ(grid.ColumnIndex(0.0f), 0);
    EXPECT_EQ(grid.ColumnIndex(-100.0f), -1);
    EXPECT_EQ(grid.ColumnIndex(-100.5f), -2);
}

TEST_F(GridTest, StaticListsHaveNoRepeatsAndDynamicListsGrowByTen)
{
    grid.AddStaticCircle(2, 1, 7);
    grid.AddStaticCircle(2, 1, 7);
    grid.AddStaticCircle(99, -3, 8);  // clamped into cell (5, 0)
    EXPECT_EQ(grid.Cell(2, 1).staticCircles.Count(), 1);
    EXPECT_EQ(grid.Cell(5, 0).staticCircles.Count(), 1);
    grid.AddStaticSegment(0, 0, 3);
    grid.AddStaticSegment(0, 0, 3);
    EXPECT_EQ(grid.Cell(0, 0).staticSegments.Count(), 1);

    for (int i = 0; i < 10; ++i) grid.AddDynamicObject(1, 1, i + 1);
    EXPECT_EQ(grid.Cell(1, 1).dynamicObjects.Capacity(), 10);
    grid.AddDynamicObject(1, 1, 11);
    EXPECT_EQ(grid.Cell(1, 1).dynamicObjects.Capacity(), 20);
    EXPECT_EQ(grid.Cell(1, 1).dynamicObjects.Count(), 11);
    grid.ClearAllDynamicObjects();
    EXPECT_EQ(grid.Cell(1, 1).dynamicObjects.Count(), 0);
    EXPECT_EQ(grid.Cell(1, 1).dynamicObjects.Capacity(), 20);  // kept for the next frame
}

TEST_F(GridTest, BordersAreRelativeToTheOrigin)
{
    const Math::LineSegment2D* b = grid.Cell(2, 1).borders;
    EXPECT_EQ(b[0].pointA, Math::Vector2D(200, 200));  // top
    EXPECT_EQ(b[0].pointB, Math::Vector2D(300, 200));
    EXPECT_EQ(b[1].pointA, Math::Vector2D(200, 100));  // left
    EXPECT_EQ(b[1].pointB, Math::Vector2D(200, 200));
    EXPECT_EQ(b[2].pointA, Math::Vector2D(300, 200));  // right
    EXPECT_EQ(b[2].pointB, Math::Vector2D(300, 100));
    EXPECT_EQ(b[3].pointA, Math::Vector2D(300, 100));  // bottom
    EXPECT_EQ(b[3].pointB, Math::Vector2D(200, 100));
}

TEST_F(GridTest, SaveWritesEveryCellColumnByColumnAndLoadsBack)
{
    grid.AddStaticCircle(3, 2, 5);
    grid.AddDynamicObject(0, 3, 9);
    Core::MemoryFile file;
    grid.Save(file);
    // Header 28 bytes; 24 cells of three lists and four borders (3 x 8 + 64 bytes), plus
    // the entries: one circle slot (capacity 10, one entry) and one dynamic slot.
    EXPECT_EQ(file.GetSize(), 28 + 24 * (24 + 64) + 4 + 4);
    CollisionGrid back;
    ASSERT_TRUE(back.Load(file));
    EXPECT_EQ(back.columnCount, 6);
    EXPECT_EQ(back.rowCount, 4);
    EXPECT_EQ(back.Cell(3, 2).staticCircles.Count(), 1);
    EXPECT_EQ(back.Cell(3, 2).staticCircles[0], 5);
    EXPECT_EQ(back.Cell(0, 3).dynamicObjects[0], 9);
    Core::MemoryFile again;
    back.Save(again);
    ASSERT_EQ(again.GetSize(), file.GetSize());
    EXPECT_EQ(0, std::memcmp(again.GetData(), file.GetData(), static_cast<size_t>(file.GetSize())));
}

TEST(CollisionGridStream, HostileHeadersFailCleanly)
{
    struct Case {
        const char* what;
        int32_t rows, columns;
        float size;
    } cases[] = {
        {"negative rows", -1, 4, 100},
        {"cell count beyond the cap", 100000, 100000, 100},
        {"more cells than bytes", 50, 50, 100},
        {"zero cell size", 1, 1, 0},
        {"NaN cell size", 1, 1, std::nanf("")},
    };
    for (const Case& c : cases) {
        Core::MemoryFile file;
        file.WriteFloat(0);
        file.WriteFloat(0);
        file.WriteInt32(100);
        file.WriteInt32(100);
        file.WriteInt32(c.rows);
        file.WriteInt32(c.columns);
        file.WriteFloat(c.size);
        for (int i = 0; i < 30; ++i) file.WriteInt32(0);  // a few empty lists
        CollisionGrid grid;
        EXPECT_FALSE(grid.Load(file)) << c.what;
        EXPECT_FALSE(grid.HasCells()) << c.what;
    }
}

}  // namespace
