#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Core_RefPtr.h"
#include "core/Core_String.h"
#include "renderer/Internal_TextureUploader.h"
#include "renderer/Renderer_Surface.h"
#include "renderer/Renderer_Texture.h"
#include "renderer/Renderer_TextureCache.h"

namespace Renderer {

// The OpenGL texture, loaded completely by its constructor: PNG, BMP and JPG files are
// decoded and scaled for the device (powers of two where the driver needs them, the
// maximum texture size, mip levels); any other file is read as a raw surface, and what
// cannot be read becomes the 256 × 256 test pattern. No loading failure is reported.
class TextureOGL : public ITexture {
public:
    // The texture cached under the name while any holder keeps it, else a new one entered
    // under the name. A cached texture is returned whatever mipmap flag is asked now.
    // Needs the renderer (its cache and OpenGL context).
    static Core::RefPtr<ITexture> GetTexture(const char* fileName, bool mipmaps);

    TextureOGL(const char* fileName, bool mipmaps);
    ~TextureOGL() override;

    int32_t GetWidth() const override { return width; }
    int32_t GetHeight() const override { return height; }
    int32_t GetFormat() const override { return format; }
    int32_t GetKind() const override { return 1; }
    // Waits for an upload still under way on the worker: the name is what gets bound.
    uint32_t GetTextureName() const override
    {
        if (upload)
            FinishUpload();
        return name;
    }
    void Reload() override;
    void Delete() override;
    bool HasMipmaps() const override { return hasMipmaps; }
    const char* GetFileName() const override { return fileName.c_str(); }

    void Load(const char* fileName, bool mipmaps);
    // Decodes an image file and uploads it with its mip chain; false when the name has no
    // image suffix or the file does not decode.
    bool LoadDirect(const char* fileName, bool mipmaps, bool nonPowerOfTwoAllowed, int32_t maximumSize);
    void UploadSurface(const Core::RefPtr<Surface>& surface, bool mipmaps);
    // The first `count` levels of a kept chain.
    void UploadMipChain(const std::vector<TextureCache::PictureLevel>& levels, size_t count);
    // A new texture name bound on the active unit with the first `count` levels.
    static uint32_t UploadLevels(const std::vector<TextureCache::PictureLevel>& levels, size_t count);

    // The sizes of the levels LoadDirect builds for a target size: halved (rounded down,
    // at least 1) per level, down to 1 × 1 with mipmaps, level 0 alone without.
    static std::vector<std::pair<int32_t, int32_t>> MipLevelSizes(int32_t width, int32_t height, bool mipmaps);

    // The kept picture whose levels this texture holds, without their texels (its sizes and
    // any first-level alpha); null for one made otherwise.
    const TextureCache::Picture* GetPicture() const { return keptPicture.get(); }
    // The cache's name of that picture; empty for a texture made otherwise.
    const Core::String& GetPictureKey() const { return pictureKey; }

private:
    void FinishUpload() const;

    int32_t width = 0;
    int32_t height = 0;
    uint32_t name = 0;
    int32_t format = 0;
    Core::String fileName;
    // The kept picture this texture was made from and its level count (empty key: none);
    // its texture is handed back to the cache when it goes.
    Core::String pictureKey;
    uint64_t pictureGeneration = 0;
    size_t pictureLevels = 0;
    TextureCache::PicturePtr keptPicture;
    // The upload of this texture's levels on the worker, until it is known done.
    mutable std::shared_ptr<TextureUploader::Ticket> upload;
    bool mipmapsRequested = false;
    bool hasMipmaps = false;
};

} // namespace Renderer
