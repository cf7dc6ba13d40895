#pragma once
// The argument and result conventions every framework script method follows, in one place:
// a method that needs n arguments does nothing and answers nothing when fewer are given;
// numbers that name an index, an identifier or a count are taken to the nearest integer
// and range-checked by the caller; booleans go out as booleans; a missing object as nil.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <lua.hpp>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "engine/scene/Engine_ResourcePath.h"
#include "framework/Internal_KindsServices.h"
#include "renderer/Renderer_Color.h"
#include "script/Lua_Values.h"

namespace Orvane {
namespace ScriptArguments {

inline bool Has(lua_State* state, int count)
{
    return lua_gettop(state) >= count;
}

// The number at `index` to the nearest integer (halves away from zero), saturated to the
// int32 range; NaN and non-numbers give 0.
inline int32_t Index(lua_State* state, int index)
{
    return LuaGetRoundedInt32(state, index);
}

// An identifier or count that must not be negative: false for anything below 0.
inline bool Unsigned(lua_State* state, int index, uint32_t& out)
{
    const int32_t value = Index(state, index);
    if (value < 0)
        return false;
    out = static_cast<uint32_t>(value);
    return true;
}

inline float Float(lua_State* state, int index)
{
    return static_cast<float>(lua_tonumber(state, index));
}

inline bool Bool(lua_State* state, int index)
{
    return lua_toboolean(state, index) != 0;
}

// The string at `index` (numbers convert as the interpreter converts them); empty for
// anything else.
inline Core::String String(lua_State* state, int index)
{
    std::size_t length = 0;
    const char* text = lua_type(state, index) == LUA_TSTRING || lua_type(state, index) == LUA_TNUMBER
        ? lua_tolstring(state, index, &length)
        : nullptr;
    return text != nullptr ? Core::String(text, length) : Core::String();
}

inline bool IsString(lua_State* state, int index)
{
    return lua_type(state, index) == LUA_TSTRING;
}

inline int PushBool(lua_State* state, bool value)
{
    lua_pushboolean(state, value ? 1 : 0);
    return 1;
}

inline int PushNumber(lua_State* state, double value)
{
    lua_pushnumber(state, value);
    return 1;
}

inline int PushString(lua_State* state, const Core::String& text)
{
    lua_pushlstring(state, text.data(), text.size());
    return 1;
}

// The object through its own PushToScript; nil for null.
inline int PushObject(lua_State* state, Core::Base* object)
{
    if (object == nullptr || object->PushToScript(state) != 1) {
        lua_pushnil(state);
        return 1;
    }
    return 1;
}

// The object under the given metatable whatever its own class; nil for null.
inline int PushObjectAs(lua_State* state, Core::Base* object, const char* metatable)
{
    if (object == nullptr || Core::Base::PushUserdata(state, object, metatable) != 1)
        lua_pushnil(state);
    return 1;
}

// A path a script passes for a resource file: either a name relative to the resource
// folder `folder` ("level1_layer0.txt"), or a path that names its place under Resources
// ("...\\Resources\\Layers Collisions\\level1_layer0.txt"); only the part under Resources counts.
// False for a name that is empty or would leave Resources.
inline bool ResourceArgument(const Core::String& given, const std::string& folder, std::string& out)
{
    const std::string text(given.c_str(), given.size());
    const std::string under = Engine::ResourcePath::NameUnderResources(text);
    if (under != text)
        return Kinds::ResolveResource("", under, out);
    return Kinds::ResolveResource(folder, text, out);
}

// A colour table ("R", "G", "B", "A"); false for anything that is not a table.
inline bool ColorArgument(lua_State* state, int index, Renderer::Color& colour)
{
    if (!lua_istable(state, index))
        return false;
    LuaGetColor(state, index, colour.r, colour.g, colour.b, colour.a);
    return true;
}

inline int PushColor(lua_State* state, const Renderer::Color& colour)
{
    LuaPushColor(state, colour.r, colour.g, colour.b, colour.a);
    return 1;
}

} // namespace ScriptArguments
} // namespace Orvane
