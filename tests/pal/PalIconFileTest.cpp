/*
 * Builds icon files byte by byte in memory and checks that the decoder picks the largest entry it
 * can read and returns it as top-down RGBA. Put16 and Put32 write little-endian values, Bmp makes
 * one BMP entry, and Ico wraps entries in the icon header and directory. Pixels packs the decoded
 * result into words for comparison. The last test writes an icon to disk and sets it on a window
 * through a backslashed path.
 */
#include "pal/PAL_IconFile.h"
#include "pal/PAL_MessagePump.h"
#include "pal/PAL_Window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Low byte first; only the low 16 bits of v are kept.
void Put16(Bytes& b, unsigned v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(Bytes& b, unsigned v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A 3 x 2 RGBA PNG: top row red, green at alpha 128, blue at alpha 0; bottom row
// (10,20,30,40) (50,60,70,80) (90,100,110,120).
const Bytes kPng3x2 = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x9D, 0x74, 0x66, 0x1A, 0x00, 0x00, 0x00,
    0x1E, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x08, 0x1B, 0x40, 0x14, 0x03,
    0x97, 0x88, 0x9C, 0x86, 0x91, 0x8D, 0x5B, 0x40, 0x54, 0x4A, 0x5E, 0x05, 0x00, 0x69, 0x00, 0x07, 0x89, 0x6A,
    0x3B, 0x0E, 0x03, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// A BMP icon entry: header, colour rows bottom-up in BGRA, then the 1-bit mask.
Bytes Bmp(int width, int height, int bitCount, const std::vector<std::uint32_t>& bgraTopDown,
          const std::vector<std::uint8_t>& maskRowsTopDown = {})
{
    Bytes b;
    Put32(b, 40);
    Put32(b, static_cast<unsigned>(width));
    // The height field holds twice the image height, since icon BMPs count the colour rows and the
    // mask rows together.
    Put32(b, static_cast<unsigned>(height * 2));
    Put16(b, 1);
    Put16(b, static_cast<unsigned>(bitCount));
    // Zeroes the remaining 24 bytes, which brings the header to the 40 bytes its first field
    // states.
    for (int i = 0; i < 6; ++i)
        Put32(b, 0);
    // Rows go out bottom row first, and every pixel is a full 32-bit word whatever bitCount says,
    // so an entry declared 8-bit still carries 32-bit data.
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x)
            Put32(b, bgraTopDown[static_cast<size_t>(y * width + x)]);
    // Each mask row is one byte of bits padded to 4 bytes, which serves widths up to 8; the most
    // significant bit is the leftmost pixel, and an empty mask leaves every bit clear.
    for (int y = height - 1; y >= 0; --y)
    {
        const std::uint8_t bits = maskRowsTopDown.empty() ? 0 : maskRowsTopDown[static_cast<size_t>(y)];
        b.push_back(bits);
        b.push_back(0);
        b.push_back(0);
        b.push_back(0);
    }
    return b;
}

struct IconEntry
{
    int width;
    int height;
    int bitCount;
    Bytes data;
};

Bytes Ico(const std::vector<IconEntry>& entries)
{
    Bytes b;
    Put16(b, 0);
    Put16(b, 1);
    Put16(b, static_cast<unsigned>(entries.size()));
    // Image data starts after the 6-byte header and one 16-byte directory entry per image; one
    // entry puts it at 22, which the offsets in MalformedFilesAreRefused rely on.
    unsigned offset = 6 + 16 * static_cast<unsigned>(entries.size());
    for (const IconEntry& e : entries)
    {
        // Width and height are single bytes, so values above 255 wrap.
        b.push_back(static_cast<std::uint8_t>(e.width));
        b.push_back(static_cast<std::uint8_t>(e.height));
        b.push_back(0);
        b.push_back(0);
        Put16(b, 1);
        Put16(b, static_cast<unsigned>(e.bitCount));
        Put32(b, static_cast<unsigned>(e.data.size()));
        Put32(b, offset);
        offset += static_cast<unsigned>(e.data.size());
    }
    for (const IconEntry& e : entries)
        b.insert(b.end(), e.data.begin(), e.data.end());
    return b;
}

// Packs each group of four bytes as R<<24 | G<<16 | B<<8 | A, so opaque red gives 0xFF0000FF; a
// trailing partial group is ignored.
std::vector<std::uint32_t> Pixels(const PAL::IconImage& image)
{
    std::vector<std::uint32_t> out;
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4)
        out.push_back(static_cast<std::uint32_t>(image.rgba[i] << 24 | image.rgba[i + 1] << 16 |
                                                 image.rgba[i + 2] << 8 | image.rgba[i + 3]));
    return out;
}
}

TEST(IconFileTest, DecodesThePngEntryAsRgbaTopDown)
{
    PAL::IconImage image;
    // The pointer and the size come from two separate but equal temporaries, both alive until the
    // end of the full expression.
    ASSERT_TRUE(PAL::IconFile::DecodeLargest(Ico({{3, 2, 32, kPng3x2}}).data(), Ico({{3, 2, 32, kPng3x2}}).size(),
                                             image));
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(Pixels(image), (std::vector<std::uint32_t>{0xFF0000FF, 0x00FF0080, 0x0000FF00, 0x0A141E28,
                                                         0x323C4650, 0x5A646E78}));
}

TEST(IconFileTest, EmptyImageDataChunksChangeNothing)
{
    // An empty IDAT chunk (length 0, its checksum) before the data, and another after it.
    const Bytes emptyData = {0x00, 0x00, 0x00, 0x00, 0x49, 0x44, 0x41, 0x54, 0x35, 0xAF, 0x06, 0x1E};
    // The insertion point follows the 8-byte PNG signature and the 25-byte header chunk (length,
    // type, 13 data bytes, checksum); beforeEnd is the start of the 12-byte end chunk.
    const std::size_t afterHeader = 8 + 25;
    const std::size_t beforeEnd = kPng3x2.size() - 12;
    Bytes png(kPng3x2.begin(), kPng3x2.begin() + afterHeader);
    png.insert(png.end(), emptyData.begin(), emptyData.end());
    png.insert(png.end(), kPng3x2.begin() + afterHeader, kPng3x2.begin() + beforeEnd);
    png.insert(png.end(), emptyData.begin(), emptyData.end());
    png.insert(png.end(), kPng3x2.begin() + beforeEnd, kPng3x2.end());
    const Bytes ico = Ico({{3, 2, 32, png}});
    PAL::IconImage image;
    ASSERT_TRUE(PAL::IconFile::DecodeLargest(ico.data(), ico.size(), image));
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(Pixels(image), (std::vector<std::uint32_t>{0xFF0000FF, 0x00FF0080, 0x0000FF00, 0x0A141E28,
                                                         0x323C4650, 0x5A646E78}));

    // The image ends inside an empty data chunk's checksum: refused, like any cut image.
    Bytes cut(kPng3x2.begin(), kPng3x2.begin() + afterHeader);
    // Nine bytes keep the chunk's length and type and only one byte of its 4-byte checksum.
    cut.insert(cut.end(), emptyData.begin(), emptyData.begin() + 9);
    const Bytes cutIco = Ico({{3, 2, 32, cut}});
    EXPECT_FALSE(PAL::IconFile::DecodeLargest(cutIco.data(), cutIco.size(), image));
}

TEST(IconFileTest, Decodes32BitBmpAndUsesTheMaskOnlyWithoutAlpha)
{
    // BGRA words: 0xAARRGGBB as stored little-endian gives bytes B, G, R, A.
    const Bytes withAlpha = Bmp(2, 2, 32, {0x80112233, 0xFF445566, 0x00778899, 0x10AABBCC});
    PAL::IconImage image;
    const Bytes ico = Ico({{2, 2, 32, withAlpha}});
    ASSERT_TRUE(PAL::IconFile::DecodeLargest(ico.data(), ico.size(), image));
    // With alpha present, each BGRA word comes back as RGBA with its own alpha, including the zero
    // alpha of the third pixel.
    EXPECT_EQ(Pixels(image), (std::vector<std::uint32_t>{0x11223380, 0x445566FF, 0x77889900, 0xAABBCC10}));

    // No alpha anywhere: the mask decides (top row: right pixel transparent).
    const Bytes noAlpha = Bmp(2, 2, 32, {0x00112233, 0x00445566, 0x00778899, 0x00AABBCC}, {0x40, 0x00});
    const Bytes ico2 = Ico({{2, 2, 32, noAlpha}});
    ASSERT_TRUE(PAL::IconFile::DecodeLargest(ico2.data(), ico2.size(), image));
    // With every alpha zero, the mask gives the opacity: bit 0x40 of the top row marks its second
    // pixel transparent (alpha 0), and all others come out opaque.
    EXPECT_EQ(Pixels(image), (std::vector<std::uint32_t>{0x112233FF, 0x44556600, 0x778899FF, 0xAABBCCFF}));
}

TEST(IconFileTest, PicksTheLargestEntryItCanDecode)
{
    const Bytes small = Bmp(1, 1, 32, {0xFF010203});
    const Bytes big8Bit = Bmp(4, 4, 8, std::vector<std::uint32_t>(16, 0)); // unsupported depth
    const Bytes ico = Ico({{1, 1, 32, small}, {4, 4, 8, big8Bit}, {3, 2, 32, kPng3x2}});
    PAL::IconImage image;
    // The 4x4 entry is the largest, but its 8-bit depth is not decoded, so the 3x2 PNG (6 pixels)
    // wins over the 1x1 BMP.
    ASSERT_TRUE(PAL::IconFile::DecodeLargest(ico.data(), ico.size(), image));
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
}

TEST(IconFileTest, MalformedFilesAreRefused)
{
    const Bytes good = Ico({{3, 2, 32, kPng3x2}});
    Bytes truncatedImage(good.begin(), good.end() - 10);
    Bytes badOffset = good;
    // Byte 18 is the low byte of the first entry's offset: the 6-byte header plus 12 bytes into
    // the entry.
    badOffset[18] = 0xFF; // offset far past the end
    Bytes countTooLarge = good;
    // Byte 4 is the low byte of the entry count, while the file still holds a single 16-byte
    // entry.
    countTooLarge[4] = 9;
    Bytes notIcon = good;
    // Byte 2 is the low byte of the file type, which Ico writes as 1.
    notIcon[2] = 2; // a cursor file
    Bytes brokenPng = good;
    // The PNG starts at 22, and byte 20 of it falls within the header chunk's data, after the
    // signature and the chunk's length and type.
    brokenPng[22 + 20] ^= 0xFF; // inside the PNG header
    Bytes hugeDataChunk = good;
    // Byte 33 of the PNG is the top byte of the big-endian length of the chunk after the header;
    // 0x47 there gives a length of at least 0x47000000, about 1.19 billion bytes.
    hugeDataChunk[22 + 33] = 0x47; // the image-data chunk claims about 1.2 GB
    Bytes hugeBmp = Ico({{1, 1, 32, Bmp(1, 1, 32, {0xFF000000})}});
    // The BMP starts at 22, and its width field starts 4 bytes in, after the header-size word;
    // these two bytes raise the width while the data still holds one pixel.
    hugeBmp[22 + 4] = 0xFF; // width 255 with 1 pixel of data
    hugeBmp[22 + 5] = 0xFF;

    const struct
    {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"header only", Bytes(good.begin(), good.begin() + 6)},
        {"directory cut", Bytes(good.begin(), good.begin() + 12)},
        {"image cut", truncatedImage},
        {"offset past end", badOffset},
        {"count larger than directory", countTooLarge},
        {"not an icon", notIcon},
        {"broken png", brokenPng},
        {"png chunk longer than the file", hugeDataChunk},
        {"bmp larger than its data", hugeBmp},
    };
    for (const auto& c : cases)
    {
        PAL::IconImage image;
        EXPECT_FALSE(PAL::IconFile::DecodeLargest(c.bytes.data(), c.bytes.size(), image)) << c.name;
    }
}

TEST(IconFileTest, WindowKeepsThePathAndSetsTheIconFromAWindowsStylePath)
{
    const std::string directory = ::testing::TempDir();
    const std::string path = directory + "velmora_icon_test.ico";
    {
        const Bytes ico = Ico({{3, 2, 32, kPng3x2}});
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(ico.data()), static_cast<std::streamsize>(ico.size()));
    }
    std::string enginePath = path;
    for (char& c : enginePath)
        if (c == '/')
            c = '\\';

    PAL::Window window(64, 64);
    EXPECT_TRUE(window.SetIcon(enginePath.c_str()));
    // The window keeps the path as given, backslashes included, and keeps it even when loading
    // fails, as the next two checks show.
    EXPECT_EQ(window.GetIcon(), enginePath.c_str());
    EXPECT_FALSE(window.SetIcon("\\no\\such\\GameIcon.ico"));
    EXPECT_EQ(window.GetIcon(), "\\no\\such\\GameIcon.ico");
    std::remove(path.c_str());
}
