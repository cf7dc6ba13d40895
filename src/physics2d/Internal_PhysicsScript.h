#pragma once
// What the physics tables share: the argument count rule, numbers and identifiers, booleans
// answered as the numbers 0 and 1, and points, vectors and matrices through the script's own
// constructors.
#include <cmath>
#include <cstdint>
#include <limits>

#include <lua.hpp>

#include "core/Core_Object.h"
#include "math/Math_Matrix3.h"
#include "script/Lua_Values.h"

namespace Physics2D {
namespace Script {

inline bool Has(lua_State* s, int count)
{
    return lua_gettop(s) >= count;
}

inline float Float(lua_State* s, int index)
{
    return static_cast<float>(lua_tonumber(s, index));
}

// An identifier: the number to the nearest integer, saturated; NaN gives 0.
inline int Id(lua_State* s, int index)
{
    return LuaGetRoundedInt32(s, index);
}

inline int PushFlag(lua_State* s, bool value)
{
    lua_pushnumber(s, value ? 1 : 0);
    return 1;
}

inline int PushNumber(lua_State* s, double value)
{
    lua_pushnumber(s, value);
    return 1;
}

// The object through its own PushToScript; nil for null.
inline int PushObject(lua_State* s, Core::Base* object)
{
    if (object == nullptr || object->PushToScript(s) != 1)
        lua_pushnil(s);
    return 1;
}

// A table from the script's "CreateMatrix" (a plain table without one) with Ma00 .. Ma22.
inline int PushMatrix(lua_State* s, const Math::Matrix3& matrix)
{
    lua_getglobal(s, "CreateMatrix");
    if (!lua_isfunction(s, -1) || lua_pcall(s, 0, 1, 0) != 0 || !lua_istable(s, -1)) {
        lua_pop(s, 1);
        lua_createtable(s, 0, 10);
        lua_pushliteral(s, "Matrix");
        lua_setfield(s, -2, "className");
    }
    static const char* const kNames[9] = {"Ma00", "Ma01", "Ma02", "Ma10", "Ma11", "Ma12", "Ma20", "Ma21", "Ma22"};
    for (int i = 0; i < 9; ++i) {
        lua_pushnumber(s, matrix.m[i]);
        lua_setfield(s, -2, kNames[i]);
    }
    return 1;
}

// Sets the "X" and "Y" fields of the table at index (a vector the caller asked to be filled).
inline void FillVector(lua_State* s, int index, const Math::Vector2D& v)
{
    lua_pushnumber(s, v.x);
    lua_setfield(s, index, "X");
    lua_pushnumber(s, v.y);
    lua_setfield(s, index, "Y");
}

} // namespace Script
} // namespace Physics2D
