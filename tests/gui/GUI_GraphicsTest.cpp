// The drawing state: clipped images and the text pen.
#include "GuiTestSupport.h"
#include "gui/GUI_Graphics.h"

#include <algorithm>

namespace {

using GuiTest::GuiFixture;

// A font built in memory: cell 16, line height 20, space advance 5; 'A' advance 10,
// offset 1.5, spacing 1; 'B' advance 9, offset 0.5, spacing 1.
Core::RefPtr<Engine::BitmapFont> TestFont()
{
    Core::RefPtr<Engine::BitmapFont> font(new Engine::BitmapFont("no such font"));
    Engine::BitmapFontMetrics m;
    m.header[3] = 16;
    m.header[6] = 20;
    m.glyphs[0].advance = 5;
    m.glyphs['A' - 32].advance = 10;
    m.glyphs['A' - 32].leftBearing = 1.5f;
    m.glyphs['A' - 32].spacing = 1;
    m.glyphs['B' - 32].advance = 9;
    m.glyphs['B' - 32].leftBearing = 0.5f;
    m.glyphs['B' - 32].spacing = 1;
    for (char c : {'A', 'B'}) {
        m.glyphs[c - 32].width = 10;
        m.glyphs[c - 32].height = 16;
    }
    font->SetMetrics(m);
    return font;
}

// Left and bottom of quad i of a string context.
std::pair<float, float> QuadAt(const Engine::StringRenderContext& c, std::size_t i)
{
    return {c.Vertices[i * 12], c.Vertices[i * 12 + 1]};
}

class GuiGraphics : public GuiFixture {
protected:
    GUI::Graphics& g() { return hud->GetGraphics(); }
};

TEST_F(GuiGraphics, TextPenFollowsTabsLineFeedsOffsetsAndSpacing)
{
    const auto font = TestFont();
    Engine::StringRenderContext text;
    g().Reset();
    g().SetClipRectangle(GUI::NRectangle(-100, -100, 1000, 1000));

    struct Case {
        const char* text;
        float x, y;
        std::vector<std::pair<float, float>> quads;
    };
    const Case cases[] = {
        // A: pen 100 + spacing 1 = 101, offset ceil(1.5) = 2 -> 99; pen ends at 110.
        // Tab: 4 spaces = 20 -> 130; B: +1 -> 131, offset ceil(0.5) = 1 -> 130.
        {"A\tB", 100, 50, {{99, 50}, {130, 50}}},
        {"A B", 100, 50, {{99, 50}, {115, 50}}},
        // Line feed: one line height down, back to x; carriage return is ignored.
        {"A\r\nB", 100, 50, {{99, 50}, {100, 30}}},
        // At x = 0 the offset is used as it is and no spacing shifts the pen: A at -1.5,
        // the pen ends at 10 - 1 = 9, the second A at 9 + 1 - 2 = 8.
        {"AA", 0, 0, {{-1.5f, 0}, {8, 0}}},
    };
    for (const Case& c : cases) {
        g().DrawText(text, c.x, c.y, c.text, font.Get());
        ASSERT_TRUE(text.Drawable) << c.text;
        ASSERT_EQ(c.quads.size() * 12, text.Vertices.size()) << c.text;
        ASSERT_EQ(c.quads.size() * 6, text.Indices.size()) << c.text;
        for (std::size_t i = 0; i < c.quads.size(); ++i) {
            EXPECT_FLOAT_EQ(c.quads[i].first, QuadAt(text, i).first) << c.text << " quad " << i;
            EXPECT_FLOAT_EQ(c.quads[i].second, QuadAt(text, i).second) << c.text << " quad " << i;
        }
    }
}

TEST_F(GuiGraphics, TextBytesAboveTheFontsRangeTakeTheSpacesGlyph)
{
    const auto font = TestFont();
    Engine::StringRenderContext text;
    g().Reset();
    g().DrawText(text, 10, 10, "\xE9" "A", font.Get());
    ASSERT_EQ(2u * 12, text.Vertices.size());
    float space[8];
    font->GetGlyphTexCoords(32, space);
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(space[i], text.TexCoords[std::size_t(i)]) << i;
}

TEST_F(GuiGraphics, LongTextStopsAtTheLastAddressableQuadInsteadOfWrapping)
{
    const auto font = TestFont();
    Engine::StringRenderContext text;
    g().Reset();
    g().SetClipRectangle(GUI::NRectangle(-1e9f, -1e9f, 2e9f, 2e9f));
    const Core::String many(GUI::Graphics::kMaxGlyphQuads + 5, 'A');
    g().DrawText(text, 1, 1, many, font.Get());
    ASSERT_EQ(std::size_t(GUI::Graphics::kMaxGlyphQuads) * 6, text.Indices.size());
    EXPECT_EQ(65535, *std::max_element(text.Indices.begin(), text.Indices.end()));
    // The last quad's indices belong to the last quad, not to the first one again.
    EXPECT_EQ(65532, text.Indices[text.Indices.size() - 6]);
}

TEST_F(GuiGraphics, TextOutsideTheClipIsNotDrawable)
{
    const auto font = TestFont();
    Engine::StringRenderContext text;
    g().Reset();
    g().SetClipRectangle(GUI::NRectangle(0, 0, 50, 50));
    g().DrawText(text, 200, 200, "AB", font.Get());
    EXPECT_FALSE(text.Drawable);
    EXPECT_TRUE(text.Vertices.empty());
}

TEST_F(GuiGraphics, ImagesAreClippedWithTheirTextureAndOnlyOpacityReachesAlpha)
{
    Core::RefPtr<Engine::TextRenderContext> quad(new Engine::TextRenderContext());
    g().Reset();
    g().SetClipRectangle(GUI::NRectangle(0, 0, 50, 480));
    g().SetColor(1.0f, 0.5f, 0.25f, 0.1f);
    g().SetOpacity(0.75f);
    g().SetDepth(3.0f);
    g().DrawImage(*quad, GUI::TRectangle(0, 10, 100, 20), nullptr);
    ASSERT_TRUE(quad->visible);
    EXPECT_FLOAT_EQ(50.0f, quad->vertices[1].x);
    EXPECT_FLOAT_EQ(30.0f, quad->vertices[2].y);
    EXPECT_FLOAT_EQ(0.5f, quad->texCoords[2]);  // c1.u: the left half of the texture
    EXPECT_FLOAT_EQ(0.0f, quad->texCoords[0]);
    EXPECT_FLOAT_EQ(0.75f, quad->color.a);
    EXPECT_FLOAT_EQ(0.25f, quad->color.b);
    EXPECT_FLOAT_EQ(3.0f, quad->depth);
    EXPECT_EQ(g().GetNearestEffect().Get(), quad->effect.Get());
    g().SetSmooth(true);
    g().DrawImage(*quad, GUI::TRectangle(0, 10, 100, 20), nullptr);
    EXPECT_EQ(g().GetLinearEffect().Get(), quad->effect.Get());

    // Narrower than a pixel after clipping: not drawable, not submitted.
    Engine::RenderQueue& queue = *Engine::RenderQueue::GetInstance();
    queue.ClearScreenObjects();
    g().DrawImage(*quad, GUI::TRectangle(49.5f, 10, 100, 20), nullptr);
    EXPECT_FALSE(quad->visible);
    GUI::Graphics::SubmitImage(quad);
    EXPECT_TRUE(queue.GetGuiObjects().empty());
}

TEST_F(GuiGraphics, StateRoundTripsThroughItsStreamForm)
{
    g().Reset();
    g().SetColor(0.1f, 0.2f, 0.3f, 0.4f);
    g().SetDepth(7.0f);
    g().SetOpacity(0.5f);
    g().SetSmooth(true);
    g().SetFont(GUI::Graphics::LoadFont("DefaultFont"));
    Core::MemoryFile out;
    g().Save(out);
    // colour 16, clip 16, depth 4, opacity 4, factor 4, pattern 2, four flags, name.
    EXPECT_EQ(16 + 16 + 4 + 4 + 4 + 2 + 4 + 4 + 11, out.GetSize());

    GUI::Graphics other;
    Core::MemoryFile in(out.GetData(), std::size_t(out.GetSize()));
    other.Load(in);
    EXPECT_FALSE(in.Failed());
    Core::MemoryFile again;
    other.Save(again);
    ASSERT_EQ(out.GetSize(), again.GetSize());
    EXPECT_TRUE(std::equal(out.GetData(), out.GetData() + out.GetSize(), again.GetData()));

    // A font name that leaves the fonts folder fails the stream.
    Core::MemoryFile bad;
    GUI::Graphics source;
    source.Save(bad);
    std::vector<std::uint8_t> bytes(bad.GetData(), bad.GetData() + bad.GetSize() - 4);
    const std::string evil = "..\\..\\x";
    const std::int32_t length = std::int32_t(evil.size());
    bytes.insert(bytes.end(), reinterpret_cast<const std::uint8_t*>(&length),
                 reinterpret_cast<const std::uint8_t*>(&length) + 4);
    bytes.insert(bytes.end(), evil.begin(), evil.end());
    Core::MemoryFile hostile(bytes.data(), bytes.size());
    other.Load(hostile);
    EXPECT_TRUE(hostile.Failed());
    EXPECT_FALSE(other.GetFont());
}

} // namespace
