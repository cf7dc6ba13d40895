#pragma once
// The map tool: a 32 x 32 text layout ('#' wall, '.' floor; the first text line is the
// map's top row, so the text reads like the map seen from above) becomes one tile map's
// three files: the tile bank image, the rendering text file and the collision text file.
//
// "graphic" shows every cell: floor variants from bank column 0 and walls from bank column 1
// (the row encodes which neighbours are walls). "map" shows only its walls, all tile (1, 1),
// so the game's wall test (a shown tile of bank column 1) reads the same whether it takes
// the tile's bank column or its row; its hidden cells are floor.
//
// A saved game reads a tile map back by giving every collision cell the tile number of the
// drawn cell at its place (bank row x 16 + bank column), used exactly when that cell is
// shown. The collision files follow that rule, so a map collides the same before and after
// a load: "map" lists its shown cells with those numbers, and "graphic", which shows its
// floor too, has a collision map without cells.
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
