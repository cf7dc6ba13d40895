/*
 * Loads bitmap fonts from a texture and a metrics file, caches them by requested name, and
 * measures text with their glyph records. GetFont looks in the running rendering application's
 * cache, or in a module-level fallback, and builds a font on a miss. The constructor loads the
 * texture, reads the metrics under size checks, then builds texture coordinates from the texture
 * width and cell size, which SetMetrics also rebuilds.
 */
#include "engine/scene/Engine_BitmapFont.h"

#include "engine/app/Engine_RenderingApplication.h"
#include "pal/PAL_FileSystem.h"
#include "pal/PAL_MessageBox.h"
#include "renderer/Renderer_Texture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Engine {

namespace {

FontCache g_fallbackCache;

// The application's cache while one is registered, else the fallback; a font cached in one is not
// seen through the other.
FontCache& Cache()
{
    FontCache* cache = RenderingApplication::GetFontCache();
    return cache ? *cache : g_fallbackCache;
}

uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

int32_t ReadI32(const uint8_t* p)
{
    return int32_t(ReadU32(p));
}

uint32_t GlyphIndex(uint32_t character)
{
    // 'A' (65) is slot 33 and 127 is slot 95; 10 or 200 fall to slot 0, the space.
    return character >= 32 && character <= 127 ? character - 32 : 0;
}

} // namespace

FloatRect UnionRect(const FloatRect& a, const FloatRect& b)
{
    FloatRect out;
    out.x = std::min(a.x, b.x);
    out.y = std::min(a.y, b.y);
    // Far edges come from the larger extent: {0,0,4,4} and {2,1,5,2} give {0,0,7,4}.
    out.width = std::max(a.x + a.width, b.x + b.width) - out.x;
    out.height = std::max(a.y + a.height, b.y + b.height) - out.y;
    return out;
}

bool BitmapFont::ParseMetrics(const uint8_t* data, size_t size, BitmapFontMetrics& out)
{
    // Cleared first, so every false return leaves all metrics zero.
    out = BitmapFontMetrics();
    if (!data || size < 4)
        return false;
    const uint32_t n = ReadU32(data);
    if (n > kMaxPrefixCount)
        return false;
    // The whole size is checked before any read: N = 0 needs 4 + 32 + 96 × 34 = 3300 bytes, and
    // each prefix entry adds 2.
    const size_t needed = 4 + 2 * size_t(n) + 32 + 96 * kGlyphRecordSize;
    if (size < needed)
        return false;
    const uint8_t* p = data + 4 + 2 * size_t(n);
    BitmapFontMetrics m;
    for (int i = 0; i < 8; ++i, p += 4)
        m.header[i] = ReadI32(p);
    for (int i = 0; i < 96; ++i) {
        BitmapGlyph& g = m.glyphs[i];
        g.code = uint16_t(p[0] | p[1] << 8);
        g.width = ReadI32(p + 2);
        g.advance = ReadI32(p + 6);
        g.height = ReadI32(p + 10);
        g.unused4 = ReadI32(p + 14);
        g.unused5 = ReadI32(p + 18);
        uint32_t bits = ReadU32(p + 22);
        // The raw bits are copied, so the field holds the stored float rather than an integer
        // converted to float.
        std::memcpy(&g.leftBearing, &bits, 4);
        g.spacing = ReadI32(p + 26);
        g.verticalOffset = ReadI32(p + 30);
        p += kGlyphRecordSize;
    }
    out = m;
    return true;
}

BitmapFont::BitmapFont(const Core::String& requested)
{
    std::memset(texCoords, 0, sizeof texCoords);
    name = requested;
    if (name.empty())
        name = (std::string(PAL::GetExecutableDirectory()) + "\\Resources\\Fonts\\DefaultFont\\DefaultFont").c_str();
    const std::string base = PAL::NativePath(name);
    texture = Renderer::LoadTexture((base + ".png").c_str(), true);
    bool metricsRead = false;
    if (FILE* file = std::fopen((base + ".fbf").c_str(), "rb")) {
        std::vector<uint8_t> bytes;
        uint8_t buffer[4096];
        size_t got = 0;
        bool tooLarge = false;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
            // A file of exactly kMaxFileSize bytes is read; one byte more marks it too large and
            // it counts as unreadable.
            if (bytes.size() + got > kMaxFileSize) {
                tooLarge = true;
                break;
            }
            bytes.insert(bytes.end(), buffer, buffer + got);
        }
        std::fclose(file);
        // On failure the metrics stay zero, whether ParseMetrics cleared them or the file never
        // opened.
        metricsRead = !tooLarge && ParseMetrics(bytes.data(), bytes.size(), metrics);
    }
    if (!metricsRead)
        PAL::ReportUnreadableResource("font metrics", (base + ".fbf").c_str(), "the font's text will not show");
    BuildTexCoords();
}

BitmapFont::~BitmapFont() = default;

Core::RefPtr<BitmapFont> BitmapFont::GetFont(const Core::String& requested)
{
    FontCache& cache = Cache();
    const Core::String key = requested;
    auto found = cache.find(key);
    // An entry that is not a BitmapFont is overwritten by a fresh load below.
    if (found != cache.end())
        if (BitmapFont* font = dynamic_cast<BitmapFont*>(found->second.Get()))
            return Core::RefPtr<BitmapFont>(font);
    Core::RefPtr<BitmapFont> font(new ("Engine_BitmapFont", 285) BitmapFont(requested));
    // Keyed by the requested name, not the resolved path, so two spellings of one file load it
    // twice.
    cache[key] = Core::RefPtr<Core::Object>(font.Get());
    return font;
}

void BitmapFont::ClearFallbackCache()
{
    g_fallbackCache.clear();
}

void BitmapFont::SetMetrics(const BitmapFontMetrics& m)
{
    metrics = m;
    BuildTexCoords();
}

void BitmapFont::BuildTexCoords()
{
    std::memset(texCoords, 0, sizeof texCoords);
    const int32_t width = texture ? texture->GetWidth() : 0;
    // Without a texture there is nothing to address.
    if (width <= 0)
        return;
    const float W = float(width);
    const float s = float(metrics.header[3]);
    for (int i = 0; i < 96; ++i) {
        const float c = float(i % 10), r = float(i / 10);
        const float u0 = c * s / W, u1 = (c * s + s) / W;
        // v counts up from the image bottom, so row 0 is the top band: with W 256, s 16 and i 13
        // (column 3, row 1), u runs 0.1875 to 0.25 and v runs 0.875 to 0.9375.
        const float vTop = (W - r * s) / W, vBottom = (W - r * s - s) / W;
        const float t[8] = {u0, vBottom, u1, vBottom, u1, vTop, u0, vTop};
        std::memcpy(texCoords[i], t, sizeof t);
    }
}

void BitmapFont::GetGlyph(uint32_t character, BitmapGlyph& out) const
{
    out = metrics.glyphs[GlyphIndex(character)];
}

void BitmapFont::GetGlyphTexCoords(uint32_t character, float out[8]) const
{
    std::memcpy(out, texCoords[GlyphIndex(character)], sizeof texCoords[0]);
}

void BitmapFont::MeasureText(const Core::String& text, float& width, float& height) const
{
    width = height = 0.0f;
    if (text.empty())
        return;
    const float h2 = float(metrics.header[1]), h6 = float(metrics.header[5]), h7 = float(metrics.header[6]);
    // The pen starts at y = cell size; each glyph's rect begins h6 + h2 above it, shifted by the
    // glyph's vertical offset.
    float penX = 0.0f, penY = float(metrics.header[3]);
    const float spaceAdvance = float(metrics.glyphs[0].advance);
    const float tabAdvance = 4.0f * spaceAdvance;
    FloatRect bounds;
    bool first = true;
    for (char ch : text) {
        const uint32_t c = static_cast<unsigned char>(ch);
        FloatRect rect;
        if (c == 13) {
            penX = 0.0f;
            first = false;
            continue;
        }
        // A line feed adds a 1-wide rect of the line height and moves the pen down, but leaves x
        // alone.
        if (c == 10) {
            rect = FloatRect {penX, penY, 1.0f, h7};
            penY += h7;
        } else {
            BitmapGlyph g;
            GetGlyph(c, g);
            // Spacing goes before each glyph except at x 0, and a glyph moves the pen by advance
            // less spacing: A (width 10, advance 12, spacing 2) then B puts B at x 12.
            if (penX != 0.0f)
                penX += float(g.spacing);
            // A byte the font has no cell for takes the space's record (GetGlyph) but is
            // measured like any other glyph, with that record's size.
            if (c == 32) {
                rect = FloatRect {penX, penY - h2, spaceAdvance, 1.0f};
                penX += spaceAdvance;
            } else if (c == 9) {
                rect = FloatRect {penX, penY - h2, tabAdvance, 1.0f};
                penX += tabAdvance;
            } else {
                rect = FloatRect {penX, penY - (h6 + h2) + float(g.verticalOffset), float(g.width), float(g.height)};
                penX += float(g.advance - g.spacing);
            }
        }
        // The first rect seeds the bounds instead of the zero rect, unless a carriage return came
        // before it.
        if (first)
            bounds = rect;
        first = false;
        bounds = UnionRect(bounds, rect);
    }
    width = bounds.width;
    height = bounds.height;
}

} // namespace Engine
