#pragma once
// The default bitmap font: a square texture of 96 cells (characters 32 to 127, ten a
// row, rows counted from the top) and its ".fbf" metrics, rasterised by FreeType from
// DejaVu Sans Bold.
#include <cstdint>
#include <string>
#include <vector>

namespace Assets {

struct FontGlyph {
    uint16_t code;
    int32_t width, advance, height, unused4, unused5;
    float bearing;
    int32_t spacing, verticalOffset;
};

struct FontMetrics {
    int32_t header[8];  // h1..h8: h4 cell size, h7 line height, h2/h6 measuring offsets
    std::vector<FontGlyph> glyphs;  // 96, for characters 32..127
};

constexpr int kFontTexture = 512;
constexpr int kFontCell = 32;

bool WriteFont(const std::string& pngPath, const std::string& fbfPath, std::string* error);
std::vector<unsigned char> FbfBytes(const FontMetrics& metrics);

}  // namespace Assets
