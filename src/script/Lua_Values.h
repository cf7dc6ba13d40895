// The value conversions: LuaGet*/LuaPush* for points, vectors and colours, LuaCopyValues, field accessors.
#pragma once

// Engine values in scripts. Points, vectors and colours are script tables made by the
// script's own global constructors ("CreatePoint", "CreateVector", "CreateColor") and
// marked by their "className" field ("Point2D", "Vector2D", "Color"). Stack indices may
// be negative (counted from the top).

#include "math/Math_Vector2D.h"

#include <cstddef>
#include <cstdint>

struct lua_State;

// The "X" and "Y" fields of the table at index (each must be a number: anything else is a
// script error); (0, 0) for anything but a table.
Math::Vector2D LuaGetVector2D(lua_State* state, int index);
Math::Vector2D LuaGetPoint2D(lua_State* state, int index);
// "R", "G", "B", "A" of the table at index; (0, 0, 0, 1) for anything but a table. Unlike
// the other readers, a negative index is taken as its absolute value: -2 is position 2.
void LuaGetColor(lua_State* state, int index, float& r, float& g, float& b, float& a);
// The number at index truncated toward zero and saturated to the int32 range, where a
// plain conversion would be undefined; NaN and non-numbers give 0.
std::int32_t LuaGetInt32(lua_State* state, int index);
// The same, rounded to the nearest integer (halves away from zero) instead of truncated:
// how methods read indices, identifiers and counts.
std::int32_t LuaGetRoundedInt32(lua_State* state, int index);

// Calls the script's constructor, sets the fields of the table it returns and leaves the
// table on the stack; returns its (absolute) index. When the constructor is missing, fails
// or returns no table, a plain table marked with the className stands in for it.
int LuaPushVector2D(lua_State* state, float x, float y);
int LuaPushPoint2D(lua_State* state, float x, float y);
int LuaPushColor(lua_State* state, float r, float g, float b, float a);

// Copies values from one state's stack to another's and returns how many it copied.
// skip != 0: positions skip + 2 to the top (nothing when the source holds one value or
// none); else count != 0 and below the top: the last count values; else positions 1 to
// count. Nil, booleans, light userdata, numbers and strings copy as they are; point,
// vector and colour tables are rebuilt through the target's constructors; engine objects
// are pushed again through their PushToScript; other tables, destroyed objects and other
// userdata arrive as nil and are counted, so that the count always equals the number of
// values pushed (callers pass it on as an argument or result count); functions and
// threads are skipped and not counted.
int LuaCopyValues(lua_State* from, lua_State* to, int skip, int count);

// One value of LuaCopyValues between its two halves, so that each half can run inside its
// own state's protected call. Strings point into the source's stack: the source value
// must stay there until the value is pushed.
struct LuaCopiedValue {
    int type = -1; // the source's LUA_T* type; -1: a value that stays behind
    int shape = 0; // tables: 1 point, 2 vector, 3 colour, 0 anything else (arrives as nil)
    double number = 0.0;
    const char* text = nullptr;
    std::size_t length = 0;
    float fields[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    void* pointer = nullptr;
    int index = 0; // userdata: the position in the source's stack, for its object
};
// Reads the value at index of from (a table's fields may run from's code).
void LuaReadValue(lua_State* from, int index, LuaCopiedValue& value);
// Pushes the value read from `from` on to: answers 1, or 0 for a value that stays behind.
int LuaPushValue(lua_State* from, lua_State* to, const LuaCopiedValue& value);

// Typed field accessors for binding-table fields. Getters push the field and return 1;
// setters read the value at stack position 3 and return 0.
int LuaGetFloat(lua_State* state, void* field);
int LuaSetFloat(lua_State* state, void* field);
int LuaGetByte(lua_State* state, void* field);
int LuaSetByte(lua_State* state, void* field);
int LuaGetBool(lua_State* state, void* field);
int LuaSetBool(lua_State* state, void* field);
int LuaGetInt(lua_State* state, void* field);
int LuaSetInt(lua_State* state, void* field);
