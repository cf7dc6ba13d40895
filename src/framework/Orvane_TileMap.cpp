/*
 * Implements the tile-map game object. It holds an Engine::TileMap node under the object's scene
 * node, which can be filled from a rendering file, plus a Collision2D tile map whose cells SetTile
 * and SetVisibleTile keep in step. Every cell accessor clamps its coordinates into the grid first.
 * When the grid has no columns or rows, the accessor does nothing or answers false or an empty
 * entry. Saving writes the bank object, the size and five bytes per cell; loading checks the size
 * against the bytes left before it replaces the scene map.
 */
#include "framework/Orvane_TileMap.h"

#include "collision2d/Collision_Engine.h"
#include "collision2d/Collision_TileMap.h"
#include "engine/scene/Engine_TileMapRenderingFile.h"
#include "framework/Internal_KindsServices.h"
#include "framework/Orvane_Game.h"

namespace Orvane {

// Starts without a scene map, so both counts are 0 and every cell accessor is a no-op until
// LoadFromFile creates one.
TileMap::TileMap() = default;

TileMap::TileMap(uint32_t columns, uint32_t rows, Core::RefPtr<TileBank> bank, const Core::String& renderingFile)
{
    // Without a bank, the engine map gets an empty bank reference and the rendering file is not
    // read.
    sceneTileMap.Assign(new ("Orvane_TileMap", __LINE__) Engine::TileMap(
        columns, rows, bank ? bank->GetSceneTileBank() : Core::RefPtr<Engine::TileBank>()));
    if (bank)
        ReadRenderingFile(renderingFile, *bank);
    m_sceneNode->AddChild(Core::RefPtr<Engine::Node>(sceneTileMap.Get()));
}

TileMap::TileMap(const TileMap& other) : GameObject(other)
{
    // A copy of a map without a scene map also stays without one.
    if (other.sceneTileMap) {
        sceneTileMap.Assign(static_cast<Engine::TileMap*>(other.sceneTileMap->Clone()));
        m_sceneNode->AddChild(Core::RefPtr<Engine::Node>(sceneTileMap.Get()));
    }
    CallOnClone(other);
}

TileMap::~TileMap() = default;

Collision2D::CollisionId TileMap::AttachCollisionTileMap(Collision2D::TileMap* map, int32_t layerIndex)
{
    // A null map yields id 0 and nothing is recorded.
    if (!map)
        return 0;
    Game* game = GetGame();
    Collision2D::CollisionEngine* collision = game ? game->GetCollisionEngine() : nullptr;
    Collision2D::CollisionId id = 0;
    if (collision) {
        // The owner is set only when a collision engine exists to add the map to.
        map->SetOwner(AsOwner());
        id = collision->AddObject(map, layerIndex, m_position);
    }
    // The engine takes the map only when it answers an id.
    if (id == 0)
        delete map;
    // The stored id is 0 when the map was not added. The removed flag is cleared in both cases.
    m_collisionId = static_cast<uint32_t>(id);
    m_collisionRemoved = false;
    return id;
}

int TileMap::PushToScript(lua_State* state)
{
    return PushUserdata(state, this, "TileMap");
}

Core::Object* TileMap::Clone()
{
    return new ("Orvane_TileMap", __LINE__) TileMap(*this);
}

void TileMap::ReplaceSceneTileMap(uint32_t columns, uint32_t rows, Core::RefPtr<Engine::TileBank> bank)
{
    // The old node is detached first so the scene node never holds both maps.
    if (sceneTileMap)
        m_sceneNode->RemoveChild(Core::RefPtr<Engine::Node>(sceneTileMap.Get()));
    sceneTileMap.Assign(new ("Orvane_TileMap", __LINE__) Engine::TileMap(columns, rows, bank));
    m_sceneNode->AddChild(Core::RefPtr<Engine::Node>(sceneTileMap.Get()));
}

bool TileMap::Clamp(uint32_t& column, uint32_t& row) const
{
    const uint32_t columns = GetColumnsCount();
    const uint32_t rows = GetRowsCount();
    // An empty grid returns false so callers skip the cell. Otherwise out-of-range coordinates
    // move to the last column or row; for example, column 40 in a 32-column map becomes 31.
    if (columns == 0 || rows == 0)
        return false;
    if (column >= columns)
        column = columns - 1;
    if (row >= rows)
        row = rows - 1;
    return true;
}

uint32_t TileMap::GetColumnsCount() const
{
    return sceneTileMap ? sceneTileMap->GetColumnsCount() : 0;
}

uint32_t TileMap::GetRowsCount() const
{
    return sceneTileMap ? sceneTileMap->GetRowsCount() : 0;
}

void TileMap::SetTile(uint32_t column, uint32_t row, const TileBankEntry& entry)
{
    if (!Clamp(column, row))
        return;
    // The tile index goes in the high byte, together with the kVisible flag. Entry (2, 3) gives
    // index 35, so the cell becomes 35 << 8 | kVisible, and setting a tile therefore also shows
    // it.
    const uint16_t value = static_cast<uint16_t>(Engine::TileMap::kVisible | (entry.GetTileIndex() << 8));
    sceneTileMap->SetTile(column, row, value);
    Collision2D::TileMap* collision = GetTileMapCollisionObject();
    const int32_t c = static_cast<int32_t>(column);
    const int32_t r = static_cast<int32_t>(row);
    if (collision && collision->IsValidCell(c, r)) {
        // The collision index is row × 16 + column, so entry (2, 3) gives 50 here. An index beyond
        // the collision tile list leaves MyTile null but still records the index and marks the
        // cell used.
        const int32_t d = entry.row * 16 + entry.column;
        Collision2D::Cell& cell = collision->GetCell(c, r);
        cell.MyTile =
            d < static_cast<int32_t>(collision->tiles.size()) ? &collision->tiles[static_cast<size_t>(d)] : nullptr;
        cell.myTileIndex = d;
        cell.isUsed = 1;
    }
}

TileBankEntry TileMap::GetTile(uint32_t column, uint32_t row) const
{
    if (!Clamp(column, row))
        return TileBankEntry();
    // The high byte is split back into column and row. For example, 35 gives column 2 and row 3.
    const uint8_t index = static_cast<uint8_t>(sceneTileMap->GetTile(column, row) >> 8);
    return TileBankEntry(static_cast<uint8_t>(index / 16), static_cast<uint8_t>(index % 16));
}

void TileMap::SetVisibleTile(uint32_t column, uint32_t row, bool visible)
{
    if (!Clamp(column, row))
        return;
    // Visibility is mirrored into the collision cell as value 1 or 0.
    sceneTileMap->SetVisibleTile(column, row, visible);
    Collision2D::TileMap* collision = GetTileMapCollisionObject();
    const int32_t c = static_cast<int32_t>(column);
    const int32_t r = static_cast<int32_t>(row);
    if (collision && collision->IsValidCell(c, r))
        collision->SetCellValue(c, r, visible ? 1 : 0);
}

bool TileMap::GetVisibleTile(uint32_t column, uint32_t row) const
{
    // An empty grid answers false without touching sceneTileMap.
    return Clamp(column, row) && sceneTileMap->GetVisibleTile(column, row);
}

void TileMap::SetFlipHorizontal(uint32_t column, uint32_t row, bool flip)
{
    // Flips change only the scene map; the collision mirror is not touched.
    if (Clamp(column, row))
        sceneTileMap->SetFlipHorizontal(column, row, flip);
}

bool TileMap::GetFlipHorizontal(uint32_t column, uint32_t row) const
{
    return Clamp(column, row) && sceneTileMap->GetFlipHorizontal(column, row);
}

void TileMap::SetFlipVertical(uint32_t column, uint32_t row, bool flip)
{
    if (Clamp(column, row))
        sceneTileMap->SetFlipVertical(column, row, flip);
}

bool TileMap::GetFlipVertical(uint32_t column, uint32_t row) const
{
    return Clamp(column, row) && sceneTileMap->GetFlipVertical(column, row);
}

void TileMap::ShowAllTiles()
{
    // Going through SetVisibleTile updates the collision cells as well as the scene cells.
    for (uint32_t c = 0; c < GetColumnsCount(); ++c)
        for (uint32_t r = 0; r < GetRowsCount(); ++r)
            SetVisibleTile(c, r, true);
}

void TileMap::HideAllTiles()
{
    for (uint32_t c = 0; c < GetColumnsCount(); ++c)
        for (uint32_t r = 0; r < GetRowsCount(); ++r)
            SetVisibleTile(c, r, false);
}

void TileMap::SetHUDObject(bool on)
{
    // Without a scene map the flag is ignored, and IsHUDObject answers false.
    if (sceneTileMap)
        sceneTileMap->SetOverlayFlag(on);
}

bool TileMap::IsHUDObject() const
{
    return sceneTileMap && sceneTileMap->GetOverlayFlag() != 0;
}

void TileMap::SyncRenderState(float)
{
    // Without a scene map, colour and opacity are not pushed.
    if (!sceneTileMap)
        return;
    sceneTileMap->SetOpacity(m_opacity);
    sceneTileMap->SetColor(Renderer::Color(m_colour[0], m_colour[1], m_colour[2], m_colour[3]));
}

bool TileMap::ReadRenderingFile(const Core::String& path, TileBank& bank)
{
    Engine::TileMapRenderingFile file;
    // Whatever was read is applied even when the load was incomplete; the completeness result is
    // only returned at the end.
    const bool complete = file.Load(std::string(path.c_str()));
    // Animations: an entry of two or more frames animates its own tile through the tiles of
    // the entries it names; only entries already read (itself included) may be named, so an
    // entry naming any other drops its animation.
    for (size_t e = 0; e < file.entries.size(); ++e) {
        const Engine::TileMapRenderingFile::Entry& entry = file.entries[e];
        // Skips entries that are incomplete, have fewer than two delays, or whose reference and
        // delay lists differ in length.
        if (!entry.complete || entry.delays.size() < 2 || entry.references.size() != entry.delays.size())
            continue;
        std::vector<TileBankEntry> frames;
        for (int32_t reference : entry.references) {
            // Entry 3 may name entries 0 to 3. A reference of -1 or 4 stops collecting, which
            // leaves the frame list short, so the check below drops the animation.
            if (reference < 0 || static_cast<size_t>(reference) > e)
                break;
            const Engine::TileMapRenderingFile::Entry& shown = file.entries[static_cast<size_t>(reference)];
            // Each entry's x and y become the column and row of a bank entry, narrowed to 8 bits.
            frames.push_back(TileBankEntry(static_cast<uint8_t>(shown.x), static_cast<uint8_t>(shown.y)));
        }
        if (frames.size() != entry.references.size())
            continue;
        bank.SetAnimation(TileBankEntry(static_cast<uint8_t>(entry.x), static_cast<uint8_t>(entry.y)), frames,
                          entry.delays);
    }
    // Cells go through this object's own setters, so their clamps and the collision
    // mirror's used flags apply.
    for (const Engine::TileMapRenderingFile::Cell& cell : file.cells) {
        // A negative column or row becomes a large unsigned value, which Clamp then moves to the
        // last column or row.
        const uint32_t column = static_cast<uint32_t>(cell.column);
        const uint32_t row = static_cast<uint32_t>(cell.row);
        SetTile(column, row, TileBankEntry(static_cast<uint8_t>(cell.x), static_cast<uint8_t>(cell.y)));
        // Every listed cell is shown after its tile is set.
        SetVisibleTile(column, row, true);
    }
    return complete;
}

void TileMap::SaveToFile(Core::File& file)
{
    GameObject::SaveToFile(file);
    Kinds::SetSceneLoadDirectory("");
    // A null object is written when there is no scene map.
    file.WriteObject(sceneTileMap ? sceneTileMap->GetTileBank().Get() : nullptr);
    const uint32_t columns = GetColumnsCount();
    const uint32_t rows = GetRowsCount();
    file.WriteUInt32(columns);
    file.WriteUInt32(rows);
    // Columns form the outer loop and rows the inner one, an order LoadFromFile reads back in.
    for (uint32_t c = 0; c < columns; ++c) {
        for (uint32_t r = 0; r < rows; ++r) {
            const TileBankEntry entry = GetTile(c, r);
            // Each cell takes five bytes: bank column, bank row, visible, horizontal flip and
            // vertical flip.
            file.WriteByte(entry.column);
            file.WriteByte(entry.row);
            file.WriteBool(GetVisibleTile(c, r));
            file.WriteBool(GetFlipHorizontal(c, r));
            file.WriteBool(GetFlipVertical(c, r));
        }
    }
    file.WriteBool(IsHUDObject());
}

void TileMap::LoadFromFile(Core::File& file)
{
    GameObject::LoadFromFile(file);
    // Tile-set names are read relative to Resources.
    Kinds::SetSceneLoadDirectory("");
    Engine::TileBank* bank = nullptr;
    // The bank may come back null, for a map saved without a scene map.
    Core::ReadObjectPointer(file, bank);
    // The scene's reader leaves a bank without its image when the stored name would leave
    // Resources: such a record fails the load.
    if (bank && !bank->GetTexture()) {
        file.MarkFailed();
        return;
    }
    const uint32_t columns = file.ReadUInt32();
    const uint32_t rows = file.ReadUInt32();
    // Five bytes a cell must still be in the stream.
    const uint64_t cells = static_cast<uint64_t>(columns) * rows;
    // A zero size, too many cells or too few remaining bytes fails the stream before anything
    // changes. For example, 100 × 100 cells need 50000 bytes.
    if (file.Failed() || columns == 0 || rows == 0 || cells > kMaxCells || cells * 5 > file.GetBytesLeft()) {
        file.MarkFailed();
        return;
    }
    // The scene map is replaced only after every check has passed.
    ReplaceSceneTileMap(columns, rows, Core::RefPtr<Engine::TileBank>(bank));
    // Reapplies the object's visibility to the new node.
    SetVisible(GetVisible());
    for (uint32_t c = 0; c < columns; ++c) {
        for (uint32_t r = 0; r < rows; ++r) {
            const uint8_t bankColumn = file.ReadByte();
            const uint8_t bankRow = file.ReadByte();
            SetTile(c, r, TileBankEntry(bankColumn, bankRow));
            // This must come after SetTile, which always shows the cell, so that the stored
            // visibility wins.
            SetVisibleTile(c, r, file.ReadBool());
            const bool flipHorizontal = file.ReadBool();
            const bool flipVertical = file.ReadBool();
            // The flips are set on the scene map directly; c and r are already inside the grid.
            sceneTileMap->SetFlipHorizontal(c, r, flipHorizontal);
            sceneTileMap->SetFlipVertical(c, r, flipVertical);
        }
    }
    // The HUD flag is read last, matching the save order.
    SetHUDObject(file.ReadBool());
}

} // namespace Orvane
