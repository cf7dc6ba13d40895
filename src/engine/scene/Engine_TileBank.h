#pragma once
// Engine::TileBank: a tile set (one square texture holding a grid of 16 × 16 tiles) and,
// per tile index, an optional animation.
//
// Tile-set layout (what the asset tools must produce): the tile with index i lies in
// column i / 16 (the high four bits, counted from the image's left edge) and row i % 16
// (the low four bits). Row 0 is the BOTTOM row of the image (textures keep OpenGL's
// convention: v = 0 is the bottom edge), so on a set of tile size T the tile of row r
// starts (15 - r) × T pixels below the image's top edge. The tile size is the image's
// width / 16; the image is square.
#include <cstdint>
#include <vector>

#include "core/Core_File.h"
#include "core/Core_Object.h"
#include "core/Core_RefPtr.h"
#include "renderer/Renderer_Texture.h"

namespace Engine {

struct TileFrame {
    uint8_t tileIndex = 0;
    float delay = 0.0f;
};

class TileBank : public Core::Object {
    CORE_OBJECT_CLASS(TileBank, "Engine::TileBank")
public:
    TileBank() = default;
    explicit TileBank(Core::RefPtr<Renderer::ITexture> texture);
    ~TileBank() override;

    static Core::Object* Create();
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;

    Core::RefPtr<Renderer::ITexture> GetTexture() const { return texture; }
    void SetTileAnimation(uint32_t tileIndex, const std::vector<TileFrame>& frames);
    const std::vector<TileFrame>& GetTileAnimation(uint32_t tileIndex) const { return animations[tileIndex & 0xFF]; }
    // The texture's width / 16, 0 without a texture.
    float GetTileSize() const;
    // Whether a tile shows only opaque texels: every texel of its square and of the ring
    // around it (a nearest sample on its edge may land there) has alpha 255. Read back once
    // per texture from the current renderer; false for every tile when there is none, the
    // picture cannot be read, or it has smaller levels a sample may take instead.
    bool IsTileOpaque(uint8_t tile) const;

private:
    void FindOpaqueTiles() const;

    std::vector<TileFrame> animations[256];
    Core::RefPtr<Renderer::ITexture> texture;
    mutable const Renderer::ITexture* opaqueTilesOf = nullptr;
    mutable std::vector<bool> opaqueTiles;
};

} // namespace Engine
