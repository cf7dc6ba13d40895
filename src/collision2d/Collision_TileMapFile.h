// TileMapFile and the TileMapFile* records it fills: the tile-map text reader.
#pragma once
// The one reader of collision tile-map text files.
//
// Layout (fixed label lengths; the label text itself is not compared):
//   "<3>" columns NL, "<3>" rows NL, "<5>" cell size NL, "<12>" tile count T NL,
//   one separator character, T tile blocks, "<12>" used-cell count U NL,
//   U entries "(" column "," row "," tile ")" + one character.
//   Tile block: a title line, "<5>" frame count F NL, "<11>" F durations,
//   "<13>" F images, "<4>" F ids (each ended by a space or newline), one separator.
// The file is outside input: every number field is at most 11 characters, every count
// is bounded, cells must lie inside the grid and tile indices below the tile count,
// and CRLF line ends read like LF. A file breaking any of that is rejected whole.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Collision2D {

struct TileMapFileTile {
    std::vector<float> durations;
    std::vector<int32_t> images;
    std::vector<uint8_t> ids; // low byte of each id value
};

struct TileMapFileCell {
    int32_t column = 0;
    int32_t row = 0;
    int32_t tile = 0;
};

struct TileMapFileData {
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t cellSize = 0;
    std::vector<TileMapFileTile> tiles;
    std::vector<TileMapFileCell> cells;
};

class TileMapFile {
public:
    // Parses the text; false (with `error` saying why) when it breaks the grammar or a
    // bound.
    static bool Parse(const char* text, size_t length, TileMapFileData& out, std::string* error = nullptr);
    // Reads a whole file (bounded in size) and parses it.
    static bool ReadFile(const std::string& path, TileMapFileData& out, std::string* error = nullptr);

    static constexpr size_t kMaxFileBytes = 64u << 20;
};

} // namespace Collision2D
