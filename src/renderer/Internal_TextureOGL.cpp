#include "renderer/Internal_TextureOGL.h"

#include "pal/PAL_FileSystem.h"
#include "renderer/Internal_OGLRenderer.h"
#include "renderer/Renderer_OpenGLExtensions.h"
#include "renderer/Renderer_PowerOfTwo.h"
#include "renderer/Renderer_TextureCache.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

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
    if (upload)
        FinishUpload();
    TextureCache* cache = TextureCache::GetInstance();
    if (cache)
        cache->Remove(this, fileName);
    // Without a renderer there is no context to delete the name in; it went with the context.
    if (!GetCurrentRenderer() || name == 0)
        return;
    // The next level mostly shows the same pictures: a texture of a kept picture stays on the
    // device with it, for the next texture of the file to take over.
    if (cache && !pictureKey.empty() && cache->KeepTexture(pictureKey, pictureLevels, name, pictureGeneration))
        return;
    glDeleteTextures(1, &name);
}

void TextureOGL::Reload()
{
    Load(fileName.c_str(), mipmapsRequested);
}

void TextureOGL::Delete()
{
    if (upload)
        FinishUpload();
    glDeleteTextures(1, &name);
    // The name stays stored but is no texture any more: nothing to keep.
    pictureKey.clear();
    keptPicture.reset();
}

void TextureOGL::Load(const char* file, bool mipmaps)
{
    if (upload)
        FinishUpload();
    mipmapsRequested = hasMipmaps = mipmaps;
    if (!GetCurrentRenderer()) {
        // No device, so no context to upload into (an object made by a tool that reads a
        // stream): the texture learns the picture's size and has no name.
        Core::RefPtr<Surface> surface(new ("Internal_TextureOGL", __LINE__) Surface(file));
        format = surface->GetFormat();
        width = surface->GetWidth();
        height = surface->GetHeight();
        NoteTextureSized();
        name = 0;
        return;
    }
    const int32_t maximumSize = MaximumTextureSize();
    const bool allowed = NonPowerOfTwoAllowed();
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

namespace {
std::atomic<uint64_t> g_textureSizeVersion {1};
} // namespace

void NoteTextureSized()
{
    ++g_textureSizeVersion;
}

uint64_t GetTextureSizeVersion()
{
    return g_textureSizeVersion;
}

bool TextureOGL::LoadDirect(const char* file, bool mipmaps, bool nonPowerOfTwoAllowed, int32_t maximumSize)
{
    width = height = format = 0;
    NoteTextureSized();
    pictureKey.clear();
    keptPicture.reset();
    if (!Surface::HasImageSuffix(file))
        return false;
    std::vector<uint8_t> bytes;
    if (!PAL::ReadWholeFile(file, bytes))
        return false;
    TextureCache* cache = TextureCache::GetInstance();
    // The chain depends on the device's limits as much as on the file.
    const Core::String key = TextureCache::PictureKey(file, nonPowerOfTwoAllowed, maximumSize);
    TextureCache::PicturePtr picture;
    uint64_t generation = 0;
    if (cache != nullptr)
        picture = cache->FindPicture(key, bytes, mipmaps, &generation);
    // A whole chain kept for another texture serves one without mipmaps by its first level.
    size_t levels = picture ? (mipmaps ? picture->chain.size() : 1) : 0;
    const uint32_t madeAhead = picture ? cache->TakeTextureMadeAhead(key, levels) : 0;
    // Whether the entry found is kept for textures of exactly these levels.
    const bool sameLevels = picture && picture->chain.size() == levels;
    if (madeAhead == 0 && (!picture || !picture->HasTexels())) {
        // Not kept, or its texels went once the device had them: decoded again. Kept without
        // its texels, which go to the device now, in place of an entry of the same levels
        // (whose texture is gone); an entry of the whole chain stays for the textures of the
        // chain, and this texture of its first level goes with its last holder.
        const bool keep = cache != nullptr && (!picture || sameLevels);
        picture = TextureCache::MakePictureOfFile(file, bytes, mipmaps, nonPowerOfTwoAllowed, maximumSize);
        if (!picture)
            return false;
        levels = mipmaps ? picture->chain.size() : 1;
        generation = keep ? cache->KeepPicture(key, std::move(bytes), TextureCache::WithoutTexels(picture)) : 0;
    } else if (madeAhead == 0 && !sameLevels) {
        // The first level of a chain whose texels stay for its texture made ahead.
        generation = 0;
    }
    width = picture->width;
    height = picture->height;
    NoteTextureSized();
    TextureUploader* uploader = cache != nullptr ? cache->GetUploader() : nullptr;
    if (madeAhead != 0) {
        name = madeAhead;
    } else if (uploader != nullptr) {
        // Named here, filled on the worker; bound nowhere until the upload is done. The job
        // holds the texels until then.
        GLuint made = 0;
        glGenTextures(1, &made);
        name = made;
        upload = uploader->Upload(name, picture, levels);
    } else {
        UploadMipChain(picture->chain, levels);
    }
    if (cache != nullptr && generation != 0) {
        // The device has the picture's texels now.
        if (madeAhead == 0)
            cache->ReleaseTexels(key, generation);
        pictureKey = key;
        pictureGeneration = generation;
        pictureLevels = levels;
    }
    keptPicture = TextureCache::WithoutTexels(picture);
    return true;
}

void TextureOGL::FinishUpload() const
{
    // Without a cache the renderer and its uploader are gone, and every upload with them.
    if (TextureCache* cache = TextureCache::GetInstance())
        if (TextureUploader* uploader = cache->GetUploader())
            uploader->Wait(upload);
    upload.reset();
}

void TextureOGL::UploadSurface(const Core::RefPtr<Surface>& surface, bool mipmaps)
{
    format = surface->GetFormat();
    width = surface->GetWidth();
    height = surface->GetHeight();
    NoteTextureSized();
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

void TextureOGL::UploadMipChain(const std::vector<TextureCache::PictureLevel>& levels, size_t count)
{
    name = UploadLevels(levels, count);
}

uint32_t TextureOGL::UploadLevels(const std::vector<TextureCache::PictureLevel>& levels, size_t count)
{
    GLuint made = 0;
    UnpackAlignmentOne alignment;
    glGenTextures(1, &made);
    glBindTexture(GL_TEXTURE_2D, made);
    count = std::min(count, levels.size());
    for (size_t level = 0; level < count; ++level) {
        const TextureCache::PictureLevel& l = levels[level];
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), GL_RGBA, l.width, l.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     l.texels.data());
    }
    return made;
}

namespace {
uint32_t UploadAhead(const TextureCache::Picture& picture, size_t levels)
{
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    const uint32_t made = TextureOGL::UploadLevels(picture.chain, levels);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    return made;
}
} // namespace

size_t MakeTexturesAhead(double budgetMilliseconds)
{
    TextureCache* cache = TextureCache::GetInstance();
    return cache == nullptr ? 0 : cache->MakeTexturesAhead(budgetMilliseconds, &UploadAhead);
}

namespace {
std::vector<TextureCache::PictureRequest> PictureRequests(const std::vector<std::pair<std::string, bool>>& files)
{
    std::vector<TextureCache::PictureRequest> requests;
    for (const auto& file : files) {
        TextureCache::PictureRequest request;
        request.fileName = file.first;
        request.wholeChain = file.second;
        requests.push_back(std::move(request));
    }
    return requests;
}

// Two threads prepare a level's pictures well ahead of a player's click and leave the rest
// of the machine to the frame being drawn.
unsigned PictureWorkers()
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return std::min(2u, cores);
}
} // namespace

size_t PreparePictures(const std::vector<std::pair<std::string, bool>>& files)
{
    TextureCache* cache = TextureCache::GetInstance();
    if (cache == nullptr || files.empty())
        return 0;
    cache->PreparePictures(PictureRequests(files), NonPowerOfTwoAllowed(), MaximumTextureSize(), PictureWorkers());
    return cache->GetPicturesBeingPrepared();
}

size_t WantPictures(const std::vector<std::pair<std::string, bool>>& files)
{
    TextureCache* cache = TextureCache::GetInstance();
    if (cache == nullptr)
        return 0;
    cache->WantPictures(PictureRequests(files), NonPowerOfTwoAllowed(), MaximumTextureSize(), PictureWorkers());
    return cache->GetPicturesBeingPrepared();
}

std::vector<Core::RefPtr<ITexture>> HoldLiveTextures()
{
    std::vector<Core::RefPtr<ITexture>> held;
    if (TextureCache* cache = TextureCache::GetInstance())
        for (TextureOGL* texture : cache->GetLiveTextures())
            held.emplace_back(texture);
    return held;
}

} // namespace Renderer
