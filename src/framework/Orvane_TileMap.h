#pragma once
// Orvane::TileMap: a grid of tiles cut from a tile bank, drawn by a tile-map node under the
// object's own node. When the object also has a collision tile map (attached through its
// collision id), every change of a cell's tile or visibility is mirrored into the
// collision cell of the same column and row, so hidden tiles stop colliding.
//
// Cells are addressed by (column, row); every cell operation clamps first: a column at or
// past the column count (or negative: the comparison is unsigned) addresses the last one,
// and the same for rows. The scene cell shows tile column × 16 + row of the bank; the
// collision cell takes tile row × 16 + column (the two numberings are transposed).
//
// Saved form: the game object's record, then the tile bank (object reference), column and
// row counts (uint32), per column per row five bytes (bank column, bank row, visible, flip
// horizontal, flip vertical), and the HUD flag (byte). Tile-set names are relative to
// Resources.
#include <cstdint>

#include "core/Core_RefPtr.h"
#include "engine/scene/Engine_TileMap.h"
#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_TileBank.h"

namespace Orvane {

class TileMap : public GameObject {
    CORE_OBJECT_CLASS(TileMap, "Orvane::TileMap")
public:
    // Maps read from records are capped at this many cells.
    static constexpr uint32_t kMaxCells = 1u << 20;

    // No scene tile map until loaded (the factory's object).
    TileMap();
    // A columns × rows map of the bank's tiles, then the rendering file read into it.
    TileMap(uint32_t columns, uint32_t rows, Core::RefPtr<TileBank> bank, const Core::String& renderingFile);
    TileMap(const TileMap& other);
    ~TileMap() override;

    int PushToScript(lua_State* state) override;
    Core::Object* Clone() override;
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;
    void SyncRenderState(float dt) override;

    // The rendering text file (Engine_TileMapRenderingFile.h gives its form, read by the
    // scene's bounded reader): tile animations into the bank, placed tiles into the cells
    // through SetTile and SetVisibleTile. False when the file does not open or is cut
    // short (what was read before is applied).
    bool ReadRenderingFile(const Core::String& path, TileBank& bank);

    uint32_t GetColumnsCount() const;
    uint32_t GetRowsCount() const;
    void SetTile(uint32_t column, uint32_t row, const TileBankEntry& entry);
    TileBankEntry GetTile(uint32_t column, uint32_t row) const;
    void SetVisibleTile(uint32_t column, uint32_t row, bool visible);
    bool GetVisibleTile(uint32_t column, uint32_t row) const;
    void SetFlipHorizontal(uint32_t column, uint32_t row, bool flip);
    bool GetFlipHorizontal(uint32_t column, uint32_t row) const;
    void SetFlipVertical(uint32_t column, uint32_t row, bool flip);
    bool GetFlipVertical(uint32_t column, uint32_t row) const;
    void ShowAllTiles();
    void HideAllTiles();
    void SetHUDObject(bool on);
    bool IsHUDObject() const;

    // Makes this object the owner of the collision tile map and adds it to the running
    // game's collision engine in that collision layer at the object's position; from then
    // on cell changes reach it. Answers the collision id (0 when refused: no game, a bad
    // layer; the map is then deleted).
    Collision2D::CollisionId AttachCollisionTileMap(Collision2D::TileMap* map, int32_t layerIndex);

    Engine::TileMap* GetSceneTileMap() const { return sceneTileMap.Get(); }

private:
    // False for a map without cells.
    bool Clamp(uint32_t& column, uint32_t& row) const;
    void ReplaceSceneTileMap(uint32_t columns, uint32_t rows, Core::RefPtr<Engine::TileBank> bank);

    Core::RefPtr<Engine::TileMap> sceneTileMap;
};

} // namespace Orvane
