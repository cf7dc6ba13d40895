/*
 * Keeps kSize-by-kSize cell values row-major; writes that IsInside rejects are dropped.
 */
#include "game/Game_WalkabilityGrid.h"

WalkabilityGrid::WalkabilityGrid() : m_cells() {}

void WalkabilityGrid::SetCell(int x, int y, int value)
{
    if (!IsInside(x, y))
        return;
    m_cells[y * kSize + x] = value;
}
