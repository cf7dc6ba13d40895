// Script face of CollisionEngine. Identifiers are checked before they reach the engine: a
// number no 32-bit integer holds is ignored, and the "dynamic" entries act only on an
// identifier naming a present dynamic object (otherwise nothing, 0 or false).
#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_Engine.h"
#include "collision2d/Collision_Layer.h"
#include "collision2d/Collision_ScriptTables.h"
#include "collision2d/Collision_Shape.h"
#include "collision2d/Collision_StaticShape.h"
#include "collision2d/Internal_CollisionScript.h"

#include "script/Lua_ShapeScript.h"
#include "script/Lua_Values.h"

#include <algorithm>

namespace Collision2D {

namespace {

using namespace Script;
using Engine = CollisionEngine;

// The id's kind is decoded before the cast, so GetObject's result is treated as a DynamicObject
// only when the id names that kind; any other kind gives null.
DynamicObject* Dynamic(const Engine& e, CollisionId id)
{
    if (DecodeCollisionId(id).kind != KindDynamicObject)
        return nullptr;
    return static_cast<DynamicObject*>(e.GetObject(id));
}

// The dynamic object named by argument 1, or null.
DynamicObject* DynamicArgument(const Engine& e, lua_State* s)
{
    // When argument 1 is missing or unreadable, the id is never passed on and the result is null.
    CollisionId id = 0;
    if (!Has(s, 1) || !Int32Argument(s, 1, id))
        return nullptr;
    return Dynamic(e, id);
}

// The layer whose number is argument 1, or null for a number naming no layer.
CollisionLayer* LayerArgument(const Engine& e, lua_State* s)
{
    // The range is checked against GetLayerCount before GetLayer is called, so negative or
    // too-large numbers never reach the engine.
    int32_t number = -1;
    if (!Has(s, 1) || !Int32Argument(s, 1, number) || number < 0 || number >= e.GetLayerCount())
        return nullptr;
    return e.GetLayer(number);
}

// Only values above 1 are passed on, and the settings also refuse anything above
// kMaxInterpolationValue, so 150 leaves the bound as it was. The call returns no values to the
// script.
int SetMaximumInterpolationValue(Engine& e, lua_State* s)
{
    int32_t value = 0;
    if (Has(s, 1) && Int32Argument(s, 1, value) && value > 1)
        e.SetMaximumInterpolationValue(value);
    return 0;
}

int GetMaximumInterpolationValue(Engine& e, lua_State* s)
{
    // Pushes the engine's current bound, 20 unless a script or a saved object changed it.
    return PushNumber(s, e.GetMaximumInterpolationValue());
}

// With no argument the script gets no value at all. An argument that is not a 32-bit integer gives
// false.
int ObjectInCollision(Engine& e, lua_State* s)
{
    CollisionId id = 0;
    if (!Has(s, 1))
        return 0;
    return PushBool(s, Int32Argument(s, 1, id) && e.ObjectInCollision(id));
}

// Both arguments must be present. An unreadable id or group pushes 0, the same answer the engine
// gives for an id naming nothing.
int SetObjectZCollision(Engine& e, lua_State* s)
{
    CollisionId id = 0;
    uint8_t group = 0;
    if (!Has(s, 2))
        return 0;
    if (!Int32Argument(s, 1, id) || !GroupArgument(s, 2, group))
        return PushNumber(s, 0);
    return PushNumber(s, e.SetObjectZCollision(id, group));
}

// The group the identifier itself carries, whether or not it names an object.
int GetObjectZCollision(Engine&, lua_State* s)
{
    // Only the id is decoded; the engine is not consulted, so an id for a removed object still
    // yields its group byte.
    CollisionId id = 0;
    if (!Has(s, 1))
        return 0;
    return PushNumber(s, Int32Argument(s, 1, id) ? DecodeCollisionId(id).group : 0);
}

// The group in argument 2 is read before the object is looked up. Argument 3 follows Lua truth, so
// nil and false clear the flag and every other value, 0 included, sets it.
int SetDynamicObjectCanCollid(Engine& e, lua_State* s)
{
    int32_t group = 0;
    if (!Has(s, 3) || !Int32Argument(s, 2, group))
        return 0;
    if (DynamicObject* o = DynamicArgument(e, s))
        o->SetCanCollid(group, lua_toboolean(s, 3) != 0);
    return 0;
}

int GetDynamicObjectCanCollid(Engine& e, lua_State* s)
{
    int32_t group = 0;
    if (!Has(s, 2))
        return 0;
    // The object is looked up first and the group read after it, so a missing object gives false
    // without reading argument 2.
    DynamicObject* o = DynamicArgument(e, s);
    return PushBool(s, o != nullptr && Int32Argument(s, 2, group) && o->GetCanCollid(group));
}

int SetDynamicObjectCollisionType(Engine& e, lua_State* s)
{
    if (!Has(s, 2))
        return 0;
    // Lua truth maps to type 1, falsehood to type 0.
    if (DynamicObject* o = DynamicArgument(e, s))
        o->SetCollisionType(lua_toboolean(s, 2) ? 1 : 0);
    return 0;
}

int GetDynamicObjectCollisionType(Engine& e, lua_State* s)
{
    if (!Has(s, 1))
        return 0;
    DynamicObject* o = DynamicArgument(e, s);
    // Any nonzero type reads back as true.
    return PushBool(s, o != nullptr && o->GetCollisionType() != 0);
}

// The flag is false when the script leaves it out.
int SetDynamicObjectUpdateOnIdle(Engine& e, lua_State* s)
{
    // DynamicArgument checks argument 1 itself, so a call with no arguments does nothing.
    if (DynamicObject* o = DynamicArgument(e, s))
        o->SetUpdateOnIdle(Has(s, 2) && lua_toboolean(s, 2) != 0);
    return 0;
}

int GetDynamicObjectUpdateOnIdle(Engine& e, lua_State* s)
{
    if (!Has(s, 1))
        return 0;
    DynamicObject* o = DynamicArgument(e, s);
    return PushBool(s, o != nullptr && o->GetUpdateOnIdle());
}

int SetDynamicObjectCollisionThickness(Engine& e, lua_State* s)
{
    if (!Has(s, 2))
        return 0;
    if (DynamicObject* o = DynamicArgument(e, s))
        o->SetCollisionThickness(Float(s, 2));
    return 0;
}

int GetDynamicObjectCollisionThickness(Engine& e, lua_State* s)
{
    if (!Has(s, 1))
        return 0;
    DynamicObject* o = DynamicArgument(e, s);
    // A missing or non-dynamic object reads as thickness 0.
    return PushNumber(s, o != nullptr ? o->GetCollisionThickness() : 0.0f);
}

int SetDynamicObjectBoundingRectangleCheckingTileMap(Engine& e, lua_State* s)
{
    if (!Has(s, 2))
        return 0;
    if (DynamicObject* o = DynamicArgument(e, s))
        o->SetBoundingRectangleCheckingTileMap(lua_toboolean(s, 2) != 0);
    return 0;
}

int GetDynamicObjectBoundingRectangleCheckingTileMap(Engine& e, lua_State* s)
{
    if (!Has(s, 1))
        return 0;
    DynamicObject* o = DynamicArgument(e, s);
    return PushBool(s, o != nullptr && o->GetBoundingRectangleCheckingTileMap());
}

int GetStaticLineSegments(Engine& e, lua_State* s)
{
    CollisionLayer* layer = LayerArgument(e, s);
    // A layer number naming no layer pushes nothing rather than an empty table.
    return layer != nullptr ? PushShapeTable(s, layer->GetStaticLineSegments()) : 0;
}

int GetStaticCircles(Engine& e, lua_State* s)
{
    CollisionLayer* layer = LayerArgument(e, s);
    return layer != nullptr ? PushShapeTable(s, layer->GetStaticCircles()) : 0;
}

int GetStaticLineSegmentsNumber(Engine& e, lua_State* s)
{
    CollisionLayer* layer = LayerArgument(e, s);
    // The count comes from the layer itself, not from the length of the table
    // GetStaticLineSegments pushes.
    return layer != nullptr ? PushNumber(s, layer->GetStaticLineSegmentCount()) : 0;
}

int GetStaticCirclesNumber(Engine& e, lua_State* s)
{
    CollisionLayer* layer = LayerArgument(e, s);
    return layer != nullptr ? PushNumber(s, layer->GetStaticCircleCount()) : 0;
}

// The shapes of the object's current frame, as the frame's own shape objects.
template <class Shape, const std::vector<Shape*>& (DynamicObject::*List)() const>
int FrameShapes(Engine& e, lua_State* s)
{
    // List is a member-function pointer chosen per table entry, so one body serves line segments,
    // circles and hot spots. Nothing is pushed while the object has no current collision frame.
    DynamicObject* o = DynamicArgument(e, s);
    if (o == nullptr || o->GetCurrentCollisionFrame() == nullptr)
        return 0;
    return PushShapeTable(s, (o->*List)());
}

// The world shapes at the current pose: copies, as many as the current frame has (the
// lists are sized for the actor's largest frame).
int GetCurrentDynamicObjectLineSegments(Engine& e, lua_State* s)
{
    DynamicObject* o = DynamicArgument(e, s);
    if (o == nullptr || o->GetCurrentCollisionFrame() == nullptr)
        return 0;
    const auto& list = o->GetCurrentLineSegments();
    // The frame's count is raised to at least 0 and capped by the list size, so indexing never
    // passes the list: a list of 5 and a frame count of 3 gives 3, and a frame count of 7 gives 5.
    const size_t count = std::min(list.size(), static_cast<size_t>(std::max(0, o->FrameLineSegmentCount())));
    // The table is sized up front. Each copy is pushed above it, so -2 names the table, and
    // entries are stored from index 1 as Lua expects.
    lua_createtable(s, static_cast<int>(count), 0);
    for (size_t i = 0; i < count; ++i) {
        LuaPushLineSegment2D(s, list[i]);
        lua_rawseti(s, -2, static_cast<int>(i) + 1);
    }
    return 1;
}

int GetCurrentDynamicObjectCircles(Engine& e, lua_State* s)
{
    DynamicObject* o = DynamicArgument(e, s);
    if (o == nullptr || o->GetCurrentCollisionFrame() == nullptr)
        return 0;
    const auto& list = o->GetCurrentCircles();
    // The same clamp as for line segments, using the frame's circle count.
    const size_t count = std::min(list.size(), static_cast<size_t>(std::max(0, o->FrameCircleCount())));
    lua_createtable(s, static_cast<int>(count), 0);
    for (size_t i = 0; i < count; ++i) {
        LuaPushCircle2D(s, list[i]);
        lua_rawseti(s, -2, static_cast<int>(i) + 1);
    }
    return 1;
}

int GetCurrentDynamicObjectHotSpots(Engine& e, lua_State* s)
{
    DynamicObject* o = DynamicArgument(e, s);
    if (o == nullptr || o->GetCurrentCollisionFrame() == nullptr)
        return 0;
    const auto& list = o->GetCurrentHotSpots();
    const size_t count = std::min(list.size(), static_cast<size_t>(std::max(0, o->FrameHotSpotCount())));
    lua_createtable(s, static_cast<int>(count), 0);
    // The table's absolute index is kept, so the store below finds it whatever was pushed above
    // it.
    const int table = lua_gettop(s);
    for (size_t i = 0; i < count; ++i) {
        LuaPushPoint2D(s, list[i].x, list[i].y);
        lua_rawseti(s, table, static_cast<int>(i) + 1);
    }
    return 1;
}

int SetObjectBoundingRectangle(Engine& e, lua_State* s)
{
    CollisionId id = 0;
    if (!Has(s, 2) || !Int32Argument(s, 1, id))
        return 0;
    // Nothing changes when argument 2 is not an OrvRect.
    if (const OrvRect* rect = ScriptBinding::ObjectArgument<OrvRect>(s, 2))
        e.SetObjectBoundingRectangle(id, *rect);
    return 0;
}

template <OrvRect (Engine::*Get)(CollisionId) const> int GetRectangle(Engine& e, lua_State* s)
{
    CollisionId id = 0;
    if (!Has(s, 1))
        return 0;
    // An unreadable id pushes a default-constructed OrvRect instead of calling the engine. Get
    // selects either the stored or the current rectangle.
    return PushRectangleCopy(s, Int32Argument(s, 1, id) ? (e.*Get)(id) : OrvRect());
}

// Each entry pairs a script-visible name with its handler. The final null pair marks the end,
// since the array is handed on without a length.
const ScriptFunction<Engine> kEngineFunctions[] = {
    {"SetMaximumInterpolationValue", &SetMaximumInterpolationValue},
    {"GetMaximumInterpolationValue", &GetMaximumInterpolationValue},
    {"ObjectInCollision", &ObjectInCollision},
    {"SetObjectZCollision", &SetObjectZCollision},
    {"GetObjectZCollision", &GetObjectZCollision},
    {"SetDynamicObjectCanCollid", &SetDynamicObjectCanCollid},
    {"GetDynamicObjectCanCollid", &GetDynamicObjectCanCollid},
    {"SetDynamicObjectCollisionType", &SetDynamicObjectCollisionType},
    {"GetDynamicObjectCollisionType", &GetDynamicObjectCollisionType},
    {"SetDynamicObjectUpdateOnIdle", &SetDynamicObjectUpdateOnIdle},
    {"GetDynamicObjectUpdateOnIdle", &GetDynamicObjectUpdateOnIdle},
    {"SetDynamicObjectCollisionThickness", &SetDynamicObjectCollisionThickness},
    {"GetDynamicObjectCollisionThickness", &GetDynamicObjectCollisionThickness},
    {"SetDynamicObjectBoundingRectangleCheckingTileMap", &SetDynamicObjectBoundingRectangleCheckingTileMap},
    {"GetDynamicObjectBoundingRectangleCheckingTileMap", &GetDynamicObjectBoundingRectangleCheckingTileMap},
    {"GetStaticLineSegments", &GetStaticLineSegments},
    {"GetStaticCircles", &GetStaticCircles},
    {"GetStaticLineSegmentsNumber", &GetStaticLineSegmentsNumber},
    {"GetStaticCirclesNumber", &GetStaticCirclesNumber},
    {"GetDynamicObjectLineSegments", &FrameShapes<DynamicCollisionLineSegment, &DynamicObject::GetLineSegments>},
    {"GetDynamicObjectCircles", &FrameShapes<DynamicCollisionCircle, &DynamicObject::GetCircles>},
    {"GetDynamicObjectHotSpots", &FrameShapes<DynamicCollisionHotSpot, &DynamicObject::GetHotSpots>},
    {"GetCurrentDynamicObjectLineSegments", &GetCurrentDynamicObjectLineSegments},
    {"GetCurrentDynamicObjectCircles", &GetCurrentDynamicObjectCircles},
    {"GetCurrentDynamicObjectHotSpots", &GetCurrentDynamicObjectHotSpots},
    {"SetObjectBoundingRectangle", &SetObjectBoundingRectangle},
    {"GetObjectBoundingRectangle", &GetRectangle<&Engine::GetObjectBoundingRectangle>},
    {"GetCurrentObjectBoundingRectangle", &GetRectangle<&Engine::GetCurrentObjectBoundingRectangle>},
    {nullptr, nullptr},
};

} // namespace

// Gives other code the same table that registration uses.
const ScriptFunction<CollisionEngine>* CollisionEngineScriptTable()
{
    return kEngineFunctions;
}

void RegisterCollisionEngineScript(lua_State* state)
{
    // The class is registered under the name "CollisionEngine", the name the engine's PushToScript
    // uses.
    RegisterScriptClass(state, "CollisionEngine", kEngineFunctions);
}

} // namespace Collision2D
