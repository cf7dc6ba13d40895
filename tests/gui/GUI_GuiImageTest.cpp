// Skin images: the bounded ".gui" reader and nine-slice placement of a skin the test makes.
#include "GuiTestSupport.h"
#include "gui/GUI_GuiImage.h"
#include "gui/GUI_SkinFile.h"

#include <stb_image_write.h>

#include <cstring>

namespace {

using GuiTest::GuiFixture;

// Builds the bytes of a .gui stream: an int32 count, then eight floats (32 bytes) per record, then
// extra zero bytes. The count is written as given, not from records.size(), so tests can make the
// two disagree.
std::vector<std::uint8_t> GuiBytes(std::int32_t count, const std::vector<GUI::SkinRecord>& records,
                                   std::size_t extra = 0)
{
    Core::MemoryFile file;
    file.WriteInt32(count);
    for (const GUI::SkinRecord& r : records)
        for (float v : {r.X, r.Y, r.Width, r.Height, r.InnerLeft, r.InnerRight, r.InnerBottom, r.InnerTop})
            file.WriteFloat(v);
    std::vector<std::uint8_t> bytes(file.GetData(), file.GetData() + file.GetSize());
    bytes.resize(bytes.size() + extra, 0);
    return bytes;
}

TEST(GuiSkinFile, ReaderChecksTheCountAgainstTheBytes)
{
    const GUI::SkinRecord r{0, 0, 32, 32, 8, 24, 4, 28};
    std::vector<std::uint8_t> shortRecord = GuiBytes(1, {r});
    // Dropping the last byte leaves the only record at 31 of its 32 bytes.
    shortRecord.pop_back();
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool ok;
        std::size_t records;
    };
    // A stream is accepted when the count is between 0 and the cap and enough bytes follow.
    // Trailing bytes beyond the records are allowed.
    const Case cases[] = {
        {"empty file", {}, false, 0},
        {"count cut short", {1, 0}, false, 0},
        {"no records", GuiBytes(0, {}), true, 0},
        {"one record", GuiBytes(1, {r}), true, 1},
        {"two records and trailing bytes", GuiBytes(2, {r, r}, 3), true, 2},
        {"record one byte short", shortRecord, false, 0},
        {"count larger than the file", GuiBytes(3, {r, r}), false, 0},
        {"negative count", GuiBytes(-1, {r}), false, 0},
        {"huge count", GuiBytes(0x7FFFFFFF, {r}), false, 0},
        {"count above the cap", GuiBytes(GUI::SkinFile::kMaxRecords + 1, {}, 32u * (GUI::SkinFile::kMaxRecords + 1)),
         false, 0},
    };
    for (const Case& c : cases) {
        Core::MemoryFile file(c.bytes.data(), c.bytes.size());
        // out starts with 5 entries, so the checks show that the reader replaces its contents on
        // success and empties it on failure.
        std::vector<GUI::SkinRecord> out(5);
        EXPECT_EQ(c.ok, GUI::SkinFile::ReadRecords(file, out)) << c.name;
        EXPECT_EQ(c.records, out.size()) << c.name;
    }
}

// A 64 × 32 skin with two records: record 0 the left half with borders 8 (left, right) and
// 4 (bottom, top); record 1 the right half with borders of 10.
class GuiImageSkin : public GuiFixture {
protected:
    // Writes a 64 × 32 all-white RGBA PNG and the matching two-record .gui file under one base
    // path. GuiImage is given that base path without an extension.
    void SetUp() override
    {
        GuiFixture::SetUp();
        base = GuiTest::TempPath("skin");
        std::vector<std::uint8_t> pixels(64 * 32 * 4, 255);
        // stbi_write_png returns 0 on failure. The last argument is the row stride in bytes, 64 ×
        // 4.
        ASSERT_NE(0, stbi_write_png((base + ".png").c_str(), 64, 32, 4, pixels.data(), 64 * 4));
        const auto bytes = GuiBytes(2, {{0, 0, 32, 32, 8, 24, 4, 28}, {32, 0, 32, 32, 10, 22, 10, 22}});
        FILE* f = std::fopen((base + ".gui").c_str(), "wb");
        ASSERT_NE(nullptr, f);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    void TearDown() override
    {
        std::remove((base + ".png").c_str());
        std::remove((base + ".gui").c_str());
        GuiFixture::TearDown();
    }
    std::string base;
};

// One slice's screen rectangle, plus the texture coordinates of corners 0 and 2.
struct Expected {
    float left, bottom, width, height, u0, v0, u1, v1;
};

// Slices are checked in order from top-left to bottom-right. In the expected tables corner 0 holds
// the lower-left u and v and corner 2 the upper-right.
void ExpectSlices(const GUI::GuiImage& image, const Expected (&expected)[9])
{
    static const char* const names[9] = {"top-left", "top",         "top-right", "left",        "centre",
                                         "right",    "bottom-left", "bottom",    "bottom-right"};
    for (int i = 0; i < 9; ++i) {
        const GUI::TRectangle& s = image.GetSlice(i);
        const Expected& e = expected[i];
        EXPECT_FLOAT_EQ(e.left, s.Left) << names[i];
        EXPECT_FLOAT_EQ(e.bottom, s.Bottom) << names[i];
        EXPECT_FLOAT_EQ(e.width, s.Width) << names[i];
        EXPECT_FLOAT_EQ(e.height, s.Height) << names[i];
        EXPECT_FLOAT_EQ(e.u0, s.GetCorner(0).u) << names[i];
        EXPECT_FLOAT_EQ(e.v0, s.GetCorner(0).v) << names[i];
        EXPECT_FLOAT_EQ(e.u1, s.GetCorner(2).u) << names[i];
        EXPECT_FLOAT_EQ(e.v1, s.GetCorner(2).v) << names[i];
    }
}

TEST_F(GuiImageSkin, NineSlicesKeepCornersAndStretchEdgesAndCentre)
{
    Core::RefPtr<GUI::GuiImage> image(new GUI::GuiImage(base.c_str(), 100, 50));
    ASSERT_EQ(2u, image->GetRecords().size());
    ASSERT_TRUE(image->GetTexture());
    ASSERT_EQ(64, image->GetTexture()->GetWidth());
    // For record 0 the borders are 8 left, 32 − 24 = 8 right, 4 bottom and 32 − 28 = 4 top. The
    // centre is therefore 100 − 16 = 84 wide and 50 − 8 = 42 high.
    image->SetPosition(Math::Vector2D(20, 30));
    // Columns 20 | 28 | 112, rows 30 | 34 | 76; u edges 0, 1/8, 3/8, 1/2; v edges 0, 1/8, 7/8, 1.
    const Expected state0[9] = {
        {20, 76, 8, 4, 0, 0.875f, 0.125f, 1},           {28, 76, 84, 4, 0.125f, 0.875f, 0.375f, 1},
        {112, 76, 8, 4, 0.375f, 0.875f, 0.5f, 1},       {20, 34, 8, 42, 0, 0.125f, 0.125f, 0.875f},
        {28, 34, 84, 42, 0.125f, 0.125f, 0.375f, 0.875f}, {112, 34, 8, 42, 0.375f, 0.125f, 0.5f, 0.875f},
        {20, 30, 8, 4, 0, 0, 0.125f, 0.125f},           {28, 30, 84, 4, 0.125f, 0, 0.375f, 0.125f},
        {112, 30, 8, 4, 0.375f, 0, 0.5f, 0.125f},
    };
    ExpectSlices(*image, state0);

    // Record 1 sits in the right half of the texture: u moves by 32 / 64.
    image->SetState(1);
    // Record 1's inner edges 10 and 22 become u = (32 + 10) / 64 and (32 + 22) / 64, and v = 10 /
    // 32 and 22 / 32. Its 10-pixel borders leave a centre of 80 × 30.
    const float a = 42.0f / 64, b = 54.0f / 64, lo = 10.0f / 32, hi = 22.0f / 32;
    const Expected state1[9] = {
        {20, 70, 10, 10, 0.5f, hi, a, 1}, {30, 70, 80, 10, a, hi, b, 1},  {110, 70, 10, 10, b, hi, 1, 1},
        {20, 40, 10, 30, 0.5f, lo, a, hi}, {30, 40, 80, 30, a, lo, b, hi}, {110, 40, 10, 30, b, lo, 1, hi},
        {20, 30, 10, 10, 0.5f, 0, a, lo}, {30, 30, 80, 10, a, 0, b, lo},  {110, 30, 10, 10, b, 0, 1, lo},
    };
    ExpectSlices(*image, state1);

    // A state past the records is ignored.
    image->SetState(2);
    EXPECT_EQ(1, image->GetState());
}

TEST_F(GuiImageSkin, SmallImageClampsItsSlicesAndDrawsOnlyTheCorners)
{
    // Borders of 10 on a 10 × 10 image: corners clamp to the image, every edge and the
    // centre have no width or height and are not submitted.
    Core::RefPtr<GUI::GuiImage> image(new GUI::GuiImage(base.c_str(), 10, 10));
    image->SetState(1);
    EXPECT_FLOAT_EQ(10, image->GetSlice(GUI::GuiImage::kTopLeft).Width);
    EXPECT_FLOAT_EQ(0, image->GetSlice(GUI::GuiImage::kTop).Width);
    EXPECT_FLOAT_EQ(0, image->GetSlice(GUI::GuiImage::kCentre).Height);
    Engine::RenderQueue& queue = *Engine::RenderQueue::GetInstance();
    queue.ClearScreenObjects();
    image->Render(GUI::NRectangle(0, 0, 640, 480));
    // Only the four corners are submitted, since every edge and the centre has zero size.
    EXPECT_EQ(4u, queue.GetGuiObjects().size());
}

TEST_F(GuiImageSkin, ContextsAreRefilledOnlyWhenSomethingChanged)
{
    Core::RefPtr<GUI::GuiImage> image(new GUI::GuiImage(base.c_str(), 100, 50));
    const GUI::NRectangle screen(0, 0, 640, 480);
    image->Render(screen);
    // Rendering refills the contexts and clears the dirty flag.
    EXPECT_FALSE(image->IsDirty());
    image->SetWidth(100);
    EXPECT_FALSE(image->IsDirty()) << "the same width again";
    image->SetWidth(120);
    EXPECT_TRUE(image->IsDirty());
    image->Render(screen);
    EXPECT_FALSE(image->IsDirty());

    // Only the clip changes: every slice is filled again against it.
    const GUI::ImageRenderContext& centre = *image->GetContext(GUI::GuiImage::kCentre);
    // The reference is taken once and read again after the next Render, so the same context object
    // is refilled in place. At width 120 the centre runs from 8 to 112.
    EXPECT_FLOAT_EQ(112.0f, centre.vertices[1].x);
    // A clip 60 wide cuts the centre's right edge to 60. The right slice, at 112 to 120, is
    // outside the clip altogether and becomes invisible.
    image->Render(GUI::NRectangle(0, 0, 60, 480));
    EXPECT_FLOAT_EQ(60.0f, centre.vertices[1].x);
    EXPECT_FALSE(image->GetContext(GUI::GuiImage::kRight)->visible);
}

TEST_F(GuiImageSkin, MissingSkinFileGivesAnImageWithoutRecordsThatDrawsNothing)
{
    Core::RefPtr<GUI::GuiImage> image(new GUI::GuiImage((base + "-missing").c_str(), 40, 40));
    EXPECT_TRUE(image->GetRecords().empty());
    Engine::RenderQueue& queue = *Engine::RenderQueue::GetInstance();
    queue.ClearScreenObjects();
    image->Render(GUI::NRectangle(0, 0, 640, 480));
    for (int i = 0; i < 9; ++i)
        EXPECT_FALSE(image->GetSlice(i).IsValid()) << i;
    // An image without records submits nothing at all.
    EXPECT_TRUE(queue.GetGuiObjects().empty());
}

} // namespace
