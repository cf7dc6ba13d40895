/*
 * Wraps an Engine::TileBank made from a texture and converts lists of tile entries and delays into
 * the engine's frame pairs.
 */
#include "framework/Orvane_TileBank.h"

#include <algorithm>

#include "renderer/Renderer_Texture.h"

namespace Orvane {

TileBank::TileBank(const Core::String& imagePath) : TileBank(Renderer::LoadTexture(imagePath.c_str(), false)) { }

TileBank::TileBank(Core::RefPtr<Renderer::ITexture> texture)
{
    sceneTileBank.Assign(new ("Orvane_TileBank", __LINE__) Engine::TileBank(texture));
}

TileBank::~TileBank() = default;

void TileBank::SetAnimation(const TileBankEntry& tile, const std::vector<TileBankEntry>& frames,
                            const std::vector<float>& delays)
{
    std::vector<Engine::TileFrame> pairs;
    // Only complete pairs are built. For example, three frames with two delays give two pairs, and
    // the third frame is dropped.
    const size_t count = std::min(frames.size(), delays.size());
    pairs.reserve(count);
    for (size_t k = 0; k < count; ++k) {
        Engine::TileFrame f;
        f.tileIndex = frames[k].GetTileIndex();
        f.delay = delays[k];
        pairs.push_back(f);
    }
    // The animated tile and each frame are passed by tile index, that is column × 16 + row.
    sceneTileBank->SetTileAnimation(tile.GetTileIndex(), pairs);
}

} // namespace Orvane
