// Rectangles: intersection and the proportional cut of a textured rectangle.
#include "gui/GUI_Rectangle.h"

#include <gtest/gtest.h>

namespace {

// One row of the intersection table: the two inputs, the expected return, and the output
// rectangle, which is checked even when the return is false; "apart" expects a negative width and
// height there.
struct IntersectCase {
    const char* name;
    GUI::NRectangle a, b;
    bool expected;
    GUI::NRectangle out;
};

// Worked "overlap" row: left = max(0, 50) = 50, bottom = max(0, 25) = 25, right = min(100, 150) =
// 100 and top = min(100, 125) = 100. That gives width 50 and height 75. The rows show a true
// result only when both sides reach one pixel, so widths of 0 and 0.5 both give false.
TEST(GuiRectangle, IntersectionNeedsOnePixelEachWay)
{
    const IntersectCase cases[] = {
        {"overlap", {0, 0, 100, 100}, {50, 25, 100, 100}, true, {50, 25, 50, 75}},
        {"inside", {0, 0, 100, 100}, {10, 20, 30, 40}, true, {10, 20, 30, 40}},
        {"edges touch", {0, 0, 10, 10}, {10, 0, 10, 10}, false, {10, 0, 0, 10}},
        {"half a pixel", {0, 0, 10, 10}, {9.5f, 0, 10, 10}, false, {9.5f, 0, 0.5f, 10}},
        {"exactly one pixel", {0, 0, 10, 10}, {9, 9, 10, 10}, true, {9, 9, 1, 1}},
        {"apart", {0, 0, 10, 10}, {30, 40, 5, 5}, false, {30, 40, -20, -30}},
    };
    for (const IntersectCase& c : cases) {
        // Freshly made for each row, so a row can only pass if the call writes every field itself,
        // whatever it returns.
        GUI::NRectangle out;
        EXPECT_EQ(c.expected, GUI::IntersectRectangles(out, c.a, c.b)) << c.name;
        EXPECT_EQ(c.out, out) << c.name << ": " << out.Left << " " << out.Bottom << " " << out.Width << " "
                              << out.Height;
    }
}

TEST(GuiRectangle, InsideIncludesAllFourEdgesAndValidityIsOnePixel)
{
    const GUI::NRectangle r(10, 20, 30, 40);
    // The corner (10, 20) and the far corner (Left + Width, Bottom + Height) = (40, 60) both count
    // as inside; a hundredth past either edge does not.
    EXPECT_TRUE(r.IsInside(10, 20));
    EXPECT_TRUE(r.IsInside(40, 60));
    EXPECT_TRUE(r.IsInside(40, 20));
    EXPECT_TRUE(r.IsInside(10, 60));
    EXPECT_FALSE(r.IsInside(40.01f, 30));
    EXPECT_FALSE(r.IsInside(20, 19.99f));
    // IsValid needs a width and a height of at least 1, so 0.99 or 0.5 on either side fails.
    EXPECT_TRUE(GUI::NRectangle(0, 0, 1, 1).IsValid());
    EXPECT_FALSE(GUI::NRectangle(0, 0, 0.99f, 5).IsValid());
    EXPECT_FALSE(GUI::NRectangle(0, 0, 5, 0.5f).IsValid());
}

TEST(GuiRectangle, ClippingCutsTheTextureInProportion)
{
    const GUI::TRectangle t(0, 0, 100, 100);
    GUI::TRectangle out;
    // Cutting x 25..75 from a 0..100 rectangle whose texture spans u 0..1 keeps u 0.25..0.75 and
    // the whole v range. Corners 0 and 1 share v = 0 and corners 2 and 3 share v = 1.
    ASSERT_TRUE(GUI::ClipTexturedRectangle(out, t, GUI::NRectangle(25, 0, 50, 100)));
    EXPECT_EQ(GUI::NRectangle(25, 0, 50, 100), static_cast<const GUI::NRectangle&>(out));
    const float expected[4][2] = {{0.25f, 0}, {0.75f, 0}, {0.75f, 1}, {0.25f, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(expected[i][0], out.GetCorner(i).u) << i;
        EXPECT_FLOAT_EQ(expected[i][1], out.GetCorner(i).v) << i;
    }

    // A sub-rectangle of a texture (a skin slice) cut at the top and the right.
    GUI::TRectangle slice(10, 10, 40, 20);
    slice.SetCorner(0, 0.5f, 0.25f);
    slice.SetCorner(1, 0.75f, 0.25f);
    slice.SetCorner(2, 0.75f, 0.5f);
    slice.SetCorner(3, 0.5f, 0.5f);
    // The slice covers x 10..50 and y 10..30, and the clip keeps x 10..40 and y 10..25. u runs
    // 0.25 over 40 px, so the right edge at 30 px gives 0.5 + 30 × 0.00625 = 0.6875. v runs 0.25
    // over 20 px, so the top at 15 px gives 0.25 + 15 × 0.0125 = 0.4375.
    ASSERT_TRUE(GUI::ClipTexturedRectangle(out, slice, GUI::NRectangle(0, 0, 40, 25)));
    EXPECT_EQ(GUI::NRectangle(10, 10, 30, 15), static_cast<const GUI::NRectangle&>(out));
    EXPECT_FLOAT_EQ(0.5f, out.GetCorner(0).u);
    EXPECT_FLOAT_EQ(0.6875f, out.GetCorner(1).u);
    EXPECT_FLOAT_EQ(0.25f, out.GetCorner(1).v);
    EXPECT_FLOAT_EQ(0.4375f, out.GetCorner(2).v);

    // Nothing left: false, and the output is untouched.
    GUI::TRectangle untouched(1, 2, 3, 4);
    // The clip starts exactly at the texture's right edge (x 100), so the overlap has zero width.
    EXPECT_FALSE(GUI::ClipTexturedRectangle(untouched, t, GUI::NRectangle(100, 0, 10, 10)));
    EXPECT_EQ(GUI::NRectangle(1, 2, 3, 4), static_cast<const GUI::NRectangle&>(untouched));
}

TEST(GuiRectangle, StreamFormIsTwelveFloatsForTexturedRectangles)
{
    GUI::TRectangle t(1, 2, 3, 4);
    t.SetCorner(2, 0.5f, 0.25f);
    Core::MemoryFile file;
    t.Write(file);
    // 48 bytes are 12 four-byte floats: the four rectangle values and a u and v for each of the
    // four corners.
    ASSERT_EQ(48, file.GetSize());
    Core::MemoryFile in(file.GetData(), std::size_t(file.GetSize()));
    GUI::TRectangle back;
    back.Read(in);
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(static_cast<const GUI::NRectangle&>(t), static_cast<const GUI::NRectangle&>(back));
    EXPECT_FLOAT_EQ(0.5f, back.GetCorner(2).u);
    EXPECT_FLOAT_EQ(0.25f, back.GetCorner(2).v);
}

} // namespace
