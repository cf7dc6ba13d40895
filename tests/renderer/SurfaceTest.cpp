#include "renderer/Renderer_Surface.h"

#include "RendererTestImages.h"

#include <gtest/gtest.h>

using Renderer::Surface;

namespace {

std::vector<uint8_t> Bytes(const Surface& s)
{
    return std::vector<uint8_t>(s.GetPixels(), s.GetPixels() + s.GetPixelBytes());
}

TEST(Surface, FourColourPngDecodesBottomRowFirstWithTheTransparentPixelRecoloured)
{
    const std::string path = RendererTest::WritePng("four.png", 2, 2, RendererTest::FourColourPicture());
    Core::RefPtr<Surface> s(new Surface(path.c_str()));
    EXPECT_EQ(2, s->GetWidth());
    EXPECT_EQ(2, s->GetHeight());
    EXPECT_EQ(8, s->GetPitch());
    EXPECT_EQ(0, s->GetFormat());
    // Bottom row: green, then the transparent pixel in the mean of red, blue and green
    // (255 / 3 = 85 each) with alpha 0; then the top row: red, blue.
    EXPECT_EQ((std::vector<uint8_t>{0, 255, 0, 255, 85, 85, 85, 0, 255, 0, 0, 255, 0, 0, 255, 255}), Bytes(*s));
}

TEST(Surface, UpperCaseBmpSuffixDecodesToo)
{
    const std::string path = RendererTest::WriteBmp("FOUR.BMP", 2, 2, RendererTest::FourColourPicture());
    Core::RefPtr<Surface> s(new Surface(path.c_str()));
    EXPECT_EQ((std::vector<uint8_t>{0, 255, 0, 255, 85, 85, 85, 0, 255, 0, 0, 255, 0, 0, 255, 255}), Bytes(*s));
}

TEST(Surface, TransparentPixelAmongTransparentNeighboursKeepsItsColour)
{
    // 2 x 1, both fully transparent: (10, 20, 30) and (40, 50, 60).
    const std::vector<uint8_t> picture = {10, 20, 30, 0, 40, 50, 60, 0};
    Surface s(0, 0, 0);
    s.SetFromTopDownImage(picture.data(), 2, 1);
    EXPECT_EQ(picture, Bytes(s));
}

TEST(Surface, SuffixTest)
{
    const struct {
        const char* name;
        bool image;
    } cases[] = {{"image.png", true}, {"IMAGE.PNG", true}, {"a.Bmp", true}, {"photo.jpg", true},
                 {"photo.jpeg", false}, {"picture.tga", false}, {".png", true}, {"png", false}, {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.image, Surface::HasImageSuffix(c.name)) << c.name;
}

TEST(Surface, EmptyNameAndMissingFileGiveTheTestPattern)
{
    for (const char* name : {"", "/nonexistent/velmora/none.png", "/nonexistent/velmora/none.raw"}) {
        Core::RefPtr<Surface> s(new Surface(name));
        ASSERT_EQ(256, s->GetWidth()) << name;
        ASSERT_EQ(256, s->GetHeight());
        EXPECT_EQ(1024, s->GetPitch());
        const uint8_t* p = s->GetPixels() + (3 * 256 + 5) * 4; // row 3, column 5: 3 xor 5 = 6
        EXPECT_EQ(6, p[0]);
        EXPECT_EQ(6, p[1]);
        EXPECT_EQ(6, p[2]);
        EXPECT_EQ(255, p[3]);
    }
}

TEST(Surface, RawSurfaceFileIsRead)
{
    const std::vector<uint8_t> bytes = RendererTest::RawSurface(0, 3, 2, 12, 24);
    const std::string path = RendererTest::WriteBytes("picture.tga", bytes);
    Core::RefPtr<Surface> s(new Surface(path.c_str()));
    EXPECT_EQ(3, s->GetWidth());
    EXPECT_EQ(2, s->GetHeight());
    EXPECT_EQ(12, s->GetPitch());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 16, bytes.end()), Bytes(*s));
}

TEST(Surface, HostileRawHeadersAreRefused)
{
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool accepted;
    } cases[] = {
        {"well formed", RendererTest::RawSurface(0, 2, 2, 8, 16), true},
        {"trailing bytes are ignored", RendererTest::RawSurface(0, 2, 2, 8, 20), true},
        {"shorter than its header says", RendererTest::RawSurface(0, 2, 2, 8, 15), false},
        {"header only", RendererTest::RawSurface(0, 2, 2, 8, 0), false},
        {"truncated header", {0, 0, 0, 0, 2, 0, 0}, false},
        {"empty", {}, false},
        {"format other than 0", RendererTest::RawSurface(1, 2, 2, 8, 16), false},
        {"pitch not 4 x width", RendererTest::RawSurface(0, 2, 2, 12, 24), false},
        {"zero width", RendererTest::RawSurface(0, 0, 2, 0, 0), false},
        {"zero height", RendererTest::RawSurface(0, 2, 0, 8, 0), false},
        {"width above the maximum", RendererTest::RawSurface(0, 4097, 1, 4097 * 4, 16), false},
        {"size that overflows 32 bits", RendererTest::RawSurface(0, 0x40000000u, 0x40000000u, 0, 16), false},
        {"huge height, tiny file", RendererTest::RawSurface(0, 1, 0xFFFFFFFFu, 4, 16), false},
    };
    for (const auto& c : cases) {
        Surface s(0, 0, 0);
        EXPECT_EQ(c.accepted, s.ReadRawSurface(c.bytes.data(), c.bytes.size(), 4096)) << c.what;
    }
}

TEST(Surface, ShortRawFileGivesTheTestPatternNotAPartialImage)
{
    const std::string path = RendererTest::WriteBytes("short.tga", RendererTest::RawSurface(0, 64, 64, 256, 100));
    Core::RefPtr<Surface> s(new Surface(path.c_str()));
    EXPECT_EQ(256, s->GetWidth());
    EXPECT_EQ(256, s->GetHeight());
}

TEST(Surface, CorruptPngFallsThroughToTheRawReaderAndThenThePattern)
{
    std::vector<uint8_t> png = RendererTest::EncodePng(2, 2, RendererTest::FourColourPicture());
    png.resize(png.size() / 2);
    Surface fromMemory(0, 0, 0);
    EXPECT_FALSE(fromMemory.DecodeImage(png.data(), png.size()));
    const std::string path = RendererTest::WriteBytes("broken.png", png);
    Core::RefPtr<Surface> s(new Surface(path.c_str()));
    EXPECT_EQ(256, s->GetWidth());
}

TEST(Surface, FloatPower)
{
    EXPECT_EQ(1.0f, Renderer::FloatPower(2.0f, 0));
    EXPECT_EQ(256.0f, Renderer::FloatPower(2.0f, 8));
    EXPECT_EQ(0.125f, Renderer::FloatPower(2.0f, -3));
    EXPECT_EQ(2187.0f, Renderer::FloatPower(3.0f, 7));
    EXPECT_EQ(0.0f, Renderer::FloatPower(2.0f, INT32_MIN)); // reciprocal of an overflow, no crash
}

} // namespace
