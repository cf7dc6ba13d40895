#pragma once
// Engine::TileMap: a grid of cells, each showing one tile of a tile bank, drawn in
// chunks of 16 × 16 cells (one mesh per chunk; one render item per chunk that the camera
// sees, or, when the bank's picture could be read, up to two: its shown cells of opaque
// tiles, drawn without blending when the map is at full opacity, then its other shown cells).
// Cell (c, r) covers the square (c, r)..(c + 1, r + 1) in cell units; columns grow along
// x, rows along y; the parent's matrix places the map and the item scales by the tile size.
#include <cstdint>
#include <vector>

#include "engine/scene/Engine_Mesh.h"
#include "engine/scene/Engine_Node.h"
#include "engine/scene/Engine_TileBank.h"
#include "math/Math_Box3D.h"
#include "renderer/Renderer_Color.h"
#include "renderer/Renderer_Effect.h"

namespace Engine {

struct TileCell {
    uint8_t flags = 0; // bit 0 visible, bit 1 flip vertical, bit 2 flip horizontal
    uint8_t tileIndex = 0;
};

struct TileChunk {
    uint32_t firstColumn = 0;
    uint32_t endColumn = 0; // exclusive
    uint32_t firstRow = 0;
    uint32_t endRow = 0; // exclusive
    Core::RefPtr<Mesh> mesh;
    Math::Box3D box; // the chunk's full 16 × 16-cell square in pixels
    // With opaque tiles drawn apart: each cell's kind (hidden, opaque, other) in the mesh's
    // cell order, whether the index lists no longer follow them, and the cells listed.
    std::vector<uint8_t> cellKinds;
    bool indicesStale = true;
    uint32_t opaqueCells = 0;
    uint32_t otherCells = 0;
};

class TileMap : public Node {
public:
    enum : uint8_t { kVisible = 1, kFlipVertical = 2, kFlipHorizontal = 4 };

    TileMap(uint32_t columns, uint32_t rows, Core::RefPtr<TileBank> bank);
    TileMap(const TileMap& other);
    ~TileMap() override;

    Core::Object* Clone() override;
    void Update(float dt) override;
    void Draw(void*) override { Submit(); }
    void Submit() override;
    void DrawTree() override { Submit(); }

    uint32_t GetColumnsCount() const { return static_cast<uint32_t>(cells.size()); }
    uint32_t GetRowsCount() const { return cells.empty() ? 0 : static_cast<uint32_t>(cells[0].size()); }
    Core::RefPtr<TileBank> GetTileBank() const { return bank; }

    // Cell operations take any column and row: out-of-range ones are clamped into the map
    // (a map without cells ignores them).
    uint16_t GetTile(uint32_t column, uint32_t row) const;
    void SetTile(uint32_t column, uint32_t row, uint16_t value); // flags low byte, tile index high byte
    bool GetVisibleTile(uint32_t column, uint32_t row) const;
    void SetVisibleTile(uint32_t column, uint32_t row, bool visible);
    bool GetFlipHorizontal(uint32_t column, uint32_t row) const;
    bool GetFlipVertical(uint32_t column, uint32_t row) const;
    void SetFlipHorizontal(uint32_t column, uint32_t row, bool flip);
    void SetFlipVertical(uint32_t column, uint32_t row, bool flip);
    void SetColor(const Renderer::Color& c) { color = c; }
    void SetOpacity(float o) { opacity = o; }

    void RefreshCell(uint32_t column, uint32_t row);
    void RefreshCellTexCoords(uint32_t column, uint32_t row);
    void RefreshAnimatedCells(uint32_t chunkColumn, uint32_t chunkRow);

    // The tile a cell shows now (its own, or the current frame of its animation).
    uint8_t GetShownTile(uint32_t column, uint32_t row) const;
    const std::vector<std::vector<TileChunk>>& GetChunks() const { return chunks; }
    const Math::Box3D& GetBox() const { return box; }
    int32_t GetCurrentFrame(uint32_t tileIndex) const { return currentFrame[tileIndex & 0xFF]; }
    const Core::RefPtr<Renderer::Effect>& GetEffect() const { return effect; }
    // Whether shown cells of opaque tiles are drawn apart (and unblended at full opacity).
    bool DrawsOpaqueTilesApart() const { return opaqueApart; }

private:
    void Setup(uint32_t columns, uint32_t rows, int32_t tileSize);
    void BuildAllChunkMeshes();
    void BuildChunkMesh(uint32_t k, uint32_t m);
    bool Clamp(uint32_t& column, uint32_t& row) const;
    const TileChunk& ChunkOf(uint32_t column, uint32_t row, uint32_t& firstVertex) const;
    void CellPositions(uint32_t column, uint32_t row, Math::Vector3D out[6]) const;
    void CellTexCoords(uint32_t column, uint32_t row, TexCoord out[6]) const;
    uint8_t CellKind(uint32_t column, uint32_t row) const;
    void NoteCellKind(uint32_t column, uint32_t row);
    void BuildChunkIndices(TileChunk& chunk);

    Math::Box3D box;
    std::vector<std::vector<TileCell>> cells;   // [column][row]
    std::vector<std::vector<TileChunk>> chunks; // [chunk column][chunk row]
    int32_t currentFrame[256];
    float frameTimer[256];
    Core::RefPtr<TileBank> bank;
    Core::RefPtr<Renderer::Effect> effect;
    Core::RefPtr<Renderer::Effect> opaqueEffect;
    bool opaqueApart = false;
    Renderer::Color color {1, 1, 1, 1};
    float opacity = 1.0f;
};

} // namespace Engine
