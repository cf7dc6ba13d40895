#include "script/Lua_OwnedCopy.h"

#include <lua.hpp>

namespace {
// The metatable of the keeper: a small userdata holding the copy's address, reachable only
// from the object userdata's environment table, so it is collected together with it.
const char* const kKeeperMetatable = "Lua_OwnedCopyKeeper";

int DeleteCopy(lua_State* state)
{
    auto** stored = static_cast<Core::Base**>(lua_touserdata(state, 1));
    if (stored != nullptr && *stored != nullptr) {
        delete *stored;
        *stored = nullptr;
    }
    return 0;
}
} // namespace

int LuaPushOwnedCopy(lua_State* state, std::unique_ptr<Core::Base> copy)
{
    if (copy == nullptr || !lua_checkstack(state, 6)) {
        if (lua_checkstack(state, 1))
            lua_pushnil(state);
        return 1;
    }
    const int top = lua_gettop(state);
    if (copy->PushToScript(state) != 1 || lua_type(state, -1) != LUA_TUSERDATA) {
        lua_settop(state, top);
        lua_pushnil(state);
        return 1;
    }
    const int object = lua_gettop(state);
    // The keeper first gets its finaliser, then the copy: nothing can fail in between.
    auto** keeper = static_cast<Core::Base**>(lua_newuserdata(state, sizeof(Core::Base*)));
    *keeper = nullptr;
    if (luaL_newmetatable(state, kKeeperMetatable)) {
        lua_pushcfunction(state, &DeleteCopy);
        lua_setfield(state, -2, "__gc");
        lua_pushliteral(state, "locked");
        lua_setfield(state, -2, "__metatable");
    }
    lua_setmetatable(state, -2);
    *keeper = copy.release();
    lua_createtable(state, 1, 0);
    lua_insert(state, -2);
    lua_rawseti(state, -2, 1);
    lua_setfenv(state, object);
    lua_settop(state, object);
    return 1;
}
