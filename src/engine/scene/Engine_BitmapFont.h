#pragma once
// Engine::BitmapFont: one font from two files with the same base name: "<name>.png", a
// square texture with the 96 printable characters (codes 32..127) in a grid of equal
// square cells, and "<name>.fbf", the metrics.
//
// Texture layout (what the asset tools must produce): cell size s = header h4 pixels;
// character 32 + i sits in column i % 10 and row i / 10, rows counted from the TOP of
// the image (row 0 is the top row of cells). The image is square; v is computed with
// its width.
//
// ".fbf" layout, little-endian, no padding:
//   uint32 N; N × uint16 (unused); 8 × int32 header h1..h8 (h2, h6 offsets used by
//   MeasureText, h4 cell size, h7 line height); 96 glyph records of 34 bytes for
//   characters 32..127: uint16 code, int32 width, int32 advance, int32 height,
//   int32 unused, int32 unused, float left bearing, int32 spacing, int32 vertical offset.
// The reader caps N (kMaxPrefixCount) and checks every count against the file's size; a
// file that is missing, short or damaged leaves all metrics zero.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Core_Object.h"
#include "core/Core_RefPtr.h"
#include "core/Core_String.h"
#include "renderer/Renderer_Texture.h"

namespace Engine {

struct BitmapGlyph {
    uint16_t code = 0;
    int32_t width = 0;
    int32_t advance = 0;
    int32_t height = 0;
    int32_t unused4 = 0;
    int32_t unused5 = 0;
    float leftBearing = 0.0f;
    int32_t spacing = 0;
    int32_t verticalOffset = 0;
};

struct BitmapFontMetrics {
    int32_t header[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    BitmapGlyph glyphs[96];
};

struct FloatRect {
    float x = 0, y = 0, width = 0, height = 0;
};

FloatRect UnionRect(const FloatRect& a, const FloatRect& b);

class BitmapFont : public Core::Object {
public:
    static constexpr uint32_t kMaxPrefixCount = 65536;
    static constexpr size_t kGlyphRecordSize = 34;
    static constexpr size_t kMaxFileSize = 4 + 2 * size_t(kMaxPrefixCount) + 32 + 96 * kGlyphRecordSize;

    explicit BitmapFont(const Core::String& name);
    ~BitmapFont() override;

    // The font of that name from the cache, loaded on first use.
    static Core::RefPtr<BitmapFont> GetFont(const Core::String& name);
    // Empties the cache used when no rendering application exists (tests, tools).
    static void ClearFallbackCache();

    // The ".fbf" reader: true and the metrics when the bytes hold a whole metrics file.
    static bool ParseMetrics(const uint8_t* data, size_t size, BitmapFontMetrics& out);

    const Core::String& GetName() const { return name; }
    Core::RefPtr<Renderer::ITexture> GetTexture() const { return texture; }
    float GetLineHeight() const { return float(metrics.header[6]); }
    int32_t GetCellSize() const { return metrics.header[3]; }
    int32_t GetHeader(int index) const { return metrics.header[index]; }
    // Characters outside 32..127 (bytes taken unsigned) get the space's record.
    void GetGlyph(uint32_t character, BitmapGlyph& out) const;
    // Characters outside 32..127 get the space's coordinates.
    void GetGlyphTexCoords(uint32_t character, float out[8]) const;
    void MeasureText(const Core::String& text, float& width, float& height) const;

    // For fonts built in memory (tests, tools): replaces the metrics and rebuilds the
    // texture coordinates.
    void SetMetrics(const BitmapFontMetrics& m);
    void BuildTexCoords();

private:
    BitmapFontMetrics metrics;
    float texCoords[96][8];
    Core::String name;
    Core::RefPtr<Renderer::ITexture> texture;
};

} // namespace Engine
