// Renderer::ITexture and the loading of textures by file name (named for the texture it describes).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/Core_Object.h"

namespace Renderer {

// A texture made from an image file; LoadTexture below is how the rest of the engine
// obtains one by file name.
class ITexture : public Core::Object {
public:
    // Size of the image file in pixels, before any scaling for the device.
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    // Always 0: 32-bit RGBA.
    virtual int32_t GetFormat() const = 0;
    // 1: two-dimensional (the renderer binds GL_TEXTURE_2D for kind 1, else GL_TEXTURE_1D).
    virtual int32_t GetKind() const = 0;
    virtual uint32_t GetTextureName() const = 0;
    // Loads the file again into a new OpenGL texture name.
    virtual void Reload() = 0;
    // Deletes the OpenGL texture; the name stays stored.
    virtual void Delete() = 0;
    virtual bool HasMipmaps() const = 0;
    virtual const char* GetFileName() const = 0;
};

// Moves on whenever any texture takes a size (a load, a reload, a new upload): what was made
// from texture sizes while it stayed the same still holds. A texture whose size changes
// calls NoteTextureSized.
uint64_t GetTextureSizeVersion();
void NoteTextureSized();

// The texture of an image file (PNG, BMP, JPG or the raw surface form) through the
// renderer's texture cache: the cached texture when one of that name is alive, else a new
// one (the test pattern when the file cannot be read). Needs the renderer's context.
Core::RefPtr<ITexture> LoadTexture(const char* fileName, bool mipmaps);

// Has the listed picture files (engine paths, each with the mipmap flag its textures will
// ask for) decoded and scaled for this device by worker threads, so that a later
// LoadTexture of one only uploads it. Returns at once; call it on the renderer's thread.
// The number of files still to prepare (0 without a renderer).
size_t PreparePictures(const std::vector<std::pair<std::string, bool>>& files);

// The picture files the screens that may come next show, most needed first, in place of
// those wanted before: prepared as PreparePictures does, as far as the texture cache's budget
// holds them; kept pictures and textures waiting on the device that are neither of these
// files nor of a live texture are let go. The number of files still to prepare.
size_t WantPictures(const std::vector<std::pair<std::string, bool>>& files);

// Every live texture, held. While the list lives a LoadTexture of one of their files gets
// that texture back, already on the device, even after every other holder let it go: a
// game read back in place of itself shows mostly the pictures it showed before. Empty
// without a renderer.
std::vector<Core::RefPtr<ITexture>> HoldLiveTextures();

} // namespace Renderer
