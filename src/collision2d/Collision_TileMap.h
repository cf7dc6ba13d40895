// Tile, Cell and TileMap: collision tile maps.
#pragma once
// Collision tile maps: a grid of square cells laid over a level. A used cell refers to a
// Tile, an animated sequence of frames each with a one-byte id (the cell's collision
// code as the game reads it) and an image number. The layer tests every active dynamic
// object whose swept rectangle overlaps the map: its bounding rectangle (or its hot
// spots) is followed from the old pose to the current one, and each used cell entered
// or rested on becomes an entry of a TMAP_C record in the object's results.
//
// Cells are found with floor(), so the band just left of or below the map is outside
// it rather than in column or row 0.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "collision2d/Collision_EngineSettings.h"
#include "collision2d/Collision_MainCollisionObject.h"
#include "collision2d/Collision_Rect.h"
#include "collision2d/Collision_ResultRecords.h"
#include "core/Core_Object.h"
#include "math/Math_Vector2D.h"

namespace Core {
class File;
}

namespace Collision2D {

class DynamicObject;
struct TileMapFileData;

class Tile : public Core::Base {
public:
    int PushToScript(lua_State* state) override;
    int32_t CurrentId() const;    // id of the current frame
    int32_t CurrentImage() const; // image of the current frame
    void Advance(float dt);

    std::vector<int32_t> images;
    std::vector<float> durations;
    std::vector<uint8_t> ids;
    int32_t frameCount = 0;
    int32_t currentFrame = 0;
    float elapsedTime = 0.0f;
    uint8_t isActivated = 0;
};

class Cell : public Core::Base {
public:
    int PushToScript(lua_State* state) override;
    int32_t Id() const;      // current id of the tile, 255 without one
    int32_t MyImage() const; // current image, 0 without a tile

    Tile* MyTile = nullptr; // one of the map's tiles, not owned
    uint8_t isUsed = 0;
    int32_t myTileIndex = -1;
};

// collisionSide values of the tile-map entries.
enum TileSide : int32_t {
    SideRestingHotSpot = 0,
    SideLeft = 1,   // entered moving right; static: the object's right edge
    SideRight = 2,  // entered moving left;  static: the object's left edge
    SideBottom = 3, // entered moving up;    static: the object's top edge
    SideLowerLeft = 4,
    SideLowerRight = 5,
    SideTop = 6, // entered moving down;  static: the object's bottom edge
    SideUpperLeft = 7,
    SideUpperRight = 8,
};

class TileMap : public MainCollisionObject, public Core::Base {
public:
    int PushToScript(lua_State* state) override; // "CollisionTileMap"
    TileMap();                                   // kind 6, empty; numbered when added to a layer
    // A new number; the source's owner, dimensions, group, rectangle, position and
    // offset; empty tiles and no used cell.
    TileMap(const TileMap& source);
    TileMap& operator=(const TileMap&) = delete;
    ~TileMap() override;

    // Fills the map from a collision tile-map text file. A file that cannot be opened or
    // is malformed leaves the map as it was and answers false.
    bool ReadInformation(const std::string& path);
    // The same from text already in memory.
    bool ReadInformationFromText(const char* text, size_t length);

    void SetPosition(const Math::Vector2D& p) { position = p - offset; }
    void SetOffset(const Math::Vector2D& o);
    void SetZCollision(uint8_t group) { zCollision = group; }
    uint8_t GetZCollision() const { return zCollision; }
    void SetBoundingRectangle(float top, float left, float right, float bottom);
    void SetBoundingRectangle(const OrvRect& r) { relativeRectangle = r; }
    const OrvRect& GetBoundingRectangle() const { return relativeRectangle; }
    const OrvRect& GetCurrentBoundingRectangle() const { return worldRectangle; }

    Cell& GetCell(int32_t column, int32_t row) { return cells[CellIndex(column, row)]; }
    const Cell& GetCell(int32_t column, int32_t row) const { return cells[CellIndex(column, row)]; }
    void SetCellValue(int32_t column, int32_t row, uint8_t used);
    bool IsValidCell(int32_t column, int32_t row) const;
    bool IsCellUsed(int32_t column, int32_t row) const;
    // Current id of a cell, 255 outside the grid or when it has no tile.
    int32_t CellId(int32_t column, int32_t row) const;

    // Tile animation, then the world rectangle.
    void Update(float dt);
    // The layer's test of one object against the map.
    void Test(DynamicObject& object, uint8_t layerNumber);

    int32_t GetCollidedCellId(const Math::Vector2D& point, int32_t direction) const;
    std::vector<uint8_t> GetCollidedCellsIDWithBoundingRectangle(const DynamicObject& object, int32_t direction) const;
    std::vector<uint8_t> GetCollidedCellsIDWithHotSpots(const DynamicObject& object, int32_t direction) const;

    // Column and row of a world point, not clamped.
    int32_t ColumnOf(float x) const;
    int32_t RowOf(float y) const;

    // The id contact records carry: built from the slot in the layer and the layer.
    CollisionId ContactId(uint8_t layerNumber) const;

    void Save(Core::File& file, const EngineSettings& settings) const;
    bool Load(Core::File& file, EngineSettings& settings); // also sets the tile-map counter

    int32_t Dimension() const { return cellSize; }
    int32_t Width() const { return width; }
    int32_t Height() const { return height; }
    int32_t NumberOfRows() const { return rowCount; }
    int32_t NumberOfColumns() const { return columnCount; }
    int32_t NumberOfTiles() const { return tileCount; }

    std::vector<Tile> tiles;
    OrvRect worldRectangle;
    int32_t number = 0;
    OrvRect relativeRectangle;
    Math::Vector2D position; // world position of cell (0, 0)'s lower-left corner
    Math::Vector2D offset;
    uint8_t zCollision = 0;
    int32_t cellSize = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowCount = 0;
    int32_t columnCount = 0;
    int32_t tileCount = 0;
    std::vector<Cell> cells; // column-major: index column * rowCount + row
    int32_t slot = 0;        // set by the layer; not part of the stream form

private:
    size_t CellIndex(int32_t column, int32_t row) const
    {
        return static_cast<size_t>(column) * static_cast<size_t>(rowCount) + static_cast<size_t>(row);
    }
    void Assign(const TileMapFileData& data);
    void RectangleTest(DynamicObject& object, TMAP_C& record);
    void HotSpotTest(DynamicObject& object, TMAP_C& record);
};

// Bounds of a collision tile map (files and streams).
constexpr int32_t kMaxTileMapColumns = 4096;
constexpr int32_t kMaxTileMapRows = 4096;
constexpr int32_t kMaxTileMapCells = 1 << 20;
constexpr int32_t kMaxTileMapTiles = 4096;
constexpr int32_t kMaxTileFrames = 1024;
constexpr int32_t kMaxTileCellSize = 1 << 16;

} // namespace Collision2D
