#include "script/Lua_Values.h"

#include "core/Core_Object.h"
#include "script/Lua_Binding.h"

#include <lua.hpp>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {
int AbsoluteIndex(lua_State* state, int index)
{
    // Pseudo-indices (registry, globals, upvalues) are below LUA_REGISTRYINDEX and stay.
    if (index < 0 && index > LUA_REGISTRYINDEX)
        return lua_gettop(state) + index + 1;
    return index;
}

float NumberField(lua_State* state, int table, const char* name)
{
    lua_getfield(state, table, name);
    if (lua_type(state, -1) != LUA_TNUMBER)
        luaL_error(state, "field '%s' must be a number", name);
    const auto value = static_cast<float>(lua_tonumber(state, -1));
    lua_pop(state, 1);
    return value;
}

Math::Vector2D GetXY(lua_State* state, int index)
{
    index = AbsoluteIndex(state, index);
    if (!lua_istable(state, index))
        return Math::Vector2D(0.0f, 0.0f);
    const float x = NumberField(state, index, "X");
    const float y = NumberField(state, index, "Y");
    return Math::Vector2D(x, y);
}

void SetNumber(lua_State* state, int table, const char* name, float value)
{
    lua_pushnumber(state, value);
    lua_setfield(state, table, name);
}

// Calls the global constructor for one result; a plain table marked with className takes
// its place when there is no usable result.
int PushConstructed(lua_State* state, const char* constructor, const char* className)
{
    lua_checkstack(state, 4);
    lua_getglobal(state, constructor);
    if (lua_pcall(state, 0, 1, 0) != 0 || !lua_istable(state, -1)) {
        lua_pop(state, 1);
        lua_newtable(state);
        lua_pushstring(state, className);
        lua_setfield(state, -2, "className");
    }
    return lua_gettop(state);
}

// A script number as an integer, saturated instead of undefined when out of range.
std::int32_t ToInt32(lua_Number value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<std::int32_t>(value);
}

bool ClassNameIs(lua_State* state, int table, const char* name)
{
    lua_getfield(state, table, "className");
    const bool match = lua_type(state, -1) == LUA_TSTRING && std::strcmp(lua_tostring(state, -1), name) == 0;
    lua_pop(state, 1);
    return match;
}

float LooseNumberField(lua_State* state, int table, const char* name)
{
    lua_getfield(state, table, name);
    const auto value = static_cast<float>(lua_tonumber(state, -1));
    lua_pop(state, 1);
    return value;
}
} // namespace

Math::Vector2D LuaGetVector2D(lua_State* state, int index)
{
    return GetXY(state, index);
}

Math::Vector2D LuaGetPoint2D(lua_State* state, int index)
{
    return GetXY(state, index);
}

void LuaGetColor(lua_State* state, int index, float& r, float& g, float& b, float& a)
{
    if (index < 0)
        index = index == INT_MIN ? 0 : -index;
    if (index == 0 || index > lua_gettop(state) || !lua_istable(state, index)) {
        r = g = b = 0.0f;
        a = 1.0f;
        return;
    }
    r = NumberField(state, index, "R");
    g = NumberField(state, index, "G");
    b = NumberField(state, index, "B");
    a = NumberField(state, index, "A");
}

std::int32_t LuaGetInt32(lua_State* state, int index)
{
    return ToInt32(lua_tonumber(state, index));
}

std::int32_t LuaGetRoundedInt32(lua_State* state, int index)
{
    return ToInt32(std::round(lua_tonumber(state, index)));
}

int LuaPushVector2D(lua_State* state, float x, float y)
{
    const int table = PushConstructed(state, "CreateVector", "Vector2D");
    SetNumber(state, table, "X", x);
    SetNumber(state, table, "Y", y);
    return table;
}

int LuaPushPoint2D(lua_State* state, float x, float y)
{
    const int table = PushConstructed(state, "CreatePoint", "Point2D");
    SetNumber(state, table, "X", x);
    SetNumber(state, table, "Y", y);
    return table;
}

int LuaPushColor(lua_State* state, float r, float g, float b, float a)
{
    const int table = PushConstructed(state, "CreateColor", "Color");
    SetNumber(state, table, "R", r);
    SetNumber(state, table, "G", g);
    SetNumber(state, table, "B", b);
    SetNumber(state, table, "A", a);
    return table;
}

int LuaCopyValues(lua_State* from, lua_State* to, int skip, int count)
{
    const int top = lua_gettop(from);
    lua_checkstack(to, top + 1);
    lua_checkstack(from, 2);
    if (skip != 0 && top <= 1)
        return 0;
    int first = 1;
    int last = 0;
    if (skip != 0) {
        first = skip + 2;
        last = top;
    } else if (count != 0 && count < top) {
        first = top - count + 1;
        last = top;
    } else {
        first = 1;
        last = count < top ? count : top; // never past the top of the source
    }

    int copied = 0;
    for (int i = first; i <= last; ++i) {
        switch (lua_type(from, i)) {
        case LUA_TNIL:
            lua_pushnil(to);
            break;
        case LUA_TBOOLEAN:
            lua_pushboolean(to, lua_toboolean(from, i));
            break;
        case LUA_TLIGHTUSERDATA:
            lua_pushlightuserdata(to, lua_touserdata(from, i));
            break;
        case LUA_TNUMBER:
            lua_pushnumber(to, lua_tonumber(from, i));
            break;
        case LUA_TSTRING: {
            size_t length = 0;
            const char* text = lua_tolstring(from, i, &length);
            lua_pushlstring(to, text, length);
            break;
        }
        case LUA_TTABLE:
            if (ClassNameIs(from, i, "Point2D"))
                LuaPushPoint2D(to, LooseNumberField(from, i, "X"), LooseNumberField(from, i, "Y"));
            else if (ClassNameIs(from, i, "Vector2D"))
                LuaPushVector2D(to, LooseNumberField(from, i, "X"), LooseNumberField(from, i, "Y"));
            else if (ClassNameIs(from, i, "Color"))
                LuaPushColor(to, LooseNumberField(from, i, "R"), LooseNumberField(from, i, "G"),
                             LooseNumberField(from, i, "B"), LooseNumberField(from, i, "A"));
            else
                lua_pushnil(to); // counted like every value: the count stays the number pushed
            break;
        case LUA_TUSERDATA: {
            // A destroyed object or a userdata that is not ours arrives as nil, in its place.
            Core::Base* object = ScriptBinding::ObjectAt(from, i);
            if (object == nullptr || object->PushToScript(to) == 0)
                lua_pushnil(to);
            break;
        }
        default: // functions and threads stay behind
            continue;
        }
        ++copied;
    }
    return copied;
}

int LuaGetFloat(lua_State* state, void* field)
{
    lua_pushnumber(state, *static_cast<float*>(field));
    return 1;
}

int LuaSetFloat(lua_State* state, void* field)
{
    *static_cast<float*>(field) = static_cast<float>(luaL_checknumber(state, 3));
    return 0;
}

int LuaGetByte(lua_State* state, void* field)
{
    lua_pushnumber(state, *static_cast<unsigned char*>(field));
    return 1;
}

int LuaSetByte(lua_State* state, void* field)
{
    *static_cast<unsigned char*>(field) = static_cast<unsigned char>(ToInt32(luaL_checknumber(state, 3)));
    return 0;
}

int LuaGetBool(lua_State* state, void* field)
{
    lua_pushboolean(state, *static_cast<bool*>(field) ? 1 : 0);
    return 1;
}

int LuaSetBool(lua_State* state, void* field)
{
    *static_cast<bool*>(field) = lua_toboolean(state, 3) != 0;
    return 0;
}

int LuaGetInt(lua_State* state, void* field)
{
    lua_pushinteger(state, *static_cast<std::int32_t*>(field));
    return 1;
}

int LuaSetInt(lua_State* state, void* field)
{
    *static_cast<std::int32_t*>(field) = ToInt32(luaL_checknumber(state, 3));
    return 0;
}
