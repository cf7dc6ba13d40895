#include "game/navigation/Game_GridCellQuery.h"

#include "game/navigation/Game_OrientedRect.h"
#include "game/navigation/Game_WalkabilityGrid.h"

#include <algorithm>
#include <cmath>

namespace {

// floor((coordinate - origin) / cellSize). Values beyond the grid are pinned just outside
// it (-1 or the size), which lists the same cells and keeps the conversion defined for any
// float, including the infinities of a zero cell size.
int CellOf(float coordinate, float origin, float cellSize)
{
    const float cell = std::floor((coordinate - origin) / cellSize);
    if (!(cell >= -1.0f))
        return -1;
    if (cell > static_cast<float>(WalkabilityGrid::kSize))
        return WalkabilityGrid::kSize;
    return static_cast<int>(cell);
}

} // namespace

GridCellQuery::GridCellQuery() : grid(nullptr), cellSize(0.0f), originX(0.0f), originY(0.0f) { }

GridCellQuery::GridCellQuery(const WalkabilityGrid* grid_, float cellSize_)
    : grid(grid_), cellSize(cellSize_), originX(0.0f), originY(0.0f)
{
}

GridCellQuery::GridCellQuery(const WalkabilityGrid* grid_, float cellSize_, float originX_, float originY_)
    : grid(grid_), cellSize(cellSize_), originX(originX_), originY(originY_)
{
}

namespace {
void ClampToGrid(int x0, int x1, int y0, int y1, int& xFrom, int& xTo, int& yFrom, int& yTo)
{
    // Only cells inside the grid are listed, so the loops can start and end at its edges.
    const int size = WalkabilityGrid::kSize;
    xFrom = std::max(x0, 0);
    xTo = std::min(x1, size - 1);
    yFrom = std::max(y0, 0);
    yTo = std::min(y1, size - 1);
}
} // namespace

void GridCellQuery::ListCellCentres(int x0, int x1, int y0, int y1, std::vector<Math::Vector2D>& list) const
{
    int xFrom = 0, xTo = 0, yFrom = 0, yTo = 0;
    ClampToGrid(x0, x1, y0, y1, xFrom, xTo, yFrom, yTo);
    for (int y = yFrom; y <= yTo; ++y)
        for (int x = xFrom; x <= xTo; ++x)
            list.push_back(Math::Vector2D(CentreX(x), CentreY(y)));
}

void GridCellQuery::CellRangeAround(float x, float y, float radius, int& xFrom, int& xTo, int& yFrom, int& yTo) const
{
    const OrientedRect square(x, y, radius, radius);
    const OrientedRect::Corner& lo = square.Lowest();
    const OrientedRect::Corner& hi = square.Highest();
    ClampToGrid(CellOf(lo.x, originX, cellSize), CellOf(hi.x, originX, cellSize), CellOf(lo.y, originY, cellSize),
                CellOf(hi.y, originY, cellSize), xFrom, xTo, yFrom, yTo);
}

void GridCellQuery::ListCellsAround(float x, float y, float radius, std::vector<Math::Vector2D>& list) const
{
    int xFrom = 0, xTo = 0, yFrom = 0, yTo = 0;
    CellRangeAround(x, y, radius, xFrom, xTo, yFrom, yTo);
    ListCellCentres(xFrom, xTo, yFrom, yTo, list);
}
