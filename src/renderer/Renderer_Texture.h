#pragma once
#include <cstdint>

#include "core/Core_Object.h"

namespace Renderer {

// A texture made from an image file; see Renderer::TextureOGL::GetTexture for how the
// rest of the engine obtains one by file name.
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

} // namespace Renderer
