// Textures on the device: decoding into OpenGL, power-of-two scaling, mip chains and the cache.
#include "RendererGLFixture.h"
#include "RendererTestImages.h"

#include "renderer/Internal_TextureOGL.h"
#include "renderer/Renderer_TextureCache.h"

#include <cstdio>
#include <cstring>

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
