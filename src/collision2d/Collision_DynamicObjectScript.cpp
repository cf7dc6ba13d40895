// Script face of DynamicObject. Setters take their arguments from stack position 1 and do
// nothing when given too few; getters push their answer.
#include "collision2d/Collision_DynamicObject.h"

#include "script/Lua_Binding.h"
#include "script/Lua_Values.h"

namespace Collision2D {

namespace {

bool Has(lua_State* state, int count) { return lua_gettop(state) >= count; }

// A new table, keys 1, 2, ..., of the shapes pushed by their own PushToScript; null
// entries are skipped.
template <class Shape>
int PushShapeTable(lua_State* state, const std::vector<Shape*>& shapes)
{
    lua_newtable(state);
    int key = 1;
    for (Shape* s : shapes) {
        if (!s) continue;
        s->PushToScript(state);
        lua_rawseti(state, -2, key++);
    }
    return 1;
}

}  // namespace

int DynamicObject::ScriptSetZCollision(lua_State* state)
{
    // The script's number becomes a byte first: 300 is stored as 44.
    if (Has(state, 1)) SetZCollision(static_cast<uint8_t>(static_cast<uint32_t>(LuaGetInt32(state, 1)) & 0xFFu));
    return 0;
}

int DynamicObject::ScriptSetPosition(lua_State* state)
{
    if (Has(state, 1)) SetPosition(LuaGetPoint2D(state, lua_gettop(state)));
    return 0;
}

int DynamicObject::ScriptSetOldPosition(lua_State* state)
{
    if (Has(state, 1)) SetOldPosition(LuaGetPoint2D(state, lua_gettop(state)));
    return 0;
}

int DynamicObject::ScriptSetOrientation(lua_State* state)
{
    if (Has(state, 1)) orientation = static_cast<float>(lua_tonumber(state, 1));
    return 0;
}

int DynamicObject::ScriptSetOldOrientation(lua_State* state)
{
    if (Has(state, 1)) oldOrientation = static_cast<float>(lua_tonumber(state, 1));
    return 0;
}

int DynamicObject::ScriptSetUpdateOnIdle(lua_State* state)
{
    if (Has(state, 1)) SetUpdateOnIdle(lua_toboolean(state, 1) != 0);
    return 0;
}

int DynamicObject::ScriptAddCollisionData(lua_State* state)
{
    if (!Has(state, 1)) return 0;
    CollisionActor* actor = ScriptBinding::ObjectArgument<CollisionActor>(state, 1);
    if (!actor) return 0;
    SetCollisionActor(actor, Has(state, 2) ? LuaGetInt32(state, 2) : 0, Has(state, 3) ? LuaGetInt32(state, 3) : 0);
    return 0;
}

int DynamicObject::ScriptSetBoundingRectangle(lua_State* state)
{
    const int count = lua_gettop(state);
    const OrvRect* rect = count >= 1 ? ScriptBinding::ObjectArgument<OrvRect>(state, 1) : nullptr;
    if (!rect || !currentCollisionFrame) return 0;
    currentCollisionFrame->SetBoundingRectangle(*rect, count == 1 ? true : lua_toboolean(state, 2) != 0);
    return 0;
}

int DynamicObject::ScriptSetCollisionType(lua_State* state)
{
    if (Has(state, 1)) collisionType = lua_toboolean(state, 1) ? 1 : 0;
    return 0;
}

int DynamicObject::ScriptSetCanCollid(lua_State* state)
{
    if (Has(state, 2)) SetCanCollid(LuaGetInt32(state, 1), lua_toboolean(state, 2) != 0);
    return 0;
}

int DynamicObject::ScriptSetCollisionActor(lua_State* state)
{
    if (!Has(state, 3)) return 0;
    CollisionActor* actor = ScriptBinding::ObjectArgument<CollisionActor>(state, 1);
    if (actor) ReplaceCollisionActor(actor, LuaGetInt32(state, 2), LuaGetInt32(state, 3));
    return 0;
}

int DynamicObject::ScriptSetCurrentCollisionFrame(lua_State* state)
{
    if (Has(state, 4))
        SetCurrentCollisionFrame(LuaGetInt32(state, 1), LuaGetInt32(state, 2), lua_toboolean(state, 3) != 0,
                                 lua_toboolean(state, 4) != 0);
    return 0;
}

int DynamicObject::ScriptSetCollisionThickness(lua_State* state)
{
    if (Has(state, 1)) collisionThickness = static_cast<float>(lua_tonumber(state, 1));
    return 0;
}

int DynamicObject::ScriptSetBoundingRectangleCheckingTileMap(lua_State* state)
{
    if (Has(state, 1)) SetBoundingRectangleCheckingTileMap(lua_toboolean(state, 1) != 0);
    return 0;
}

int DynamicObject::ScriptGetCurrentHotSpot(lua_State* state)
{
    if (!Has(state, 1)) return 0;
    const Math::Vector2D p = GetCurrentHotSpot(LuaGetInt32(state, 1));
    LuaPushPoint2D(state, p.x, p.y);
    return 1;
}

// The rectangle getters hand out the object's own rectangle: the script reads its values
// (and the userdata holds no copy that would need freeing).
int DynamicObject::ScriptGetBoundingRectangle(lua_State* state) { return boundingRectangle.PushToScript(state); }

int DynamicObject::ScriptGetCurrentBoundingRectangle(lua_State* state)
{
    return currentBoundingRectangle.PushToScript(state);
}

int DynamicObject::ScriptGetBoundingRectangleCheckingTileMap(lua_State* state)
{
    lua_pushboolean(state, boundingRectangleCheckingTileMap != 0);
    return 1;
}

int DynamicObject::ScriptGetCanCollid(lua_State* state)
{
    if (!Has(state, 1)) return 0;
    lua_pushboolean(state, GetCanCollid(LuaGetInt32(state, 1)));
    return 1;
}

int DynamicObject::ScriptGetCircles(lua_State* state) { return PushShapeTable(state, GetCircles()); }
int DynamicObject::ScriptGetLineSegments(lua_State* state) { return PushShapeTable(state, GetLineSegments()); }
int DynamicObject::ScriptGetHotSpots(lua_State* state) { return PushShapeTable(state, GetHotSpots()); }

int DynamicObject::ScriptGetCurrentHotSpots(lua_State* state)
{
    lua_newtable(state);
    const int table = lua_gettop(state);
    for (size_t k = 0; k < currentHotSpots.size(); ++k) {
        LuaPushPoint2D(state, currentHotSpots[k].x, currentHotSpots[k].y);
        lua_rawseti(state, table, static_cast<int>(k) + 1);
    }
    return 1;
}

void DynamicObject::RegisterScript(lua_State* state)
{
    static const ScriptMethod<DynamicObject> kMethods[] = {
        {"SetZCollision", &DynamicObject::ScriptSetZCollision},
        {"SetPosition", &DynamicObject::ScriptSetPosition},
        {"SetOldPosition", &DynamicObject::ScriptSetOldPosition},
        {"SetOrientation", &DynamicObject::ScriptSetOrientation},
        {"SetOldOrientation", &DynamicObject::ScriptSetOldOrientation},
        {"SetUpdateOnIdle", &DynamicObject::ScriptSetUpdateOnIdle},
        {"AddCollisionData", &DynamicObject::ScriptAddCollisionData},
        {"SetBoundingRectangle", &DynamicObject::ScriptSetBoundingRectangle},
        {"SetCollisionType", &DynamicObject::ScriptSetCollisionType},
        {"SetCanCollid", &DynamicObject::ScriptSetCanCollid},
        {"SetCollisionActor", &DynamicObject::ScriptSetCollisionActor},
        {"SetCurrentCollisionFrame", &DynamicObject::ScriptSetCurrentCollisionFrame},
        {"SetCollisionThickness", &DynamicObject::ScriptSetCollisionThickness},
        {"SetBoundingRectangleCheckingTileMap", &DynamicObject::ScriptSetBoundingRectangleCheckingTileMap},
        {"GetCurrentHotSpot", &DynamicObject::ScriptGetCurrentHotSpot},
        {"GetBoundingRectangle", &DynamicObject::ScriptGetBoundingRectangle},
        {"GetBoundingRectangleCheckingTileMap", &DynamicObject::ScriptGetBoundingRectangleCheckingTileMap},
        {"GetCanCollid", &DynamicObject::ScriptGetCanCollid},
        {"GetCircles", &DynamicObject::ScriptGetCircles},
        {"GetCurrentBoundingRectangle", &DynamicObject::ScriptGetCurrentBoundingRectangle},
        {"GetCurrentHotSpots", &DynamicObject::ScriptGetCurrentHotSpots},
        {"GetHotSpots", &DynamicObject::ScriptGetHotSpots},
        {"GetLineSegments", &DynamicObject::ScriptGetLineSegments},
        {nullptr, nullptr},
    };
    RegisterScriptClass(state, "DynamicObject", kMethods);
}

}  // namespace Collision2D
