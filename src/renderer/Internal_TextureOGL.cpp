#include "renderer/Internal_TextureOGL.h"

#include "pal/PAL_FileSystem.h"
#include "renderer/Internal_OGLRenderer.h"
#include "renderer/Renderer_OpenGLExtensions.h"
#include "renderer/Renderer_PowerOfTwo.h"
#include "renderer/Renderer_TextureCache.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace Renderer {

namespace {

int32_t MaximumTextureSize()
{
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size > 0 ? size : 64;
}

bool NonPowerOfTwoAllowed()
{
    return HasGLExtension("GL_ARB_texture_non_power_of_two");
}

// Restores the unpack alignment on every way out.
struct UnpackAlignmentOne {
    GLint saved = 4;
    UnpackAlignmentOne()
    {
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &saved);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    }
    ~UnpackAlignmentOne() { glPixelStorei(GL_UNPACK_ALIGNMENT, saved); }
};

} // namespace

Core::RefPtr<ITexture> LoadTexture(const char* fileName, bool mipmaps)
{
    return TextureOGL::GetTexture(fileName, mipmaps);
}

Core::RefPtr<ITexture> TextureOGL::GetTexture(const char* fileName, bool mipmaps)
{
    const Core::String key = fileName ? fileName : "";
    TextureCache* cache = TextureCache::GetInstance();
    if (cache) {
        if (TextureOGL* cached = cache->Find(key))
            return Core::RefPtr<ITexture>(cached);
    }
    TextureOGL* texture = new ("Internal_TextureOGL", __LINE__) TextureOGL(key.c_str(), mipmaps);
    if (cache)
        cache->Enter(key, texture);
    return Core::RefPtr<ITexture>(texture);
}

TextureOGL::TextureOGL(const char* file, bool mipmaps) : fileName(file ? file : "")
{
    Load(fileName.c_str(), mipmaps);
    if (TextureCache* cache = TextureCache::GetInstance())
        cache->Append(this);
}

TextureOGL::~TextureOGL()
{
    if (TextureCache* cache = TextureCache::GetInstance())
        cache->Remove(this, fileName);
    // Without a renderer there is no context to delete the name in; it went with the context.
    if (GetCurrentRenderer() && name != 0)
        glDeleteTextures(1, &name);
}

void TextureOGL::Reload()
{
    Load(fileName.c_str(), mipmapsRequested);
}

void TextureOGL::Delete()
{
    glDeleteTextures(1, &name);
}

void TextureOGL::Load(const char* file, bool mipmaps)
{
    const int32_t maximumSize = MaximumTextureSize();
    const bool allowed = NonPowerOfTwoAllowed();
    mipmapsRequested = hasMipmaps = mipmaps;
    if (LoadDirect(file, mipmaps, allowed, maximumSize))
        return;
    Core::RefPtr<Surface> surface(new ("Internal_TextureOGL", __LINE__) Surface(file));
    UploadSurface(surface, mipmaps);
}

std::vector<std::pair<int32_t, int32_t>> TextureOGL::MipLevelSizes(int32_t w, int32_t h, bool mipmaps)
{
    std::vector<std::pair<int32_t, int32_t>> levels;
    for (int32_t level = 0;; ++level) {
        const float divisor = FloatPower(2.0f, level);
        const int32_t lw = std::max<int32_t>(1, static_cast<int32_t>(std::floor(float(w) / divisor)));
        const int32_t lh = std::max<int32_t>(1, static_cast<int32_t>(std::floor(float(h) / divisor)));
        levels.emplace_back(lw, lh);
        if (!mipmaps || (lw == 1 && lh == 1))
            break;
    }
    return levels;
}

bool TextureOGL::LoadDirect(const char* file, bool mipmaps, bool nonPowerOfTwoAllowed, int32_t maximumSize)
{
    width = height = format = 0;
    if (!Surface::HasImageSuffix(file))
        return false;
    std::vector<uint8_t> bytes;
    if (!PAL::ReadWholeFile(file, bytes))
        return false;
    TextureCache* cache = TextureCache::GetInstance();
    // The chain depends on the device's limits as much as on the file.
    const Core::String key = Core::String(file) + (mipmaps ? "|mip|" : "|one|") +
        (nonPowerOfTwoAllowed ? "any|" : "pot|") + Core::IntToString(maximumSize);
    if (cache != nullptr)
        if (const TextureCache::Picture* kept = cache->FindPicture(key, bytes)) {
            width = kept->width;
            height = kept->height;
            UploadMipChain(kept->chain);
            return true;
        }

    std::vector<uint8_t> decoded;
    int32_t w = 0, h = 0;
    if (!Surface::DecodeTopDown(bytes.data(), bytes.size(), decoded, w, h))
        return false;
    const uint8_t* source = decoded.data();
    width = w;
    height = h;

    int32_t targetW = nonPowerOfTwoAllowed ? w : NearestPowerOfTwo(w);
    int32_t targetH = nonPowerOfTwoAllowed ? h : NearestPowerOfTwo(h);
    targetW = std::min(targetW, maximumSize);
    targetH = std::min(targetH, maximumSize);

    TextureCache::Picture picture;
    picture.width = w;
    picture.height = h;
    std::unique_ptr<uint8_t[]> scaled;
    size_t scaledSize = 0;
    for (const auto& size : MipLevelSizes(targetW, targetH, mipmaps)) {
        const uint8_t* levelPixels = source;
        if (size.first != w || size.second != h) {
            // gluScaleImage writes every byte of the level: no clearing first.
            const size_t needed = static_cast<size_t>(size.first) * size.second * 4;
            if (needed > scaledSize) {
                scaled.reset(new uint8_t[needed]);
                scaledSize = needed;
            }
            UnpackAlignmentOne alignment;
            GLint savedPack = 4;
            glGetIntegerv(GL_PACK_ALIGNMENT, &savedPack);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            gluScaleImage(GL_RGBA, w, h, GL_UNSIGNED_BYTE, source, size.first, size.second, GL_UNSIGNED_BYTE,
                          scaled.get());
            glPixelStorei(GL_PACK_ALIGNMENT, savedPack);
            levelPixels = scaled.get();
        }
        Core::RefPtr<Surface> surface(new ("Internal_TextureOGL", __LINE__) Surface(0, 0, 0));
        surface->SetFromTopDownImage(levelPixels, size.first, size.second);
        picture.chain.push_back(surface);
    }
    UploadMipChain(picture.chain);
    if (cache != nullptr)
        cache->KeepPicture(key, std::move(bytes), picture);
    return true;
}

void TextureOGL::UploadSurface(const Core::RefPtr<Surface>& surface, bool mipmaps)
{
    format = surface->GetFormat();
    width = surface->GetWidth();
    height = surface->GetHeight();
    name = 0;
    UnpackAlignmentOne alignment;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    if (mipmaps) {
        hasMipmaps = true;
        gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, width, height, GL_RGBA, GL_UNSIGNED_BYTE, surface->GetPixels());
        return;
    }
    hasMipmaps = false;
    const int32_t maximumSize = MaximumTextureSize();
    const bool allowed = NonPowerOfTwoAllowed();
    if (width > maximumSize || height > maximumSize || (!allowed && (!IsPowerOfTwo(width) || !IsPowerOfTwo(height)))) {
        const int32_t tw = std::min(NearestPowerOfTwo(width), maximumSize);
        const int32_t th = std::min(NearestPowerOfTwo(height), maximumSize);
        std::vector<uint8_t> buffer(static_cast<size_t>(tw) * th * 4, 0);
        GLint savedPack = 4;
        glGetIntegerv(GL_PACK_ALIGNMENT, &savedPack);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gluScaleImage(GL_RGBA, width, height, GL_UNSIGNED_BYTE, surface->GetPixels(), tw, th, GL_UNSIGNED_BYTE,
                      buffer.data());
        glPixelStorei(GL_PACK_ALIGNMENT, savedPack);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE, buffer.data());
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, surface->GetPixels());
    }
}

void TextureOGL::UploadMipChain(const std::vector<Core::RefPtr<Surface>>& surfaces)
{
    name = 0;
    UnpackAlignmentOne alignment;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    GLint level = 0;
    for (const Core::RefPtr<Surface>& s : surfaces) {
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, s->GetWidth(), s->GetHeight(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     s->GetPixels());
        ++level;
    }
}

} // namespace Renderer
