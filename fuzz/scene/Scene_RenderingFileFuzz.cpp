// The tile-map rendering-file reader on arbitrary text, then the result applied to a
// small map and its bank: counts, token lengths, references and cells must all stay in
// bounds.
#include "engine/scene/Engine_TileBank.h"
#include "engine/scene/Engine_TileMap.h"
#include "engine/scene/Engine_TileMapRenderingFile.h"
#include "renderer/Renderer_Texture.h"

#include <cstdint>

namespace {

class FuzzTexture : public Renderer::ITexture {
public:
    int32_t GetWidth() const override { return 256; }
    int32_t GetHeight() const override { return 256; }
    int32_t GetFormat() const override { return 0; }
    int32_t GetKind() const override { return 1; }
    uint32_t GetTextureName() const override { return 0; }
    void Reload() override {}
    void Delete() override {}
    bool HasMipmaps() const override { return false; }
    const char* GetFileName() const override { return "TileMaps/fuzz.png"; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Engine::TileMapRenderingFile file;
    file.Parse(reinterpret_cast<const char*>(data), size);
    Core::RefPtr<Engine::TileBank> bank(new Engine::TileBank(Core::RefPtr<Renderer::ITexture>(new FuzzTexture())));
    Core::RefPtr<Engine::TileMap> map(new Engine::TileMap(19, 17, bank));
    file.Apply(*map, *bank);
    // Animated tiles must be drawable for a few frames.
    for (int i = 0; i < 4; ++i) {
        map->Update(0.6f);
        for (uint32_t k = 0; k < map->GetChunks().size(); ++k)
            for (uint32_t m = 0; m < map->GetChunks()[k].size(); ++m)
                map->RefreshAnimatedCells(k, m);
    }
    return 0;
}
