#pragma once
// Script classes whose objects are no engine objects (the network layer and the announced
// sessions): their userdata carry a metatable of their own, without the engine objects'
// mark, so that no engine-object look-up ever reads them, and a method runs only on a
// userdata whose metatable is the class's own.
#include <lua.hpp>

#include "script/Lua_Binding.h"

namespace Orvane {
namespace PlainScriptClass {

// The class's metatable at the top of the stack (made, with its methods, when missing).
// gc, when given, becomes the userdata's collector.
template <class T>
void PushMetatable(lua_State* state, const char* className, const ScriptFunction<T>* entries, lua_CFunction invoke,
                   lua_CFunction gc)
{
    luaL_getmetatable(state, className);
    if (lua_istable(state, -1))
        return;
    lua_pop(state, 1);
    luaL_newmetatable(state, className);
    lua_newtable(state);
    for (const ScriptFunction<T>* entry = entries; entry->name != nullptr; ++entry) {
        lua_pushlightuserdata(state, const_cast<ScriptFunction<T>*>(entry));
        lua_pushcclosure(state, invoke, 1);
        lua_setfield(state, -2, entry->name);
    }
    lua_setfield(state, -2, "__index");
    if (gc != nullptr) {
        lua_pushcfunction(state, gc);
        lua_setfield(state, -2, "__gc");
    }
    lua_pushliteral(state, "locked");
    lua_setfield(state, -2, "__metatable");
}

// The userdata's block when the value at index is a userdata of the class, else null.
inline void* Block(lua_State* state, int index, const char* className, std::size_t size)
{
    if (lua_type(state, index) != LUA_TUSERDATA || lua_objlen(state, index) != size || !lua_checkstack(state, 2))
        return nullptr;
    if (!lua_getmetatable(state, index))
        return nullptr;
    luaL_getmetatable(state, className);
    const bool same = lua_rawequal(state, -1, -2) != 0;
    lua_pop(state, 2);
    return same ? lua_touserdata(state, index) : nullptr;
}

} // namespace PlainScriptClass
} // namespace Orvane
