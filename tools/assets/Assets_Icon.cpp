/*
 * Builds a Windows .ico file in memory. Each requested size is drawn on a Canvas as a night-blue
 * hexagon with a bee and turned into an uncompressed 32-bit BMP body. WriteIcon then writes a
 * directory whose entries give each body's byte length and offset, followed by the bodies in the
 * same order.
 */
#include "Assets_Icon.h"

#include "Assets_Canvas.h"

#include <cstdint>
#include <cstdio>

namespace Assets {

namespace {
void Put(std::vector<unsigned char>& out, uint32_t v, int bytes) {
    // Low byte first, so the fields are little-endian on any host.
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// One icon image as a BMP body: header with doubled height, BGRA rows bottom-up, then
// an all-clear AND mask (the alpha channel carries the shape).
std::vector<unsigned char> IconImage(int size) {
    Canvas c(size, size);
    cairo_t* cr = c.Cr();
    Hexagon(cr, size / 2.0, size / 2.0, size * 0.48);
    SetColor(cr, Palette::Night);
    cairo_fill_preserve(cr);
    SetColor(cr, Palette::Honey);
    cairo_set_line_width(cr, size / 16.0);
    cairo_stroke(cr);
    Bee(cr, size / 2.0, size / 2.0, size * 0.7, 0.5, Rgba{0.98, 0.76, 0.18, 1}, Rgba{0.16, 0.12, 0.08, 1});
    cairo_surface_flush(c.Surface());
    const unsigned char* px = cairo_image_surface_get_data(c.Surface());
    const int stride = cairo_image_surface_get_stride(c.Surface());
    std::vector<unsigned char> out;
    // Each AND-mask row has one bit per pixel, rounded up to a whole 32-bit word: size 48 gives
    // ((48 + 31) / 32) × 4 = 8 bytes.
    const int maskRow = ((size + 31) / 32) * 4;
    Put(out, 40, 4);
    Put(out, static_cast<uint32_t>(size), 4);
    Put(out, static_cast<uint32_t>(size * 2), 4);
    Put(out, 1, 2);
    Put(out, 32, 2);
    Put(out, 0, 4);
    Put(out, static_cast<uint32_t>(size * size * 4 + maskRow * size), 4);
    Put(out, 0, 4);
    Put(out, 0, 4);
    Put(out, 0, 4);
    Put(out, 0, 4);
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; ++x) {
            const unsigned char* p = px + y * stride + x * 4;  // premultiplied B, G, R, A
            unsigned a = p[3];
            // Cairo keeps colour premultiplied by alpha, but the icon needs straight colour.
            // Dividing by alpha with rounding turns channel 64 at alpha 128 into (64 × 255 + 64) /
            // 128 = 128, and fully clear pixels become black.
            for (int k = 0; k < 3; ++k) out.push_back(a ? static_cast<unsigned char>((p[k] * 255u + a / 2) / a) : 0);
            out.push_back(static_cast<unsigned char>(a));
        }
    out.insert(out.end(), static_cast<size_t>(maskRow * size), 0);
    return out;
}
}  // namespace

bool WriteIcon(const std::string& path, const std::vector<int>& sizes, std::string* error) {
    std::vector<std::vector<unsigned char>> images;
    for (int s : sizes) images.push_back(IconImage(s));
    std::vector<unsigned char> out;
    Put(out, 0, 2);
    Put(out, 1, 2);
    Put(out, static_cast<uint32_t>(sizes.size()), 2);
    // Bodies start after the 6-byte header and one 16-byte entry per size; with two sizes the
    // first body begins at byte 38.
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        // A width or height byte of 0 means 256 in this format.
        out.push_back(static_cast<unsigned char>(sizes[i] >= 256 ? 0 : sizes[i]));
        out.push_back(static_cast<unsigned char>(sizes[i] >= 256 ? 0 : sizes[i]));
        out.push_back(0);
        out.push_back(0);
        Put(out, 1, 2);
        Put(out, 32, 2);
        Put(out, static_cast<uint32_t>(images[i].size()), 4);
        Put(out, offset, 4);
        offset += static_cast<uint32_t>(images[i].size());
    }
    for (const auto& img : images) out.insert(out.end(), img.begin(), img.end());
    FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // The result of fclose counts too, so a write that fails only when flushing is still reported.
    if (f) ok = (std::fclose(f) == 0) && ok;
    if (!ok && error) *error = "cannot write " + path;
    return ok;
}

}  // namespace Assets
