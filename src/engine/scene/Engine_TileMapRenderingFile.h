#pragma once
// Engine::TileMapRenderingFile: the text file that gives a tile map its tile animations
// and visible cells (one per map of a level, e.g.
// "Resources/TileMaps/Level01/graphic1166/rendering_graphic.txt"). Format, line by line
// ("\r\n" reads as "\n"; labels have fixed lengths and are skipped unchecked; numbers are
// decimal, at most 11 characters before their terminator):
//
//   <3-char label><columns>\n          e.g. "W: 40"      (ignored: the caller gives the size)
//   <3-char label><rows>\n             e.g. "H: 20"      (ignored)
//   <5-char label><number>\n           e.g. "Set: 1"     (ignored)
//   <12-char label><N>\n               e.g. "Animations: 2"  number of tile entries
//   \n
//   N entries, numbered 0..N-1 in file order:
//     <title line>\n
//     <4-char label><x> <y>\n          e.g. "XY: 3 5"   the tile's tile-set column and row
//     <5-char label><F>\n              e.g. "Cnt: 2"    frame count
//     <11-char label><F delays>        e.g. "Delays:    0.5 0.5\n"  each followed by ' ' or '\n'
//     <13-char label><F references>    e.g. "References:  0 1\n"    entry numbers (already read)
//     <4-char label><F numbers>        e.g. "Ign 0 0\n"             ignored
//     \n
//   <12-char label><M>\n               e.g. "Cells:      3"  number of cell lines
//   M lines "(<column>,<row>,<x>,<y>)\n"
//
// An entry with two or more frames animates tile x * 16 + y through the tiles of the
// entries it references. A cell line makes cell (column, row) show tile x * 16 + y, visible.
//
// The reader is bounded: counts are capped (entries 4096, frames 1024, cells 1 << 20), a
// number longer than 11 characters or the end of the file stops the reading (what was
// read so far is kept), a reference to an entry not yet read drops that entry's
// animation, and cells are clamped into the map from both sides.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

class TileMap;
class TileBank;

class TileMapRenderingFile {
public:
    static constexpr uint32_t kMaxEntries = 4096;
    static constexpr uint32_t kMaxFrames = 1024;
    static constexpr uint32_t kMaxCells = 1u << 20;
    static constexpr size_t kMaxFileSize = 64u << 20;

    struct Entry {
        int32_t x = 0;
        int32_t y = 0;
        std::vector<float> delays;
        std::vector<int32_t> references;
        bool complete = false; // every frame field was read
    };
    struct Cell {
        int32_t column = 0;
        int32_t row = 0;
        int32_t x = 0;
        int32_t y = 0;
    };

    // Parses the bytes; false when the reading stopped before the end of the format
    // (the entries and cells read up to there are kept).
    bool Parse(const char* data, size_t size);
    // Reads the file; false when it does not open, is too large, or is cut short.
    bool Load(const std::string& path);

    // Applies the animations to the bank and the cells to the map.
    void Apply(TileMap& map, TileBank& bank) const;

    // Tile index of a tile-set column and row: x * 16 + y, taken modulo 256.
    static uint8_t TileIndex(int32_t x, int32_t y);

    std::vector<Entry> entries;
    std::vector<Cell> cells;
};

} // namespace Engine
