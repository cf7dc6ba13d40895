#pragma once
// Helpers of the framework-kind tests: a texture that needs no OpenGL context, a scratch
// directory with a Resources tree, and a save that answers the bytes of one object.
#include "core/Core_MemoryFile.h"
#include "core/Core_Object.h"
#include "renderer/Renderer_Texture.h"

#include <cstdint>
#include <string>
#include <memory>
#include <vector>

namespace KindsTest {

class FakeTexture : public Renderer::ITexture {
public:
    FakeTexture(int32_t w, int32_t h, const char* file) : width(w), height(h), fileName(file) {}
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

inline Core::RefPtr<Renderer::ITexture> Texture(int32_t w, int32_t h, const char* file = "/nowhere/fake.png")
{
    return Core::RefPtr<Renderer::ITexture>(new FakeTexture(w, h, file));
}

// A fresh directory for this process and name under the test's temporary directory.
std::string ScratchDirectory(const std::string& name);

// The object stream of one object (its reference record and everything it refers to).
std::vector<uint8_t> Save(Core::Object* object);
// Reads one object back from such bytes; null when the stream fails.
Core::RefPtr<Core::Object> Load(const std::vector<uint8_t>& bytes);

// The same, with the stream kept open: a stream frees, when it goes, what it made and nobody
// holds, so objects a loaded one only points at (a viewport's camera, mounted objects) live
// as long as this does. In a game the level's layers hold them.
struct LoadedStream {
    std::vector<uint8_t> bytes;
    std::unique_ptr<Core::MemoryFile> file;
    Core::RefPtr<Core::Object> object;
};
std::unique_ptr<LoadedStream> LoadKeepingStream(const std::vector<uint8_t>& bytes);

} // namespace KindsTest
