#pragma once
// Helpers of the scene tests: a texture that needs no OpenGL context, and a scene graph
// without a renderer so that items can be routed and inspected.
#include "engine/scene/Engine_SceneGraph.h"
#include "renderer/Renderer_Texture.h"

#include "core/Core_File.h"

#include <cstdio>
#include <cstdlib>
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

// Keeps a stream a test wrote as a fuzzing seed: with VELMORA_WRITE_SEEDS=<dir> set, the
// bytes go to <dir>/<name> (the seed folders beside the fuzz targets are made this way).
inline void KeepAsSeed(const char* name, const Core::MemoryFile& file)
{
    const char* dir = std::getenv("VELMORA_WRITE_SEEDS");
    if (dir == nullptr || *dir == '\0')
        return;
    const std::string path = std::string(dir) + "/" + name;
    if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(file.GetData(), 1, size_t(file.GetSize()), out);
        std::fclose(out);
    }
}

} // namespace SceneTest
