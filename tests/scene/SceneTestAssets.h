#pragma once
// The test scene's images and data, drawn by the code below (no outside files): a sprite
// sheet, a tile set, a bitmap font with its metrics, a particle image, a backdrop and a
// tile-map rendering file. Images follow the row conventions of the engine's readers.
#include <cstdint>
#include <string>
#include <vector>

namespace SceneTest {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba; // top row first

    Image(int w, int h) : width(w), height(h), rgba(size_t(w) * h * 4, 0) {}
    void Set(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
    void Fill(int x0, int y0, int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
};

bool WritePng(const std::string& path, const Image& image);
bool WriteRgbPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgbTopDown);

// Writes every file of the test scene into the directory (created if needed):
//   hero.png (64 × 32: two 32 × 32 frames, an orange then a green arrow pointing right),
//   tiles.png (256 × 256 tile set, 16-pixel tiles), font.png + font.fbf (cell 16),
//   particle.png (16 × 16 soft dot), backdrop.png (64 × 64 gradient), rendering.txt.
bool WriteSceneAssets(const std::string& directory);

// Font metrics used by font.fbf: cell 16, line height 18, glyph width 10, advance 12.
constexpr int kFontCell = 16;
constexpr int kFontLineHeight = 18;
constexpr int kGlyphAdvance = 12;
constexpr int kGlyphSpacing = 1;

// The ".fbf" bytes for a font whose every glyph has the metrics above (prefix count n).
std::vector<uint8_t> FontMetricsFile(uint32_t prefixCount = 3, int32_t cell = kFontCell);

} // namespace SceneTest
