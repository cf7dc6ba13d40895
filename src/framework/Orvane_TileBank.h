#pragma once
// Orvane::TileBank: the tile set of a tile map (one image of 16 × 16 tiles) and the
// animations of its tiles. Orvane::TileBankEntry names one tile by its column and row in
// that grid; its tile index is column × 16 + row (Engine_TileBank.h gives the image layout).
#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_RefPtr.h"
#include "core/Core_String.h"
#include "engine/scene/Engine_TileBank.h"
#include "renderer/Renderer_Texture.h"

namespace Orvane {

struct TileBankEntry {
    uint8_t column = 0;
    uint8_t row = 0;
    TileBankEntry() = default;
    TileBankEntry(uint8_t c, uint8_t r) : column(c), row(r) { }
    uint8_t GetTileIndex() const { return static_cast<uint8_t>(column * 16 + row); }
    bool operator==(const TileBankEntry& o) const { return column == o.column && row == o.row; }
};

class TileBank : public Core::Object {
    CORE_OBJECT_CLASS(TileBank, "Orvane::TileBank")
public:
    // The image at the path from the texture cache, without mipmaps.
    explicit TileBank(const Core::String& imagePath);
    explicit TileBank(Core::RefPtr<Renderer::ITexture> texture);
    ~TileBank() override;

    // Tile `tile` shows the tiles of `frames` in turn, frame k for delays[k] seconds
    // (pairs beyond the shorter list are left out); replaces an earlier animation.
    void SetAnimation(const TileBankEntry& tile, const std::vector<TileBankEntry>& frames,
                      const std::vector<float>& delays);

    Core::RefPtr<Engine::TileBank> GetSceneTileBank() const { return sceneTileBank; }

private:
    Core::RefPtr<Engine::TileBank> sceneTileBank;
};

} // namespace Orvane
