/*
 * A grid collision map made of square cells of one size, each of which may point at one of a list
 * of animated tiles; dynamic objects are tested against the used cells they enter or rest on.
 * Assign builds the tiles and the grid from parsed file data. Update advances every tile's
 * animation and rebuilds the world rectangle. Test picks the bounding-rectangle or the hot-spot
 * test by the object's flag, fills the pending TMAP_C record and commits it only when entries were
 * added. Cells are counted from position, rows grow with y, and 255 stands for no tile or no cell
 * throughout.
 */
#include "collision2d/Collision_TileMap.h"

#include <algorithm>
#include <cmath>

#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_Engine.h"
#include "collision2d/Collision_RecordStream.h"
#include "collision2d/Collision_TileMapFile.h"

namespace Collision2D {

namespace {

using RS = RecordStream;

// The largest tile number a drawn tile gives a cell: row x 16 + column of a 16 x 16 bank.
constexpr int32_t kMaxTileNumber = 255;

// The normal of the cell face that was met, pointing out of the cell. For example, a move up meets
// a cell's bottom face, whose normal is (0, −1). Diagonal normals are (±1, ±1), not unit length,
// and an unknown side gives the zero vector.
Math::Vector2D SideNormal(int32_t side)
{
    switch (side) {
    case SideLeft:
        return Math::Vector2D(-1.0f, 0.0f);
    case SideRight:
        return Math::Vector2D(1.0f, 0.0f);
    case SideBottom:
        return Math::Vector2D(0.0f, -1.0f);
    case SideTop:
        return Math::Vector2D(0.0f, 1.0f);
    case SideLowerLeft:
        return Math::Vector2D(-1.0f, -1.0f);
    case SideLowerRight:
        return Math::Vector2D(1.0f, -1.0f);
    case SideUpperLeft:
        return Math::Vector2D(-1.0f, 1.0f);
    case SideUpperRight:
        return Math::Vector2D(1.0f, 1.0f);
    default:
        return Math::Vector2D();
    }
}

// floor(relative / size), saturated so far-away or non-finite points stay outside.
int32_t FloorCell(float relative, int32_t size)
{
    // A non-positive cell size puts every point at −1, outside any grid.
    if (size <= 0)
        return -1;
    const float q = std::floor(relative / static_cast<float>(size));
    // The negated test also catches NaN, which compares false with everything. For example, with
    // size 16 a relative value of −0.5 gives floor(−0.03125) = −1, and 40 gives 2.
    if (!(q > -1.0e9f))
        return -1000000000;
    if (q > 1.0e9f)
        return 1000000000;
    return static_cast<int32_t>(q);
}

} // namespace

int Tile::PushToScript(lua_State* state)
{
    return PushUserdata(state, static_cast<Core::Base*>(this), "Tile");
}
int Cell::PushToScript(lua_State* state)
{
    return PushUserdata(state, static_cast<Core::Base*>(this), "Cell");
}
int TileMap::PushToScript(lua_State* state)
{
    return PushUserdata(state, static_cast<Core::Base*>(this), "CollisionTileMap");
}

// ---- Tile and Cell ------------------------------------------------------------------------

int32_t Tile::CurrentId() const
{
    // An out-of-range frame reads as id 255. This includes frame 0 of a tile with no frames.
    if (currentFrame < 0 || static_cast<size_t>(currentFrame) >= ids.size())
        return 255;
    return ids[static_cast<size_t>(currentFrame)];
}

int32_t Tile::CurrentImage() const
{
    // Same rule for images, with 0 standing for none.
    if (currentFrame < 0 || static_cast<size_t>(currentFrame) >= images.size())
        return 0;
    return images[static_cast<size_t>(currentFrame)];
}

void Tile::Advance(float dt)
{
    // A tile that is inactive, has fewer than two frames or lacks a duration for each frame never
    // changes frame.
    if (!isActivated || frameCount < 2 || static_cast<size_t>(frameCount) > durations.size())
        return;
    elapsedTime += dt;
    // Example: with durations {0.1, 0.2}, elapsed 0 and dt = 0.25, 0.1 <= 0.25, so frame 1 starts
    // with elapsed 0 and its 0.2 must build up from scratch.
    if (durations[static_cast<size_t>(currentFrame)] <= elapsedTime) {
        elapsedTime = 0.0f; // one frame at most per update; the excess is dropped
        currentFrame = (currentFrame + 1) % frameCount;
    }
}

int32_t Cell::Id() const
{
    // A cell without a tile reads as id 255 and image 0, the same as an out-of-range frame.
    return MyTile ? MyTile->CurrentId() : 255;
}
int32_t Cell::MyImage() const
{
    return MyTile ? MyTile->CurrentImage() : 0;
}

// ---- TileMap: construction and set-up -----------------------------------------------------

TileMap::TileMap()
{
    kind = KindTileMap;
}

// Placement, size and counts are copied. The tile list and the grid only take the source's sizes,
// with default-constructed entries, so no tile or cell contents carry over.
TileMap::TileMap(const TileMap& s)
    : MainCollisionObject(s), tiles(s.tiles.size()), relativeRectangle(s.relativeRectangle), position(s.position),
      offset(s.offset), zCollision(s.zCollision), cellSize(s.cellSize), width(s.width), height(s.height),
      rowCount(s.rowCount), columnCount(s.columnCount), tileCount(s.tileCount), cells(s.cells.size())
{
}

TileMap::~TileMap() = default;

void TileMap::Assign(const TileMapFileData& data)
{
    cellSize = data.cellSize;
    columnCount = data.columns;
    rowCount = data.rows;
    // Width and height are in world units. For example, 10 columns of 16-unit cells give a width
    // of 160.
    width = cellSize * columnCount;
    height = cellSize * rowCount;
    tileCount = static_cast<int32_t>(data.tiles.size());
    tiles.assign(data.tiles.size(), Tile());
    for (size_t i = 0; i < data.tiles.size(); ++i) {
        const TileMapFileTile& from = data.tiles[i];
        Tile& t = tiles[i];
        t.durations = from.durations;
        t.images = from.images;
        t.ids = from.ids;
        // The frame count follows the id list; durations and images are taken over as given.
        t.frameCount = static_cast<int32_t>(from.ids.size());
        t.currentFrame = 0;
        t.elapsedTime = 0.0f;
        t.isActivated = 1;
    }
    // The grid is reset before the listed cells are marked, so a cell absent from the data keeps
    // default values.
    cells.assign(static_cast<size_t>(columnCount) * static_cast<size_t>(rowCount), Cell());
    for (const TileMapFileCell& c : data.cells) {
        Cell& cell = GetCell(c.column, c.row);
        // Cells hold pointers into tiles, so tiles must not be reassigned or resized afterwards
        // without setting these pointers again.
        cell.MyTile = &tiles[static_cast<size_t>(c.tile)];
        cell.myTileIndex = c.tile;
        cell.isUsed = 1;
    }
}

bool TileMap::ReadInformation(const std::string& path)
{
    TileMapFileData data;
    // On a read failure Assign is never reached, so the map keeps its previous contents.
    if (!TileMapFile::ReadFile(path, data))
        return false;
    Assign(data);
    return true;
}

bool TileMap::ReadInformationFromText(const char* text, size_t length)
{
    TileMapFileData data;
    if (!TileMapFile::Parse(text, length, data))
        return false;
    // Same rule as ReadInformation: a parse failure leaves the map as it was.
    Assign(data);
    return true;
}

void TileMap::SetOffset(const Math::Vector2D& o)
{
    // position + offset stays the same. For example, position 100 with offset 10, followed by
    // SetOffset(30), gives position 80.
    position = position + offset - o;
    offset = o;
}

void TileMap::SetBoundingRectangle(float top, float left, float right, float bottom)
{
    // Stored relative to position; Update adds position to form worldRectangle.
    relativeRectangle = OrvRect(top, left, right, bottom);
}

void TileMap::SetCellValue(int32_t column, int32_t row, uint8_t used)
{
    if (IsValidCell(column, row))
        GetCell(column, row).isUsed = used;
}

bool TileMap::IsValidCell(int32_t column, int32_t row) const
{
    // The index check also keeps lookups inside cells if its size ever disagrees with the column
    // and row counts.
    return column >= 0 && column < columnCount && row >= 0 && row < rowCount && CellIndex(column, row) < cells.size();
}

bool TileMap::IsCellUsed(int32_t column, int32_t row) const
{
    return IsValidCell(column, row) && GetCell(column, row).isUsed != 0;
}

int32_t TileMap::CellId(int32_t column, int32_t row) const
{
    return IsValidCell(column, row) ? GetCell(column, row).Id() : 255;
}

int32_t TileMap::ColumnOf(float x) const
{
    // Example: with cellSize 16 and the map at x 8, x = 40 gives floor(32 / 16) = column 2.
    return FloorCell(x - position.x, cellSize);
}
int32_t TileMap::RowOf(float y) const
{
    return FloorCell(y - position.y, cellSize);
}

CollisionId TileMap::ContactId(uint8_t layerNumber) const
{
    return EncodeCollisionId(TileMapIdBase + slot, layerNumber, zCollision);
}

void TileMap::Update(float dt)
{
    // Animations advance first; the world rectangle then follows the current position.
    for (Tile& t : tiles)
        t.Advance(dt);
    worldRectangle = OrvRect(relativeRectangle.top + position.y, relativeRectangle.left + position.x,
                             relativeRectangle.right + position.x, relativeRectangle.bottom + position.y);
}

// ---- the test -----------------------------------------------------------------------------

void TileMap::Test(DynamicObject& object, uint8_t layerNumber)
{
    // partnerOwner is set before either test fills entries. The id is written only when the record
    // is committed.
    TMAP_C& record = object.GetCollisionResults().PendingTileMapResult();
    record.partnerOwner = owner;
    if (object.boundingRectangleCheckingTileMap)
        RectangleTest(object, record);
    else
        HotSpotTest(object, record);
    // The record names the partner (owner and id) only: the entries carry where each
    // cell was met.
    if (record.currentNewIdsNumber + record.currentStaticIdsNumber > 0) {
        // A test that added no entry leaves the pending record uncommitted.
        record.id = ContactId(layerNumber);
        object.GetCollisionResults().CommitTileMapResult();
    }
}

void TileMap::RectangleTest(DynamicObject& object, TMAP_C& record)
{
    const OrvRect& o = object.oldBoundingRectangle;
    const OrvRect& n = object.currentBoundingRectangle;
    // Columns and rows of each side of the old and the current bounding rectangles.
    const int32_t R0 = ColumnOf(o.right), L0 = ColumnOf(o.left), T0 = RowOf(o.top), B0 = RowOf(o.bottom);
    const int32_t R1 = ColumnOf(n.right), L1 = ColumnOf(n.left), T1 = RowOf(n.top), B1 = RowOf(n.bottom);
    // h is 1 when the right side entered a higher column, else 2 when the left side entered a
    // lower one, else 0. v is 3 when the top entered a higher row and 6 when the bottom entered a
    // lower one. Their sum names each of nine moves, so 4 is right and up, 5 left and up, 7 right
    // and down, and 8 left and down.
    const int32_t h = R0 < R1 ? 1 : (L1 < L0 ? 2 : 0);
    const int32_t v = T0 < T1 ? 3 : (B1 < B0 ? 6 : 0);
    const Math::Vector2D& p = object.position;
    const float s = static_cast<float>(cellSize);
    // The rectangle's sides relative to the object's position, made relative to the map.
    const float offR = n.right - p.x - position.x;
    // Each side's distance from the object's position, minus the map's position, so that cell
    // index × size − offset gives the object's world coordinate with that side on the cell
    // boundary.
    const float offL = n.left - p.x - position.x;
    const float offT = n.top - p.y - position.y;
    const float offB = n.bottom - p.y - position.y;

    // Cells outside the grid are skipped: each loop runs over the part of its range that
    // lies inside the grid, which is empty for a range wholly outside it.
    const auto firstColumn = [&](int32_t c) { return std::max(c, 0); };
    const auto lastColumn = [&](int32_t c) { return std::min(c, columnCount - 1); };
    const auto firstRow = [&](int32_t r) { return std::max(r, 0); };
    const auto lastRow = [&](int32_t r) { return std::min(r, rowCount - 1); };
    // Only used cells become entries. The id is the cell's current tile id, and the hot-spot index
    // and angle are 0 in the rectangle test.
    const auto add = [&](int32_t c, int32_t r, int32_t side, const Math::Vector2D& at) {
        if (!IsCellUsed(c, r))
            return;
        TMAP_DATA e;
        e.id = static_cast<uint8_t>(CellId(c, r));
        e.cellX = c;
        e.cellY = r;
        e.collisionSide = side;
        e.hotSpotIndex = 0;
        e.position = at;
        e.normal = SideNormal(side);
        e.zAngle = 0.0f;
        record.AddNewEntry(e);
    };
    // Example: with cellSize 16, the map at 0, the object at x 50 and its right side at 58, offR
    // is 8 and R1 is 3. The entry then gets x = 48 − 8 = 40, where the right side lies on column
    // 3's left boundary.
    const auto newRight = [&](int32_t r0, int32_t r1) {
        // The loop also stops before its first step when column R1 lies outside the grid.
        for (int32_t r = firstRow(r0); r <= lastRow(r1) && R1 >= 0 && R1 < columnCount; ++r)
            add(R1, r, SideLeft, Math::Vector2D(static_cast<float>(R1) * s - offR, p.y));
    };
    const auto newLeft = [&](int32_t r0, int32_t r1) {
        for (int32_t r = firstRow(r0); r <= lastRow(r1) && L1 >= 0 && L1 < columnCount; ++r)
            add(L1, r, SideRight, Math::Vector2D(static_cast<float>(L1 + 1) * s - offL, p.y));
    };
    const auto newTop = [&](int32_t c0, int32_t c1) {
        for (int32_t c = firstColumn(c0); c <= lastColumn(c1) && T1 >= 0 && T1 < rowCount; ++c)
            add(c, T1, SideBottom, Math::Vector2D(p.x, static_cast<float>(T1) * s - offT));
    };
    const auto newBottom = [&](int32_t c0, int32_t c1) {
        for (int32_t c = firstColumn(c0); c <= lastColumn(c1) && B1 >= 0 && B1 < rowCount; ++c)
            add(c, B1, SideTop, Math::Vector2D(p.x, static_cast<float>(B1 + 1) * s - offB));
    };
    // Static entries: used cells under an edge of the current rectangle.
    const auto restRows = [&](int32_t column, int32_t side) {
        // Static entries cover the current rectangle's rows B1..T1 in one edge column. A corner
        // cell under two edges is added once for each edge.
        if (column < 0 || column >= columnCount)
            return;
        for (int32_t r = firstRow(B1); r <= lastRow(T1); ++r)
            if (IsCellUsed(column, r))
                record.AddStaticEntry(CellId(column, r), column, r, side, 0);
    };
    const auto restColumns = [&](int32_t row, int32_t side) {
        if (row < 0 || row >= rowCount)
            return;
        for (int32_t c = firstColumn(L1); c <= lastColumn(R1); ++c)
            if (IsCellUsed(c, row))
                record.AddStaticEntry(CellId(c, row), c, row, side, 0);
    };
    const auto restRight = [&] { restRows(R1, SideLeft); };
    const auto restLeft = [&] { restRows(L1, SideRight); };
    const auto restTop = [&] { restColumns(T1, SideBottom); };
    const auto restBottom = [&] { restColumns(B1, SideTop); };
    // Checked after the lambdas are built but before any of them runs, because lastColumn and
    // lastRow would be negative for an empty grid.
    if (columnCount <= 0 || rowCount <= 0)
        return;

    // A straight move adds entries along its leading edge over the current rectangle's span and
    // rests on the other three edges. A diagonal move adds both leading edges over the old
    // rectangle's span and rests on the two trailing edges. No move rests on all four edges.
    switch (h + v) {
    case 0:
        restBottom();
        restTop();
        restLeft();
        restRight();
        break;
    case 1:
        newRight(B1, T1);
        restTop();
        restLeft();
        restBottom();
        break;
    case 2:
        newLeft(B1, T1);
        restTop();
        restRight();
        restBottom();
        break;
    case 3:
        newTop(L1, R1);
        restRight();
        restLeft();
        restBottom();
        break;
    case 6:
        newBottom(L1, R1);
        restTop();
        restLeft();
        restRight();
        break;
    case 4:
        // Diagonal leading edges scan the old rectangle's rows and columns (B0..T0, L0..R0), not
        // the current ones.
        newRight(B0, T0);
        newTop(L0, R0);
        restLeft();
        restBottom();
        break;
    case 5:
        newLeft(B0, T0);
        newTop(L0, R0);
        restRight();
        restBottom();
        break;
    case 7:
        newRight(B0, T0);
        newBottom(L0, R0);
        restTop();
        restLeft();
        break;
    case 8:
        newLeft(B0, T0);
        newBottom(L0, R0);
        restTop();
        restRight();
        break;
    default:
        break;
    }
}

void TileMap::HotSpotTest(DynamicObject& object, TMAP_C& record)
{
    // The same empty-grid guard as in RectangleTest, which also keeps the clamps below from
    // yielding −1.
    if (columnCount <= 0 || rowCount <= 0)
        return;
    const float s = static_cast<float>(cellSize);
    const Math::Vector2D& P0 = object.oldPosition;
    const Math::Vector2D& P1 = object.position;
    // The object's path: the slope of the positions written into diagonal entries, and
    // the direction that decides which boundary a diagonal move crosses first.
    const Math::Vector2D path = P1 - P0;
    // slope is also 0 when path.x is 0, and pathX reads a zero slope as a path that stays at P0.x.
    const float slope = path.x != 0.0f ? path.y / path.x : 0.0f;
    const auto clampColumn = [&](int32_t c) { return std::max(std::min(c, columnCount - 1), 0); };
    const auto clampRow = [&](int32_t r) { return std::max(std::min(r, rowCount - 1), 0); };
    // Only hot spots that exist in the frame and in both the old and the current lists are tested.
    const int32_t count =
        std::min<int32_t>(object.FrameHotSpotCount(),
                          static_cast<int32_t>(std::min(object.oldHotSpots.size(), object.currentHotSpots.size())));
    for (int32_t i = 0; i < count; ++i) {
        // Cells and the corner test are in map coordinates (relative to the map's
        // position); the positions written into entries are world coordinates of the
        // object, which puts the hot spot on the boundary it crossed.
        const Math::Vector2D q0 = object.oldHotSpots[static_cast<size_t>(i)] - position;
        const Math::Vector2D q1 = object.currentHotSpots[static_cast<size_t>(i)] - position;
        const Math::Vector2D off =
            object.currentHotSpots[static_cast<size_t>(i)] - P1; // hot spot from the object's origin
        // A hot spot off the map counts in the border cell nearest to it.
        const int32_t c0 = clampColumn(FloorCell(q0.x, cellSize)), r0 = clampRow(FloorCell(q0.y, cellSize));
        const int32_t c1 = clampColumn(FloorCell(q1.x, cellSize)), r1 = clampRow(FloorCell(q1.y, cellSize));
        // The same h + v coding as in RectangleTest, taken from the hot spot's old and current
        // cells.
        const int32_t h = c0 < c1 ? 1 : (c1 < c0 ? 2 : 0);
        const int32_t v = r0 < r1 ? 3 : (r1 < r0 ? 6 : 0);

        // World x of the object when the hot spot is on the vertical boundary bx (map
        // coordinates), and y for the horizontal boundary by.
        const auto objectX = [&](float bx) { return bx - off.x + position.x; };
        const auto objectY = [&](float by) { return by - off.y + position.y; };
        // Along the object's path; a path without extent along an axis stays at its start.
        const auto pathY = [&](float x) { return path.x != 0.0f ? (x - P0.x) * slope + P0.y : P0.y; };
        const auto pathX = [&](float y) { return slope != 0.0f ? (y - P0.y) / slope + P0.x : P0.x; };
        const auto add = [&](int32_t c, int32_t r, int32_t side, const Math::Vector2D& at) {
            if (!IsCellUsed(c, r))
                return;
            TMAP_DATA e;
            e.id = static_cast<uint8_t>(CellId(c, r));
            e.cellX = c;
            e.cellY = r;
            e.collisionSide = side;
            e.hotSpotIndex = i;
            e.position = at;
            e.normal = SideNormal(side);
            e.zAngle = object.oldOrientation;
            record.AddNewEntry(e);
        };
        // A crossing within a diagonal move: the crossed coordinate from the boundary,
        // the other from the object's path.
        const auto crossing = [&](int32_t c, int32_t r, int32_t side) {
            switch (side) {
            case SideLeft:
            case SideRight: {
                const float x = objectX(static_cast<float>(side == SideLeft ? c : c + 1) * s);
                add(c, r, side, Math::Vector2D(x, pathY(x)));
                break;
            }
            default: {
                const float y = objectY(static_cast<float>(side == SideBottom ? r : r + 1) * s);
                add(c, r, side, Math::Vector2D(pathX(y), y));
                break;
            }
            }
        };
        // Which boundary comes first is the side of the corner K against the path
        // through the hot spot's old position.
        const auto diagonal = [&](float kx, float ky, bool verticalFirstWhenNegative, int32_t sideX, int32_t sideY,
                                  int32_t cornerSide) {
            // sgn is the cross product of the path with the vector from the old hot spot to corner
            // K. Example, case 4: from q0 (0, 0) along (1, 1) with K at (2, 1), sgn = 2 − 1 = 1 >
            // 0, so the horizontal boundary is crossed first: cell (c0, r1) through its bottom,
            // then (c1, r1) through its left.
            const float sgn = path.y * (kx - q0.x) - path.x * (ky - q0.y);
            const bool verticalFirst = verticalFirstWhenNegative ? sgn < 0.0f : sgn > 0.0f;
            // A path straight through the corner gives a single corner entry for the new cell,
            // positioned with the hot spot on the corner.
            if (sgn == 0.0f) {
                add(c1, r1, cornerSide, Math::Vector2D(objectX(kx), objectY(ky)));
            } else if (verticalFirst) {
                // Vertical boundary first: the side cell (c1, r0), then the new cell through its
                // other boundary.
                crossing(c1, r0, sideX);
                crossing(c1, r1, sideY);
            } else {
                crossing(c0, r1, sideY);
                crossing(c1, r1, sideX);
            }
        };
        // Boundaries of the hot spot's current cell, in map coordinates.
        const float x0 = static_cast<float>(c1) * s, x1 = static_cast<float>(c1 + 1) * s;
        const float y0 = static_cast<float>(r1) * s, y1 = static_cast<float>(r1 + 1) * s;
        switch (h + v) {
        case 0:
            // A hot spot that stayed in its cell gives a static entry, and only when that cell is
            // used.
            if (IsCellUsed(c1, r1))
                record.AddStaticEntry(CellId(c1, r1), c1, r1, SideRestingHotSpot, i);
            break;
        // A straight move: the crossed coordinate from the boundary, the other the object's.
        case 1:
            add(c1, r1, SideLeft, Math::Vector2D(objectX(x0), P1.y));
            break;
        case 2:
            add(c1, r1, SideRight, Math::Vector2D(objectX(x1), P1.y));
            break;
        case 3:
            add(c1, r1, SideBottom, Math::Vector2D(P1.x, objectY(y0)));
            break;
        case 6:
            add(c1, r1, SideTop, Math::Vector2D(P1.x, objectY(y1)));
            break;
        case 4:
            diagonal(x0, y0, true, SideLeft, SideBottom, SideLowerLeft);
            break;
        case 5:
            diagonal(x1, y0, false, SideRight, SideBottom, SideLowerRight);
            break;
        case 7:
            diagonal(x0, y1, false, SideLeft, SideTop, SideUpperLeft);
            break;
        case 8:
            diagonal(x1, y1, true, SideRight, SideTop, SideUpperRight);
            break;
        default:
            break;
        }
    }
}

// ---- queries ------------------------------------------------------------------------------

int32_t TileMap::GetCollidedCellId(const Math::Vector2D& point, int32_t direction) const
{
    // The direction picks a neighbour of the point's cell: 1 up, 2 down, 3 left, 4 right, 5
    // right-up, 6 right-down, 7 left-up, 8 left-down. Any other value gives 255.
    int32_t c = ColumnOf(point.x), r = RowOf(point.y);
    switch (direction) {
    case 1:
        r += 1;
        break;
    case 2:
        r -= 1;
        break;
    case 3:
        c -= 1;
        break;
    case 4:
        c += 1;
        break;
    case 5:
        c += 1;
        r += 1;
        break;
    case 6:
        c += 1;
        r -= 1;
        break;
    case 7:
        c -= 1;
        r += 1;
        break;
    case 8:
        c -= 1;
        r -= 1;
        break;
    default:
        return 255;
    }
    // A neighbour outside the grid or unused also gives 255.
    if (!IsCellUsed(c, r))
        return 255;
    return CellId(c, r);
}

std::vector<uint8_t> TileMap::GetCollidedCellsIDWithBoundingRectangle(const DynamicObject& object,
                                                                      int32_t direction) const
{
    std::vector<uint8_t> ids;
    if (columnCount <= 0 || rowCount <= 0)
        return ids;
    const OrvRect& rect = object.currentBoundingRectangle;
    const int32_t left = ColumnOf(rect.left), right = ColumnOf(rect.right);
    const int32_t top = RowOf(rect.top), bottom = RowOf(rect.bottom);
    // Each lambda scans one edge of the current rectangle, clipped to the grid. An edge row or
    // column outside the grid adds nothing, because IsCellUsed rejects every cell on it.
    const auto row = [&](int32_t r) {
        for (int32_t c = std::max(left, 0); c <= std::min(right, columnCount - 1); ++c)
            if (IsCellUsed(c, r))
                ids.push_back(static_cast<uint8_t>(CellId(c, r)));
    };
    const auto column = [&](int32_t c) {
        for (int32_t r = std::max(bottom, 0); r <= std::min(top, rowCount - 1); ++r)
            if (IsCellUsed(c, r))
                ids.push_back(static_cast<uint8_t>(CellId(c, r)));
    };
    // Directions map to edges as in GetCollidedCellId. A diagonal reads both a row and a column,
    // so the corner cell's id can appear twice.
    switch (direction) {
    case 1:
        row(top);
        break;
    case 2:
        row(bottom);
        break;
    case 3:
        column(left);
        break;
    case 4:
        column(right);
        break;
    case 5:
        row(top);
        column(right);
        break;
    case 6:
        row(bottom);
        column(right);
        break;
    case 7:
        row(top);
        column(left);
        break;
    case 8:
        row(bottom);
        column(left);
        break;
    default:
        break;
    }
    return ids;
}

std::vector<uint8_t> TileMap::GetCollidedCellsIDWithHotSpots(const DynamicObject& object, int32_t direction) const
{
    std::vector<uint8_t> ids;
    const size_t count = std::min(static_cast<size_t>(object.FrameHotSpotCount()), object.currentHotSpots.size());
    for (size_t k = 0; k < count; ++k) {
        // An id of 255 is left out, whether it comes from no cell or from a cell whose tile id is
        // 255.
        const int32_t id = GetCollidedCellId(object.currentHotSpots[k], direction);
        if (id != 255)
            ids.push_back(static_cast<uint8_t>(id));
    }
    return ids;
}

// ---- stream form --------------------------------------------------------------------------

void TileMap::Save(Core::File& file, const EngineSettings& settings) const
{
    SaveBase(file);
    // Load reads the fields in this order. offset is not written, only the position that SetOffset
    // has already shifted.
    RS::WriteInt32(file, settings.tileMapCounter);
    RS::WriteInt32(file, number);
    relativeRectangle.Save(file);
    RS::WriteVector(file, position);
    RS::WriteByte(file, zCollision);
    RS::WriteInt32(file, cellSize);
    RS::WriteInt32(file, width);
    RS::WriteInt32(file, height);
    RS::WriteInt32(file, rowCount);
    RS::WriteInt32(file, columnCount);
    RS::WriteInt32(file, tileCount);
    for (const Tile& t : tiles) {
        RS::WriteInt32(file, t.frameCount);
        // Assumes images, durations and ids each hold frameCount entries.
        for (int32_t f = 0; f < t.frameCount; ++f) {
            RS::WriteInt32(file, t.images[static_cast<size_t>(f)]);
            RS::WriteFloat(file, t.durations[static_cast<size_t>(f)]);
            RS::WriteByte(file, t.ids[static_cast<size_t>(f)]);
        }
        RS::WriteInt32(file, t.currentFrame);
        RS::WriteFloat(file, t.elapsedTime);
        RS::WriteByte(file, t.isActivated);
    }
    // Cells are written column by column, with the rows inside each column; Load reads them in the
    // same order.
    for (int32_t c = 0; c < columnCount; ++c) {
        for (int32_t r = 0; r < rowCount; ++r) {
            const Cell& cell = GetCell(c, r);
            RS::WriteInt32(file, cell.myTileIndex);
            RS::WriteByte(file, cell.isUsed);
        }
    }
}

bool TileMap::Load(Core::File& file, EngineSettings& settings)
{
    int32_t counter = 0;
    // kind is set by LoadBase, so a stream holding another kind of object fails here.
    if (!LoadBase(file) || kind != KindTileMap)
        return false;
    if (!RS::ReadInt32(file, counter) || !RS::ReadInt32(file, number) || !relativeRectangle.Load(file) ||
        !RS::ReadVector(file, position) || !RS::ReadByte(file, zCollision))
        return false;
    int32_t size = 0, w = 0, h = 0, rows = 0, columns = 0, count = 0;
    if (!RS::ReadInt32(file, size) || !RS::ReadInt32(file, w) || !RS::ReadInt32(file, h) ||
        !RS::ReadInt32(file, rows) || !RS::ReadInt32(file, columns) || !RS::ReadInt32(file, count))
        return false;
    // Limits are checked before anything is allocated, and a non-empty grid needs a cell size of
    // at least 1. The byte check that follows counts 13 per frameless tile (three 4-byte fields
    // and a byte) and 5 per cell (a 4-byte index and a byte).
    if (rows < 0 || rows > kMaxTileMapRows || columns < 0 || columns > kMaxTileMapColumns ||
        static_cast<int64_t>(rows) * columns > kMaxTileMapCells || count < 0 || count > kMaxTileMapTiles || size < 0 ||
        size > kMaxTileCellSize || ((rows > 0 && columns > 0) && size < 1)) {
        RS::Fail(file);
        return false;
    }
    // A tile takes at least 13 bytes, a cell 5.
    if (!RS::HasBytes(file, static_cast<size_t>(count) * 13u + static_cast<size_t>(rows) * columns * 5u))
        return false;
    settings.tileMapCounter = counter;
    // offset is reset because only the shifted position was saved.
    offset = Math::Vector2D();
    cellSize = size;
    width = w;
    height = h;
    rowCount = rows;
    columnCount = columns;
    tileCount = count;
    tiles.assign(static_cast<size_t>(count), Tile());
    for (Tile& t : tiles) {
        int32_t frames = 0;
        // Each frame takes 4 + 4 + 1 = 9 bytes (image, duration, id), the figure passed along with
        // the frame limit.
        if (!RS::ReadCount(file, frames, kMaxTileFrames, 9))
            return false;
        t.frameCount = frames;
        t.images.resize(static_cast<size_t>(frames));
        t.durations.resize(static_cast<size_t>(frames));
        t.ids.resize(static_cast<size_t>(frames));
        for (int32_t f = 0; f < frames; ++f) {
            if (!RS::ReadInt32(file, t.images[static_cast<size_t>(f)]) ||
                !RS::ReadFloat(file, t.durations[static_cast<size_t>(f)]) ||
                !RS::ReadByte(file, t.ids[static_cast<size_t>(f)]))
                return false;
        }
        if (!RS::ReadInt32(file, t.currentFrame) || !RS::ReadFloat(file, t.elapsedTime) ||
            !RS::ReadByte(file, t.isActivated))
            return false;
        // currentFrame must index a frame, or be 0 for a tile with no frames, because CurrentId
        // and Advance index the frame lists with it.
        if (t.currentFrame < 0 || (frames > 0 && t.currentFrame >= frames) || (frames == 0 && t.currentFrame != 0)) {
            RS::Fail(file);
            return false;
        }
    }
    cells.assign(static_cast<size_t>(rows) * static_cast<size_t>(columns), Cell());
    for (int32_t c = 0; c < columns; ++c) {
        for (int32_t r = 0; r < rows; ++r) {
            Cell& cell = GetCell(c, r);
            if (!RS::ReadInt32(file, cell.myTileIndex) || !RS::ReadByte(file, cell.isUsed))
                return false;
            // A drawn tile map gives its cells the tile number of the drawn tile (row x 16 +
            // column of the bank, 0..255), which may lie past the map's tiles: such a cell
            // has no tile, and a saved game that holds it is read back the same way.
            if (cell.myTileIndex < -1 || cell.myTileIndex > kMaxTileNumber) {
                RS::Fail(file);
                return false;
            }
            // Index −1, and tile numbers from count up to 255, leave the cell without a tile, so
            // it reads as id 255 and image 0.
            cell.MyTile = cell.myTileIndex >= 0 && cell.myTileIndex < count
                ? &tiles[static_cast<size_t>(cell.myTileIndex)]
                : nullptr;
        }
    }
    return true;
}

} // namespace Collision2D
