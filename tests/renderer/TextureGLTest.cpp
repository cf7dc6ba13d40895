// Textures on the device: decoding into OpenGL, power-of-two scaling, mip chains and the cache.
#include "RendererGLFixture.h"
#include "RendererTestImages.h"

#include "pal/PAL_FileSystem.h"
#include "renderer/Internal_TextureOGL.h"
#include "renderer/Internal_TextureUploader.h"
#include "renderer/Renderer_PictureScale.h"
#include "renderer/Renderer_PicturesBeforeDevice.h"
#include "renderer/Renderer_PowerOfTwo.h"
#include "renderer/Renderer_Surface.h"
#include "renderer/Renderer_TextureCache.h"

#include <GL/glu.h>

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <random>
#include <set>
#include <string>

using namespace Renderer;

namespace {

GLint LevelSize(GLenum which, GLint level)
{
    GLint v = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, which, &v);
    return v;
}

std::vector<uint8_t> Gradient(int w, int h)
{
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(x * 255 / (w > 1 ? w - 1 : 1));
            p[1] = uint8_t(y * 255 / (h > 1 ? h - 1 : 1));
            p[2] = 128;
            p[3] = 255;
        }
    return rgba;
}

TEST_F(RendererGL, FourColourPngBecomesTheExactTexels)
{
    const std::string path = RendererTest::WritePng("texels.png", 2, 2, RendererTest::FourColourPicture());
    Core::RefPtr<ITexture> t = TextureOGL::GetTexture(path.c_str(), false);
    EXPECT_EQ(2, t->GetWidth());
    EXPECT_EQ(2, t->GetHeight());
    EXPECT_FALSE(t->HasMipmaps());
    glBindTexture(GL_TEXTURE_2D, t->GetTextureName());
    uint8_t texels[16] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    const uint8_t expected[16] = {0, 255, 0, 255, 85, 85, 85, 0, 255, 0, 0, 255, 0, 0, 255, 255};
    EXPECT_EQ(0, std::memcmp(expected, texels, 16));
}

TEST_F(RendererGL, PowerOfTwoRoundingKeepsTheImageSize)
{
    const struct {
        int w, h, glW, glH;
    } cases[] = {{100, 60, 128, 64}, {96, 96, 128, 128}, {64, 32, 64, 32}, {3, 5, 4, 4}};
    for (const auto& c : cases) {
        const std::string path = RendererTest::WritePng("npot.png", c.w, c.h, Gradient(c.w, c.h));
        Core::RefPtr<TextureOGL> t(new TextureOGL("", false));
        // As on a driver without non-power-of-two textures.
        ASSERT_TRUE(t->LoadDirect(path.c_str(), false, false, device->GetMaxTextureSize()));
        EXPECT_EQ(c.w, t->GetWidth());
        EXPECT_EQ(c.h, t->GetHeight());
        glBindTexture(GL_TEXTURE_2D, t->GetTextureName());
        EXPECT_EQ(c.glW, LevelSize(GL_TEXTURE_WIDTH, 0)) << c.w << "x" << c.h;
        EXPECT_EQ(c.glH, LevelSize(GL_TEXTURE_HEIGHT, 0)) << c.w << "x" << c.h;
        t->Delete();
    }
    // Limited to the maximum size given.
    const std::string path = RendererTest::WritePng("big.png", 100, 60, Gradient(100, 60));
    Core::RefPtr<TextureOGL> t(new TextureOGL("", false));
    ASSERT_TRUE(t->LoadDirect(path.c_str(), false, true, 32));
    glBindTexture(GL_TEXTURE_2D, t->GetTextureName());
    EXPECT_EQ(32, LevelSize(GL_TEXTURE_WIDTH, 0));
    EXPECT_EQ(32, LevelSize(GL_TEXTURE_HEIGHT, 0));
    EXPECT_EQ(100, t->GetWidth());
}

TEST_F(RendererGL, MipChainLevels)
{
    const std::string path = RendererTest::WritePng("mips.png", 256, 64, Gradient(256, 64));
    Core::RefPtr<ITexture> t = TextureOGL::GetTexture(path.c_str(), true);
    EXPECT_TRUE(t->HasMipmaps());
    glBindTexture(GL_TEXTURE_2D, t->GetTextureName());
    const int expected[9][2] = {{256, 64}, {128, 32}, {64, 16}, {32, 8}, {16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}};
    for (int level = 0; level < 9; ++level) {
        EXPECT_EQ(expected[level][0], LevelSize(GL_TEXTURE_WIDTH, level)) << level;
        EXPECT_EQ(expected[level][1], LevelSize(GL_TEXTURE_HEIGHT, level)) << level;
    }
    EXPECT_EQ(0, LevelSize(GL_TEXTURE_WIDTH, 9));
}

TEST_F(RendererGL, CacheReturnsTheLiveTextureAndLoadsAnewAfterTheLastRelease)
{
    const std::string path = RendererTest::WritePng("cached.png", 4, 4, Gradient(4, 4));
    TextureCache* cache = TextureCache::GetInstance();
    ASSERT_NE(nullptr, cache);
    Core::RefPtr<ITexture> a = TextureOGL::GetTexture(path.c_str(), false);
    Core::RefPtr<ITexture> b = TextureOGL::GetTexture(path.c_str(), true);
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_FALSE(b->HasMipmaps()); // the second request's flag has no effect
    EXPECT_EQ(1u, cache->GetNamedCount());
    a.Release();
    b.Release();
    EXPECT_EQ(0u, cache->GetNamedCount());
    EXPECT_EQ(0u, cache->GetLiveCount());
    Core::RefPtr<ITexture> c = TextureOGL::GetTexture(path.c_str(), true);
    EXPECT_TRUE(c->HasMipmaps()); // loaded anew
}

// A file is one texture however its path is spelled (a saved game names its pictures
// relative to the resources folder and joins them with other separators than a level's
// build does), and held textures outlive their last other holder.
TEST_F(RendererGL, OneFileUnderAnySpellingIsOneTextureAndHeldTexturesStay)
{
    const std::string path = RendererTest::WritePng("spelled.png", 4, 4, Gradient(4, 4));
    const size_t slash = path.rfind('/');
    ASSERT_NE(std::string::npos, slash);
    const std::string folder = path.substr(0, slash);
    const std::string file = path.substr(slash + 1);
    TextureCache* cache = TextureCache::GetInstance();
    ASSERT_NE(nullptr, cache);
    Core::RefPtr<ITexture> first = TextureOGL::GetTexture(path.c_str(), true);
    std::string backslashes = path;
    for (char& c : backslashes)
        if (c == '/')
            c = '\\';
    for (const std::string& spelling :
         {folder + "//" + file, folder + "\\" + file, folder + "/\\/" + file, backslashes}) {
        Core::RefPtr<ITexture> again = TextureOGL::GetTexture(spelling.c_str(), true);
        EXPECT_EQ(first.Get(), again.Get()) << spelling;
    }
    EXPECT_EQ(1u, cache->GetLiveCount());
    // Another file is another texture.
    const std::string otherPath = RendererTest::WritePng("spelled2.png", 4, 4, Gradient(4, 4));
    Core::RefPtr<ITexture> other = TextureOGL::GetTexture(otherPath.c_str(), true);
    EXPECT_NE(first.Get(), other.Get());

    const uint32_t name = first->GetTextureName();
    std::vector<Core::RefPtr<ITexture>> held = HoldLiveTextures();
    EXPECT_EQ(2u, held.size());
    first.Release();
    other.Release();
    EXPECT_EQ(2u, cache->GetLiveCount());
    Core::RefPtr<ITexture> back = TextureOGL::GetTexture((folder + "//" + file).c_str(), true);
    EXPECT_EQ(name, back->GetTextureName());
    held.clear();
    EXPECT_EQ(1u, cache->GetLiveCount());
    back.Release();
    EXPECT_EQ(0u, cache->GetLiveCount());
    EXPECT_EQ(0u, cache->GetNamedCount());
}

// Every mip level of the bound texture, level by level.
std::vector<std::vector<uint8_t>> MipTexels()
{
    std::vector<std::vector<uint8_t>> levels;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (GLint level = 0; LevelSize(GL_TEXTURE_WIDTH, level) > 0; ++level) {
        std::vector<uint8_t> texels(size_t(LevelSize(GL_TEXTURE_WIDTH, level)) * LevelSize(GL_TEXTURE_HEIGHT, level) *
                                    4);
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        levels.push_back(texels);
    }
    return levels;
}

// The picture as the texture's first level holds it: the last row first.
std::vector<uint8_t> BottomUp(const std::vector<uint8_t>& rgba, int w, int h)
{
    std::vector<uint8_t> rows;
    for (int y = h - 1; y >= 0; --y)
        rows.insert(rows.end(), rgba.begin() + size_t(y) * w * 4, rgba.begin() + size_t(y + 1) * w * 4);
    return rows;
}

// A texture let go by its last holder stays on the device with its kept picture, and the
// next texture of the file takes it over with the same texels; a texture whose name was
// deleted, or one without the picture's whole chain, hands nothing back.
TEST_F(RendererGL, AReleasedTextureStaysOnTheDeviceForTheNextHolder)
{
    struct Case {
        const char* name;
        bool mipmaps;
        bool deleteFirst;
        bool sameName;
    };
    const Case cases[] = {
        {"handed_back.png", true, false, true},
        {"handed_back_flat.png", false, false, true},
        {"handed_back_deleted.png", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = RendererTest::WritePng(c.name, 16, 8, Gradient(16, 8));
        Core::RefPtr<ITexture> a = TextureOGL::GetTexture(path.c_str(), c.mipmaps);
        const uint32_t first = a->GetTextureName();
        ASSERT_NE(0u, first);
        glBindTexture(GL_TEXTURE_2D, first);
        const std::vector<std::vector<uint8_t>> texels = MipTexels();
        if (c.deleteFirst)
            a->Delete();
        a.Release();
        Core::RefPtr<ITexture> b = TextureOGL::GetTexture(path.c_str(), c.mipmaps);
        EXPECT_EQ(c.sameName, b->GetTextureName() == first);
        EXPECT_EQ(c.mipmaps, b->HasMipmaps());
        ASSERT_TRUE(glIsTexture(b->GetTextureName()));
        glBindTexture(GL_TEXTURE_2D, b->GetTextureName());
        EXPECT_EQ(texels, MipTexels());
    }
    // The first level alone of a picture kept whole is no texture of that picture: it goes.
    const std::string path = RendererTest::WritePng("handed_back_part.png", 16, 8, Gradient(16, 8));
    Core::RefPtr<ITexture> whole = TextureOGL::GetTexture(path.c_str(), true);
    const uint32_t wholeName = whole->GetTextureName();
    whole.Release();
    Core::RefPtr<ITexture> part(new TextureOGL(path.c_str(), false));
    const uint32_t partName = part->GetTextureName();
    EXPECT_NE(wholeName, partName);
    part.Release();
    EXPECT_FALSE(glIsTexture(partName));
    Core::RefPtr<ITexture> again = TextureOGL::GetTexture(path.c_str(), true);
    EXPECT_EQ(wholeName, again->GetTextureName());
}

// A picture's mip chain is kept after its last texture went: the next texture of the file is
// made from it, level for level the same, with no second decode kept. A file rewritten under
// the same name (same size, other pixels) is decoded anew, not served from the kept chain.
TEST_F(RendererGL, APictureIsDecodedOnceAndAgainWhenItsFileChanges)
{
    TextureCache* cache = TextureCache::GetInstance();
    ASSERT_NE(nullptr, cache);
    const std::vector<uint8_t> first = Gradient(64, 32);
    const std::string path = RendererTest::WritePng("kept.png", 64, 32, first);
    Core::RefPtr<ITexture> a = TextureOGL::GetTexture(path.c_str(), true);
    glBindTexture(GL_TEXTURE_2D, a->GetTextureName());
    const std::vector<std::vector<uint8_t>> decoded = MipTexels();
    ASSERT_EQ(7u, decoded.size());
    EXPECT_EQ(BottomUp(first, 64, 32), decoded[0]);
    const size_t kept = cache->GetKeptPictureCount();
    a.Release();
    ASSERT_EQ(0u, cache->GetNamedCount());

    Core::RefPtr<ITexture> b = TextureOGL::GetTexture(path.c_str(), true);
    EXPECT_EQ(64, b->GetWidth());
    EXPECT_EQ(32, b->GetHeight());
    EXPECT_TRUE(b->HasMipmaps());
    glBindTexture(GL_TEXTURE_2D, b->GetTextureName());
    EXPECT_EQ(decoded, MipTexels());
    EXPECT_EQ(kept, cache->GetKeptPictureCount());
    b.Release();

    std::vector<uint8_t> second = first;
    for (size_t i = 0; i < second.size(); i += 4)
        second[i] = uint8_t(255 - second[i]);
    RendererTest::WritePng("kept.png", 64, 32, second);
    Core::RefPtr<ITexture> c = TextureOGL::GetTexture(path.c_str(), true);
    glBindTexture(GL_TEXTURE_2D, c->GetTextureName());
    const std::vector<std::vector<uint8_t>> redecoded = MipTexels();
    ASSERT_EQ(7u, redecoded.size());
    EXPECT_EQ(BottomUp(second, 64, 32), redecoded[0]);
    EXPECT_NE(decoded[3], redecoded[3]);
}

// The renderer answers a texture's alpha from the kept picture it was made of, not from the
// device: the answer must be what the device holds, for a texture made on the spot and one
// taken over from a released holder, with mipmaps or without. A texture handed back after its
// file changed is not kept for the new picture: the next texture shows the new file.
TEST_F(RendererGL, ATexturesAlphaIsWhatTheDeviceHoldsEvenAfterItsFileChanged)
{
    IRenderer* renderer = GetCurrentRenderer();
    ASSERT_NE(nullptr, renderer);
    const auto withAlpha = [](int w, int h, int seed) {
        std::vector<uint8_t> rgba = Gradient(w, h);
        for (size_t i = 3; i < rgba.size(); i += 4)
            rgba[i] = uint8_t((i / 4) * 37 + size_t(seed) * 101);
        return rgba;
    };
    const auto deviceAlpha = [](const ITexture& texture) {
        glBindTexture(GL_TEXTURE_2D, texture.GetTextureName());
        std::vector<uint8_t> alpha(size_t(LevelSize(GL_TEXTURE_WIDTH, 0)) * size_t(LevelSize(GL_TEXTURE_HEIGHT, 0)));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, alpha.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        return alpha;
    };
    for (bool mipmaps : {false, true}) {
        SCOPED_TRACE(mipmaps);
        const std::string path =
            RendererTest::WritePng(mipmaps ? "alpha_m.png" : "alpha.png", 24, 12, withAlpha(24, 12, 1));
        Core::RefPtr<ITexture> made = TextureOGL::GetTexture(path.c_str(), mipmaps);
        std::vector<uint8_t> alpha;
        ASSERT_TRUE(renderer->ReadTextureAlpha(*made, alpha));
        EXPECT_EQ(deviceAlpha(*made), alpha);
        const uint32_t name = made->GetTextureName();
        made.Release();
        Core::RefPtr<ITexture> takenOver = TextureOGL::GetTexture(path.c_str(), mipmaps);
        EXPECT_EQ(name, takenOver->GetTextureName());
        ASSERT_TRUE(renderer->ReadTextureAlpha(*takenOver, alpha));
        EXPECT_EQ(deviceAlpha(*takenOver), alpha);
    }

    const std::string path = RendererTest::WritePng("alpha_changed.png", 16, 8, withAlpha(16, 8, 2));
    Core::RefPtr<ITexture> old = TextureOGL::GetTexture(path.c_str(), false);
    RendererTest::WritePng("alpha_changed.png", 16, 8, withAlpha(16, 8, 3));
    Core::RefPtr<ITexture> fresh(new TextureOGL(path.c_str(), false));
    std::vector<uint8_t> alpha;
    ASSERT_TRUE(renderer->ReadTextureAlpha(*old, alpha));
    EXPECT_EQ(deviceAlpha(*old), alpha);
    ASSERT_TRUE(renderer->ReadTextureAlpha(*fresh, alpha));
    const std::vector<uint8_t> freshAlpha = deviceAlpha(*fresh);
    EXPECT_EQ(freshAlpha, alpha);
    old.Release();
    fresh.Release();
    Core::RefPtr<ITexture> next = TextureOGL::GetTexture(path.c_str(), false);
    EXPECT_EQ(freshAlpha, deviceAlpha(*next));
}

TEST_F(RendererGL, SuffixCaseAndFallbacks)
{
    const std::vector<uint8_t> picture = Gradient(8, 4);
    const std::string upper = RendererTest::WritePng("UPPER.PNG", 8, 4, picture);
    Core::RefPtr<ITexture> direct = TextureOGL::GetTexture(upper.c_str(), false);
    EXPECT_EQ(8, direct->GetWidth());
    // A PNG named .jpeg goes to the raw-surface path, which refuses it: the test pattern.
    const std::string jpeg = RendererTest::WritePng("image.jpeg", 8, 4, picture);
    Core::RefPtr<ITexture> pattern = TextureOGL::GetTexture(jpeg.c_str(), false);
    EXPECT_EQ(256, pattern->GetWidth());
    EXPECT_EQ(256, pattern->GetHeight());
    Core::RefPtr<ITexture> missing = TextureOGL::GetTexture("/nonexistent/velmora/missing.png", false);
    EXPECT_EQ(256, missing->GetWidth());
    glBindTexture(GL_TEXTURE_2D, missing->GetTextureName());
    EXPECT_EQ(256, LevelSize(GL_TEXTURE_WIDTH, 0));
    // A raw surface file goes up at its own size.
    const std::string raw = RendererTest::WriteBytes("tile.raw", RendererTest::RawSurface(0, 4, 2, 16, 32));
    Core::RefPtr<ITexture> fromRaw = TextureOGL::GetTexture(raw.c_str(), false);
    EXPECT_EQ(4, fromRaw->GetWidth());
    EXPECT_EQ(2, fromRaw->GetHeight());
}

TEST_F(RendererGL, ReloadMakesANewNameAndDeleteFreesIt)
{
    const std::string path = RendererTest::WritePng("reload.png", 4, 4, Gradient(4, 4));
    Core::RefPtr<ITexture> t = TextureOGL::GetTexture(path.c_str(), false);
    const uint32_t first = t->GetTextureName();
    t->Reload();
    EXPECT_NE(first, t->GetTextureName());
    EXPECT_EQ(GL_TRUE, glIsTexture(t->GetTextureName()));
    t->Delete();
    EXPECT_EQ(GL_FALSE, glIsTexture(t->GetTextureName()));
}

TEST_F(RendererGL, TextureReleasedAfterTheRendererDoesNotTouchIt)
{
    Core::RefPtr<ITexture> late = TextureOGL::GetTexture("", false);
    Close();
    EXPECT_EQ(nullptr, GetCurrentRenderer());
    EXPECT_EQ(nullptr, TextureCache::GetInstance());
    late.Release(); // must neither crash nor reach a dead context
    Open(false);
}

} // namespace

namespace {

std::vector<uint8_t> GluScaled(const std::vector<uint8_t>& in, int w, int h, int ow, int oh)
{
    std::vector<uint8_t> out(size_t(ow) * oh * 4, 0xCD);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gluScaleImage(GL_RGBA, w, h, GL_UNSIGNED_BYTE, in.data(), ow, oh, GL_UNSIGNED_BYTE, out.data());
    return out;
}

std::vector<uint8_t> OwnScaled(const std::vector<uint8_t>& in, int w, int h, int ow, int oh)
{
    std::vector<uint8_t> out(size_t(ow) * oh * 4, 0xCD);
    ScalePicture(in.data(), w, h, out.data(), ow, oh);
    return out;
}

// Every picture file below a folder, found recursively.
void FindPictures(const std::string& folder, std::vector<std::string>& files)
{
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + "/" + name;
        if (PAL::IsDirectory(path.c_str()))
            FindPictures(path, files);
        else if (Surface::HasImageSuffix(path.c_str()))
            files.push_back(path);
    }
    closedir(dir);
}

} // namespace

// The mip levels are made by the engine's own box filter (so that pictures can be prepared
// away from the GL thread); every texel must stay the one gluScaleImage made. Sizes cover
// exact halving, odd sizes, quarters and smaller (each level is scaled from the picture
// itself), whole blocks of texels (one side unscaled, and blocks large enough for their float
// sums to round), enlarging to a power of two (wrapping at the edges), single rows and
// columns, and noise, so that a rounding, weighting or ordering slip shows in some channel.
TEST_F(RendererGL, ThePictureScalerGivesTheTexelsOfGluScaleImage)
{
    const struct {
        int w, h, ow, oh;
    } cases[] = {{64, 32, 32, 16},    {64, 32, 8, 4},     {64, 32, 1, 1},   {100, 60, 50, 30},   {100, 60, 25, 15},
                 {100, 60, 12, 7},    {100, 60, 128, 64}, {3, 5, 4, 4},     {3, 5, 1, 2},        {1, 7, 1, 3},
                 {9, 1, 4, 1},        {37, 23, 18, 11},   {37, 23, 64, 32}, {255, 129, 127, 64}, {2, 2, 1, 1},
                 {96, 40, 3, 5},      {8, 12, 8, 3},      {6, 9, 2, 9},     {1024, 768, 4, 3},   {768, 1024, 1, 1},
                 {1024, 1024, 32, 32}};
    std::mt19937 random(7);
    for (const auto& c : cases) {
        std::vector<uint8_t> noise(size_t(c.w) * c.h * 4);
        for (uint8_t& v : noise)
            v = uint8_t(random() & 0xFF);
        for (const std::vector<uint8_t>& picture : {Gradient(c.w, c.h), noise}) {
            SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " to " << c.ow << "x" << c.oh);
            EXPECT_EQ(GluScaled(picture, c.w, c.h, c.ow, c.oh), OwnScaled(picture, c.w, c.h, c.ow, c.oh));
        }
    }
}

// The same over every picture the game ships, at every size of its mip chain and at the
// powers of two a device without other sizes would ask for.
TEST_F(RendererGL, ThePictureScalerKeepsEveryGamePictureTheSame)
{
    std::vector<std::string> files;
    FindPictures(std::string(PAL::GetExecutableDirectory()) + "/Resources", files);
    ASSERT_FALSE(files.empty()) << "no pictures under " << PAL::GetExecutableDirectory() << "/Resources";
    for (const std::string& file : files) {
        std::vector<uint8_t> rgba;
        int32_t w = 0, h = 0;
        ASSERT_TRUE(Surface::ReadImageFile(file.c_str(), rgba, w, h)) << file;
        std::vector<std::pair<int32_t, int32_t>> sizes = TextureOGL::MipLevelSizes(w, h, true);
        sizes.emplace_back(NearestPowerOfTwo(w), NearestPowerOfTwo(h));
        for (const auto& size : sizes) {
            if (size.first == w && size.second == h)
                continue;
            const bool same =
                GluScaled(rgba, w, h, size.first, size.second) == OwnScaled(rgba, w, h, size.first, size.second);
            EXPECT_TRUE(same) << file << " at " << size.first << "x" << size.second;
        }
    }
}

namespace {

// The texels of every level of a file's texture made through the cache now.
std::vector<std::vector<uint8_t>> TextureTexels(const std::string& path, bool mipmaps)
{
    Core::RefPtr<ITexture> texture = TextureOGL::GetTexture(path.c_str(), mipmaps);
    glBindTexture(GL_TEXTURE_2D, texture->GetTextureName());
    return MipTexels();
}

} // namespace

// Pictures decoded by the worker threads, and textures made from them ahead, are level for
// level the textures the GL thread makes on the spot: asked for while the workers are still
// busy (a file still listed is made by the asker, one being made is waited for), after they
// are done, and after the textures were made ahead; a texture made ahead with a whole mip
// chain does not serve a request without mipmaps.
TEST_F(RendererGL, PicturesPreparedAheadGiveTheTexturesMadeOnTheSpot)
{
    std::mt19937 random(11);
    std::vector<std::pair<std::string, bool>> files;
    const struct {
        int w, h;
    } sizes[] = {{100, 60}, {64, 32}, {37, 23}, {256, 128}, {3, 5}, {128, 128}, {90, 200}, {17, 1}};
    for (size_t i = 0; i < sizeof sizes / sizeof sizes[0]; ++i) {
        std::vector<uint8_t> rgba = Gradient(sizes[i].w, sizes[i].h);
        for (size_t p = 3; p < rgba.size(); p += 4 * 7)
            rgba[p] = uint8_t(random() % 3 == 0 ? 0 : 255); // transparent texels get filled colours
        files.emplace_back(RendererTest::WritePng("ahead" + std::to_string(i) + ".png", sizes[i].w, sizes[i].h, rgba),
                           i % 3 != 1);
    }
    std::vector<std::vector<std::vector<uint8_t>>> expected;
    for (const auto& file : files)
        expected.push_back(TextureTexels(file.first, file.second));

    // Asked for at once, in the other order, while the workers run.
    Close();
    Open(false);
    PreparePictures(files);
    for (size_t i = files.size(); i-- > 0;)
        EXPECT_EQ(expected[i], TextureTexels(files[i].first, files[i].second)) << files[i].first;

    // Asked for once every picture is prepared and has its texture made ahead.
    Close();
    Open(false);
    PreparePictures(files);
    TextureCache* cache = TextureCache::GetInstance();
    ASSERT_NE(nullptr, cache);
    cache->WaitForPreparedPictures();
    EXPECT_EQ(0u, cache->GetPicturesBeingPrepared());
    EXPECT_EQ(files.size(), cache->GetKeptPictureCount());
    EXPECT_EQ(0u, MakeTexturesAhead(1e9));
    EXPECT_EQ(1u, TextureTexels(files[0].first, false).size()); // made ahead with its whole chain
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(expected[i], TextureTexels(files[i].first, files[i].second)) << files[i].first;
}

// Pictures decoded before the device existed give, level for level, the textures the device
// makes on the spot: both those asked for while still being decoded and those long done,
// with the cache's own workers listing the same files meanwhile.
TEST_F(RendererGL, PicturesDecodedBeforeTheDeviceGiveTheTexturesMadeOnTheSpot)
{
    std::vector<std::pair<std::string, bool>> files;
    const struct {
        int w, h;
    } sizes[] = {{300, 200}, {64, 32}, {37, 23}, {256, 128}, {3, 5}, {90, 200}};
    for (size_t i = 0; i < sizeof sizes / sizeof sizes[0]; ++i)
        files.emplace_back(RendererTest::WritePng("early" + std::to_string(i) + ".png", sizes[i].w, sizes[i].h,
                                                  Gradient(sizes[i].w, sizes[i].h)),
                           i % 2 == 0);
    std::vector<std::vector<std::vector<uint8_t>>> expected;
    for (const auto& file : files)
        expected.push_back(TextureTexels(file.first, file.second));

    for (int round = 0; round < 2; ++round) {
        Close();
        Renderer::PicturesBeforeDevice::Start(files, 2);
        if (round == 1)
            Renderer::PicturesBeforeDevice::WaitForAll();
        Open(false);
        PreparePictures(files);
        for (size_t i = files.size(); i-- > 0;)
            EXPECT_EQ(expected[i], TextureTexels(files[i].first, files[i].second))
                << files[i].first << " round " << round;
    }
    // Every picture was taken or let go with the device.
    Close();
    EXPECT_EQ(0u, Renderer::PicturesBeforeDevice::GetCount());
    Open(false);
}

namespace {

// The window's pixels after drawing the texture right after it was made, nothing waited for
// in between: once over the whole window and once shrunk to a corner (its smaller mip
// levels), each pixel blended over a grey so that alpha counts too.
std::vector<uint8_t> DrawnRightAfterMaking(const std::string& path, int width, int height)
{
    Core::RefPtr<ITexture> texture = TextureOGL::GetTexture(path.c_str(), true);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, texture->GetTextureName());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const float corners[2][4] = {{-1.0f, -1.0f, 1.0f, 1.0f}, {-1.0f, -1.0f, -0.8f, -0.8f}};
    for (const auto& c : corners) {
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(c[0], c[1]);
        glTexCoord2f(1, 0);
        glVertex2f(c[2], c[1]);
        glTexCoord2f(1, 1);
        glVertex2f(c[2], c[3]);
        glTexCoord2f(0, 1);
        glVertex2f(c[0], c[3]);
        glEnd();
    }
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

} // namespace

// A texture filled on the worker's shared context draws, at once and at every mip level, the
// very pixels of one filled on the GL thread; its levels read back the same. Several large
// textures are made in a row, so the draws come while the later uploads are still queued.
TEST_F(RendererGL, TexturesUploadedOnTheWorkerDrawTheSamePixelsAsOnesUploadedOnTheGLThread)
{
    std::vector<std::string> files;
    for (int i = 0; i < 4; ++i) {
        std::vector<uint8_t> rgba = Gradient(700 + 13 * i, 500 - 7 * i);
        for (size_t p = 3; p < rgba.size(); p += 4 * 5)
            rgba[p] = uint8_t(p % 3 == 0 ? 0 : 128 + i);
        files.push_back(RendererTest::WritePng("worker" + std::to_string(i) + ".png", 700 + 13 * i, 500 - 7 * i, rgba));
    }
    struct Made {
        std::vector<std::vector<uint8_t>> pixels;
        std::vector<std::vector<std::vector<uint8_t>>> levels;
    };
    const auto makeAll = [&](bool onWorker) {
        Close();
        TextureUploader::SetEnabled(onWorker);
        Open(false);
        TextureUploader::SetEnabled(true);
        EXPECT_EQ(onWorker, TextureCache::GetInstance()->GetUploader() != nullptr);
        Made made;
        std::vector<Core::RefPtr<ITexture>> held;
        for (const std::string& file : files)
            held.push_back(TextureOGL::GetTexture(file.c_str(), true));
        for (const std::string& file : files)
            made.pixels.push_back(DrawnRightAfterMaking(file, kWidth, kHeight));
        for (const auto& texture : held) {
            glBindTexture(GL_TEXTURE_2D, texture->GetTextureName());
            made.levels.push_back(MipTexels());
        }
        // Made and dropped at once: its upload is finished before the name goes.
        TextureOGL::GetTexture(files[0].c_str(), false);
        return made;
    };
    // The same again where nothing else holds the textures: each is made, drawn and let go.
    const auto drawEach = [&](bool onWorker) {
        Close();
        TextureUploader::SetEnabled(onWorker);
        Open(false);
        TextureUploader::SetEnabled(true);
        std::vector<std::vector<uint8_t>> pixels;
        for (const std::string& file : files)
            pixels.push_back(DrawnRightAfterMaking(file, kWidth, kHeight));
        return pixels;
    };
    const Made onThread = makeAll(false);
    const Made onWorker = makeAll(true);
    ASSERT_EQ(files.size(), onWorker.pixels.size());
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_TRUE(onThread.pixels[i] == onWorker.pixels[i]) << files[i];
        EXPECT_TRUE(onThread.levels[i] == onWorker.levels[i]) << files[i];
        EXPECT_EQ(10u, onWorker.levels[i].size()) << files[i];
    }
    EXPECT_TRUE(drawEach(false) == drawEach(true));
    EXPECT_TRUE(drawEach(true) == onThread.pixels);
}

namespace {

// The files (as PAL::FileKey spells them) whose pictures the cache keeps now.
std::set<std::string> KeptFiles(const TextureCache& cache)
{
    std::set<std::string> files;
    for (const Core::String& key : cache.GetKeptPictureKeys()) {
        const std::string text = key.c_str();
        files.insert(text.substr(0, text.find('|')));
    }
    return files;
}

std::string FileKeyOf(const std::string& path)
{
    return PAL::FileKey(Core::String(path.c_str()));
}

} // namespace

// Once the device has a picture's texture, the cache keeps no copy of its texels: what it
// holds for the file is the file's bytes (to tell a changed file), a first-level picture's
// alpha (a tile bank's opaque tiles are read from it) and, while nobody holds the texture,
// the texture on the device; made on the spot or made ahead and taken, with mipmaps or not.
TEST_F(RendererGL, AKeptPictureLetsItsTexelsGoOnceTheDeviceHasIt)
{
    struct Case {
        const char* name;
        bool mipmaps;
        bool madeAhead;
    };
    const Case cases[] = {
        {"spot_chain.png", true, false},
        {"spot_first.png", false, false},
        {"ahead_chain.png", true, true},
        {"ahead_first.png", false, true},
    };
    const int w = 256, h = 128;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Close();
        Open(false);
        TextureCache* cache = TextureCache::GetInstance();
        ASSERT_NE(nullptr, cache);
        const std::string path = RendererTest::WritePng(c.name, w, h, Gradient(w, h));
        std::vector<uint8_t> fileBytes;
        ASSERT_TRUE(PAL::ReadWholeFile(path.c_str(), fileBytes));
        size_t deviceBytes = 0;
        for (const auto& size : TextureOGL::MipLevelSizes(w, h, c.mipmaps))
            deviceBytes += size_t(size.first) * size_t(size.second) * 4;
        const size_t alphaBytes = c.mipmaps ? 0 : size_t(w) * h;
        if (c.madeAhead) {
            PreparePictures({{path, c.mipmaps}});
            cache->WaitForPreparedPictures();
            EXPECT_EQ(fileBytes.size() + deviceBytes + alphaBytes, cache->GetKeptBytes()); // the texels
            EXPECT_EQ(0u, MakeTexturesAhead(1e9));
            EXPECT_EQ(fileBytes.size() + deviceBytes + alphaBytes, cache->GetKeptBytes()); // the texture
        }
        Core::RefPtr<ITexture> texture = TextureOGL::GetTexture(path.c_str(), c.mipmaps);
        const uint32_t name = texture->GetTextureName();
        ASSERT_TRUE(glIsTexture(name));
        EXPECT_EQ(fileBytes.size() + alphaBytes, cache->GetKeptBytes());
        // A tile bank's alpha still comes without reading the device back.
        std::vector<uint8_t> alpha;
        ASSERT_TRUE(GetCurrentRenderer()->ReadTextureAlpha(*texture, alpha));
        EXPECT_EQ(size_t(w) * h, alpha.size());
        // Let go by its holder, the texture waits on the device for the next one.
        texture.Release();
        EXPECT_EQ(fileBytes.size() + deviceBytes + alphaBytes, cache->GetKeptBytes());
        Core::RefPtr<ITexture> again = TextureOGL::GetTexture(path.c_str(), c.mipmaps);
        EXPECT_EQ(name, again->GetTextureName());
        EXPECT_EQ(fileBytes.size() + alphaBytes, cache->GetKeptBytes());
    }
}

// The pictures wanted ahead are kept in the order asked for as far as the budget goes, never
// beyond it; a later list lets go of what it no longer names, except a live texture's picture,
// whose texture then still waits on the device for its next holder. Pictures of 2048 x 2048
// with their chains: two fit the budget, three do not.
TEST_F(RendererGL, PicturesWantedAheadStayWithinTheBudgetAndGoWhenNoLongerWanted)
{
    const int side = 2048;
    const std::vector<uint8_t> plain(size_t(side) * side * 4, 200);
    std::vector<std::pair<std::string, bool>> files;
    for (int i = 0; i < 3; ++i)
        files.emplace_back(RendererTest::WritePng("wanted" + std::to_string(i) + ".png", side, side, plain), true);
    size_t chainBytes = 0;
    for (const auto& size : TextureOGL::MipLevelSizes(side, side, true))
        chainBytes += size_t(size.first) * size_t(size.second) * 4;
    ASSERT_LE(2 * chainBytes, TextureCache::kKeptPictureBudget - (size_t(1) << 20));
    ASSERT_GT(3 * chainBytes, TextureCache::kKeptPictureBudget);

    TextureCache* cache = TextureCache::GetInstance();
    ASSERT_NE(nullptr, cache);
    WantPictures(files);
    cache->WaitForPreparedPictures();
    EXPECT_EQ((std::set<std::string> {FileKeyOf(files[0].first), FileKeyOf(files[1].first)}), KeptFiles(*cache));
    EXPECT_LE(cache->GetKeptBytes(), TextureCache::kKeptPictureBudget);
    EXPECT_EQ(0u, MakeTexturesAhead(1e9));
    EXPECT_LE(cache->GetKeptBytes(), TextureCache::kKeptPictureBudget);

    // The first is shown; then only the third is wanted next.
    Core::RefPtr<ITexture> shown = TextureOGL::GetTexture(files[0].first.c_str(), true);
    const uint32_t shownName = shown->GetTextureName();
    Core::RefPtr<ITexture> second = TextureOGL::GetTexture(files[1].first.c_str(), true);
    const uint32_t secondName = second->GetTextureName();
    second.Release();
    ASSERT_TRUE(glIsTexture(secondName)); // waiting for its next holder
    WantPictures({files[2]});
    cache->WaitForPreparedPictures();
    EXPECT_FALSE(glIsTexture(secondName));
    EXPECT_EQ((std::set<std::string> {FileKeyOf(files[0].first), FileKeyOf(files[2].first)}), KeptFiles(*cache));
    EXPECT_LE(cache->GetKeptBytes(), TextureCache::kKeptPictureBudget);
    EXPECT_EQ(0u, MakeTexturesAhead(1e9));
    shown.Release();
    EXPECT_LE(cache->GetKeptBytes(), TextureCache::kKeptPictureBudget);
    Core::RefPtr<ITexture> back = TextureOGL::GetTexture(files[0].first.c_str(), true);
    EXPECT_EQ(shownName, back->GetTextureName());
}
