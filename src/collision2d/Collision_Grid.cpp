/*
 * Keeps a uniform grid of square cells over a rectangle. Each cell holds lists of dynamic-object,
 * static-circle and static-segment slots, plus its four border segments relative to the grid
 * origin. SetUp sizes the cells and builds their borders, CellOf maps a world point to a clamped
 * column and row, and the Add methods file a slot at most once per cell. Save and Load go through
 * the same fields column by column, and Load checks every count against its limit and the bytes
 * left before allocating.
 */
#include "collision2d/Collision_Grid.h"

#include <algorithm>
#include <cmath>

#include "collision2d/Collision_RecordStream.h"

namespace Collision2D {

namespace {
using RS = RecordStream;

// floor() of a float ratio as an int, saturated so that far-away or non-finite
// coordinates cannot overflow the conversion (they clamp into the border cells anyway).
int32_t FloorIndex(float relative, float cellSize)
{
    // floor, not truncation: a relative x of -0.5 with cells of 50 gives -1, and the clamp below
    // turns that into 0.
    const float q = std::floor(relative / cellSize);
    // Comparisons with NaN are false, so NaN takes this branch. Both limits stay well inside the
    // int32 range, which keeps the cast defined.
    if (!(q > -1.0e9f))
        return -1000000000; // also NaN
    if (q > 1.0e9f)
        return 1000000000;
    return static_cast<int32_t>(q);
}
} // namespace

// ---- SlotList -----------------------------------------------------------------------------

void SlotList::Append(int32_t slot)
{
    // When the list is full it grows by kGrowth slots at once; count is the number of slots in
    // use.
    if (count >= capacity) {
        capacity += kGrowth;
        entries.resize(static_cast<size_t>(capacity));
    }
    entries[static_cast<size_t>(count)] = slot;
    ++count;
}

bool SlotList::Contains(int32_t slot) const
{
    // A linear search, so AppendUnique costs time proportional to the list length.
    return std::find(begin(), end(), slot) != end();
}

void SlotList::AppendUnique(int32_t slot)
{
    if (!Contains(slot))
        Append(slot);
}

void SlotList::Save(Core::File& file) const
{
    // The capacity is written along with the count, but only the first count entries follow.
    RS::WriteInt32(file, capacity);
    RS::WriteInt32(file, count);
    for (int32_t i = 0; i < count; ++i)
        RS::WriteInt32(file, entries[static_cast<size_t>(i)]);
}

bool SlotList::Load(Core::File& file)
{
    int32_t cap = 0, n = 0;
    // The capacity is checked before anything is allocated, so a damaged value cannot force a huge
    // allocation.
    if (!RS::ReadInt32(file, cap) || cap < 0 || cap > kMaxSlotListCapacity)
        return false;
    if (!RS::ReadInt32(file, n) || n < 0 || n > cap)
        return false;
    // A stream that ends too soon fails here, before the list is changed.
    if (!RS::HasBytes(file, static_cast<size_t>(n) * 4u))
        return false;
    // Entries past count start as 0.
    entries.assign(static_cast<size_t>(cap), 0);
    capacity = cap;
    count = n;
    for (int32_t i = 0; i < n; ++i)
        if (!RS::ReadInt32(file, entries[static_cast<size_t>(i)]))
            return false;
    return true;
}

// ---- CollisionGrid ------------------------------------------------------------------------

void CollisionGrid::SetUp(const Math::Vector2D& origin_, int32_t width_, int32_t height_, int32_t rowCount_,
                          int32_t columnCount_, int32_t cellSize_)
{
    FreeCells();
    origin = origin_;
    width = width_;
    height = height_;
    rowCount = std::max(rowCount_, 0);
    columnCount = std::max(columnCount_, 0);
    cellSize = static_cast<float>(cellSize_);
    // The product is taken in 64 bits so that large counts cannot overflow int32. Above
    // kMaxGridCells the grid is left with no cells.
    if (static_cast<int64_t>(rowCount) * columnCount > kMaxGridCells)
        rowCount = columnCount = 0;
    cells.resize(static_cast<size_t>(rowCount) * static_cast<size_t>(columnCount));
    const float s = cellSize;
    for (int32_t c = 0; c < columnCount; ++c) {
        for (int32_t r = 0; r < rowCount; ++r) {
            GridCell& cell = Cell(c, r);
            const float x0 = static_cast<float>(c) * s, x1 = static_cast<float>(c + 1) * s;
            const float y0 = static_cast<float>(r) * s, y1 = static_cast<float>(r + 1) * s;
            // With cells of 50, cell (1, 0) gets a top border from (50, 50) to (100, 50). The
            // borders run top left-to-right, left upward, right downward and bottom right-to-left.
            cell.borders[0] = Math::LineSegment2D(Math::Vector2D(x0, y1), Math::Vector2D(x1, y1)); // top
            cell.borders[1] = Math::LineSegment2D(Math::Vector2D(x0, y0), Math::Vector2D(x0, y1)); // left
            cell.borders[2] = Math::LineSegment2D(Math::Vector2D(x1, y1), Math::Vector2D(x1, y0)); // right
            cell.borders[3] = Math::LineSegment2D(Math::Vector2D(x1, y0), Math::Vector2D(x0, y0)); // bottom
        }
    }
}

void CollisionGrid::FreeCells()
{
    // Swapping with an empty vector also gives back the memory, which clear would keep.
    std::vector<GridCell>().swap(cells);
}

int32_t CollisionGrid::ColumnIndex(float relativeX) const
{
    return FloorIndex(relativeX, cellSize);
}
int32_t CollisionGrid::RowIndex(float relativeY) const
{
    return FloorIndex(relativeY, cellSize);
}

void CollisionGrid::CellOf(float x, float y, int32_t& column, int32_t& row) const
{
    // Points outside the grid go to the nearest border cell. With zero columns or rows the result
    // is -1.
    column = std::min(std::max(ColumnIndex(x - origin.x), 0), columnCount - 1);
    row = std::min(std::max(RowIndex(y - origin.y), 0), rowCount - 1);
}

void CollisionGrid::ClearAllDynamicObjects()
{
    for (GridCell& cell : cells)
        cell.dynamicObjects.Clear();
}

void CollisionGrid::AddStaticCircle(int32_t column, int32_t row, int32_t slot)
{
    // On an empty grid the call does nothing. Out-of-range indices are clamped to the border cells
    // rather than rejected.
    if (cells.empty())
        return;
    column = std::min(std::max(column, 0), columnCount - 1);
    row = std::min(std::max(row, 0), rowCount - 1);
    Cell(column, row).staticCircles.AppendUnique(slot);
}

void CollisionGrid::AddStaticSegment(int32_t column, int32_t row, int32_t slot)
{
    if (cells.empty())
        return;
    column = std::min(std::max(column, 0), columnCount - 1);
    row = std::min(std::max(row, 0), rowCount - 1);
    Cell(column, row).staticSegments.AppendUnique(slot);
}

void CollisionGrid::Save(Core::File& file) const
{
    RS::WriteVector(file, origin);
    RS::WriteInt32(file, width);
    RS::WriteInt32(file, height);
    RS::WriteInt32(file, rowCount);
    RS::WriteInt32(file, columnCount);
    RS::WriteFloat(file, cellSize);
    // Cells are written only if they exist, because the counts above can be nonzero while cells is
    // empty, as after a Load that failed before its resize.
    for (int32_t c = 0; c < columnCount && !cells.empty(); ++c) {
        for (int32_t r = 0; r < rowCount; ++r) {
            const GridCell& cell = Cell(c, r);
            cell.dynamicObjects.Save(file);
            cell.staticCircles.Save(file);
            cell.staticSegments.Save(file);
            for (const Math::LineSegment2D& b : cell.borders) {
                RS::WriteVector(file, b.pointA);
                RS::WriteVector(file, b.pointB);
            }
        }
    }
}

bool CollisionGrid::Load(Core::File& file)
{
    FreeCells();
    // The counts and size are read into locals, so rowCount, columnCount and cellSize stay as they
    // were until every check has passed.
    int32_t rows = 0, columns = 0;
    float size = 0.0f;
    if (!RS::ReadVector(file, origin) || !RS::ReadInt32(file, width) || !RS::ReadInt32(file, height) ||
        !RS::ReadInt32(file, rows) || !RS::ReadInt32(file, columns) || !RS::ReadFloat(file, size))
        return false;
    // A cell's smallest stream form: three empty lists (24 bytes) and four borders (64).
    constexpr size_t kMinCellBytes = 88;
    if (rows < 0 || columns < 0 || static_cast<int64_t>(rows) * columns > kMaxGridCells)
        return false;
    // Every cell needs at least kMinCellBytes, so a 10 by 10 grid needs at least 8800 bytes left
    // in the stream.
    if (!RS::HasBytes(file, static_cast<size_t>(rows) * static_cast<size_t>(columns) * kMinCellBytes))
        return false;
    // Cells are found by dividing by the size: it must be a positive, finite number.
    if ((rows > 0 || columns > 0) && !(size > 0.0f && size < 1.0e30f))
        return false;
    rowCount = rows;
    columnCount = columns;
    cellSize = size;
    cells.resize(static_cast<size_t>(rows) * static_cast<size_t>(columns));
    for (int32_t c = 0; c < columnCount; ++c) {
        for (int32_t r = 0; r < rowCount; ++r) {
            GridCell& cell = Cell(c, r);
            // Each cell is read as its three lists and then its four borders, the order Save
            // writes them in.
            if (!cell.dynamicObjects.Load(file) || !cell.staticCircles.Load(file) || !cell.staticSegments.Load(file))
                return false;
            for (Math::LineSegment2D& b : cell.borders)
                if (!RS::ReadVector(file, b.pointA) || !RS::ReadVector(file, b.pointB))
                    return false;
        }
    }
    return true;
}

} // namespace Collision2D
