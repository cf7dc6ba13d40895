// Script face of DynamicObject. Setters take their arguments from stack position 1 and do
// nothing when given too few; getters push their answer.
#include "collision2d/Collision_DynamicObject.h"

#include "script/Lua_Binding.h"
#include "script/Lua_ShapeScript.h"
#include "script/Lua_Values.h"

#include <algorithm>

namespace Collision2D {

namespace {

// True when the stack holds at least `count` arguments. A setter called with fewer does nothing.
bool Has(lua_State* state, int count)
{
    return lua_gettop(state) >= count;
}

// A new table, keys 1, 2, ..., of the shapes pushed by their own PushToScript; null
// entries are skipped.
template <class Shape> int PushShapeTable(lua_State* state, const std::vector<Shape*>& shapes)
{
    lua_newtable(state);
    // Only pushed shapes take a key, so the table stays a gapless sequence even when null entries
    // are skipped.
    int key = 1;
    for (Shape* s : shapes) {
        if (!s)
            continue;
        s->PushToScript(state);
        // Stores the value PushToScript left on top into the table at -2 and pops it.
        lua_rawseti(state, -2, key++);
    }
    return 1;
}

int SetZCollision(DynamicObject& object, lua_State* state)
{
    // The script's number becomes a byte first: 300 is stored as 44.
    if (Has(state, 1))
        object.SetZCollision(static_cast<uint8_t>(static_cast<uint32_t>(LuaGetInt32(state, 1)) & 0xFFu));
    return 0;
}

int SetPosition(DynamicObject& object, lua_State* state)
{
    // The point is read from the top of the stack, not from position 1, so with extra arguments
    // the last one is used. SetPosition subtracts the offset.
    if (Has(state, 1))
        object.SetPosition(LuaGetPoint2D(state, lua_gettop(state)));
    return 0;
}

int SetOldPosition(DynamicObject& object, lua_State* state)
{
    if (Has(state, 1))
        object.SetOldPosition(LuaGetPoint2D(state, lua_gettop(state)));
    return 0;
}

int SetOrientation(DynamicObject& object, lua_State* state)
{
    // Writing the field directly stores the same value SetOrientation would.
    if (Has(state, 1))
        object.orientation = static_cast<float>(lua_tonumber(state, 1));
    return 0;
}

int SetOldOrientation(DynamicObject& object, lua_State* state)
{
    if (Has(state, 1))
        object.oldOrientation = static_cast<float>(lua_tonumber(state, 1));
    return 0;
}

int SetUpdateOnIdle(DynamicObject& object, lua_State* state)
{
    if (Has(state, 1))
        object.SetUpdateOnIdle(lua_toboolean(state, 1) != 0);
    return 0;
}

int AddCollisionData(DynamicObject& object, lua_State* state)
{
    if (!Has(state, 1))
        return 0;
    // A first argument that is not a CollisionActor leaves the object unchanged.
    CollisionActor* actor = ScriptBinding::ObjectArgument<CollisionActor>(state, 1);
    if (!actor)
        return 0;
    // Missing animation and frame indices default to 0. SetCollisionActor selects that frame, but
    // the indices the next UpdateGeometry selects by stay as they were.
    object.SetCollisionActor(actor, Has(state, 2) ? LuaGetInt32(state, 2) : 0,
                             Has(state, 3) ? LuaGetInt32(state, 3) : 0);
    return 0;
}

int SetBoundingRectangle(DynamicObject& object, lua_State* state)
{
    const int count = lua_gettop(state);
    // The second argument defaults to true when only the rectangle is given.
    const OrvRect* rect = count >= 1 ? ScriptBinding::ObjectArgument<OrvRect>(state, 1) : nullptr;
    if (!rect || !object.currentCollisionFrame)
        return 0;
    // Changes the frame's rectangle, not the object's. The object's boundingRectangle takes it at
    // the next UpdateGeometry.
    object.currentCollisionFrame->SetBoundingRectangle(*rect, count == 1 ? true : lua_toboolean(state, 2) != 0);
    return 0;
}

int SetCollisionType(DynamicObject& object, lua_State* state)
{
    if (Has(state, 1))
        object.collisionType = lua_toboolean(state, 1) ? 1 : 0;
    return 0;
}

int SetCanCollid(DynamicObject& object, lua_State* state)
{
    // The group is taken modulo 256 by the setter, so 258 sets group 2.
    if (Has(state, 2))
        object.SetCanCollid(LuaGetInt32(state, 1), lua_toboolean(state, 2) != 0);
    return 0;
}

int SetCollisionActor(DynamicObject& object, lua_State* state)
{
    // Unlike AddCollisionData, all three arguments are required here.
    if (!Has(state, 3))
        return 0;
    CollisionActor* actor = ScriptBinding::ObjectArgument<CollisionActor>(state, 1);
    if (actor)
        object.ReplaceCollisionActor(actor, LuaGetInt32(state, 2), LuaGetInt32(state, 3));
    return 0;
}

int SetCurrentCollisionFrame(DynamicObject& object, lua_State* state)
{
    if (Has(state, 4))
        object.SetCurrentCollisionFrame(LuaGetInt32(state, 1), LuaGetInt32(state, 2), lua_toboolean(state, 3) != 0,
                                        lua_toboolean(state, 4) != 0);
    return 0;
}

int SetCollisionThickness(DynamicObject& object, lua_State* state)
{
    if (Has(state, 1))
        object.collisionThickness = static_cast<float>(lua_tonumber(state, 1));
    return 0;
}

int SetBoundingRectangleCheckingTileMap(DynamicObject& object, lua_State* state)
{
    if (Has(state, 1))
        object.SetBoundingRectangleCheckingTileMap(lua_toboolean(state, 1) != 0);
    return 0;
}

int GetCurrentHotSpot(DynamicObject& object, lua_State* state)
{
    if (!Has(state, 1))
        return 0;
    // The index is taken modulo 256, and an index past the list's length gives (0, 0).
    const Math::Vector2D p = object.GetCurrentHotSpot(LuaGetInt32(state, 1));
    LuaPushPoint2D(state, p.x, p.y);
    return 1;
}

// The rectangle getters hand out the object's own rectangle: the script reads its values
// (and the userdata holds no copy that would need freeing).
int GetBoundingRectangle(DynamicObject& object, lua_State* state)
{
    // Hands out the frame-derived local rectangle as of the last UpdateGeometry.
    return object.boundingRectangle.PushToScript(state);
}

int GetCurrentBoundingRectangle(DynamicObject& object, lua_State* state)
{
    return object.currentBoundingRectangle.PushToScript(state);
}

int GetBoundingRectangleCheckingTileMap(DynamicObject& object, lua_State* state)
{
    // Pushes a boolean, true when the field is nonzero.
    lua_pushboolean(state, object.boundingRectangleCheckingTileMap != 0);
    return 1;
}

int GetCanCollid(DynamicObject& object, lua_State* state)
{
    if (!Has(state, 1))
        return 0;
    // The group is taken modulo 256, as in the setter.
    lua_pushboolean(state, object.GetCanCollid(LuaGetInt32(state, 1)));
    return 1;
}

int GetCircles(DynamicObject& object, lua_State* state)
{
    // These are the frame's own shapes in local coordinates. An object without a frame gets an
    // empty table.
    return PushShapeTable(state, object.GetCircles());
}
int GetLineSegments(DynamicObject& object, lua_State* state)
{
    return PushShapeTable(state, object.GetLineSegments());
}
int GetHotSpots(DynamicObject& object, lua_State* state)
{
    return PushShapeTable(state, object.GetHotSpots());
}

// The world shapes at the current pose, as copies each owned by its userdata (the object
// may let its shapes go while the script still holds them), as many as the current frame
// has: the lists are sized for the actor's largest frame, and entries past the current
// frame's count still hold an earlier frame's shapes. Nothing without a current frame.
template <class Shape>
int PushCurrentShapes(lua_State* state, const DynamicObject& object, const std::vector<Shape>& list, int32_t frameCount,
                      int (*push)(lua_State*, const Shape&))
{
    if (!object.currentCollisionFrame)
        return 0;
    // For example, with a list sized 8 for the largest frame and a current frame of 3 circles, the
    // count is 3. A negative frame count gives 0.
    const size_t count = std::min(list.size(), static_cast<size_t>(std::max(0, frameCount)));
    // Preallocates the array part for exactly `count` entries.
    lua_createtable(state, static_cast<int>(count), 0);
    const int table = lua_gettop(state);
    for (size_t i = 0; i < count; ++i) {
        push(state, list[i]);
        // Lua keys start at 1, so entry i goes under i + 1.
        lua_rawseti(state, table, static_cast<int>(i) + 1);
    }
    return 1;
}

int GetCurrentCircles(DynamicObject& object, lua_State* state)
{
    return PushCurrentShapes(state, object, object.GetCurrentCircles(), object.FrameCircleCount(), &LuaPushCircle2D);
}

int GetCurrentLineSegments(DynamicObject& object, lua_State* state)
{
    return PushCurrentShapes(state, object, object.GetCurrentLineSegments(), object.FrameLineSegmentCount(),
                             &LuaPushLineSegment2D);
}

int GetCurrentHotSpots(DynamicObject& object, lua_State* state)
{
    // Pushes every entry of currentHotSpots, so the table's length is the list's length. A table
    // is pushed even when there is no current frame.
    lua_newtable(state);
    const int table = lua_gettop(state);
    for (size_t k = 0; k < object.currentHotSpots.size(); ++k) {
        LuaPushPoint2D(state, object.currentHotSpots[k].x, object.currentHotSpots[k].y);
        lua_rawseti(state, table, static_cast<int>(k) + 1);
    }
    return 1;
}

// The names scripts call. The null pair ends the list.
const ScriptFunction<DynamicObject> kDynamicObjectFunctions[] = {
    {"SetZCollision", &SetZCollision},
    {"SetPosition", &SetPosition},
    {"SetOldPosition", &SetOldPosition},
    {"SetOrientation", &SetOrientation},
    {"SetOldOrientation", &SetOldOrientation},
    {"SetUpdateOnIdle", &SetUpdateOnIdle},
    {"AddCollisionData", &AddCollisionData},
    {"SetBoundingRectangle", &SetBoundingRectangle},
    {"SetCollisionType", &SetCollisionType},
    {"SetCanCollid", &SetCanCollid},
    {"SetCollisionActor", &SetCollisionActor},
    {"SetCurrentCollisionFrame", &SetCurrentCollisionFrame},
    {"SetCollisionThickness", &SetCollisionThickness},
    {"SetBoundingRectangleCheckingTileMap", &SetBoundingRectangleCheckingTileMap},
    {"GetCurrentHotSpot", &GetCurrentHotSpot},
    {"GetBoundingRectangle", &GetBoundingRectangle},
    {"GetBoundingRectangleCheckingTileMap", &GetBoundingRectangleCheckingTileMap},
    {"GetCanCollid", &GetCanCollid},
    {"GetCircles", &GetCircles},
    {"GetCurrentBoundingRectangle", &GetCurrentBoundingRectangle},
    {"GetCurrentCircles", &GetCurrentCircles},
    {"GetCurrentHotSpots", &GetCurrentHotSpots},
    {"GetCurrentLineSegments", &GetCurrentLineSegments},
    {"GetHotSpots", &GetHotSpots},
    {"GetLineSegments", &GetLineSegments},
    {nullptr, nullptr},
};

} // namespace

void DynamicObject::RegisterScript(lua_State* state)
{
    // Uses the same class name PushToScript gives its userdata.
    RegisterScriptClass(state, "DynamicObject", kDynamicObjectFunctions);
}

} // namespace Collision2D
