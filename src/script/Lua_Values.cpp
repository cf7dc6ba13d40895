/*
 * Converts between engine values and Lua stack values. It reads points, vectors and colours out of
 * script tables by their numeric fields, and builds them through the script's global constructors.
 * It also copies values between two Lua states in two halves: LuaReadValue fills a LuaCopiedValue
 * from the source, LuaPushValue recreates it on the target, and LuaCopyValues picks the source
 * positions and adds up what was pushed. Integer reads share one saturating conversion, and the
 * typed accessors read or write a raw field pointer, with setters taking the value at stack
 * position 3.
 */
#include "script/Lua_Values.h"

#include "core/Core_Object.h"
#include "script/Lua_Binding.h"
#include "script/Lua_ScriptEngine.h"

#include <lua.hpp>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {
// Makes a relative index positive so that it still names the same slot after later pushes: with
// top 5, index -2 becomes 5 - 2 + 1 = 4.
int AbsoluteIndex(lua_State* state, int index)
{
    // Pseudo-indices (registry, globals, upvalues) are below LUA_REGISTRYINDEX and stay.
    if (index < 0 && index > LUA_REGISTRYINDEX)
        return lua_gettop(state) + index + 1;
    return index;
}

// Pushes the field and converts it to float, then pops it, leaving the stack as it was; a
// non-number raises a script error through luaL_error, which does not return.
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
    // Made absolute first, because each NumberField call pushes a value and would shift a relative
    // index.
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
    // NaN is checked first because it fails every comparison and would reach the cast below.
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return 2147483647;
    // The lower bound is written as -2147483647 - 1 because 2147483648 is not an int literal;
    // -1e10 becomes this minimum.
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<std::int32_t>(value);
}

bool ClassNameIs(lua_State* state, int table, const char* name)
{
    // Only a string className can match; a number or a missing field never does.
    lua_getfield(state, table, "className");
    const bool match = lua_type(state, -1) == LUA_TSTRING && std::strcmp(lua_tostring(state, -1), name) == 0;
    lua_pop(state, 1);
    return match;
}

// Unlike NumberField, this gives 0 for a missing or non-numeric field instead of an error.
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
    // INT_MIN cannot be negated, so it maps to 0, which the next check treats as not a table. For
    // example, -3 is read as position 3.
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

// Truncates toward zero before saturating: -2.7 gives -2.
std::int32_t LuaGetInt32(lua_State* state, int index)
{
    return ToInt32(lua_tonumber(state, index));
}

std::int32_t LuaGetRoundedInt32(lua_State* state, int index)
{
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    return ToInt32(std::round(lua_tonumber(state, index)));
}

int LuaPushVector2D(lua_State* state, float x, float y)
{
    // The returned index is absolute, so the pushes inside SetNumber do not move it.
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

void LuaReadValue(lua_State* from, int index, LuaCopiedValue& value)
{
    // The reset keeps fields from an earlier value from carrying over; index is kept for the
    // userdata look-up at push time.
    value = LuaCopiedValue {};
    value.type = lua_type(from, index);
    value.index = index;
    switch (value.type) {
    case LUA_TNIL:
        break;
    case LUA_TBOOLEAN:
        // Booleans travel as 0 or 1 in number.
        value.number = lua_toboolean(from, index);
        break;
    case LUA_TLIGHTUSERDATA:
        value.pointer = lua_touserdata(from, index);
        break;
    case LUA_TNUMBER:
        value.number = lua_tonumber(from, index);
        break;
    case LUA_TSTRING:
        // Points into the source's string, so it is only good while that value stays on from's
        // stack.
        value.text = lua_tolstring(from, index, &value.length);
        break;
    case LUA_TTABLE:
        // Point2D gives shape 1 and Vector2D gives shape 2; a table with any other className keeps
        // shape 0.
        if (ClassNameIs(from, index, "Point2D") || ClassNameIs(from, index, "Vector2D")) {
            value.shape = ClassNameIs(from, index, "Point2D") ? 1 : 2;
            value.fields[0] = LooseNumberField(from, index, "X");
            value.fields[1] = LooseNumberField(from, index, "Y");
        } else if (ClassNameIs(from, index, "Color")) {
            value.shape = 3;
            value.fields[0] = LooseNumberField(from, index, "R");
            value.fields[1] = LooseNumberField(from, index, "G");
            value.fields[2] = LooseNumberField(from, index, "B");
            value.fields[3] = LooseNumberField(from, index, "A");
        }
        break;
    // Only the type and index are kept here; the object is found when the value is pushed.
    case LUA_TUSERDATA:
        break;
    default: // functions and threads stay behind
        // Type -1 makes LuaPushValue return 0, so these values are neither pushed nor counted.
        value.type = -1;
        break;
    }
}

int LuaPushValue(lua_State* from, lua_State* to, const LuaCopiedValue& value)
{
    switch (value.type) {
    case LUA_TNIL:
        lua_pushnil(to);
        return 1;
    case LUA_TBOOLEAN:
        lua_pushboolean(to, value.number != 0.0);
        return 1;
    case LUA_TLIGHTUSERDATA:
        lua_pushlightuserdata(to, value.pointer);
        return 1;
    case LUA_TNUMBER:
        lua_pushnumber(to, value.number);
        return 1;
    case LUA_TSTRING:
        lua_pushlstring(to, value.text, value.length);
        return 1;
    case LUA_TTABLE:
        // Rebuilt in the target state by the target's own constructors, from the saved floats.
        if (value.shape == 1)
            LuaPushPoint2D(to, value.fields[0], value.fields[1]);
        else if (value.shape == 2)
            LuaPushVector2D(to, value.fields[0], value.fields[1]);
        else if (value.shape == 3)
            LuaPushColor(to, value.fields[0], value.fields[1], value.fields[2], value.fields[3]);
        else
            lua_pushnil(to); // counted like every value: the count stays the number pushed
        return 1;
    case LUA_TUSERDATA: {
        // Looked up only now: the target's constructors, run for the values before this
        // one, may have ended the object. A destroyed object or a userdata that is not ours
        // arrives as nil, in its place.
        const bool capped = ScriptEngine::MemoryCapEnforced();
        ScriptEngine::EnforceMemoryCap(false); // the look-up may grow from's stack
        Core::Base* object = ScriptBinding::ObjectAt(from, value.index);
        ScriptEngine::EnforceMemoryCap(capped);
        // A zero from PushToScript counts as nothing pushed, so nil keeps the slot.
        if (object == nullptr || object->PushToScript(to) == 0)
            lua_pushnil(to);
        return 1;
    }
    default:
        return 0;
    }
}

int LuaCopyValues(lua_State* from, lua_State* to, int skip, int count)
{
    const int top = lua_gettop(from);
    // Leaves room on the target for every source value plus one; the source gets 2 slots for the
    // field reads.
    lua_checkstack(to, top + 1);
    lua_checkstack(from, 2);
    if (skip != 0 && top <= 1)
        return 0;
    int first = 1;
    int last = 0;
    if (skip != 0) {
        // With skip 1 and top 5, positions 3 to 5 are copied; a start above the top copies
        // nothing.
        first = skip + 2;
        last = top;
    } else if (count != 0 && count < top) {
        // With count 2 and top 5, positions 4 and 5 are copied.
        first = top - count + 1;
        last = top;
    } else {
        first = 1;
        // Count 0 copies nothing; count 7 with top 5 copies positions 1 to 5.
        last = count < top ? count : top; // never past the top of the source
    }

    int copied = 0;
    // Each value is read and pushed before the next is read, so a target constructor runs between
    // two reads.
    for (int i = first; i <= last; ++i) {
        LuaCopiedValue value;
        LuaReadValue(from, i, value);
        copied += LuaPushValue(from, to, value);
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
    // The int32 field is pushed as a Lua integer.
    lua_pushinteger(state, *static_cast<std::int32_t*>(field));
    return 1;
}

int LuaSetInt(lua_State* state, void* field)
{
    *static_cast<std::int32_t*>(field) = ToInt32(luaL_checknumber(state, 3));
    return 0;
}
