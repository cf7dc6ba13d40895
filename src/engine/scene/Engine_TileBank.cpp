#include "engine/scene/Engine_TileBank.h"

#include "engine/scene/Engine_ResourcePath.h"
#include "renderer/Renderer_IRenderer.h"
#include "renderer/Renderer_Texture.h"

#include <algorithm>
#include <string>

namespace Engine {

TileBank::TileBank(Core::RefPtr<Renderer::ITexture> t) : texture(t) { }

TileBank::~TileBank() = default;

Core::Object* TileBank::Create()
{
    return new ("Engine_TileMap", 19) TileBank();
}

void TileBank::SetTileAnimation(uint32_t tileIndex, const std::vector<TileFrame>& frames)
{
    animations[tileIndex % 256] = frames;
}

float TileBank::GetTileSize() const
{
    return texture ? float(texture->GetWidth()) * 0.0625f : 0.0f;
}

bool TileBank::IsTileOpaque(uint8_t tile) const
{
    if (opaqueTilesOf != texture.Get())
        FindOpaqueTiles();
    return tile < opaqueTiles.size() && opaqueTiles[tile];
}

void TileBank::FindOpaqueTiles() const
{
    opaqueTilesOf = texture.Get();
    opaqueTiles.assign(256, false);
    Renderer::IRenderer* renderer = Renderer::GetCurrentRenderer();
    if (!texture || !renderer || texture->HasMipmaps())
        return;
    // Kept between calls: a bank's alpha is a megabyte, and fresh memory for it at every level
    // start cost more than reading it.
    static thread_local std::vector<uint8_t> alpha;
    if (!renderer->ReadTextureAlpha(*texture, alpha))
        return;
    const int32_t width = texture->GetWidth(), height = texture->GetHeight();
    const int32_t size = width / 16;
    if (size <= 0 || height < 16 * size)
        return;
    for (int32_t tile = 0; tile < 256; ++tile) {
        // Column tile / 16 from the left, row tile % 16 from the bottom (the first row read).
        const int32_t x0 = std::max(0, (tile / 16) * size - 1), x1 = std::min(width, (tile / 16 + 1) * size + 1);
        const int32_t y0 = std::max(0, (tile % 16) * size - 1), y1 = std::min(height, (tile % 16 + 1) * size + 1);
        bool opaque = true;
        for (int32_t y = y0; y < y1 && opaque; ++y)
            for (int32_t x = x0; x < x1 && opaque; ++x)
                opaque = alpha[size_t(y) * size_t(width) + size_t(x)] == 255;
        opaqueTiles[size_t(tile)] = opaque;
    }
}

void TileBank::SaveToFile(Core::File& file)
{
    std::string name = texture ? texture->GetFileName() : "";
    // Stored from the "TileMaps" folder on, either separator style.
    size_t cut = name.find("\\TileMaps");
    const size_t slash = name.find("/TileMaps");
    if (cut == std::string::npos || (slash != std::string::npos && slash < cut))
        cut = slash;
    if (cut != std::string::npos)
        name = name.substr(cut + 1);
    // Written with backslashes, one between components, whichever way the image was
    // opened: a bank read back from a save opens it through a '/' path, and must save the
    // name as the first save wrote it.
    std::string stored;
    for (char c : name) {
        const bool separator = c == '/' || c == '\\';
        if (separator && !stored.empty() && stored.back() == '\\')
            continue;
        stored += separator ? '\\' : c;
    }
    Core::WriteString(file, Core::String(stored.c_str()));
    for (int i = 0; i < 256; ++i) {
        file.WriteUInt32(static_cast<uint32_t>(animations[i].size()));
        for (const TileFrame& f : animations[i]) {
            file.WriteByte(f.tileIndex);
            file.WriteFloat(f.delay);
        }
    }
}

void TileBank::LoadFromFile(Core::File& file)
{
    Core::String stored;
    Core::ReadString(file, stored);
    std::string path;
    if (!file.Failed() && ResourcePath::Join(ResourcePath::GetLoadDirectory(), stored.c_str(), path))
        texture = Renderer::LoadTexture(path.c_str(), false);
    for (int i = 0; i < 256 && !file.Failed(); ++i) {
        const uint32_t count = file.ReadUInt32();
        // Each frame takes 5 bytes.
        if (file.Failed() || count > file.GetBytesLeft() / 5) {
            file.MarkFailed();
            return;
        }
        for (uint32_t k = 0; k < count; ++k) {
            TileFrame f;
            f.tileIndex = file.ReadByte();
            f.delay = file.ReadFloat();
            animations[i].push_back(f);
        }
    }
}

} // namespace Engine
