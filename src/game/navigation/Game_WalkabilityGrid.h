#ifndef VELMORA_GAME_WALKABILITYGRID_H
#define VELMORA_GAME_WALKABILITYGRID_H

#include <cstdint>

// The level's 128 x 128 map of walls and closed doors, row-major: cell (x, y) is element
// y * 128 + x. 0 is walkable, anything else blocked (walls write 1, doors their own
// value). A cell is 64 world units square; the level places cell (0, 0) at its map's origin
// and converts points with floor((p - origin) / 64).
class WalkabilityGrid {
public:
    static constexpr int kSize = 128;

    WalkabilityGrid(); // every cell walkable

    // 0 outside 0..127.
    int GetCell(int x, int y) const { return IsInside(x, y) ? m_cells[y * kSize + x] : 0; }
    // Nothing outside 0..127.
    void SetCell(int x, int y, int value);
    // True for a non-zero cell inside the grid; a cell outside is not blocked.
    bool IsBlocked(int x, int y) const { return IsInside(x, y) && m_cells[y * kSize + x] != 0; }
    // The same for a cell known to lie inside the grid (the path finder's inner loop).
    bool IsBlockedInside(int x, int y) const { return m_cells[y * kSize + x] != 0; }
    int GetSize() const { return kSize; }
    // Goes up whenever SetCell changes a value (a door opening or closing), so a planner
    // can tell that a route it could not find may exist now.
    std::uint32_t GetRevision() const { return m_revision; }
    // A grid filled again after a saved game was read takes the revision it had when saved,
    // so a planner's memory of a failed route reads as it did then.
    void RestoreRevision(std::uint32_t revision) { m_revision = revision; }

    static bool IsInside(int x, int y)
    {
        return static_cast<unsigned>(x) < static_cast<unsigned>(kSize) &&
            static_cast<unsigned>(y) < static_cast<unsigned>(kSize);
    }

private:
    std::int32_t m_cells[kSize * kSize];
    std::uint32_t m_revision = 0;
};

#endif
