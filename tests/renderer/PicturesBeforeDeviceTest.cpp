// Pictures decoded before there is a device: handed over only where the device's own picture
// of the same file bytes would be the very same, level for level.
#include "RendererTestImages.h"

#include "pal/PAL_FileSystem.h"
#include "renderer/Renderer_PicturesBeforeDevice.h"
#include "renderer/Renderer_TextureCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Renderer;

namespace {

// Fills w × h RGBA bytes from each byte's index and the seed, kept below 251, so two seeds give
// different file bytes. For index 5 and seed 1 the byte is (185 + 11 + 1 × 1) % 251 = 197.
std::vector<uint8_t> Pattern(int w, int h, int seed)
{
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = uint8_t((i * 37 + size_t(seed) * 11 + (i / 4) * (i % 4)) % 251);
    return rgba;
}

// Compares every field the device would upload: the sizes, the whole-chain flag, the first level's
// alpha if either picture has one, and each level's size and texels. The ASSERTs on alpha presence
// and level count return from this helper before a null is dereferenced or a level is indexed past
// the shorter chain.
void ExpectSamePicture(const TextureCache::Picture& a, const TextureCache::Picture& b, const std::string& what)
{
    EXPECT_EQ(a.width, b.width) << what;
    EXPECT_EQ(a.height, b.height) << what;
    EXPECT_EQ(a.wholeChain, b.wholeChain) << what;
    ASSERT_EQ(a.firstLevelAlpha != nullptr, b.firstLevelAlpha != nullptr) << what;
    if (a.firstLevelAlpha) {
        EXPECT_TRUE(*a.firstLevelAlpha == *b.firstLevelAlpha) << what;
    }
    ASSERT_EQ(a.chain.size(), b.chain.size()) << what;
    for (size_t level = 0; level < a.chain.size(); ++level) {
        EXPECT_EQ(a.chain[level].width, b.chain[level].width) << what << " level " << level;
        EXPECT_EQ(a.chain[level].height, b.chain[level].height) << what << " level " << level;
        EXPECT_TRUE(a.chain[level].texels == b.chain[level].texels) << what << " level " << level;
    }
}

} // namespace

TEST(PicturesBeforeDevice, HandedOverExactlyWhereTheDeviceWouldMakeTheSamePicture)
{
    // One row per file. listedWholeChain is how the file is listed at Start. The next three fields
    // and maximumSize are what the device asks for at Take, and taken says whether Take must hand
    // a picture over.
    const struct Case {
        const char* name;
        int w, h;
        bool listedWholeChain;
        bool askedWholeChain;
        bool nonPowerOfTwoAllowed;
        int32_t maximumSize;
        bool rewrittenAfter; // the file changes on disk after it was decoded
        bool taken;
    } cases[] = {
        {"any size, whole chain", 100, 60, true, true, true, 16384, false, true},
        {"any size, first level", 37, 23, false, false, true, 16384, false, true},
        {"powers of two on a power-of-two device", 64, 32, true, true, false, 16384, false, true},
        {"other sizes on a power-of-two device", 100, 60, true, true, false, 16384, false, false},
        {"at the device's maximum", 64, 32, true, true, true, 64, false, true},
        {"beyond the device's maximum", 64, 32, true, true, true, 32, false, false},
        {"a whole chain asked for one level", 64, 32, true, false, true, 16384, false, false},
        {"one level asked for a whole chain", 64, 32, false, true, true, 16384, false, false},
        {"the file changed meanwhile", 40, 40, true, true, true, 16384, true, false},
    };
    // Holds the path and the listed whole-chain flag in the same order as cases, so files[i]
    // belongs to cases[i].
    std::vector<std::pair<std::string, bool>> files;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        files.emplace_back(
            RendererTest::WritePng("before" + std::to_string(i) + ".png", c.w, c.h, Pattern(c.w, c.h, int(i))),
            c.listedWholeChain);
    }
    PicturesBeforeDevice::Start(files, 2);
    // WaitForAll comes before GetCount, so every listed file has finished decoding and the count
    // covers all nine.
    PicturesBeforeDevice::WaitForAll();
    EXPECT_EQ(files.size(), PicturesBeforeDevice::GetCount());

    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        // Seed 99 differs from every case's own seed, so the rewritten file's bytes no longer
        // match what was decoded, and Take must refuse.
        if (c.rewrittenAfter)
            RendererTest::WritePng("before" + std::to_string(i) + ".png", c.w, c.h, Pattern(c.w, c.h, 99));
        std::vector<uint8_t> bytes;
        // The bytes are read after any rewrite, so Take is given the file as the device would now
        // see it.
        ASSERT_TRUE(PAL::ReadWholeFile(files[i].first.c_str(), bytes)) << c.name;
        const TextureCache::PicturePtr taken =
            PicturesBeforeDevice::Take(files[i].first, bytes, c.askedWholeChain, c.nonPowerOfTwoAllowed, c.maximumSize);
        EXPECT_EQ(c.taken, taken != nullptr) << c.name;
        if (taken) {
            // The device's own decode of the same bytes with the same arguments is the reference
            // the handed-over picture must equal.
            const TextureCache::PicturePtr made =
                TextureCache::MakePicture(bytes, c.askedWholeChain, c.nonPowerOfTwoAllowed, c.maximumSize);
            ASSERT_NE(nullptr, made) << c.name;
            ExpectSamePicture(*made, *taken, c.name);
        }
        // Whether handed over or not, a picture is taken once.
        EXPECT_EQ(
            nullptr,
            PicturesBeforeDevice::Take(files[i].first, bytes, c.askedWholeChain, c.nonPowerOfTwoAllowed, c.maximumSize))
            << c.name;
    }
    // Zero left means each Take removed its entry, the refused ones included.
    EXPECT_EQ(0u, PicturesBeforeDevice::GetCount());

    // A file never listed, and a listed one after Stop, are not there.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(PAL::ReadWholeFile(files[0].first.c_str(), bytes));
    // Calling Stop right after Start, with no wait, still leaves nothing to take and nothing
    // counted.
    PicturesBeforeDevice::Start({files[0]}, 1);
    PicturesBeforeDevice::Stop();
    EXPECT_EQ(nullptr, PicturesBeforeDevice::Take(files[0].first, bytes, true, true, 16384));
    EXPECT_EQ(0u, PicturesBeforeDevice::GetCount());
    const std::string other = RendererTest::WritePng("never.png", 4, 4, Pattern(4, 4, 1));
    ASSERT_TRUE(PAL::ReadWholeFile(other.c_str(), bytes));
    EXPECT_EQ(nullptr, PicturesBeforeDevice::Take(other, bytes, true, true, 16384));

    // Started again after a stop, it works as before.
    PicturesBeforeDevice::Start({{other, true}}, 1);
    // Waits again before Take, as above. The closing Stop leaves nothing listed for later tests.
    PicturesBeforeDevice::WaitForAll();
    EXPECT_NE(nullptr, PicturesBeforeDevice::Take(other, bytes, true, true, 16384));
    PicturesBeforeDevice::Stop();
}
