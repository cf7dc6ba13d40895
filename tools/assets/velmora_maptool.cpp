// Turns a 32 x 32 text layout into the "graphic" and "map" tile maps of one level:
//   velmora_maptool <layout.txt> <graphic folder> <map folder> [preview.png]
// The optional preview draws "graphic" from its own bank as the game lays it out
// (cell row 0 at the bottom), a quarter of its size.
#include "Assets_Canvas.h"
#include "Assets_TileMap.h"

#include <cstdio>
#include <filesystem>

namespace {
bool Preview(const Assets::Layout& layout, const std::string& bankPath, const std::string& out) {
    cairo_surface_t* bank = cairo_image_surface_create_from_png(bankPath.c_str());
    if (cairo_surface_status(bank) != CAIRO_STATUS_SUCCESS) return false;
    const int t = Assets::kTilePixels, n = Assets::kMapCells;
    Assets::Canvas canvas(n * t / 4, n * t / 4);
    cairo_t* cr = canvas.Cr();
    cairo_scale(cr, 0.25, 0.25);
    for (int c = 0; c < n; ++c)
        for (int r = 0; r < n; ++r) {
            Assets::TileChoice tile = Assets::ChooseTile(layout, true, c, r);
            double x = c * t, y = (n - 1 - r) * t;
            cairo_save(cr);
            cairo_rectangle(cr, x, y, t, t);
            cairo_clip(cr);
            cairo_set_source_surface(cr, bank, x - tile.x * t, y - (15 - tile.y) * t);
            cairo_paint(cr);
            cairo_restore(cr);
        }
    cairo_surface_destroy(bank);
    return canvas.WritePng(out);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: velmora_maptool <layout.txt> <graphic folder> <map folder> [preview.png]\n");
        return 2;
    }
    Assets::Layout layout;
    std::string error;
    bool ok = Assets::ReadLayout(argv[1], layout, &error);
    for (int i = 0; ok && i < 2; ++i) {
        std::filesystem::create_directories(argv[2 + i]);
        ok = Assets::WriteTileMap(layout, argv[2 + i], i == 0 ? "graphic" : "map", &error);
    }
    if (ok && argc == 5) {
        ok = Preview(layout, std::string(argv[2]) + "/tileBank_graphic.png", argv[4]);
        if (!ok) error = "cannot draw the preview";
    }
    if (!ok) {
        std::fprintf(stderr, "velmora_maptool: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
