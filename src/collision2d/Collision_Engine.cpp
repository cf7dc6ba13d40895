/*
 * Owns the collision layers and routes each id-based call to the right layer and object. An id is
 * decoded into kind, layer, slot and group. Find accepts an object only when the decoded kind
 * matches the kind asked for and the layer exists. The pose, offset and rectangle setters try a
 * dynamic object first and then a tile map, and ignore other kinds. Update, Save and Load walk the
 * layers in index order. Load appends new layers only after every record has been read.
 */
#include "collision2d/Collision_Engine.h"

#include <memory>

#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_Layer.h"
#include "collision2d/Collision_RecordStream.h"
#include "collision2d/Collision_StaticShape.h"
#include "collision2d/Collision_TileMap.h"

namespace Collision2D {

// ---- CollisionEngine ----------------------------------------------------------------------

CollisionEngine::~CollisionEngine()
{
    // Deletes every layer through Reset, which also resets the settings' counters.
    Reset();
}

int CollisionEngine::PushToScript(lua_State* state)
{
    return PushUserdata(state, static_cast<Core::Base*>(this), "CollisionEngine");
}

int32_t CollisionEngine::AddLayer()
{
    // A layer's number is its index in `layers`, so the first layer is 0 and numbers are never
    // reused while the layers exist.
    layers.push_back(new CollisionLayer(settings));
    return static_cast<int32_t>(layers.size()) - 1;
}

CollisionLayer* CollisionEngine::GetLayer(int32_t number) const
{
    // Negative or too-large numbers give null, and every caller returns early on null.
    if (number < 0 || static_cast<size_t>(number) >= layers.size())
        return nullptr;
    return layers[static_cast<size_t>(number)];
}

void CollisionEngine::SetGrid(int32_t layer, const Math::Vector2D& origin, int32_t width, int32_t height,
                              int32_t cellSize)
{
    CollisionLayer* l = GetLayer(layer);
    if (!l)
        return;
    // Cells are at least 50 wide. For example, width 1000 with cellSize 30 becomes 1000 / 50 + 1 =
    // 21 columns. A width of zero or less still gives one column. The layer takes rows before
    // columns.
    if (cellSize < 50)
        cellSize = 50;
    const int32_t columns = (width > 0 ? width : 0) / cellSize + 1;
    const int32_t rows = (height > 0 ? height : 0) / cellSize + 1;
    l->SetGrid(origin, width, height, rows, columns, cellSize);
}

CollisionId CollisionEngine::AddObject(MainCollisionObject* object, int32_t layer, const Math::Vector2D& position)
{
    // Only the low byte picks the layer, so 257 means layer 1. An id of 0 is the answer for a
    // missing layer or object.
    CollisionLayer* l = GetLayer(layer & 0xFF);
    if (!l || !object)
        return 0;
    return l->AddObject(object, position);
}

template <class T> T* CollisionEngine::Find(CollisionId id, int32_t kind) const
{
    // A kind mismatch yields null before any lookup. This is what keeps the static_cast below
    // matched to the list the slot was read from.
    const DecodedCollisionId d = DecodeCollisionId(id);
    if (d.kind != kind)
        return nullptr;
    const CollisionLayer* l = GetLayer(d.layer);
    if (!l)
        return nullptr;
    MainCollisionObject* o = nullptr;
    switch (kind) {
    case KindDynamicObject:
        o = l->GetDynamicObject(d.slot);
        break;
    case KindStaticCircle:
        o = l->GetStaticCircle(d.slot);
        break;
    case KindStaticLineSegment:
        o = l->GetStaticLineSegment(d.slot);
        break;
    case KindTileMap:
        o = l->GetTileMap(d.slot);
        break;
    default:
        break;
    }
    return static_cast<T*>(o);
}

CollisionId CollisionEngine::CloneObject(CollisionId id, const Math::Vector2D& position, void* owner)
{
    // Returns 0 for an unset kind or a missing layer. The layer receives the decoded value, not
    // just the slot, and picks the kind itself.
    const DecodedCollisionId d = DecodeCollisionId(id);
    CollisionLayer* l = GetLayer(d.layer);
    if (!l || d.kind == KindUnset)
        return 0;
    return l->CloneObject(d.value, position, owner);
}

void CollisionEngine::RemoveObject(CollisionId id)
{
    const DecodedCollisionId d = DecodeCollisionId(id);
    CollisionLayer* l = GetLayer(d.layer);
    if (!l)
        return;
    // Unknown kinds and missing layers are ignored without any report.
    switch (d.kind) {
    case KindDynamicObject:
        l->RemoveDynamicObject(d.slot);
        break;
    case KindStaticCircle:
        l->RemoveStaticCircle(d.slot);
        break;
    case KindStaticLineSegment:
        l->RemoveStaticLineSegment(d.slot);
        break;
    case KindTileMap:
        l->RemoveTileMap(d.slot);
        break;
    default:
        break;
    }
}

void CollisionEngine::ClearStaticObjects(int32_t layer)
{
    CollisionLayer* l = GetLayer(layer);
    if (!l)
        return;
    // Only static circles and line segments go. Dynamic objects and tile maps stay in the layer.
    l->ClearStaticCircles();
    l->ClearStaticLineSegments();
}

MainCollisionObject* CollisionEngine::GetObject(CollisionId id) const
{
    const DecodedCollisionId d = DecodeCollisionId(id);
    switch (d.kind) {
    case KindDynamicObject:
        return Find<DynamicObject>(id, d.kind);
    case KindStaticCircle:
        return Find<StaticCollisionCircle>(id, d.kind);
    case KindStaticLineSegment:
        return Find<StaticCollisionLineSegment>(id, d.kind);
    case KindTileMap:
        return Find<TileMap>(id, d.kind);
    default:
        return nullptr;
    }
}

CollisionResults* CollisionEngine::GetCollisionResults(CollisionId id) const
{
    // Only dynamic objects carry results. Every other kind, and any stale id, gives null.
    DynamicObject* o = Find<DynamicObject>(id, KindDynamicObject);
    return o ? &o->GetCollisionResults() : nullptr;
}

bool CollisionEngine::ObjectInCollision(CollisionId id) const
{
    const CollisionResults* r = GetCollisionResults(id);
    // False both when the object has no contacts and when the id names no dynamic object.
    return r && r->InCollision();
}

void CollisionEngine::SetObjectPosition(CollisionId id, const Math::Vector2D& point)
{
    // The dynamic object stores point - offset. Ids of static shapes are ignored.
    if (DynamicObject* o = Find<DynamicObject>(id, KindDynamicObject))
        o->SetPosition(point);
    else if (TileMap* t = Find<TileMap>(id, KindTileMap))
        t->SetPosition(point);
}

void CollisionEngine::SetObjectOldPosition(CollisionId id, const Math::Vector2D& point)
{
    // Only dynamic objects keep an old pose, so other kinds are ignored here and in the two
    // orientation setters below.
    if (DynamicObject* o = Find<DynamicObject>(id, KindDynamicObject))
        o->SetOldPosition(point);
}

void CollisionEngine::SetObjectOrientation(CollisionId id, float degrees)
{
    if (DynamicObject* o = Find<DynamicObject>(id, KindDynamicObject))
        o->SetOrientation(degrees);
}

void CollisionEngine::SetObjectOldOrientation(CollisionId id, float degrees)
{
    if (DynamicObject* o = Find<DynamicObject>(id, KindDynamicObject))
        o->SetOldOrientation(degrees);
}

void CollisionEngine::SetObjectOffset(CollisionId id, const Math::Vector2D& offset)
{
    // A dynamic object keeps position + offset. With position (10, 0) and offset (2, 0), the point
    // is 12. Setting offset (5, 0) moves the stored position to (7, 0), so the point stays 12.
    if (DynamicObject* o = Find<DynamicObject>(id, KindDynamicObject))
        o->SetOffset(offset);
    else if (TileMap* t = Find<TileMap>(id, KindTileMap))
        t->SetOffset(offset);
}

// On false, `offset` is left as the caller passed it.
bool CollisionEngine::GetObjectOffset(CollisionId id, Math::Vector2D& offset) const
{
    if (const DynamicObject* o = Find<DynamicObject>(id, KindDynamicObject)) {
        offset = o->offset;
        return true;
    }
    if (const TileMap* t = Find<TileMap>(id, KindTileMap)) {
        offset = t->offset;
        return true;
    }
    return false;
}

void CollisionEngine::RestoreObjectOffset(CollisionId id, const Math::Vector2D& offset)
{
    // Writes the field directly, so the stored position does not move and the game-object point
    // shifts. From position (10, 0), restoring offset (5, 0) gives point 15, where SetObjectOffset
    // would keep 12.
    if (DynamicObject* o = Find<DynamicObject>(id, KindDynamicObject))
        o->offset = offset;
    else if (TileMap* t = Find<TileMap>(id, KindTileMap))
        t->offset = offset;
}

int32_t CollisionEngine::SetObjectZCollision(CollisionId id, uint8_t group)
{
    const DecodedCollisionId d = DecodeCollisionId(id);
    bool found = false;
    switch (d.kind) {
    case KindDynamicObject:
        if (DynamicObject* o = Find<DynamicObject>(id, d.kind)) {
            // The dynamic object's setter stores anything above 254 as 254.
            o->SetZCollision(group);
            found = true;
        }
        break;
    case KindStaticCircle:
        if (StaticCollisionCircle* c = Find<StaticCollisionCircle>(id, d.kind)) {
            c->SetZCollision(group);
            found = true;
        }
        break;
    case KindStaticLineSegment:
        if (StaticCollisionLineSegment* s = Find<StaticCollisionLineSegment>(id, d.kind)) {
            s->SetZCollision(group);
            found = true;
        }
        break;
    case KindTileMap:
        if (TileMap* t = Find<TileMap>(id, d.kind)) {
            t->SetZCollision(group);
            found = true;
        }
        break;
    default:
        break;
    }
    if (!found)
        return 0;
    // The returned id is rebuilt from the slot, layer and group decoded from `id`. The result is 0
    // when no object of that kind is found.
    return EncodeCollisionId(d.slot, d.layer, d.group);
}

void CollisionEngine::SetObjectBoundingRectangle(CollisionId id, const OrvRect& rect)
{
    if (DynamicObject* o = Find<DynamicObject>(id, KindDynamicObject))
        o->boundingRectangle = rect;
    else if (TileMap* t = Find<TileMap>(id, KindTileMap))
        t->SetBoundingRectangle(rect);
}

OrvRect CollisionEngine::GetObjectBoundingRectangle(CollisionId id) const
{
    if (const DynamicObject* o = Find<DynamicObject>(id, KindDynamicObject))
        return o->boundingRectangle;
    if (const TileMap* t = Find<TileMap>(id, KindTileMap))
        return t->GetBoundingRectangle();
    // A default rectangle for ids that name neither a dynamic object nor a tile map, and likewise
    // below.
    return OrvRect();
}

OrvRect CollisionEngine::GetCurrentObjectBoundingRectangle(CollisionId id) const
{
    if (const DynamicObject* o = Find<DynamicObject>(id, KindDynamicObject))
        return o->currentBoundingRectangle;
    if (const TileMap* t = Find<TileMap>(id, KindTileMap))
        return t->GetCurrentBoundingRectangle();
    return OrvRect();
}

void CollisionEngine::Update(float dt)
{
    // Layers update in index order with the same dt.
    for (CollisionLayer* l : layers)
        l->Update(dt);
}

void CollisionEngine::Reset()
{
    // Once the layers are deleted, every id fails in GetLayer until new layers are added.
    for (CollisionLayer* l : layers)
        delete l;
    layers.clear();
    settings.ResetCounters();
}

void CollisionEngine::Save(Core::File& file) const
{
    // The layer count comes first, then each layer's record. Load reads them back in the same
    // order.
    RecordStream::WriteInt32(file, static_cast<int32_t>(layers.size()));
    for (const CollisionLayer* l : layers)
        l->Save(file);
}

bool CollisionEngine::Load(Core::File& file)
{
    // A damaged stream must leave the settings as they were, too.
    const EngineSettings saved = settings;
    int32_t count = 0;
    // A layer record is at least 4 free lists, 4 capacities and next slots, 2 bytes, a
    // rectangle, a point and a grid header: 98 bytes.
    if (!RecordStream::ReadCount(file, count, kMaxLayers - static_cast<int32_t>(layers.size()), 98))
        return false;
    // Each layer read so far is freed when a later one fails and `loaded` goes out of scope.
    // `layers` is not touched until every record has loaded.
    std::vector<std::unique_ptr<CollisionLayer>> loaded;
    for (int32_t i = 0; i < count; ++i) {
        loaded.emplace_back(new CollisionLayer(settings, CollisionLayer::LoadingTag {}));
        if (!loaded.back()->Load(file)) {
            settings = saved;
            return false;
        }
    }
    // Ownership passes to `layers` only here, after the last record has loaded.
    for (auto& l : loaded)
        layers.push_back(l.release());
    return true;
}

} // namespace Collision2D
