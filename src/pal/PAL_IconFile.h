// PAL::IconFile, the reader of ".ico" files, and PAL::IconImage, the picture it gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace PAL {
struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // rows top to bottom, 4 bytes per pixel
};

// The reader of ".ico" files (the window icon). An icon file holds several images; the
// reader decodes the largest one it understands: PNG-compressed entries and uncompressed
// 32-bit BMP entries. Every offset and count is checked against the bytes given; malformed
// or unsupported data gives false.
class IconFile {
public:
    static bool DecodeLargest(const std::uint8_t* data, std::size_t size, IconImage& out);

    // Images are limited to this many pixels a side (the format's own limit is 256).
    static constexpr int kMaxSide = 1024;
};
} // namespace PAL
