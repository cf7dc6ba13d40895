/*
 * Rasterises characters 32 to 127 of a bold sans face with FreeType into white cells of one square
 * texture saved as PNG, and writes the matching metrics as a binary .fbf file. WriteFont fills a
 * FontMetrics record glyph by glyph while it paints the pixels, then hands the record to FbfBytes
 * to turn into bytes. The texture, the header and the glyph list all follow one grid of 32-pixel
 * cells, ten to a row, so a change to the cell size or layout must reach all three.
 */
#include "Assets_Font.h"

#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <fstream>

namespace Assets {

namespace {
const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr int kPixelSize = 22;
constexpr int kBaseline = 24;  // from the cell's top
constexpr int kOriginX = 4;    // the pen's place inside a cell; the bearing tells the layout

void Put(std::vector<unsigned char>& out, const void* p, size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    out.insert(out.end(), b, b + n);  // little-endian host
}
}  // namespace

std::vector<unsigned char> FbfBytes(const FontMetrics& m) {
    std::vector<unsigned char> out;
    uint32_t count = 0;  // no leading 16-bit values
    Put(out, &count, 4);
    Put(out, m.header, sizeof m.header);
    for (const FontGlyph& g : m.glyphs) {
        // Fields go out one at a time rather than as the whole struct, so any padding after the
        // 16-bit code never reaches the file: each record is 2 + 8 × 4 = 34 bytes, and 96 records
        // after the 4-byte count and 32-byte header make 3300 bytes.
        Put(out, &g.code, 2);
        Put(out, &g.width, 4);
        Put(out, &g.advance, 4);
        Put(out, &g.height, 4);
        Put(out, &g.unused4, 4);
        Put(out, &g.unused5, 4);
        Put(out, &g.bearing, 4);
        Put(out, &g.spacing, 4);
        Put(out, &g.verticalOffset, 4);
    }
    return out;
}

bool WriteFont(const std::string& pngPath, const std::string& fbfPath, std::string* error) {
    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib) != 0) {
        if (error) *error = "FreeType did not start";
        return false;
    }
    if (FT_New_Face(lib, kFontFile, 0, &face) != 0) {
        FT_Done_FreeType(lib);
        if (error) *error = std::string("cannot open ") + kFontFile + " (package fonts-dejavu-core)";
        return false;
    }
    FT_Set_Pixel_Sizes(face, 0, kPixelSize);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kFontTexture, kFontTexture);
    // A new cairo image surface starts fully transparent, so pixels no glyph touches stay clear.
    // Flushing before writing to the raw data and marking it dirty afterwards is how cairo expects
    // direct pixel access to be bracketed.
    cairo_surface_flush(surface);
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    FontMetrics m;
    // FreeType gives size metrics in 26.6 fixed point, so shifting right by 6 yields whole pixels;
    // the descender is negative and is negated into a positive descent.
    const int32_t ascent = static_cast<int32_t>(face->size->metrics.ascender >> 6);
    const int32_t descent = static_cast<int32_t>(-(face->size->metrics.descender >> 6));
    // h1 pixel size, h2 descent, h3 ascent, h4 cell, h5 glyph count, h6 baseline less
    // descent, h7 line height, h8 reserved.
    const int32_t header[8] = {kPixelSize, descent, ascent, kFontCell, 96, kBaseline - descent, kFontCell - 2, 0};
    std::memcpy(m.header, header, sizeof header);
    for (int i = 0; i < 96; ++i) {
        const int code = 32 + i;
        FontGlyph g{static_cast<uint16_t>(code), 0, 0, 0, 0, 0, static_cast<float>(kOriginX), 0, 0};
        // 127 (DEL) has no outline: it shows as a small block so that it is visible.
        if (code != 127 && FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER | FT_LOAD_NO_HINTING) == 0) {
            FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& bm = slot->bitmap;
            // Character 65 is index 33, so its cell starts at x = 3 × 32 = 96, y = 3 × 32 = 96.
            // The bitmap's top-left comes from the pen at kOriginX and the baseline, moved by
            // FreeType's left and top bearings.
            const int cellX = (i % 10) * kFontCell, cellY = (i / 10) * kFontCell;
            const int left = kOriginX + slot->bitmap_left, top = kBaseline - slot->bitmap_top;
            for (unsigned y = 0; y < bm.rows; ++y)
                for (unsigned x = 0; x < bm.width; ++x) {
                    const int px = left + static_cast<int>(x), py = top + static_cast<int>(y);
                    // Pixels outside the 32-pixel cell are dropped, so a wide or tall glyph is cut
                    // off rather than spilling into its neighbour.
                    if (px < 0 || py < 0 || px >= kFontCell || py >= kFontCell) continue;
                    const unsigned char a = bm.buffer[y * static_cast<unsigned>(bm.pitch) + x];
                    unsigned char* p = pixels + (cellY + py) * stride + (cellX + px) * 4;
                    // Writing the coverage byte into all four channels gives white at that opacity
                    // in cairo's premultiplied ARGB.
                    p[0] = p[1] = p[2] = p[3] = a;  // premultiplied white
                }
            g.width = static_cast<int32_t>(bm.width);
            g.height = static_cast<int32_t>(bm.rows);
            // advance.x is in 26.6 fixed point; adding 32 before the shift rounds to the nearest
            // pixel, e.g. (893 + 32) >> 6 = 14.
            g.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
            // The distance from the cell's top to the bitmap's first row.
            g.verticalOffset = top;
        } else {
            // The block covers rows 8 to 23 and columns 5 to 14, matching the 10 by 16 size
            // recorded below. This branch also runs when FreeType fails to load a character.
            const int cellX = (i % 10) * kFontCell, cellY = (i / 10) * kFontCell;
            for (int y = 8; y < kBaseline; ++y)
                for (int x = kOriginX + 1; x < kOriginX + 11; ++x) {
                    unsigned char* p = pixels + (cellY + y) * stride + (cellX + x) * 4;
                    p[0] = p[1] = p[2] = p[3] = 255;
                }
            g.width = 10;
            g.height = kBaseline - 8;
            g.advance = 14;
            g.verticalOffset = 8;
        }
        m.glyphs.push_back(g);
    }
    cairo_surface_mark_dirty(surface);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    // The .fbf file is still written after a failed PNG, and either failure leaves ok false under
    // one shared message.
    bool ok = cairo_surface_write_to_png(surface, pngPath.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    std::vector<unsigned char> bytes = FbfBytes(m);
    std::ofstream out(fbfPath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ok = ok && static_cast<bool>(out);
    if (!ok && error) *error = "cannot write the font files";
    return ok;
}

}  // namespace Assets
