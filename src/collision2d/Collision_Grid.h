// SlotList, GridCell and CollisionGrid: the cells of a collision layer.
#pragma once
// The uniform grid of a collision layer: square cells, each listing the dynamic objects
// (refilled every frame), static circles and static segments (filed once) that touch
// it, plus the cell's four border segments relative to the grid origin.
//
// Cells are found with floor() and then clamped to the grid, so a point just left of or
// below the origin falls into column or row 0 the same way as one far outside does,
// and truncation toward zero never folds the band (-s, 0) onto cell 0 twice.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "math/Math_LineSegment2D.h"
#include "math/Math_Vector2D.h"

namespace Core {
class File;
}

namespace Collision2D {

// A growable int32 array that grows by 10 entries at a time and is emptied, not
// freed, between uses.
class SlotList {
public:
    void Append(int32_t slot);
    void AppendUnique(int32_t slot); // nothing when already listed
    void Clear() { count = 0; }
    bool Contains(int32_t slot) const;
    int32_t Count() const { return count; }
    int32_t Capacity() const { return capacity; }
    int32_t operator[](int32_t i) const { return entries[static_cast<size_t>(i)]; }
    const int32_t* begin() const { return entries.data(); }
    const int32_t* end() const { return entries.data() + count; }

    void Save(Core::File& file) const;
    bool Load(Core::File& file);

    static constexpr int32_t kGrowth = 10;

private:
    std::vector<int32_t> entries; // size == capacity
    int32_t capacity = 0;
    int32_t count = 0;
};

struct GridCell {
    SlotList dynamicObjects;
    SlotList staticCircles;
    SlotList staticSegments;
    // Edges relative to the grid origin, in the order top, left, right, bottom.
    Math::LineSegment2D borders[4];
};

class CollisionGrid {
public:
    CollisionGrid() = default;

    void SetUp(const Math::Vector2D& origin, int32_t width, int32_t height, int32_t rowCount, int32_t columnCount,
               int32_t cellSize);
    void FreeCells();
    bool HasCells() const { return !cells.empty(); }

    // floor((p - origin) / cellSize), clamped to [0, count - 1].
    void CellOf(float x, float y, int32_t& column, int32_t& row) const;
    // Unclamped floor index of a coordinate relative to the origin.
    int32_t ColumnIndex(float relativeX) const;
    int32_t RowIndex(float relativeY) const;

    GridCell& Cell(int32_t column, int32_t row) { return cells[Index(column, row)]; }
    const GridCell& Cell(int32_t column, int32_t row) const { return cells[Index(column, row)]; }

    void ClearDynamicObjects(int32_t column, int32_t row) { Cell(column, row).dynamicObjects.Clear(); }
    void ClearAllDynamicObjects();
    void AddDynamicObject(int32_t column, int32_t row, int32_t slot) { Cell(column, row).dynamicObjects.Append(slot); }
    // Clamp the cell into the grid; no repeats.
    void AddStaticCircle(int32_t column, int32_t row, int32_t slot);
    void AddStaticSegment(int32_t column, int32_t row, int32_t slot);

    // origin, width, height, rowCount, columnCount, cellSize, then every cell column by
    // column (its three lists and four borders).
    void Save(Core::File& file) const;
    bool Load(Core::File& file);

    Math::Vector2D origin;
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowCount = 0;
    int32_t columnCount = 0;
    float cellSize = 0.0f;

private:
    size_t Index(int32_t column, int32_t row) const
    {
        return static_cast<size_t>(column) * static_cast<size_t>(rowCount) + static_cast<size_t>(row);
    }
    std::vector<GridCell> cells; // column-major
};

constexpr int32_t kMaxGridCells = 1 << 20;
constexpr int32_t kMaxSlotListCapacity = 1 << 20;

} // namespace Collision2D
