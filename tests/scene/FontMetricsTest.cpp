// The ".fbf" reader on whole, short and damaged files.
#include "SceneTestAssets.h"

#include "engine/scene/Engine_BitmapFont.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

// Returns the bytes truncated to `size`; every caller passes a size below the file's length, so
// the copy always comes back shorter.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size)
{
    bytes.resize(size);
    return bytes;
}

// Overwrites the first four bytes with `count`, lowest byte first, so 4000 (0x0FA0) becomes A0 0F
// 00 00.
std::vector<uint8_t> WithCount(std::vector<uint8_t> bytes, uint32_t count)
{
    for (int i = 0; i < 4; ++i)
        bytes[size_t(i)] = uint8_t(count >> (8 * i));
    return bytes;
}

TEST(FontMetrics, ReaderAcceptsOnlyWholeFiles)
{
    const std::vector<uint8_t> good = SceneTest::FontMetricsFile(3, 16);
    // The exact length keeps the cut cases meaningful: size - 1 removes only the final byte, and
    // 20 stops inside the first 4 + 6 + 32 = 42 bytes.
    ASSERT_EQ(4u + 6u + 32u + 96u * 34u, good.size());
    std::vector<uint8_t> longer = good;
    longer.push_back(0xAB);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
    } cases[] = {
        {"whole file", good, true},
        {"trailing byte", longer, true},
        {"empty", {}, false},
        {"three bytes", {1, 0, 0}, false},
        {"last glyph cut", Cut(good, good.size() - 1), false},
        {"header cut", Cut(good, 20), false},
        {"prefix count past the end", WithCount(good, 4000), false},
        {"prefix count over the cap", WithCount(good, 0xFFFFFFFFu), false},
        {"prefix count one short", WithCount(good, 2), true}, // the table shifts by two bytes
    };
    for (const auto& c : cases) {
        BitmapFontMetrics m;
        // A non-zero sentinel, so a refusal that left the struct untouched would show up as 77
        // instead of the required zero.
        m.header[3] = 77;
        EXPECT_EQ(c.ok, BitmapFont::ParseMetrics(c.bytes.data(), c.bytes.size(), m)) << c.what;
        if (!c.ok) {
            EXPECT_EQ(0, m.header[3]) << c.what << ": a refused file leaves zeroed metrics";
            EXPECT_EQ(0, m.glyphs[33].advance) << c.what;
        }
    }
    BitmapFontMetrics m;
    ASSERT_TRUE(BitmapFont::ParseMetrics(good.data(), good.size(), m));
    EXPECT_EQ(16, m.header[3]);
    EXPECT_EQ(SceneTest::kFontLineHeight, m.header[6]);
    EXPECT_EQ('A', m.glyphs[33].code);
    EXPECT_EQ(SceneTest::kGlyphAdvance, m.glyphs[33].advance);
    EXPECT_EQ(0.5f, m.glyphs[33].leftBearing);
    EXPECT_EQ(-1, m.glyphs[95].verticalOffset);

    // The union spans x from 0 to 5 + 1 = 6 and y from -1 to 0 + 2 = 2, giving width 6 and height
    // 3.
    const FloatRect u = UnionRect(FloatRect{0, 0, 2, 2}, FloatRect{5, -1, 1, 1});
    EXPECT_EQ(0.0f, u.x);
    EXPECT_EQ(-1.0f, u.y);
    EXPECT_EQ(6.0f, u.width);
    EXPECT_EQ(3.0f, u.height);
}

} // namespace
