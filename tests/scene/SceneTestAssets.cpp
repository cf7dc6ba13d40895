#include "SceneTestAssets.h"

#include <cstdio>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <stb_image_write.h>

namespace SceneTest {

void Image::Set(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}

void Image::Fill(int x0, int y0, int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            Set(x, y, r, g, b, a);
}

bool WritePng(const std::string& path, const Image& image)
{
    return stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4) != 0;
}

bool WriteRgbPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb)
{
    return stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}

namespace {

// 5 × 7 glyphs of the letters the scene writes, '#' = ink, top row first.
struct Glyph5x7 {
    char c;
    const char* rows[7];
};

const Glyph5x7 kGlyphs[] = {
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
};

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

bool WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return bool(out);
}

} // namespace

std::vector<uint8_t> FontMetricsFile(uint32_t prefixCount, int32_t cell)
{
    std::vector<uint8_t> out;
    PutU32(out, prefixCount);
    for (uint32_t i = 0; i < prefixCount; ++i) {
        out.push_back(uint8_t(i));
        out.push_back(0);
    }
    // h1..h8: h2 = 2 and h6 = 12 are MeasureText's offsets, h4 the cell, h7 the line height.
    const int32_t header[8] = {1, 2, 3, cell, 5, 12, kFontLineHeight, 8};
    for (int32_t h : header)
        PutU32(out, uint32_t(h));
    for (int i = 0; i < 96; ++i) {
        out.push_back(uint8_t(32 + i));
        out.push_back(0);
        PutU32(out, 10);            // width
        PutU32(out, kGlyphAdvance); // advance
        PutU32(out, 14);            // height
        PutU32(out, 0);
        PutU32(out, 0);
        float bearing = 0.5f;
        uint32_t bits;
        std::memcpy(&bits, &bearing, 4);
        PutU32(out, bits);
        PutU32(out, kGlyphSpacing); // spacing
        PutU32(out, uint32_t(-1));  // vertical offset
    }
    return out;
}

bool WriteSceneAssets(const std::string& dir)
{
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    bool ok = true;

    // Sprite sheet: one row of two frames. Frame 0 orange, frame 1 green; an arrow that
    // points right (a box body and a triangular head), so a flipped sprite points left.
    Image hero(64, 32);
    for (int f = 0; f < 2; ++f) {
        const uint8_t r = f == 0 ? 255 : 40, g = f == 0 ? 140 : 220, b = f == 0 ? 0 : 60;
        hero.Fill(32 * f + 3, 12, 14, 8, r, g, b);
        for (int x = 0; x < 13; ++x)
            for (int y = 16 - (13 - x); y < 16 + (13 - x); ++y)
                hero.Set(32 * f + 17 + x, y, r, g, b);
    }
    ok &= WritePng(dir + "/hero.png", hero);

    // Tile set: tile i at column i / 16 and row i % 16, row 0 at the bottom of the image.
    Image tiles(256, 256);
    auto tile = [&](int index, uint8_t r, uint8_t g, uint8_t b, bool dotted) {
        const int X = index / 16, Y = index % 16;
        const int x0 = X * 16, y0 = (15 - Y) * 16;
        tiles.Fill(x0, y0, 16, 16, r, g, b);
        if (dotted)
            tiles.Fill(x0 + 6, y0 + 6, 4, 4, uint8_t(r / 2), uint8_t(g / 2), uint8_t(b / 2));
    };
    tile(0x00, 60, 170, 60, true);   // grass
    tile(0x01, 30, 60, 200, false);  // water, first frame
    tile(0x02, 120, 200, 255, false);// water, second frame (light)
    tile(0x10, 210, 190, 120, true); // sand
    ok &= WritePng(dir + "/tiles.png", tiles);

    // Font: character 32 + i in column i % 10, row i / 10 counted from the top; the 5 × 7
    // glyphs are drawn twice their size in the cell.
    Image font(256, 256);
    for (const Glyph5x7& g : kGlyphs) {
        const int i = g.c - 32;
        const int x0 = (i % 10) * kFontCell + 3, y0 = (i / 10) * kFontCell + 1;
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 5; ++column)
                if (g.rows[row][column] == '#')
                    font.Fill(x0 + 2 * column, y0 + 2 * row, 2, 2, 255, 255, 255);
    }
    ok &= WritePng(dir + "/font.png", font);
    const std::vector<uint8_t> metrics = FontMetricsFile();
    std::ofstream(dir + "/font.fbf", std::ios::binary)
        .write(reinterpret_cast<const char*>(metrics.data()), std::streamsize(metrics.size()));

    Image particle(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const float dx = float(x) - 7.5f, dy = float(y) - 7.5f;
            const float d = std::sqrt(dx * dx + dy * dy) / 8.0f;
            const float a = d >= 1.0f ? 0.0f : 1.0f - d;
            particle.Set(x, y, 255, 255, 255, uint8_t(255.0f * a));
        }
    ok &= WritePng(dir + "/particle.png", particle);

    // The screen-quad effect samples backgrounds with repeat and linear filtering, so the
    // top row is blended with the bottom one: the gradient is one period of a cosine,
    // whose last row runs on into its first. Brightest at row 8, darkest at row 40, so
    // the picture still shows which way up it is.
    Image backdrop(64, 64);
    for (int y = 0; y < 64; ++y) {
        const float s = std::cos(2.0f * 3.14159265f * float(y - 8) / 64.0f);
        backdrop.Fill(0, y, 64, 1, uint8_t(58.0f + 32.0f * s), uint8_t(52.0f - 32.0f * s), uint8_t(142.0f - 32.0f * s));
    }
    ok &= WritePng(dir + "/backdrop.png", backdrop);

    // An 8 × 6 map: sand border, grass inside, a 2 × 2 pond of animated water. Entry 0 is
    // the light water tile, entry 1 the water tile animated through itself and entry 0.
    std::string map = "W: 8\nH: 6\nSet: 1\nAnimations: 2\n\n"
                      "light water\nXY: 0 2\nCnt: 1\nDelays:    0.5\nReferences:  0\nIgn 0\n\n"
                      "water\nXY: 0 1\nCnt: 2\nDelays:    0.5 0.5\nReferences:  1 0\nIgn 0 0\n\n";
    std::string cells;
    int count = 0;
    for (int c = 0; c < 8; ++c)
        for (int r = 0; r < 6; ++r) {
            const bool border = c == 0 || r == 0 || c == 7 || r == 5;
            const bool pond = (c == 3 || c == 4) && (r == 2 || r == 3);
            const char* xy = border ? "1,0" : pond ? "0,1" : "0,0";
            cells += "(" + std::to_string(c) + "," + std::to_string(r) + "," + xy + ")\n";
            ++count;
        }
    map += "Cells:      " + std::to_string(count) + "\n" + cells;
    ok &= WriteText(dir + "/rendering.txt", map);
    return ok;
}

} // namespace SceneTest
