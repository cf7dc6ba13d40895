/*
 * Runs one collision layer. It owns four slot arrays (dynamic objects, static circles, static
 * segments, tile maps), and each array index becomes the slot part of a collision id. Static
 * shapes are filed into grid cells once, when they are added. Update computes geometry, updates
 * tile maps, files each dynamic object into the cells of its swept rectangle, and finds candidate
 * pairs cell by cell. It then runs pair tests, static and tile-map tests, and finally commits
 * poses. Save writes, and Load reads back in the same order, the free lists, then each array's
 * capacity, next slot and present objects, then the counter, number, rectangle, point and grid.
 */
#include "collision2d/Collision_Layer.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_Engine.h"
#include "collision2d/Collision_IdleTests.h"
#include "collision2d/Collision_PairTests.h"
#include "collision2d/Collision_RecordStream.h"
#include "collision2d/Collision_StaticShape.h"
#include "collision2d/Collision_StaticTests.h"
#include "collision2d/Collision_TileMap.h"

namespace Collision2D {

namespace {

using RS = RecordStream;

// Null for slot 0, which is never handed out, for slots at or past next, which were never used,
// and for empty or freed entries.
template <class T> T* SlotAt(const std::vector<T*>& array, int32_t next, int32_t slot)
{
    if (slot < 1 || slot >= next || static_cast<size_t>(slot) >= array.size())
        return nullptr;
    return array[static_cast<size_t>(slot)];
}

// Hands out the next slot of an array that always keeps more entries than its next
// slot; answers 0 when the id range of the kind is full.
template <class T>
int32_t TakeNextSlot(std::vector<T*>& array, int32_t& next, int32_t& capacity, int32_t growth, int32_t maxSlot)
{
    // A full id range answers 0, which callers treat as failure because slot 0 names nothing.
    if (next > maxSlot)
        return 0;
    const int32_t slot = next++;
    // Growing when next reaches capacity keeps next < capacity, so the entry at next always
    // exists. Example: capacity 25, next 24 returns slot 24, sets next to 25 and grows capacity to
    // 50.
    if (next >= capacity) {
        capacity += growth;
        array.resize(static_cast<size_t>(capacity), nullptr);
    }
    return slot;
}

// The count comes first, then the slots in list order, so the reuse order of freed slots survives
// a save.
void SaveFreeList(Core::File& file, const std::vector<int32_t>& list)
{
    RS::WriteInt32(file, static_cast<int32_t>(list.size()));
    for (int32_t s : list)
        RS::WriteInt32(file, s);
}

// The list is sized from the read count before its entries are read; a failed read of the count or
// of any entry fails the whole load.
bool LoadFreeList(Core::File& file, std::vector<int32_t>& list)
{
    int32_t count = 0;
    if (!RS::ReadCount(file, count, kMaxDynamicSlot, 4))
        return false;
    list.assign(static_cast<size_t>(count), 0);
    for (int32_t& s : list)
        if (!RS::ReadInt32(file, s))
            return false;
    return true;
}

// Capacity and next slot of a slot array: 1 <= next < capacity, capacity bounded by the
// kind's id range plus one growth step; every free slot must be one handed out before.
bool LoadSlotHeader(Core::File& file, int32_t& capacity, int32_t& next, int32_t maxSlot, int32_t growth,
                    const std::vector<int32_t>& freeList)
{
    if (!RS::ReadInt32(file, capacity) || !RS::ReadInt32(file, next))
        return false;
    // next may be maxSlot + 1, the value it holds once the last slot of the range has been handed
    // out. capacity may then exceed that by one growth step, as TakeNextSlot leaves it.
    if (capacity < 2 || capacity > maxSlot + 1 + growth || next < 1 || next >= capacity || next > maxSlot + 1) {
        RS::Fail(file);
        return false;
    }
    // Every free slot must lie in [1, next), because only such slots can have been handed out and
    // freed.
    for (int32_t s : freeList) {
        if (s < 1 || s >= next) {
            RS::Fail(file);
            return false;
        }
    }
    return true;
}

// A linear search; Load calls it for each slot below next.
bool IsFree(const std::vector<int32_t>& freeList, int32_t slot)
{
    return std::find(freeList.begin(), freeList.end(), slot) != freeList.end();
}

} // namespace

// Pushes the layer to Lua as userdata named "CollisionLayer", through its Core::Base pointer.
int CollisionLayer::PushToScript(lua_State* state)
{
    return PushUserdata(state, static_cast<Core::Base*>(this), "CollisionLayer");
}

// The arrays start with 25 and 10 null entries, the same sizes as the growth steps AddObject uses.
CollisionLayer::CollisionLayer(EngineSettings& engineSettings)
    : dynamicObjects(25, nullptr), staticCircles(10, nullptr), staticSegments(10, nullptr), tileMaps(10, nullptr),
      settings(&engineSettings)
{
    // Post-incrementing the shared counter gives each layer built from these settings the next
    // number.
    number = settings->layerCounter++;
    // The default grid has its origin at (0, 0), covers 640 by 480, and has 4 rows and 6 columns
    // of cells of size 100.
    grid.SetUp(Math::Vector2D(0.0f, 0.0f), 640, 480, 4, 6, 100);
}

// Takes no number from the layer counter and sets up no grid; Load reads both from the stream.
CollisionLayer::CollisionLayer(EngineSettings& engineSettings, LoadingTag) : settings(&engineSettings) { }

CollisionLayer::~CollisionLayer()
{
    // Every entry is deleted, slot 0 and freed slots included; deleting a null pointer does
    // nothing.
    for (DynamicObject* o : dynamicObjects)
        delete o;
    for (StaticCollisionCircle* c : staticCircles)
        delete c;
    for (StaticCollisionLineSegment* s : staticSegments)
        delete s;
    for (TileMap* t : tileMaps)
        delete t;
}

// Each getter answers null for slot 0, for slots not yet handed out and for freed slots.
DynamicObject* CollisionLayer::GetDynamicObject(int32_t slot) const
{
    return SlotAt(dynamicObjects, nextDynamicSlot, slot);
}
StaticCollisionCircle* CollisionLayer::GetStaticCircle(int32_t slot) const
{
    return SlotAt(staticCircles, nextCircleSlot, slot);
}
StaticCollisionLineSegment* CollisionLayer::GetStaticLineSegment(int32_t slot) const
{
    return SlotAt(staticSegments, nextSegmentSlot, slot);
}
TileMap* CollisionLayer::GetTileMap(int32_t slot) const
{
    return SlotAt(tileMaps, nextTileMapSlot, slot);
}

// On success the layer owns the object and deletes it later. On any 0 result the object is not
// stored. The id's group byte is the object's zCollision at this moment.
CollisionId CollisionLayer::AddObject(MainCollisionObject* object, const Math::Vector2D& position)
{
    if (!object)
        return 0;
    switch (object->kind) {
    case KindDynamicObject: {
        DynamicObject* o = static_cast<DynamicObject*>(object);
        int32_t slot = 0;
        // Only dynamic objects reuse freed slots; the other kinds always take a new slot from
        // TakeNextSlot.
        if (freeDynamicSlots.empty()) {
            slot = TakeNextSlot(dynamicObjects, nextDynamicSlot, dynamicCapacity, 25, kMaxDynamicSlot);
        } else {
            slot = freeDynamicSlots.front(); // reused in the order they were freed
            freeDynamicSlots.erase(freeDynamicSlots.begin());
        }
        if (slot == 0)
            return 0;
        dynamicObjects[static_cast<size_t>(slot)] = o;
        o->index = slot;
        o->SetPosition(position);
        return EncodeCollisionId(DynamicObjectIdBase + slot, number, o->zCollision);
    }
    case KindStaticCircle: {
        StaticCollisionCircle* c = static_cast<StaticCollisionCircle*>(object);
        const int32_t slot = TakeNextSlot(staticCircles, nextCircleSlot, circleCapacity, 10, kMaxStaticCircleSlot);
        if (slot == 0)
            return 0;
        staticCircles[static_cast<size_t>(slot)] = c;
        c->slot = slot;
        // A circle added with its tested flag already set is listed, so that ClearTestedFlags will
        // reset it.
        if (c->tested)
            testedCircles.push_back(slot);
        c->number = settings->staticCircleCounter++;
        // The array entry must be set first, because RegisterStaticCircle finds the shape through
        // GetStaticCircle.
        RegisterStaticCircle(slot);
        return EncodeCollisionId(StaticCircleIdBase + slot, number, c->zCollision);
    }
    case KindStaticLineSegment: {
        StaticCollisionLineSegment* s = static_cast<StaticCollisionLineSegment*>(object);
        const int32_t slot = TakeNextSlot(staticSegments, nextSegmentSlot, segmentCapacity, 10, kMaxStaticSegmentSlot);
        if (slot == 0)
            return 0;
        staticSegments[static_cast<size_t>(slot)] = s;
        s->slot = slot;
        if (s->tested)
            testedSegments.push_back(slot);
        s->number = settings->staticSegmentCounter++;
        RegisterStaticSegment(slot);
        return EncodeCollisionId(StaticLineSegmentIdBase + slot, number, s->zCollision);
    }
    case KindTileMap: {
        TileMap* t = static_cast<TileMap*>(object);
        const int32_t slot = TakeNextSlot(tileMaps, nextTileMapSlot, tileMapCapacity, 10, kMaxTileMapSlot);
        if (slot == 0)
            return 0;
        tileMaps[static_cast<size_t>(slot)] = t;
        t->slot = slot;
        t->number = settings->tileMapCounter++;
        t->SetPosition(position);
        return EncodeCollisionId(TileMapIdBase + slot, number, t->zCollision);
    }
    default:
        return 0;
    }
}

// Only the low 16 bits are decoded, so the layer and group bytes of the value are ignored and the
// source is looked up in this layer. Each copy stays in a unique_ptr until AddObject succeeds, so
// a full id range frees it.
CollisionId CollisionLayer::CloneObject(int32_t value, const Math::Vector2D& position, void* owner)
{
    const DecodedCollisionId d = DecodeCollisionId(value & 0xFFFF);
    switch (d.kind) {
    case KindDynamicObject:
        if (const DynamicObject* o = GetDynamicObject(d.slot)) {
            std::unique_ptr<DynamicObject> copy(o->Clone());
            copy->SetOwner(owner);
            const CollisionId id = AddObject(copy.get(), position);
            if (id != 0)
                copy.release();
            return id;
        }
        return 0;
    case KindStaticCircle:
        if (const StaticCollisionCircle* c = GetStaticCircle(d.slot)) {
            // Static copies are not given the owner argument, and AddObject ignores the position
            // for static shapes.
            std::unique_ptr<StaticCollisionCircle> copy(new StaticCollisionCircle(*c));
            const CollisionId id = AddObject(copy.get(), position);
            if (id != 0)
                copy.release();
            return id;
        }
        return 0;
    case KindStaticLineSegment:
        if (const StaticCollisionLineSegment* s = GetStaticLineSegment(d.slot)) {
            std::unique_ptr<StaticCollisionLineSegment> copy(new StaticCollisionLineSegment(*s));
            const CollisionId id = AddObject(copy.get(), position);
            if (id != 0)
                copy.release();
            return id;
        }
        return 0;
    case KindTileMap:
        if (const TileMap* t = GetTileMap(d.slot)) {
            std::unique_ptr<TileMap> copy(new TileMap(*t));
            copy->SetOwner(owner);
            const CollisionId id = AddObject(copy.get(), position);
            if (id != 0)
                copy.release();
            return id;
        }
        return 0;
    default:
        return 0;
    }
}

// The cells may still list the slot until the next FileDynamicObjects, and other objects'
// candidate lists may still name it. Lookups through GetDynamicObject answer null for it, so the
// pair and static loops skip it.
void CollisionLayer::RemoveDynamicObject(int32_t slot)
{
    DynamicObject* o = GetDynamicObject(slot);
    if (!o)
        return; // an empty slot is not freed twice
    delete o;
    dynamicObjects[static_cast<size_t>(slot)] = nullptr;
    freeDynamicSlots.push_back(slot);
}

// The cells' static lists keep the freed slot, and RunStaticTests skips it because the lookup
// answers null. AddObject never reuses freed static slots.
void CollisionLayer::RemoveStaticCircle(int32_t slot)
{
    StaticCollisionCircle* c = GetStaticCircle(slot);
    if (!c)
        return;
    delete c;
    staticCircles[static_cast<size_t>(slot)] = nullptr;
    freeCircleSlots.push_back(slot);
}

void CollisionLayer::RemoveStaticLineSegment(int32_t slot)
{
    StaticCollisionLineSegment* s = GetStaticLineSegment(slot);
    if (!s)
        return;
    delete s;
    staticSegments[static_cast<size_t>(slot)] = nullptr;
    freeSegmentSlots.push_back(slot);
}

void CollisionLayer::RemoveTileMap(int32_t slot)
{
    TileMap* t = GetTileMap(slot);
    if (!t)
        return;
    delete t;
    tileMaps[static_cast<size_t>(slot)] = nullptr;
    freeTileMapSlots.push_back(slot);
}

// Frees every circle, resets the next slot to 1 and empties every cell's circle list, but keeps
// the array's size and capacity.
void CollisionLayer::ClearStaticCircles()
{
    for (StaticCollisionCircle*& c : staticCircles) {
        delete c;
        c = nullptr;
    }
    freeCircleSlots.clear();
    nextCircleSlot = 1;
    if (grid.HasCells())
        for (int32_t c = 0; c < grid.columnCount; ++c)
            for (int32_t r = 0; r < grid.rowCount; ++r)
                grid.Cell(c, r).staticCircles.Clear();
}

void CollisionLayer::ClearStaticLineSegments()
{
    for (StaticCollisionLineSegment*& s : staticSegments) {
        delete s;
        s = nullptr;
    }
    freeSegmentSlots.clear();
    nextSegmentSlot = 1;
    if (grid.HasCells())
        for (int32_t c = 0; c < grid.columnCount; ++c)
            for (int32_t r = 0; r < grid.rowCount; ++r)
                grid.Cell(c, r).staticSegments.Clear();
}

// Only the grid is rebuilt; static shapes added before are not filed again into the new cells.
void CollisionLayer::SetGrid(const Math::Vector2D& origin, int32_t width, int32_t height, int32_t rows, int32_t columns,
                             int32_t cellSize)
{
    grid.SetUp(origin, width, height, rows, columns, cellSize);
}

// ---- static shapes in the grid -------------------------------------------------------------

void CollisionLayer::RegisterStaticCircle(int32_t slot)
{
    const StaticCollisionCircle* circle = GetStaticCircle(slot);
    if (!circle || !circle->geometry || !grid.HasCells())
        return;
    const Math::Vector2D c = circle->geometry->center - grid.origin;
    const float r = circle->geometry->radius;
    // The cells of the circumference, sampled every degree; the angle is a float that
    // accumulates its step, so the sample count is that of the original walk.
    int32_t previousColumn = 0, previousRow = 0;
    bool first = true;
    for (float a = 0.0f; a < 6.283185307179586f; a += 0.017453292f) {
        // Each sample is rounded to the nearest whole unit before its cell is taken. With cellSize
        // 100, a point at 99.6 counts as 100 and falls in column 1.
        const float x = std::floor(c.x + r * std::cos(a) + 0.5f);
        const float y = std::floor(c.y + r * std::sin(a) + 0.5f);
        // These indices are unclamped; AddStaticCircle clamps them, so samples outside the grid
        // land in border cells.
        const int32_t column = grid.ColumnIndex(x);
        const int32_t row = grid.RowIndex(y);
        // Only cells on the circumference are listed, so a cell lying wholly inside a large circle
        // does not list it. A cell the walk revisits is still listed once, because AddStaticCircle
        // skips repeats.
        if (first || column != previousColumn || row != previousRow)
            grid.AddStaticCircle(column, row, slot);
        first = false;
        previousColumn = column;
        previousRow = row;
    }
}

void CollisionLayer::RegisterStaticSegment(int32_t slot)
{
    const StaticCollisionLineSegment* segment = GetStaticLineSegment(slot);
    if (!segment || !segment->geometry || !grid.HasCells())
        return;
    // The segment is moved into grid-relative coordinates, the same frame as the cells' borders.
    const Math::LineSegment2D rel(segment->geometry->pointA - grid.origin, segment->geometry->pointB - grid.origin);
    int32_t c0 = grid.ColumnIndex(rel.pointA.x), c1 = grid.ColumnIndex(rel.pointB.x);
    int32_t r0 = grid.RowIndex(rel.pointA.y), r1 = grid.RowIndex(rel.pointB.y);
    if (c1 < c0)
        std::swap(c0, c1);
    if (r1 < r0)
        std::swap(r0, r1);
    // If both endpoints lie beyond the same side of the grid, the clamped range is empty and
    // nothing is filed. For example, columns -3..-1 become 0..-1.
    c0 = std::max(c0, 0);
    r0 = std::max(r0, 0);
    c1 = std::min(c1, grid.columnCount - 1);
    r1 = std::min(r1, grid.rowCount - 1);
    const float s = grid.cellSize;
    for (int32_t c = c0; c <= c1; ++c) {
        for (int32_t r = r0; r <= r1; ++r) {
            const float x0 = static_cast<float>(c) * s, x1 = static_cast<float>(c + 1) * s;
            const float y0 = static_cast<float>(r) * s, y1 = static_cast<float>(r + 1) * s;
            auto inside = [&](const Math::Vector2D& p) { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; };
            // Endpoint tests include the cell edges. For a segment from (50,50) to (250,250) with
            // cells of 100, the box is 3 by 3, but cells (2,0) and (0,2) are neither entered nor
            // crossed and are skipped.
            bool touches = inside(rel.pointA) || inside(rel.pointB);
            for (int b = 0; !touches && b < 4; ++b) {
                const Math::IntersectionCode code =
                    Math::LineSegment2D::ClassifyLineSegment(rel, grid.Cell(c, r).borders[b]);
                touches = code == Math::Intersecting || code == Math::Collinear;
            }
            if (touches)
                grid.AddStaticSegment(c, r, slot);
        }
    }
}

// ---- the per-frame pipeline -----------------------------------------------------------------

void CollisionLayer::Update(float dt)
{
    // 1. geometry of every dynamic object (also those that then turn out inactive)
    for (int32_t slot = 1; slot < nextDynamicSlot; ++slot)
        if (DynamicObject* o = dynamicObjects[static_cast<size_t>(slot)])
            o->UpdateGeometry(*settings);
    // 2. tile maps
    for (int32_t slot = 1; slot < nextTileMapSlot; ++slot)
        if (TileMap* t = tileMaps[static_cast<size_t>(slot)])
            t->Update(dt);
    // 3. - 5.
    FileDynamicObjects();
    // FindPairs reads the cells that FileDynamicObjects has just refilled, and RunStaticTests
    // reads the cell bounds it stored, so these steps must run in this order.
    FindPairs();
    // 6. - 7.
    RunPairTests();
    // Poses are committed only after all tests, because the tests still read each object's old
    // pose.
    RunStaticTests();
    // 8.
    CommitPoses();
}

void CollisionLayer::FileDynamicObjects()
{
    // Objects outside the current collision frame are not filed, and the cell bounds they stored
    // earlier are left untouched.
    grid.ClearAllDynamicObjects();
    for (int32_t slot = 1; slot < nextDynamicSlot; ++slot) {
        DynamicObject* o = dynamicObjects[static_cast<size_t>(slot)];
        if (!o || !o->currentCollisionFrame)
            continue;
        if (!grid.HasCells()) {
            // Without a grid the bounds form an empty range (max below min), so later cell loops
            // do nothing for the object.
            o->cellMinX = o->cellMinY = 0;
            o->cellMaxX = o->cellMaxY = -1;
            continue;
        }
        const OrvRect& swept = o->sweptBoundingRectangle;
        // The left-bottom corner gives the minimum cell and the right-top corner the maximum.
        // CellOf clamps both, so an object outside the grid is filed into the border cells.
        grid.CellOf(swept.left, swept.bottom, o->cellMinX, o->cellMinY);
        grid.CellOf(swept.right, swept.top, o->cellMaxX, o->cellMaxY);
        for (int32_t c = o->cellMinX; c <= o->cellMaxX; ++c)
            for (int32_t r = o->cellMinY; r <= o->cellMaxY; ++r)
                grid.AddDynamicObject(c, r, slot);
    }
}

// Pairs are found per cell, so two objects sharing several cells meet once per shared cell.
// candidatePairsThisFrame counts only entries that AddCandidate actually added.
void CollisionLayer::FindPairs()
{
    candidatePairsThisFrame = 0;
    if (!grid.HasCells())
        return;
    for (int32_t c = 0; c < grid.columnCount; ++c) {
        for (int32_t r = 0; r < grid.rowCount; ++r) {
            const SlotList& list = grid.Cell(c, r).dynamicObjects;
            const int32_t n = list.Count();
            for (int32_t l = 0; l < n; ++l) {
                DynamicObject* a = GetDynamicObject(list[l]);
                if (!a)
                    continue;
                for (int32_t m = l + 1; m < n; ++m) {
                    DynamicObject* b = GetDynamicObject(list[m]);
                    // The group filter checks a's canCollid against b's zCollision, in that
                    // direction only.
                    if (!b || !a->canCollid[b->zCollision])
                        continue;
                    if (!RectanglesOverlap(a->sweptBoundingRectangle, b->sweptBoundingRectangle))
                        continue;
                    DynamicObject* owner = nullptr;
                    DynamicObject* other = nullptr;
                    // A moved object owns the pair, with a winning if both moved. Otherwise an
                    // idle object with updateOnIdle owns it. If neither moved nor updates on idle,
                    // the pair is dropped.
                    if (a->moved) {
                        owner = a;
                        other = b;
                    } else if (b->moved) {
                        owner = b;
                        other = a;
                    } else if (a->updateOnIdle) {
                        owner = a;
                        other = b;
                    } else if (b->updateOnIdle) {
                        owner = b;
                        other = a;
                    }
                    if (!owner)
                        continue;
                    const int32_t before = owner->candidateCount;
                    owner->AddCandidate(other->index);
                    candidatePairsThisFrame += owner->candidateCount - before;
                }
            }
        }
    }
}

void CollisionLayer::RunPairTests()
{
    for (int32_t slot = 1; slot < nextDynamicSlot; ++slot) {
        DynamicObject* o = dynamicObjects[static_cast<size_t>(slot)];
        if (!o || !o->currentCollisionFrame)
            continue;
        for (int32_t i = 0; i < o->candidateCount; ++i) {
            DynamicObject* partner = GetDynamicObject(o->candidates[static_cast<size_t>(i)]);
            if (!partner || !partner->currentCollisionFrame || partner == o)
                continue;
            // Owners of type 0 always use rectangles. Owners of type 1 use geometry unless the
            // partner is type 0. Other types run no pair test.
            if (o->collisionType == 0) {
                CollideBoundingRectangles(*o, *partner, &number);
            } else if (o->collisionType == 1) {
                if (partner->collisionType != 0)
                    CollideWithDynamicObject(*o, *partner, &number);
                else
                    CollideBoundingRectangles(*o, *partner, &number);
            }
        }
    }
}

// Only listed shapes are reset, so the lists must name every shape whose flag is set; AddObject,
// the walk in RunStaticTests and NoteTestedShapes keep them that way.
void CollisionLayer::ClearTestedFlags()
{
    for (int32_t slot : testedCircles)
        if (StaticCollisionCircle* c = GetStaticCircle(slot))
            c->tested = 0;
    for (int32_t slot : testedSegments)
        if (StaticCollisionLineSegment* s = GetStaticLineSegment(slot))
            s->tested = 0;
    testedCircles.clear();
    testedSegments.clear();
}

// Rebuilds the lists from the flags stored in the loaded shapes.
void CollisionLayer::NoteTestedShapes()
{
    testedCircles.clear();
    testedSegments.clear();
    for (int32_t slot = 1; slot < nextCircleSlot; ++slot)
        if (const StaticCollisionCircle* c = GetStaticCircle(slot); c && c->tested)
            testedCircles.push_back(slot);
    for (int32_t slot = 1; slot < nextSegmentSlot; ++slot)
        if (const StaticCollisionLineSegment* s = GetStaticLineSegment(slot); s && s->tested)
            testedSegments.push_back(slot);
}

void CollisionLayer::RunStaticTests()
{
    for (int32_t slot = 1; slot < nextDynamicSlot; ++slot) {
        DynamicObject* o = dynamicObjects[static_cast<size_t>(slot)];
        if (!o || !o->currentCollisionFrame)
            continue;
        // A moved object gets swept tests, and a still object with updateOnIdle gets idle tests.
        // Any other object meets no static shapes, only tile maps.
        const bool swept = o->moved != 0;
        // Each static shape meets the object once even when it lies in several of its
        // cells: its tested flag is set when met and cleared before the next object's
        // walk (the flags are part of the saved shapes).
        if (swept || o->updateOnIdle)
            ClearTestedFlags();
        if ((swept || o->updateOnIdle) && grid.HasCells()) {
            const bool geometric = o->collisionType != 0;
            // The stored bounds are clamped again to the grid before any cell is indexed.
            const int32_t c0 = std::max(o->cellMinX, 0), c1 = std::min(o->cellMaxX, grid.columnCount - 1);
            const int32_t r0 = std::max(o->cellMinY, 0), r1 = std::min(o->cellMaxY, grid.rowCount - 1);
            for (int32_t c = c0; c <= c1; ++c) {
                for (int32_t r = r0; r <= r1; ++r) {
                    const GridCell& cell = grid.Cell(c, r);
                    for (int32_t circleSlot : cell.staticCircles) {
                        StaticCollisionCircle* circle = GetStaticCircle(circleSlot);
                        if (!circle || circle->tested)
                            continue;
                        // Objects of collisionType 0 and filtered groups write no contacts, but
                        // they still mark the shape as met.
                        if (o->canCollid[circle->zCollision] && geometric) {
                            if (swept)
                                SweepAgainstStaticCircle(*o, *circle, &number);
                            else
                                IdleStaticCircle(*o, *circle, &number);
                        }
                        circle->tested = 1;
                        testedCircles.push_back(circleSlot);
                    }
                    for (int32_t segmentSlot : cell.staticSegments) {
                        StaticCollisionLineSegment* segment = GetStaticLineSegment(segmentSlot);
                        if (!segment || segment->tested)
                            continue;
                        if (o->canCollid[segment->zCollision] && geometric) {
                            if (swept)
                                SweepAgainstStaticLineSegment(*o, *segment, &number);
                            else
                                IdleStaticLineSegment(*o, *segment, &number);
                        }
                        segment->tested = 1;
                        testedSegments.push_back(segmentSlot);
                    }
                }
            }
        }
        // Tile maps are tested for every object in the current frame, moved or not, when the
        // groups allow it and the rectangles overlap.
        for (int32_t t = 1; t < nextTileMapSlot; ++t) {
            TileMap* map = tileMaps[static_cast<size_t>(t)];
            if (!map || !o->canCollid[map->zCollision])
                continue;
            if (!RectanglesOverlap(map->GetCurrentBoundingRectangle(), o->sweptBoundingRectangle))
                continue;
            map->Test(*o, number);
        }
    }
}

void CollisionLayer::CommitPoses()
{
    for (int32_t slot = 1; slot < nextDynamicSlot; ++slot) {
        DynamicObject* o = dynamicObjects[static_cast<size_t>(slot)];
        if (o && o->currentCollisionFrame)
            o->CommitPose();
    }
}

// ---- stream form --------------------------------------------------------------------------

void CollisionLayer::Save(Core::File& file) const
{
    SaveFreeList(file, freeDynamicSlots);
    SaveFreeList(file, freeCircleSlots);
    SaveFreeList(file, freeSegmentSlots);
    SaveFreeList(file, freeTileMapSlots);
    RS::WriteInt32(file, dynamicCapacity);
    RS::WriteInt32(file, nextDynamicSlot);
    // Only present objects are written. Load knows which slots hold no record from the free lists
    // written first.
    for (int32_t s = 1; s < nextDynamicSlot; ++s)
        if (const DynamicObject* o = dynamicObjects[static_cast<size_t>(s)])
            o->Save(file, *settings);
    RS::WriteInt32(file, circleCapacity);
    RS::WriteInt32(file, nextCircleSlot);
    for (int32_t s = 1; s < nextCircleSlot; ++s)
        if (const StaticCollisionCircle* c = staticCircles[static_cast<size_t>(s)])
            c->Save(file, *settings);
    RS::WriteInt32(file, segmentCapacity);
    RS::WriteInt32(file, nextSegmentSlot);
    for (int32_t s = 1; s < nextSegmentSlot; ++s)
        if (const StaticCollisionLineSegment* l = staticSegments[static_cast<size_t>(s)])
            l->Save(file, *settings);
    RS::WriteInt32(file, tileMapCapacity);
    RS::WriteInt32(file, nextTileMapSlot);
    for (int32_t s = 1; s < nextTileMapSlot; ++s)
        if (const TileMap* t = tileMaps[static_cast<size_t>(s)])
            t->Save(file, *settings);
    // The layer counter is written as a single byte.
    RS::WriteByte(file, settings->layerCounter);
    RS::WriteByte(file, number);
    rectangle.Save(file);
    RS::WriteVector(file, point);
    grid.Save(file);
}

namespace {

// Reads the present objects of one slot array. A slot listed as free stays empty; every
// other slot below `next` holds one record. Each record must fit in what is left.
template <class T, class Make>
bool LoadSlots(Core::File& file, EngineSettings& settings, std::vector<T*>& array, int32_t capacity, int32_t next,
               const std::vector<int32_t>& freeList, size_t minBytes, Make make)
{
    array.assign(static_cast<size_t>(capacity), nullptr);
    for (int32_t s = 1; s < next; ++s) {
        if (IsFree(freeList, s))
            continue;
        if (!RS::HasBytes(file, minBytes))
            return false;
        // The object is stored even when its Load fails, so the layer's destructor frees it; the
        // slot is set after loading.
        std::unique_ptr<T> object(make());
        const bool ok = object->Load(file, settings);
        object->slot = s;
        array[static_cast<size_t>(s)] = object.release(); // the layer deletes it either way
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

bool CollisionLayer::Load(Core::File& file)
{
    // The free lists come first because each header checks them against next, and each slot loop
    // uses them to skip empty slots.
    if (!LoadFreeList(file, freeDynamicSlots) || !LoadFreeList(file, freeCircleSlots) ||
        !LoadFreeList(file, freeSegmentSlots) || !LoadFreeList(file, freeTileMapSlots))
        return false;
    if (!LoadSlotHeader(file, dynamicCapacity, nextDynamicSlot, kMaxDynamicSlot, 25, freeDynamicSlots))
        return false;
    dynamicObjects.assign(static_cast<size_t>(dynamicCapacity), nullptr);
    for (int32_t s = 1; s < nextDynamicSlot; ++s) {
        if (IsFree(freeDynamicSlots, s))
            continue;
        // The smallest dynamic-object record: the fixed fields and empty results.
        if (!RS::HasBytes(file, 400))
            return false;
        std::unique_ptr<DynamicObject> o(new DynamicObject(DynamicObject::LoadingTag {}));
        const bool ok = o->Load(file, *settings);
        // Dynamic objects record their slot in index rather than slot, so they are loaded here
        // rather than through LoadSlots.
        o->index = s;
        dynamicObjects[static_cast<size_t>(s)] = o.release();
        if (!ok)
            return false;
    }
    if (!LoadSlotHeader(file, circleCapacity, nextCircleSlot, kMaxStaticCircleSlot, 10, freeCircleSlots) ||
        !LoadSlots(file, *settings, staticCircles, circleCapacity, nextCircleSlot, freeCircleSlots,
                   StaticCollisionCircle::kStreamBytes, [] { return new StaticCollisionCircle(); }))
        return false;
    if (!LoadSlotHeader(file, segmentCapacity, nextSegmentSlot, kMaxStaticSegmentSlot, 10, freeSegmentSlots) ||
        !LoadSlots(file, *settings, staticSegments, segmentCapacity, nextSegmentSlot, freeSegmentSlots,
                   StaticCollisionLineSegment::kStreamBytes, [] { return new StaticCollisionLineSegment(); }))
        return false;
    if (!LoadSlotHeader(file, tileMapCapacity, nextTileMapSlot, kMaxTileMapSlot, 10, freeTileMapSlots) ||
        !LoadSlots(file, *settings, tileMaps, tileMapCapacity, nextTileMapSlot, freeTileMapSlots, 61,
                   [] { return new TileMap(); }))
        return false;
    NoteTestedShapes();
    uint8_t counter = 0;
    if (!RS::ReadByte(file, counter) || !RS::ReadByte(file, number))
        return false;
    // Restoring the shared counter makes layers created after the load continue the saved
    // numbering.
    settings->layerCounter = counter;
    // The remaining parts are read in the order Save wrote them, and the first failure stops the
    // load.
    return rectangle.Load(file) && RS::ReadVector(file, point) && grid.Load(file);
}

} // namespace Collision2D
