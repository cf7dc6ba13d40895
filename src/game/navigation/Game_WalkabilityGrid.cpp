/*
 * Writes cells, ignoring out-of-grid coordinates and bumping the revision only when a stored value
 * changes.
 */
#include "game/navigation/Game_WalkabilityGrid.h"

WalkabilityGrid::WalkabilityGrid() : m_cells() { }

void WalkabilityGrid::SetCell(int x, int y, int value)
{
    if (!IsInside(x, y))
        return;
    std::int32_t& cell = m_cells[y * kSize + x];
    if (cell != value) {
        cell = value;
        ++m_revision;
    }
}
