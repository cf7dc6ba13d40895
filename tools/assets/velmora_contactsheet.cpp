// Draws every animation of the manifest frame by frame, in order, plus the default
// font's glyphs, into one PNG for a person to look at:
//   velmora_contactsheet <manifest.tsv> <Resources folder> <out.png>
// Frames are cut the way the engine's sprites read them: frame i is column i mod C and
// row i div C, row 0 being the bottom band of the sheet; font cells count from the top.
#include "Assets_Canvas.h"
#include "Assets_Font.h"
#include "Assets_Manifest.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

using namespace Assets;

namespace {
// Pixel sizes: kCell is a thumbnail's square, kLabel the strip above it for the name, kWidth the
// sheet's width and kGap the margin between groups and at the edges.
constexpr double kCell = 76, kLabel = 16, kWidth = 1800, kGap = 14;

// Fills w x h with 8-pixel squares of two alternating greys; min trims the last row and column, so
// a 76-wide area ends with a 4-wide square (76 - 9 x 8).
void Checker(cairo_t* cr, double x, double y, double w, double h) {
    for (int j = 0; j * 8 < h; ++j)
        for (int i = 0; i * 8 < w; ++i) {
            cairo_rectangle(cr, x + i * 8, y + j * 8, std::min(8.0, w - i * 8), std::min(8.0, h - j * 8));
            double v = ((i + j) & 1) ? 0.30 : 0.36;
            cairo_set_source_rgb(cr, v, v, v + 0.04);
            cairo_fill(cr);
        }
}

// Draws the source rectangle (sx, sy, sw, sh) centred in a kCell square over the checker, scaled
// to fit kCell - 4 with its aspect kept: a 32 x 48 frame gets s = min(72/32, 72/48) = 1.5, is
// drawn 48 x 72 and sits 14 pixels in from the left and 2 from the top.
void Thumb(cairo_t* cr, cairo_surface_t* src, double sx, double sy, double sw, double sh, double x, double y) {
    Checker(cr, x, y, kCell, kCell);
    double s = std::min((kCell - 4) / sw, (kCell - 4) / sh);
    cairo_save(cr);
    cairo_rectangle(cr, x, y, kCell, kCell);
    cairo_clip(cr);
    cairo_translate(cr, x + (kCell - sw * s) / 2, y + (kCell - sh * s) / 2);
    cairo_scale(cr, s, s);
    // The offset is in scaled units, so the source's point (sx, sy) lands on the translated
    // origin.
    cairo_set_source_surface(cr, src, -sx, -sy);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_rectangle(cr, 0, 0, sw, sh);
    cairo_fill(cr);
    cairo_restore(cr);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: velmora_contactsheet <manifest.tsv> <Resources folder> <out.png>\n");
        return 2;
    }
    Manifest manifest;
    std::string error;
    if (!manifest.Read(argv[1], &error) || !InitLettering(&error)) {
        std::fprintf(stderr, "velmora_contactsheet: %s\n", error.c_str());
        return 1;
    }
    const std::filesystem::path res = argv[2];
    // Lay the groups out first to know the height.
    struct Group { const ManifestEntry* e; double x, y, w; };
    std::vector<Group> groups;
    double x = kGap, y = 50;
    for (const ManifestEntry& e : manifest.Entries()) {
        if (e.kind != Kind::Sheet) continue;
        // A group holds one thumbnail per frame plus a 2-pixel gap, and is at least 120 wide: 4
        // frames give 312.
        double w = std::max(e.frames * (kCell + 2), 120.0);
        if (x + w > kWidth - kGap) {
            x = kGap;
            y += kCell + kLabel + kGap;
        }
        groups.push_back({&e, x, y, w});
        x += w + kGap;
    }
    // Ten rows of glyph cells fit the 96 characters at ten per row; each cell is 1.5 x kFontCell
    // plus a 4-pixel gap.
    const double fontTop = y + kCell + kLabel + 40;
    const double height = fontTop + 10 * (kFontCell * 1.5 + 4) + 40;
    Canvas sheet(static_cast<int>(kWidth), static_cast<int>(height));
    cairo_t* cr = sheet.Cr();
    cairo_set_source_rgb(cr, 0.13, 0.14, 0.17);
    cairo_paint(cr);
    TextLeft(cr, "Velmora - every animation, frame by frame", kGap, 32, 22, Palette::Honey, true);
    int missing = 0;
    for (const Group& g : groups) {
        const ManifestEntry& e = *g.e;
        // For a missing or unreadable file, cairo returns a surface in an error state rather than
        // null, so the status check below counts it and the destroy after it is still valid.
        cairo_surface_t* src = cairo_image_surface_create_from_png((res / e.RelativePath()).c_str());
        TextLeft(cr, e.Name() + (e.frames > 1 ? " (" + std::to_string(e.frames) + ")" : ""), g.x, g.y + 11, 11,
                 Palette::Cream, false);
        if (cairo_surface_status(src) != CAIRO_STATUS_SUCCESS) {
            ++missing;
        } else {
            for (int i = 0; i < e.frames; ++i) {
                int col = i % e.columns, row = i / e.columns;
                // Row 0 is the bottom band, so a frame's top edge is at (rows - 1 - row) x height:
                // with 4 columns and 2 rows of 32 pixels, frame 5 is column 1, row 1, at y 0.
                Thumb(cr, src, col * e.width, (e.rows - 1 - row) * e.height, e.width, e.height, g.x + i * (kCell + 2),
                      g.y + kLabel);
            }
        }
        cairo_surface_destroy(src);
    }
    TextLeft(cr, "DefaultFont: characters 32 to 127", kGap, fontTop - 12, 18, Palette::Honey, true);
    cairo_surface_t* font =
        cairo_image_surface_create_from_png((res / "Fonts/DefaultFont/DefaultFont.png").c_str());
    if (cairo_surface_status(font) == CAIRO_STATUS_SUCCESS) {
        for (int i = 0; i < 96; ++i) {
            double cx = kGap + (i % 10) * (kFontCell * 1.5 + 4), cy = fontTop + (i / 10) * (kFontCell * 1.5 + 4);
            cairo_rectangle(cr, cx, cy, kFontCell * 1.5, kFontCell * 1.5);
            cairo_set_source_rgb(cr, 0.22, 0.25, 0.33);
            cairo_fill(cr);
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            cairo_scale(cr, 1.5, 1.5);
            // Glyph i is read from column i mod 10 and row i div 10, counted from the top; the
            // translate comes before the scale, so the offset is in unscaled font pixels.
            cairo_set_source_surface(cr, font, -(i % 10) * kFontCell, -(i / 10) * kFontCell);
            cairo_rectangle(cr, 0, 0, kFontCell, kFontCell);
            cairo_fill(cr);
            cairo_restore(cr);
        }
    } else {
        ++missing;
    }
    cairo_surface_destroy(font);
    ShutdownLettering();
    // The sheet is written even when images are missing; missing images still make the exit code
    // 1.
    if (!sheet.WritePng(argv[3])) {
        std::fprintf(stderr, "velmora_contactsheet: cannot write %s\n", argv[3]);
        return 1;
    }
    if (missing) std::fprintf(stderr, "velmora_contactsheet: %d images missing\n", missing);
    return missing ? 1 : 0;
}
