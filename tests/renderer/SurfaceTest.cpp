/*
 * Checks how a Surface turns file bytes into pixels. The constructor decodes files with an image
 * suffix and reads other files as raw surfaces. When neither works, it falls back to a 256 × 256
 * pattern. Decoded rows are stored bottom first, and fully transparent pixels are recoloured from
 * the opaque pixels around them. The later tests build BMP, PNG, JPEG and raw bytes by hand, to
 * reach the raw header, Huffman table and pixel budget checks one at a time.
 */
#include "renderer/Renderer_Surface.h"

#include "RendererTestImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

using Renderer::Surface;

namespace {

// Copies GetPixelBytes bytes from the first pixel, so a comparison covers the whole surface, pitch
// padding included.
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
    // Pitch 8 is two pixels of four bytes each, with no padding.
    EXPECT_EQ(8, s->GetPitch());
    EXPECT_EQ(0, s->GetFormat());
    // Bottom row: green, then the transparent pixel in the mean of red, blue and green
    // (255 / 3 = 85 each) with alpha 0; then the top row: red, blue.
    EXPECT_EQ((std::vector<uint8_t>{0, 255, 0, 255, 85, 85, 85, 0, 255, 0, 0, 255, 0, 0, 255, 255}), Bytes(*s));
}

TEST(Surface, UpperCaseBmpSuffixDecodesToo)
{
    // The same picture as a BMP with an upper-case suffix decodes to the same bytes, so the suffix
    // check ignores case.
    const std::string path = RendererTest::WriteBmp("FOUR.BMP", 2, 2, RendererTest::FourColourPicture());
    Core::RefPtr<Surface> s(new Surface(path.c_str()));
    EXPECT_EQ((std::vector<uint8_t>{0, 255, 0, 255, 85, 85, 85, 0, 255, 0, 0, 255, 0, 0, 255, 255}), Bytes(*s));
}

TEST(Surface, TransparentPixelAmongTransparentNeighboursKeepsItsColour)
{
    // 2 x 1, both fully transparent: (10, 20, 30) and (40, 50, 60).
    const std::vector<uint8_t> picture = {10, 20, 30, 0, 40, 50, 60, 0};
    Surface s(0, 0, 0);
    // Both pixels come back unchanged and in place. With a single row the flip moves nothing, and
    // no opaque pixel lends a colour.
    s.SetFromTopDownImage(picture.data(), 2, 1);
    EXPECT_EQ(picture, Bytes(s));
}

TEST(Surface, SuffixTest)
{
    // png, bmp and jpg count in any case, while jpeg and tga do not. The suffix needs its dot but
    // nothing before it.
    const struct {
        const char* name;
        bool image;
    } cases[] = {{"image.png", true}, {"IMAGE.PNG", true}, {"a.Bmp", true}, {"photo.jpg", true},
                 {"photo.jpeg", false}, {"picture.tga", false}, {".png", true}, {"png", false}, {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.image, Surface::HasImageSuffix(c.name)) << c.name;
}

TEST(Surface, EmptyNameMissingFileAndDirectoryGiveTheTestPattern)
{
    // A directory where a picture belongs is read as no picture, not as a failed stream.
    const std::string directory = testing::TempDir() + "velmora_surface_dir_" + std::to_string(getpid());
    // Directories named like a PNG and like a raw file send one case down each reader.
    std::filesystem::create_directories(directory + "/named.png");
    std::filesystem::create_directories(directory + "/named.raw");
    const std::string png = directory + "/named.png", raw = directory + "/named.raw";
    // Every name here, whether empty, missing or a directory, gives the pattern: 256 × 256, pitch
    // 1024, opaque grey.
    for (const char* name : {"", "/nonexistent/velmora/none.png", "/nonexistent/velmora/none.raw", png.c_str(), raw.c_str()}) {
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
    std::filesystem::remove_all(directory);
}

TEST(Surface, RawSurfaceFileIsRead)
{
    // 3 × 2 with pitch 12 needs 24 pixel bytes after the 16-byte header. The tga suffix is not an
    // image suffix, so the raw reader takes the file.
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
    // 4096 is the largest width passed in. The pixel block must hold pitch × height bytes: 15 of
    // 16 fails and 20 passes. The format must be 0, the pitch exactly 4 × width and both sides
    // nonzero. A 2^30 × 2^30 size and a height of 2^32 − 1 over 16 bytes are both refused.
    for (const auto& c : cases) {
        Surface s(0, 0, 0);
        EXPECT_EQ(c.accepted, s.ReadRawSurface(c.bytes.data(), c.bytes.size(), 4096)) << c.what;
    }
}

TEST(Surface, ShortRawFileGivesTheTestPatternNotAPartialImage)
{
    // 64 × 64 needs 16384 pixel bytes but the file holds 100, so the whole file is refused rather
    // than half filled.
    const std::string path = RendererTest::WriteBytes("short.tga", RendererTest::RawSurface(0, 64, 64, 256, 100));
    Core::RefPtr<Surface> s(new Surface(path.c_str()));
    EXPECT_EQ(256, s->GetWidth());
    EXPECT_EQ(256, s->GetHeight());
}

TEST(Surface, CorruptPngFallsThroughToTheRawReaderAndThenThePattern)
{
    std::vector<uint8_t> png = RendererTest::EncodePng(2, 2, RendererTest::FourColourPicture());
    // Halving the encoded bytes cuts the stream short.
    png.resize(png.size() / 2);
    Surface fromMemory(0, 0, 0);
    EXPECT_FALSE(fromMemory.DecodeImage(png.data(), png.size()));
    const std::string path = RendererTest::WriteBytes("broken.png", png);
    Core::RefPtr<Surface> s(new Surface(path.c_str()));
    EXPECT_EQ(256, s->GetWidth());
}

TEST(Surface, JpegDecodesAndAHuffmanTableOfTooManySymbolsIsRefused)
{
    std::vector<uint8_t> picture(8 * 8 * 4, 200);
    std::vector<uint8_t> jpg = RendererTest::EncodeJpg(8, 8, picture);
    Surface good(0, 0, 0);
    ASSERT_TRUE(good.DecodeImage(jpg.data(), jpg.size()));
    EXPECT_EQ(8, good.GetWidth());
    // JPEG is lossy, so the grey of 200 is allowed 3 either way. Alpha comes back 255, since JPEG
    // stores none.
    EXPECT_NEAR(200, good.GetPixels()[0], 3);
    EXPECT_EQ(255, good.GetPixels()[3]);

    // The first table's sixteen symbol counts raised to 255 each: 4080 symbols for 256 slots.
    size_t dht = 0;
    // Searches from past the two-byte start marker for the first DHT marker, FF C4.
    for (size_t i = 2; i + 1 < jpg.size(); ++i)
        if (jpg[i] == 0xFF && jpg[i + 1] == 0xC4) {
            dht = i;
            break;
        }
    ASSERT_NE(0u, dht);
    // The sixteen counts start five bytes after the marker: two marker bytes, two length bytes and
    // the class/id byte.
    for (size_t i = 0; i < 16; ++i)
        jpg[dht + 5 + i] = 255;
    Surface hostile(0, 0, 0);
    EXPECT_FALSE(hostile.DecodeImage(jpg.data(), jpg.size()));
}

TEST(Surface, JpegHuffmanTableCheck)
{
    // SOI, then a DHT segment: marker, length, class/id byte, 16 counts, the symbols.
    auto dht = [](std::vector<uint8_t> counts, size_t symbols) {
        std::vector<uint8_t> b = {0xFF, 0xD8, 0xFF, 0xC4};
        // The length counts its own two bytes, the class/id byte, the 16 counts and the symbols;
        // for 12 symbols that is 31.
        const size_t length = 2 + 1 + 16 + symbols;
        b.push_back(uint8_t(length >> 8));
        b.push_back(uint8_t(length));
        b.push_back(0x00);
        counts.resize(16, 0);
        b.insert(b.end(), counts.begin(), counts.end());
        b.insert(b.end(), symbols, 0x01);
        b.insert(b.end(), {0xFF, 0xD9});
        return b;
    };
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool fits;
    } cases[] = {
        {"12 symbols", dht({0, 1, 5, 1, 1, 1, 1, 1, 1}, 12), true},
        {"256 symbols", dht({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 128, 128}, 256), true},
        {"257 symbols", dht({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 128, 129}, 257), false},
        {"4080 symbols", dht(std::vector<uint8_t>(16, 255), 4080), false},
        {"counts cut off by the end", {0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x20, 0x00, 0x01}, false},
        {"length below 2", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01}, false},
        {"not a JPEG", {0x89, 'P', 'N', 'G'}, true},
    };
    // A table's counts may total at most 256 symbols. A segment cut off before its counts, or with
    // a length below 2, is refused. Bytes that are not a JPEG pass, since they hold no table to
    // check.
    for (const auto& c : cases)
        EXPECT_EQ(c.fits, Renderer::JpegHuffmanTablesFit(c.bytes.data(), c.bytes.size())) << c.what;
}

TEST(Surface, ImageHeaderClaimingFarMorePixelsThanItsBytesIsRefused)
{
    // A 54-byte BMP header claiming 16384 x 16384 pixels of 32 bits, with no pixel data.
    std::vector<uint8_t> bmp = {'B', 'M'};
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp.push_back(uint8_t(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        bmp.push_back(uint8_t(v));
        bmp.push_back(uint8_t(v >> 8));
    };
    // In order: file size, reserved, pixel data offset 54 and info header size 40, then width and
    // height, one plane, 32 bits per pixel and six zero words.
    put32(54);
    put32(0);
    put32(54);
    put32(40);
    put32(16384);
    put32(16384);
    put16(1);
    put16(32);
    for (int i = 0; i < 6; ++i)
        put32(0);
    Surface s(0, 0, 0);
    EXPECT_FALSE(s.DecodeImage(bmp.data(), bmp.size()));
    // The same header for 2 x 2 with its 16 pixel bytes decodes.
    bmp[18] = 2;
    bmp[19] = bmp[20] = bmp[21] = 0;
    bmp[22] = 2;
    bmp[23] = bmp[24] = bmp[25] = 0;
    bmp.insert(bmp.end(), 16, 0x80);
    EXPECT_TRUE(s.DecodeImage(bmp.data(), bmp.size()));
    EXPECT_EQ(2, s.GetWidth());
}

// Small files that decode to large pictures, each at least as long as the expansion check
// asks of a file of that picture size, so only the pixel budget stands in the way.
void Put32(std::vector<uint8_t>& out, uint32_t v, bool bigEndian)
{
    // Writes v as four bytes: most significant first for PNG's big-endian fields, least
    // significant first for BMP.
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (bigEndian ? 24 - 8 * i : 8 * i)));
}

// A 32-bit BMP header; the pixel rows follow (the decoder reads zeros past the end).
std::vector<uint8_t> BmpOf(int width, int height, size_t pixelBytes)
{
    // The same 54-byte header layout as the BMP test above, with the width and height filled in.
    std::vector<uint8_t> bmp = {'B', 'M'};
    for (uint32_t v : {54u, 0u, 54u, 40u, uint32_t(width), uint32_t(height)})
        Put32(bmp, v, false);
    bmp.insert(bmp.end(), {1, 0, 32, 0});
    for (int i = 0; i < 6; ++i)
        Put32(bmp, 0, false);
    bmp.insert(bmp.end(), pixelBytes, 0x40);
    return bmp;
}

uint32_t Crc32(const uint8_t* p, size_t n)
{
    // The reflected CRC-32 that PNG chunks carry, computed one bit at a time. 0u - (crc & 1) is
    // all ones when the low bit is set, so the polynomial is applied only then.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PngChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data)
{
    Put32(png, uint32_t(data.size()), true);
    // The CRC covers the chunk type and data but not the length before them, so start is taken
    // after the length.
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    Put32(png, Crc32(png.data() + start, png.size() - start), true);
}

// Deflate's stored blocks: no compression, so a test needs no encoder.
std::vector<uint8_t> StoredZlib(const std::vector<uint8_t>& data)
{
    // A two-byte zlib header, then stored blocks of at most 65535 bytes. The do loop still emits
    // one empty final block for empty data.
    std::vector<uint8_t> out = {0x78, 0x01};
    size_t at = 0;
    do {
        const size_t n = std::min<size_t>(65535, data.size() - at);
        // A block's first byte is 1 on the last block and 0 otherwise. LEN and its one's
        // complement follow, little endian.
        out.push_back(at + n == data.size() ? 1 : 0);
        out.insert(out.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(~n), uint8_t(~n >> 8)});
        out.insert(out.end(), data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + n));
        at += n;
    } while (at < data.size());
    // The Adler-32 of the uncompressed data, modulo 65521, is stored big-endian at the end.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    Put32(out, (b << 16) | a, true);
    return out;
}

// A one-bit grey PNG of one colour, with a private chunk of the given size that the
// decoder skips.
std::vector<uint8_t> PngOf(int width, int height, size_t padding)
{
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    Put32(header, uint32_t(width), true);
    Put32(header, uint32_t(height), true);
    header.insert(header.end(), {1, 0, 0, 0, 0}); // 1 bit, grey, deflate, filter set 0, no interlace
    PngChunk(png, "IHDR", header);
    // A chunk type with a lower-case first letter is ancillary in PNG, so a decoder may skip it;
    // here it only lengthens the file.
    PngChunk(png, "vlPd", std::vector<uint8_t>(padding, 0));
    // Each row is a filter byte plus one bit per pixel, rounded up to whole bytes. 4097 pixels
    // take 1 + 513 = 514 bytes.
    const std::vector<uint8_t> rows(size_t(height) * (1 + (size_t(width) + 7) / 8), 0);
    PngChunk(png, "IDAT", StoredZlib(rows));
    PngChunk(png, "IEND", {});
    return png;
}

// A JPEG of one colour.
std::vector<uint8_t> JpgOf(int width, int height, size_t)
{
    // The size argument is unused; the JPEG's length is whatever the encoder produces.
    return RendererTest::EncodeJpg(width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 4, 0x60));
}

TEST(Surface, PicturesBeyondThePixelBudgetAreRefusedInEveryFormat)
{
    // 4097 x 4096 is one column past the budget; its RGBA takes 67 MB, which a file of
    // 66,000 bytes may claim under the expansion check alone.
    constexpr int kWide = 4097, kHigh = 4096;
    static_assert(uint64_t(kWide) * kHigh > Surface::kMaxDecodedPixels, "past the budget");
    static_assert(uint64_t(kWide - 1) * kHigh <= Surface::kMaxDecodedPixels, "one column past it");
    // 66000 × 1032 + 4096 = 68,116,096 bytes, which is above the 4097 × 4096 × 4 = 67,125,248 the
    // large picture needs. The ASSERT below checks this for each format's actual file.
    constexpr size_t kPadding = 66000;
    const struct {
        const char* format;
        std::function<std::vector<uint8_t>(int, int, size_t)> make;
    } formats[] = {
        {"BMP", &BmpOf},
        {"PNG", &PngOf},
        {"JPG", &JpgOf},
    };
    for (const auto& f : formats) {
        SCOPED_TRACE(f.format);
        // The same recipe for a small picture decodes: the file is sound, only large.
        const std::vector<uint8_t> small = f.make(64, 48, 64 * 48 * 4);
        std::vector<uint8_t> rgba;
        int32_t w = 0, h = 0;
        ASSERT_TRUE(Surface::DecodeTopDown(small.data(), small.size(), rgba, w, h));
        EXPECT_EQ(64, w);
        EXPECT_EQ(48, h);

        const std::vector<uint8_t> large = f.make(kWide, kHigh, kPadding);
        ASSERT_GE(large.size() * 1032 + 4096, size_t(kWide) * kHigh * 4) << "the expansion check alone would pass it";
        rgba.clear();
        EXPECT_FALSE(Surface::DecodeTopDown(large.data(), large.size(), rgba, w, h));
        // A refused picture leaves the output empty, not partly filled.
        EXPECT_TRUE(rgba.empty());
    }
}

TEST(Surface, FloatPower)
{
    // FloatPower takes an integer exponent, and a negative one gives the reciprocal: 2^-3 = 0.125.
    EXPECT_EQ(1.0f, Renderer::FloatPower(2.0f, 0));
    EXPECT_EQ(256.0f, Renderer::FloatPower(2.0f, 8));
    EXPECT_EQ(0.125f, Renderer::FloatPower(2.0f, -3));
    EXPECT_EQ(2187.0f, Renderer::FloatPower(3.0f, 7));
    EXPECT_EQ(0.0f, Renderer::FloatPower(2.0f, INT32_MIN)); // reciprocal of an overflow, no crash
}

} // namespace
