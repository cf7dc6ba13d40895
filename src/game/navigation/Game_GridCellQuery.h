#ifndef VELMORA_GAME_GRIDCELLQUERY_H
#define VELMORA_GAME_GRIDCELLQUERY_H

#include "math/Math_Vector2D.h"

#include <vector>

class WalkabilityGrid;

// Lists the centres of the grid cells around a point, for characters that steer away
// from blocked cells (they test each centre's cell themselves). Cell (0, 0) starts at the
// origin (the level's map position) and a point lies in cell floor((p - origin) / size).
class GridCellQuery {
public:
    GridCellQuery(); // null grid, cell size 0, origin (0, 0)
    GridCellQuery(const WalkabilityGrid* grid, float cellSize);
    GridCellQuery(const WalkabilityGrid* grid, float cellSize, float originX, float originY);

    // Appends the centre of every cell of rows y0..y1 and columns x0..x1 (inclusive,
    // rows outer) that lies inside the grid.
    void ListCellCentres(int x0, int x1, int y0, int y1, std::vector<Math::Vector2D>& list) const;
    // The cells under the square of half-side radius around (x, y).
    void ListCellsAround(float x, float y, float radius, std::vector<Math::Vector2D>& list) const;

    // The same cells without the list: the columns xFrom..xTo and rows yFrom..yTo inside the
    // grid (empty when a "from" passes its "to"), and each column's and row's centre, exactly
    // the numbers ListCellsAround lists.
    void CellRangeAround(float x, float y, float radius, int& xFrom, int& xTo, int& yFrom, int& yTo) const;
    float CentreX(int x) const { return originX + cellSize * static_cast<float>(x) + cellSize / 2.0f; }
    float CentreY(int y) const { return originY + cellSize * static_cast<float>(y) + cellSize / 2.0f; }

    const WalkabilityGrid* grid;
    float cellSize;
    float originX;
    float originY;
};

#endif
