#include "Assets_TileMap.h"

#include "Assets_Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>

namespace Assets {

bool Layout::Wall(int column, int row) const {
    if (column < 0 || row < 0 || column >= columns || row >= rows) return true;  // outside is solid
    return text[static_cast<size_t>(rows - 1 - row)][static_cast<size_t>(column)] == '#';
}

bool ReadLayout(const std::string& path, Layout& out, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        if (error) *error = "cannot open " + path;
        return false;
    }
    out = Layout{};
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;  // comments
        if (static_cast<int>(line.size()) != kMapCells || line.find_first_not_of("#.") != std::string::npos) {
            if (error) *error = path + ": every row must be 32 characters of '#' and '.'";
            return false;
        }
        out.text.push_back(line);
    }
    if (static_cast<int>(out.text.size()) != kMapCells) {
        if (error) *error = path + ": the layout must have 32 rows";
        return false;
    }
    out.columns = out.rows = kMapCells;
    return true;
}

TileChoice ChooseTile(const Layout& l, bool graphic, int c, int r) {
    if (!graphic) return l.Wall(c, r) ? TileChoice{1, 1} : TileChoice{0, 0};
    if (l.Wall(c, r)) {
        int mask = (l.Wall(c, r + 1) ? 1 : 0) | (l.Wall(c + 1, r) ? 2 : 0) | (l.Wall(c, r - 1) ? 4 : 0) |
                   (l.Wall(c - 1, r) ? 8 : 0);
        return {1, mask};
    }
    // A hash of the cell picks one of four floor looks, so the ground does not repeat.
    uint32_t h = static_cast<uint32_t>(c) * 374761393u + static_cast<uint32_t>(r) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return {0, static_cast<int>(h % 4)};
}

namespace {
// Labels are skipped by length only; these read well and have the lengths the readers
// count: 3, 3, 5, 12 and, per entry, 4, 5, 11, 13, 4.
const char* const kCols = "Cl=";
const char* const kRows = "Rw=";
const char* const kSize = "Size=";
const char* const kAnims = "Animations: ";
const char* const kTiles = "Tiles count:";
const char* const kCells = "Cells count:";

// "graphic" shows every cell; "map" only its walls (a hidden cell of "map" is floor).
bool Shown(const Layout& l, bool graphic, int c, int r) {
    return graphic || l.Wall(c, r);
}

}  // namespace

std::string RenderingText(const Layout& l, bool graphic) {
    std::ostringstream cells;
    int shown = 0;
    for (int c = 0; c < l.columns; ++c)
        for (int r = 0; r < l.rows; ++r) {
            if (!Shown(l, graphic, c, r)) continue;
            TileChoice t = ChooseTile(l, graphic, c, r);
            cells << "(" << c << "," << r << "," << t.x << "," << t.y << ")\n";
            ++shown;
        }
    std::ostringstream o;
    o << kCols << l.columns << "\n" << kRows << l.rows << "\n" << kSize << kTilePixels << "\n";
    o << kAnims << 0 << "\n\n";
    o << kCells << shown << "\n" << cells.str();
    return o.str();
}

std::string CollisionText(const Layout& l, bool graphic) {
    std::ostringstream o;
    if (graphic) {
        // "graphic" shows every cell, floor included, and every shown cell collides once
        // a saved game is read back: its collision map has no cells.
        o << kCols << 0 << "\n" << kRows << 0 << "\n" << kSize << kTilePixels << "\n";
        o << kTiles << 0 << "\n\n" << kCells << 0 << "\n";
        return o.str();
    }
    // "map" collides where it shows a tile, with the tile number a loaded map gives the
    // cell: bank row x 16 + bank column. Tile n stands for bank tile (n mod 16, n div 16)
    // and its id (the collision code) is n; the tiles run up to the highest number used.
    std::ostringstream cells;
    int used = 0, highest = -1;
    for (int c = 0; c < l.columns; ++c)
        for (int r = 0; r < l.rows; ++r) {
            if (!Shown(l, graphic, c, r)) continue;
            TileChoice t = ChooseTile(l, graphic, c, r);
            const int number = t.y * 16 + t.x;
            highest = std::max(highest, number);
            cells << "(" << c << "," << r << "," << number << ")\n";
            ++used;
        }
    o << kCols << l.columns << "\n" << kRows << l.rows << "\n" << kSize << kTilePixels << "\n";
    o << kTiles << highest + 1 << "\n\n";
    for (int n = 0; n <= highest; ++n) {
        // The image is the drawn tile's rendering index, column x 16 + row.
        o << "Tile " << n << "\n"
          << "Cnt: 1\n"
          << "Durations: 1\n"
          << "Images:      " << (n % 16) * 16 + n / 16 << "\n"
          << "Ids " << n << "\n\n";
    }
    o << kCells << used << "\n" << cells.str();
    return o.str();
}

namespace {

void FloorTile(cairo_t* cr, double x, double y, int variant) {
    const double s = kTilePixels;
    const Rgba base = Mix(Rgba{0.34, 0.48, 0.27, 1}, Rgba{0.42, 0.50, 0.30, 1}, variant / 3.0);
    cairo_rectangle(cr, x, y, s, s);
    SetColor(cr, base);
    cairo_fill(cr);
    // A few tufts; positions are fixed per variant and kept inside the tile so that
    // neighbouring tiles join without seams.
    for (int i = 0; i < 6; ++i) {
        double px = x + 6 + ((variant * 23 + i * 17) % 52), py = y + 6 + ((variant * 31 + i * 29) % 52);
        cairo_move_to(cr, px, py + 4);
        cairo_line_to(cr, px + 2, py);
        cairo_line_to(cr, px + 4, py + 4);
        SetColor(cr, Mix(base, Rgba{0.75, 0.85, 0.45, 1}, 0.35));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
    if (variant == 3) {
        cairo_arc(cr, x + 40, y + 22, 5, 0, 2 * M_PI);
        SetColor(cr, Rgba{0.96, 0.85, 0.35, 1});
        cairo_fill(cr);
    }
}

void WallTile(cairo_t* cr, double x, double y, int mask) {
    const double s = kTilePixels;
    cairo_rectangle(cr, x, y, s, s);
    SetColor(cr, Rgba{0.36, 0.34, 0.36, 1});
    cairo_fill(cr);
    // Stone courses.
    for (int k = 0; k < 4; ++k) {
        double by = y + k * 16;
        for (int j = -1; j < 3; ++j) {
            double bx = x + j * 32 + (k % 2 ? 16 : 0);
            RoundRect(cr, bx + 1.5, by + 1.5, 29, 13, 3);
        }
    }
    cairo_save(cr);
    cairo_rectangle(cr, x, y, s, s);
    cairo_clip(cr);
    SetColor(cr, Rgba{0.50, 0.48, 0.50, 1});
    cairo_fill(cr);
    cairo_restore(cr);
    // Dark lip on the sides that face floor (north is up in the image).
    SetColor(cr, Rgba{0.15, 0.13, 0.14, 0.85});
    if (!(mask & 1)) cairo_rectangle(cr, x, y, s, 5);
    if (!(mask & 2)) cairo_rectangle(cr, x + s - 5, y, 5, s);
    if (!(mask & 4)) cairo_rectangle(cr, x, y + s - 5, s, 5);
    if (!(mask & 8)) cairo_rectangle(cr, x, y, 5, s);
    cairo_fill(cr);
}

}  // namespace

bool WriteTileBank(const std::string& path, bool graphic) {
    Canvas bank(16 * kTilePixels, 16 * kTilePixels);
    cairo_t* cr = bank.Cr();
    // Tile (x, y) sits x tiles from the left and y tiles from the BOTTOM of the image.
    auto at = [](int x, int y, double& px, double& py) {
        px = x * kTilePixels;
        py = (15 - y) * kTilePixels;
    };
    double px, py;
    if (graphic) {
        for (int v = 0; v < 4; ++v) {
            at(0, v, px, py);
            FloorTile(cr, px, py, v);
        }
        for (int m = 0; m < 16; ++m) {
            at(1, m, px, py);
            WallTile(cr, px, py, m);
        }
    } else {
        at(0, 0, px, py);
        cairo_rectangle(cr, px, py, kTilePixels, kTilePixels);
        SetColor(cr, Rgba{0.30, 0.42, 0.25, 1});
        cairo_fill(cr);
        at(1, 1, px, py);
        WallTile(cr, px, py, 0);
    }
    return bank.WritePng(path);
}

bool WriteTileMap(const Layout& layout, const std::string& dir, const std::string& name, std::string* error) {
    const bool graphic = name == "graphic";
    if (!WriteTileBank(dir + "/tileBank_" + name + ".png", graphic)) {
        if (error) *error = "cannot write the tile bank in " + dir;
        return false;
    }
    std::ofstream rendering(dir + "/rendering_" + name + ".txt", std::ios::binary);
    rendering << RenderingText(layout, graphic);
    std::ofstream collision(dir + "/collision_" + name + ".txt", std::ios::binary);
    collision << CollisionText(layout, graphic);
    if (!rendering || !collision) {
        if (error) *error = "cannot write the map files in " + dir;
        return false;
    }
    return true;
}

}  // namespace Assets
