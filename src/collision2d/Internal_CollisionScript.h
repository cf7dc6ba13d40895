#pragma once
// What the collision tables share: the argument count rule, identifiers and layer numbers
// checked before they reach the engine, byte flags as booleans, shape lists as tables and
// rectangles as copies the script owns.
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <lua.hpp>

#include "collision2d/Collision_Id.h"
#include "collision2d/Collision_Rect.h"
#include "math/Math_Circle2D.h"
#include "math/Math_LineSegment2D.h"
#include "script/Lua_OwnedCopy.h"

namespace Collision2D {
namespace Script {

// A shape a script hands over is taken only when every number in it is finite and a
// circle's radius is not negative.
inline bool Sound(const Math::Circle2D& c)
{
    return std::isfinite(c.center.x) && std::isfinite(c.center.y) && std::isfinite(c.radius) && c.radius >= 0.0f;
}

inline bool Sound(const Math::LineSegment2D& l)
{
    return std::isfinite(l.pointA.x) && std::isfinite(l.pointA.y) && std::isfinite(l.pointB.x) &&
        std::isfinite(l.pointB.y);
}

inline bool Has(lua_State* s, int count)
{
    return lua_gettop(s) >= count;
}

// A finite number that a 32-bit integer holds, truncated; false for anything else (a
// string, NaN, 1e12), which the caller then ignores rather than wrapping it into some
// other object's identifier.
inline bool Int32Argument(lua_State* s, int index, int32_t& out)
{
    if (lua_type(s, index) != LUA_TNUMBER)
        return false;
    const double value = lua_tonumber(s, index);
    if (!std::isfinite(value) || value < -2147483648.0 || value >= 2147483648.0)
        return false;
    out = static_cast<int32_t>(value);
    return true;
}

// A collision group from a script number: its low byte (300 is group 44), as the
// objects' own tables take it.
inline bool GroupArgument(lua_State* s, int index, uint8_t& out)
{
    int32_t value = 0;
    if (!Int32Argument(s, index, value))
        return false;
    out = static_cast<uint8_t>(static_cast<uint32_t>(value) & 0xFFu);
    return true;
}

inline float Float(lua_State* s, int index)
{
    return static_cast<float>(lua_tonumber(s, index));
}

inline int PushBool(lua_State* s, bool value)
{
    lua_pushboolean(s, value ? 1 : 0);
    return 1;
}

inline int PushNumber(lua_State* s, double value)
{
    lua_pushnumber(s, value);
    return 1;
}

// A copy of the rectangle that lives as long as the script's userdata.
inline int PushRectangleCopy(lua_State* s, const OrvRect& rect)
{
    return LuaPushOwnedCopy(s, std::unique_ptr<Core::Base>(new OrvRect(rect)));
}

// A new table, keys 1, 2, ..., of the engine's shapes pushed by their own PushToScript:
// handles that stand for nothing once the engine deletes the shape. Empty slots are
// skipped.
template <class Shape> int PushShapeTable(lua_State* s, const std::vector<Shape*>& shapes)
{
    lua_createtable(s, static_cast<int>(shapes.size()), 0);
    int key = 1;
    for (Shape* shape : shapes) {
        if (shape == nullptr || !lua_checkstack(s, 4))
            continue;
        if (shape->PushToScript(s) == 1)
            lua_rawseti(s, -2, key++);
    }
    return 1;
}

// Field accessors for the one-byte flags (isUsed, isActivated): read as booleans, stored
// as 0 or 1.
inline int GetByteFlag(lua_State* s, void* field)
{
    lua_pushboolean(s, *static_cast<const uint8_t*>(field) != 0);
    return 1;
}

inline int SetByteFlag(lua_State* s, void* field)
{
    *static_cast<uint8_t*>(field) = lua_toboolean(s, 3) ? 1 : 0;
    return 0;
}

inline int GetInt32Field(lua_State* s, void* field)
{
    lua_pushnumber(s, *static_cast<const int32_t*>(field));
    return 1;
}

} // namespace Script
} // namespace Collision2D
