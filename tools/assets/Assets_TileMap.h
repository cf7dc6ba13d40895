#pragma once
// The map tool: a 32 x 32 text layout ('#' wall, '.' floor; the first text line is the
// map's top row, so the text reads like the map seen from above) becomes one tile map's
// three files: the tile bank image, the rendering text file and the collision text file.
//
// "graphic" shows floor variants from bank column 0 and walls from bank column 1 (the
// row encodes which neighbours are walls). "map" uses exactly two tiles: (0, 0) floor
// and (1, 1) wall, so the game's wall test reads the same whether it takes the tile's
// bank column or its row. Both rendering files list all 1,024 cells; both collision files
// list the wall cells, the ones that collide.
#include <string>
#include <vector>

namespace Assets {

constexpr int kMapCells = 32;
constexpr int kTilePixels = 64;  // bank image 16 tiles = 1024 pixels wide

struct Layout {
    int columns = 0, rows = 0;
    std::vector<std::string> text;  // text[0] is the top row (row rows - 1)
    bool Wall(int column, int row) const;
};

bool ReadLayout(const std::string& path, Layout& out, std::string* error);

struct TileChoice {
    int x, y;  // tile-set column and row in the bank
};

// The bank tile shown in a cell of the named map ("graphic" or "map").
TileChoice ChooseTile(const Layout& layout, bool graphic, int column, int row);

std::string RenderingText(const Layout& layout, bool graphic);
std::string CollisionText(const Layout& layout, bool graphic);

// The bank image of "graphic" (floor looks and the sixteen joined walls) or of "map"
// (its two tiles only).
bool WriteTileBank(const std::string& path, bool graphic);

// Writes tileBank_<name>.png, rendering_<name>.txt and collision_<name>.txt into dir.
bool WriteTileMap(const Layout& layout, const std::string& dir, const std::string& name, std::string* error);

}  // namespace Assets
