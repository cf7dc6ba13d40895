/*
 * Draws a grid of cells from a TileBank's tile set, split into chunks of up to 16 × 16 cells. Each
 * chunk has its own mesh with six vertices per cell, in column-major order inside the chunk. Cell
 * setters rewrite only that cell's vertices in its chunk's mesh. Update advances each tile index's
 * animation, and Submit refreshes the animated cells of every chunk that passes culling before
 * queueing it. When the bank has any opaque tile, each chunk also keeps a kind per cell and splits
 * its indices into two subsets, so opaque cells can use their own effect.
 */
#include "engine/scene/Engine_TileMap.h"

#include "engine/scene/Engine_RenderQueue.h"
#include "engine/scene/Engine_SceneGraph.h"
#include "renderer/Renderer_BuiltInEffects.h"

#include <cmath>

namespace Engine {

namespace {

Math::Box3D TransformBox(const Math::Box3D& box, const Math::Matrix4& m)
{
    // Fields other than the corners are copied unchanged from the input box.
    Math::Box3D out = box;
    for (int i = 0; i < 8; ++i) {
        const Math::Vector4D p = m.TransformPoint(box.corners[i].x, box.corners[i].y, box.corners[i].z);
        out.corners[i] = Math::Vector3D(p.x, p.y, p.z);
    }
    return out;
}

// Kinds of cells when opaque tiles are drawn apart.
enum : uint8_t { kHiddenCell = 0, kOpaqueCell = 1, kOtherCell = 2 };

} // namespace

TileMap::TileMap(uint32_t columns, uint32_t rows, Core::RefPtr<TileBank> b)
{
    const float tileSize = b ? b->GetTileSize() : 0.0f;
    // Setup runs with the tile size cut to an integer, so chunk boxes are in whole pixels.
    // Positions stay in tile units until Submit scales them.
    Setup(columns, rows, int32_t(tileSize));
    bank = b;
    for (int i = 0; i < 256; ++i) {
        currentFrame[i] = 0;
        frameTimer[i] = 0.0f;
    }
    // Cells are indexed [column][row].
    cells.assign(columns, std::vector<TileCell>(rows));
    for (uint32_t c = 0; c < columns; ++c)
        for (uint32_t r = 0; r < rows; ++r)
            cells[c][r].tileIndex = uint8_t(((c % 16) * 16) + (r % 16));
    effect = Renderer::CreateTileMapEffect();
    effect->SetTexture(1, bank ? bank->GetTexture() : nullptr);
    // Stops at the first opaque tile. The bank reads the texture's alpha only once for it.
    for (int t = 0; t < 256 && bank && !opaqueApart; ++t)
        opaqueApart = bank->IsTileOpaque(uint8_t(t));
    if (opaqueApart) {
        opaqueEffect = Renderer::CreateOpaqueTileMapEffect();
        opaqueEffect->SetTexture(1, bank->GetTexture());
    }
    // This must come after the effect is made and opaqueApart is settled. Each chunk mesh takes
    // the effect as its texture, and cell kinds are only recorded when opaqueApart is set.
    BuildAllChunkMeshes();
    color = Renderer::Color(1, 1, 1, 1);
    opacity = 1.0f;
    // The map box is the tile size times the counts, cut to whole pixels.
    const float w = float(uint32_t(tileSize * float(columns)));
    const float h = float(uint32_t(tileSize * float(rows)));
    box = MakeBox(0, 0, -1, w, h, 0);
}

TileMap::TileMap(const TileMap& o)
    : Node(o), box(o.box), cells(o.cells), chunks(o.chunks), bank(o.bank), effect(Renderer::CreateTileMapEffect()),
      opaqueApart(o.opaqueApart), color(o.color), opacity(o.opacity)
{
    for (int i = 0; i < 256; ++i) {
        currentFrame[i] = 0;
        frameTimer[i] = 0.0f;
    }
    effect->SetTexture(1, bank ? bank->GetTexture() : nullptr);
    if (opaqueApart) {
        opaqueEffect = Renderer::CreateOpaqueTileMapEffect();
        opaqueEffect->SetTexture(1, bank->GetTexture());
    }
    // Each chunk's mesh is replaced by its Clone, so cell edits on one map leave the other alone.
    for (auto& column : chunks)
        for (TileChunk& chunk : column)
            if (chunk.mesh)
                chunk.mesh = static_cast<Mesh*>(chunk.mesh->Clone());
}

TileMap::~TileMap() = default;

Core::Object* TileMap::Clone()
{
    return new ("Engine_TileMap", 272) TileMap(*this);
}

void TileMap::Setup(uint32_t columns, uint32_t rows, int32_t t)
{
    // Any remainder makes an extra chunk: 40 columns give chunks of columns 0–16, 16–32 and 32–40.
    const uint32_t chunkColumns = uint32_t(std::ceil(double(columns) / 16.0));
    const uint32_t chunkRows = uint32_t(std::ceil(double(rows) / 16.0));
    chunks.assign(chunkColumns, std::vector<TileChunk>(chunkRows));
    const float C = 16.0f * float(t);
    for (uint32_t k = 0; k < chunkColumns; ++k) {
        for (uint32_t m = 0; m < chunkRows; ++m) {
            TileChunk& chunk = chunks[k][m];
            chunk.firstColumn = 16 * k;
            chunk.endColumn = k + 1 == chunkColumns ? columns : 16 * k + 16;
            chunk.firstRow = 16 * m;
            chunk.endRow = m + 1 == chunkRows ? rows : 16 * m + 16;
            const float x0 = float(k) * C, y0 = float(m) * C;
            // Each box spans a full 16 tiles, even for a short last chunk.
            chunk.box = MakeBox(x0, y0, -1, x0 + C, y0 + C, 0);
        }
    }
}

void TileMap::BuildAllChunkMeshes()
{
    for (uint32_t k = 0; k < chunks.size(); ++k)
        for (uint32_t m = 0; m < chunks[k].size(); ++m)
            BuildChunkMesh(k, m);
}

void TileMap::BuildChunkMesh(uint32_t k, uint32_t m)
{
    TileChunk& chunk = chunks[k][m];
    const uint32_t cellCount = (chunk.endColumn - chunk.firstColumn) * (chunk.endRow - chunk.firstRow);
    Core::RefPtr<Mesh> mesh(new ("Engine_TileMap", 713) Mesh());
    mesh->AddSubset(Mesh::Subset {0, int32_t(6 * cellCount) - 1, -1, true});
    mesh->ReservePositions(6 * cellCount);
    mesh->ReserveTexCoords(6 * cellCount);
    // Cell (c, r) takes vertices from 6 × ((c − firstColumn) × chunk height + (r − firstRow)) on.
    // ChunkOf and NoteCellKind use the same order.
    for (uint32_t c = chunk.firstColumn; c < chunk.endColumn; ++c) {
        for (uint32_t r = chunk.firstRow; r < chunk.endRow; ++r) {
            Math::Vector3D p[6];
            TexCoord t[6];
            CellPositions(c, r, p);
            CellTexCoords(c, r, t);
            for (int i = 0; i < 6; ++i) {
                mesh->AddPosition(p[i]);
                mesh->AddTexCoord(t[i].u, t[i].v);
            }
        }
    }
    mesh->AddTexture(Core::RefPtr<Core::Object>(effect.Get()));
    chunk.mesh = mesh;
    // Kinds are stored in the mesh's cell order, and the stale mark makes the next Submit build
    // the two index subsets.
    if (opaqueApart) {
        chunk.cellKinds.clear();
        for (uint32_t c = chunk.firstColumn; c < chunk.endColumn; ++c)
            for (uint32_t r = chunk.firstRow; r < chunk.endRow; ++r)
                chunk.cellKinds.push_back(CellKind(c, r));
        chunk.indicesStale = true;
    }
}

uint8_t TileMap::CellKind(uint32_t column, uint32_t row) const
{
    // Hidden cells fall in neither subset and are not drawn when opaque cells are split off.
    if (!(cells[column][row].flags & kVisible))
        return kHiddenCell;
    // Uses the shown frame of an animated tile, so a cell's kind follows the animation as cells
    // are refreshed.
    return bank && bank->IsTileOpaque(GetShownTile(column, row)) ? kOpaqueCell : kOtherCell;
}

// A cell whose kind changed puts its chunk's index lists out of date.
void TileMap::NoteCellKind(uint32_t column, uint32_t row)
{
    if (!opaqueApart)
        return;
    TileChunk& chunk = chunks[column / 16][row / 16];
    // Same column-major cell number as the mesh. The kind and the stale mark change only when the
    // stored kind differs.
    const size_t cell = size_t(column - chunk.firstColumn) * (chunk.endRow - chunk.firstRow) + (row - chunk.firstRow);
    const uint8_t kind = CellKind(column, row);
    if (cell < chunk.cellKinds.size() && chunk.cellKinds[cell] != kind) {
        chunk.cellKinds[cell] = kind;
        chunk.indicesStale = true;
    }
}

// Subset 0 lists the shown cells of opaque tiles, subset 1 the other shown cells, each in
// the mesh's cell order. Cells never overlap, so the two draws make the picture one draw of
// every cell would.
void TileMap::BuildChunkIndices(TileChunk& chunk)
{
    Mesh& mesh = *chunk.mesh;
    mesh.ClearIndices();
    chunk.opaqueCells = chunk.otherCells = 0;
    // Opaque cells are listed first, so subset 0 is a prefix of the indices. Kinds [1, 2, 0, 1]
    // give opaque indices 0–5 and 18–23, then 6–11, so subset 0 covers 0..11 and subset 1 covers
    // 12..17.
    for (uint8_t wanted : {uint8_t(kOpaqueCell), uint8_t(kOtherCell)}) {
        for (size_t cell = 0; cell < chunk.cellKinds.size(); ++cell) {
            if (chunk.cellKinds[cell] != wanted)
                continue;
            for (uint32_t v = 0; v < 6; ++v)
                mesh.AddIndex(uint32_t(6 * cell) + v);
            ++(wanted == kOpaqueCell ? chunk.opaqueCells : chunk.otherCells);
        }
    }
    // The mesh from BuildChunkMesh has one subset, so a second one is added before both ranges are
    // set.
    while (mesh.GetSubsetCount() < 2)
        mesh.AddSubset(Mesh::Subset {0, -1, -1, true});
    const int32_t opaqueEnd = int32_t(6 * chunk.opaqueCells);
    mesh.GetSubset(0).firstIndex = 0;
    mesh.GetSubset(0).lastIndex = opaqueEnd - 1;
    mesh.GetSubset(1).firstIndex = opaqueEnd;
    mesh.GetSubset(1).lastIndex = opaqueEnd + int32_t(6 * chunk.otherCells) - 1;
    chunk.indicesStale = false;
}

bool TileMap::Clamp(uint32_t& column, uint32_t& row) const
{
    // Only an empty map fails. Out-of-range coordinates go to the last column or row, so on a 10 ×
    // 5 map (12, 7) becomes (9, 4).
    if (cells.empty() || cells[0].empty())
        return false;
    if (column >= cells.size())
        column = uint32_t(cells.size()) - 1;
    if (row >= cells[column].size())
        row = uint32_t(cells[column].size()) - 1;
    return true;
}

const TileChunk& TileMap::ChunkOf(uint32_t column, uint32_t row, uint32_t& firstVertex) const
{
    // Expects column and row already in range; firstVertex uses the mesh's column-major cell
    // order.
    const TileChunk& chunk = chunks[column / 16][row / 16];
    firstVertex = 6 * ((column - chunk.firstColumn) * (chunk.endRow - chunk.firstRow) + (row - chunk.firstRow));
    return chunk;
}

uint8_t TileMap::GetShownTile(uint32_t column, uint32_t row) const
{
    const uint8_t e = cells[column][row].tileIndex;
    if (!bank)
        return e;
    const std::vector<TileFrame>& frames = bank->GetTileAnimation(e);
    if (frames.empty())
        return e;
    // The frame comes from the counter of the cell's stored tile, and a counter past the end falls
    // back to frame 0.
    const uint32_t frame = uint32_t(currentFrame[e]);
    return frames[frame < frames.size() ? frame : 0].tileIndex;
}

void TileMap::CellPositions(uint32_t c, uint32_t r, Math::Vector3D p[6]) const
{
    const float x = float(c), y = float(r);
    // Tile units: cell (3, 2) spans x 3..4 and y 2..3.
    if (cells[c][r].flags & kVisible) {
        p[0] = Math::Vector3D(x, y, 0);
        p[1] = Math::Vector3D(x + 1, y, 0);
        p[2] = Math::Vector3D(x + 1, y + 1, 0);
        p[3] = Math::Vector3D(x + 1, y + 1, 0);
        p[4] = Math::Vector3D(x, y + 1, 0);
        p[5] = Math::Vector3D(x, y, 0);
    } else {
        // A hidden cell collapses to one point, so the mesh keeps six vertices per cell but draws
        // nothing there.
        for (int i = 0; i < 6; ++i)
            p[i] = Math::Vector3D(x, y, 0);
    }
}

void TileMap::CellTexCoords(uint32_t c, uint32_t r, TexCoord t[6]) const
{
    const uint8_t e = GetShownTile(c, r);
    // Tile e sits at column e / 16 and row e % 16, each 1/16 of the texture wide. B is half a
    // texel.
    const float X = float(e / 16), Y = float(e % 16);
    const float s = 1.0f / 16.0f;
    const Core::RefPtr<Renderer::ITexture> texture = bank ? bank->GetTexture() : nullptr;
    const int32_t width = texture ? texture->GetWidth() : 0;
    const float B = width > 0 ? 1.0f / (2.0f * float(width)) : 0.0f;
    const uint8_t flags = cells[c][r].flags;
    const bool fh = (flags & kFlipHorizontal) != 0, fv = (flags & kFlipVertical) != 0;
    // Corners (c, r), (c+1, r), (c+1, r+1), (c, r+1); the half-texel inset applies at
    // column c and at row r + 1 only.
    const float uLeft = fh ? (X + 1) * s - B : X * s + B;
    // On a 256-pixel set, tile 35 (X = 2, Y = 3) gives u 0.12695..0.1875 and v 0.1875..0.24805. A
    // horizontal flip swaps the u ends and a vertical flip swaps the v ends.
    const float uRight = fh ? X * s : (X + 1) * s;
    const float vBottom = fv ? (Y + 1) * s : Y * s;
    const float vTop = fv ? Y * s + B : (Y + 1) * s - B;
    const TexCoord c0 {uLeft, vBottom}, c1 {uRight, vBottom}, c2 {uRight, vTop}, c3 {uLeft, vTop};
    t[0] = c0;
    t[1] = c1;
    t[2] = c2;
    t[3] = c2;
    t[4] = c3;
    t[5] = c0;
}

uint16_t TileMap::GetTile(uint32_t column, uint32_t row) const
{
    if (!Clamp(column, row))
        return 0;
    const TileCell& cell = cells[column][row];
    // Flags in the low byte and the tile in the high byte: flags 1 on tile 35 read 0x2301. Outside
    // the map, the clamped edge cell is read.
    return uint16_t(cell.flags | (uint16_t(cell.tileIndex) << 8));
}

void TileMap::SetTile(uint32_t column, uint32_t row, uint16_t value)
{
    if (!Clamp(column, row))
        return;
    // Unpacks a value in the GetTile format, then rewrites both the positions and texture
    // coordinates of the cell.
    cells[column][row].flags = uint8_t(value & 0xFF);
    cells[column][row].tileIndex = uint8_t(value >> 8);
    RefreshCell(column, row);
}

bool TileMap::GetVisibleTile(uint32_t column, uint32_t row) const
{
    return (GetTile(column, row) & kVisible) != 0;
}

void TileMap::SetVisibleTile(uint32_t column, uint32_t row, bool visible)
{
    if (!Clamp(column, row))
        return;
    uint8_t& flags = cells[column][row].flags;
    // Only positions change, because visibility does not enter the texture coordinates. The kind
    // may change, so it is noted.
    flags = visible ? uint8_t(flags | kVisible) : uint8_t(flags & ~kVisible);
    uint32_t first = 0;
    const TileChunk& chunk = ChunkOf(column, row, first);
    Math::Vector3D p[6];
    CellPositions(column, row, p);
    for (int i = 0; i < 6; ++i)
        chunk.mesh->SetPosition(first + i, p[i]);
    NoteCellKind(column, row);
}

bool TileMap::GetFlipHorizontal(uint32_t column, uint32_t row) const
{
    return (GetTile(column, row) & kFlipHorizontal) != 0;
}

bool TileMap::GetFlipVertical(uint32_t column, uint32_t row) const
{
    return (GetTile(column, row) & kFlipVertical) != 0;
}

void TileMap::SetFlipHorizontal(uint32_t column, uint32_t row, bool flip)
{
    if (!Clamp(column, row))
        return;
    uint8_t& flags = cells[column][row].flags;
    // Flips change only texture coordinates and never a cell's kind, so no kind is noted.
    flags = flip ? uint8_t(flags | kFlipHorizontal) : uint8_t(flags & ~kFlipHorizontal);
    RefreshCellTexCoords(column, row);
}

void TileMap::SetFlipVertical(uint32_t column, uint32_t row, bool flip)
{
    if (!Clamp(column, row))
        return;
    uint8_t& flags = cells[column][row].flags;
    flags = flip ? uint8_t(flags | kFlipVertical) : uint8_t(flags & ~kFlipVertical);
    RefreshCellTexCoords(column, row);
}

void TileMap::RefreshCell(uint32_t column, uint32_t row)
{
    if (!Clamp(column, row))
        return;
    uint32_t first = 0;
    const TileChunk& chunk = ChunkOf(column, row, first);
    Math::Vector3D p[6];
    TexCoord t[6];
    CellPositions(column, row, p);
    CellTexCoords(column, row, t);
    for (int i = 0; i < 6; ++i) {
        chunk.mesh->SetTexCoord(first + i, t[i].u, t[i].v);
        chunk.mesh->SetPosition(first + i, p[i]);
    }
    // Keeps the opaque split in step with tile changes and animation frames.
    NoteCellKind(column, row);
}

void TileMap::RefreshCellTexCoords(uint32_t column, uint32_t row)
{
    if (!Clamp(column, row))
        return;
    uint32_t first = 0;
    const TileChunk& chunk = ChunkOf(column, row, first);
    TexCoord t[6];
    CellTexCoords(column, row, t);
    for (int i = 0; i < 6; ++i)
        chunk.mesh->SetTexCoord(first + i, t[i].u, t[i].v);
}

void TileMap::RefreshAnimatedCells(uint32_t k, uint32_t m)
{
    if (!bank)
        return;
    const TileChunk& chunk = chunks[k][m];
    // Every cell of an animated tile is rewritten, even when its frame has not changed since the
    // last submit.
    for (uint32_t c = chunk.firstColumn; c < chunk.endColumn; ++c)
        for (uint32_t r = chunk.firstRow; r < chunk.endRow; ++r)
            if (!bank->GetTileAnimation(cells[c][r].tileIndex).empty())
                RefreshCell(c, r);
}

void TileMap::Update(float dt)
{
    RunUpdateCallback(dt);
    if (!bank)
        return;
    // Timers belong to tile indices, so all cells of one tile animate in step.
    for (int t = 0; t < 256; ++t) {
        const std::vector<TileFrame>& frames = bank->GetTileAnimation(uint32_t(t));
        if (frames.empty())
            continue;
        // An animation replaced by a shorter one restarts.
        if (uint32_t(currentFrame[t]) >= frames.size())
            currentFrame[t] = 0;
        frameTimer[t] += dt;
        // At most one step per call, and leftover time is dropped. With delay 0.1 and dt 0.016,
        // the seventh call reaches 0.112 and moves on.
        if (frameTimer[t] > frames[size_t(currentFrame[t])].delay) {
            frameTimer[t] = 0.0f;
            currentFrame[t] += 1;
            if (uint32_t(currentFrame[t]) == frames.size())
                currentFrame[t] = 0;
        }
    }
}

void TileMap::Submit()
{
    if (!GetVisibleFlag() || !bank)
        return;
    RenderQueue* queue = RenderQueue::GetInstance();
    if (!queue)
        return;
    const float T = bank->GetTileSize();
    const Math::Matrix4 parentMatrix = GetParentMatrix();
    // Scales the tile-unit mesh by the tile size. Culling uses the parent matrix alone, because
    // the boxes are already in pixels.
    const Math::Matrix4 world = parentMatrix * Math::Matrix4::Scale(T, T, 1);
    Math::Frustum frustum;
    const SceneGraph* scene = SceneGraph::GetCurrent();
    const bool cull = !GetOverlayFlag() && scene;
    // A map wholly outside the frustum is skipped without testing its chunks.
    if (cull) {
        frustum = scene->GetFrustum();
        if (frustum.ClassifyBox(TransformBox(box, parentMatrix)) == Math::Outside)
            return;
    }
    for (uint32_t k = 0; k < chunks.size(); ++k) {
        for (uint32_t m = 0; m < chunks[k].size(); ++m) {
            if (cull && frustum.ClassifyBox(TransformBox(chunks[k][m].box, parentMatrix)) == Math::Outside)
                continue;
            // Only chunks that pass culling are refreshed. This runs before the index build
            // because a refresh may mark the indices stale.
            RefreshAnimatedCells(k, m);
            TileChunk& chunk = chunks[k][m];
            RenderItem item;
            item.effect = effect;
            item.mesh = chunk.mesh;
            item.worldMatrix = world;
            item.color = Renderer::Color(color.r, color.g, color.b, opacity);
            item.primitiveKind = Renderer::PrimitiveTriangles;
            item.meshSubset = 0;
            item.overlay = GetOverlayFlag() != 0;
            // Without the split, subset 0 from BuildChunkMesh draws every cell.
            if (!opaqueApart) {
                queue->AddItem(item);
                continue;
            }
            if (chunk.indicesStale)
                BuildChunkIndices(chunk);
            // Blending an opaque texel at full opacity gives the texel itself.
            if (chunk.opaqueCells > 0) {
                RenderItem opaque = item;
                // Below full opacity, the opaque cells still draw, but with the normal effect.
                if (opacity == 1.0f)
                    opaque.effect = opaqueEffect;
                queue->AddItem(opaque);
            }
            // Draws the shown cells whose tiles are not opaque.
            if (chunk.otherCells > 0) {
                item.meshSubset = 1;
                queue->AddItem(item);
            }
        }
    }
}

} // namespace Engine
