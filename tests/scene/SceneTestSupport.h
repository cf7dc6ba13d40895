#pragma once
// Helpers of the scene tests: a texture that needs no OpenGL context, and a scene graph
// without a renderer so that items can be routed and inspected.
#include "engine/scene/Engine_SceneGraph.h"
#include "renderer/Renderer_Texture.h"

#include <string>

namespace SceneTest {

class FakeTexture : public Renderer::ITexture {
public:
    FakeTexture(int32_t w, int32_t h, const char* file = "fake.png") : width(w), height(h), fileName(file) {}
    int32_t GetWidth() const override { return width; }
    int32_t GetHeight() const override { return height; }
    int32_t GetFormat() const override { return 0; }
    int32_t GetKind() const override { return 1; }
    uint32_t GetTextureName() const override { return 0; }
    void Reload() override {}
    void Delete() override {}
    bool HasMipmaps() const override { return false; }
    const char* GetFileName() const override { return fileName.c_str(); }

    int32_t width, height;
    std::string fileName;
};

inline Core::RefPtr<Renderer::ITexture> Texture(int32_t w, int32_t h, const char* file = "fake.png")
{
    return Core::RefPtr<Renderer::ITexture>(new FakeTexture(w, h, file));
}

} // namespace SceneTest
