#include "script/Lua_OwnedCopy.h"

#include <lua.hpp>

namespace {
// The metatable of the keeper: a small userdata holding the copy's address, reachable only
// from the object userdata's environment table, so it is collected together with it.
const char* const kKeeperMetatable = "Lua_OwnedCopyKeeper";
const char* const kHolderMetatable = "Lua_HeldObjectKeeper";

int DeleteCopy(lua_State* state)
{
    auto** stored = static_cast<void**>(lua_touserdata(state, 1));
    if (stored != nullptr && *stored != nullptr) {
        Core::Base* copy = static_cast<Core::Base*>(*stored);
        *stored = nullptr;
        delete copy;
    }
    return 0;
}
int ReleaseObject(lua_State* state)
{
    auto** stored = static_cast<void**>(lua_touserdata(state, 1));
    if (stored != nullptr && *stored != nullptr) {
        Core::Object* object = static_cast<Core::Object*>(*stored);
        *stored = nullptr;
        object->ReleaseReference();
    }
    return 0;
}

// Makes the keeper userdata (its finaliser set before anything is stored in it) and ties
// it to the object userdata at `object` through that userdata's environment table, which
// scripts cannot reach.
void** NewKeeper(lua_State* state, const char* metatable, lua_CFunction finaliser)
{
    auto** keeper = static_cast<void**>(lua_newuserdata(state, sizeof(void*)));
    *keeper = nullptr;
    if (luaL_newmetatable(state, metatable)) {
        lua_pushcfunction(state, finaliser);
        lua_setfield(state, -2, "__gc");
        lua_pushliteral(state, "locked");
        lua_setfield(state, -2, "__metatable");
    }
    lua_setmetatable(state, -2);
    return keeper;
}

void TieKeeper(lua_State* state, int object)
{
    lua_createtable(state, 1, 0);
    lua_insert(state, -2);
    lua_rawseti(state, -2, 1);
    lua_setfenv(state, object);
    lua_settop(state, object);
}
} // namespace

int LuaPushHeldObject(lua_State* state, Core::Object* object)
{
    if (object == nullptr || !lua_checkstack(state, 6)) {
        if (lua_checkstack(state, 1))
            lua_pushnil(state);
        return 1;
    }
    const int top = lua_gettop(state);
    object->AddReference();
    if (object->PushToScript(state) != 1 || lua_type(state, -1) != LUA_TUSERDATA) {
        lua_settop(state, top);
        lua_pushnil(state);
        object->ReleaseReference();
        return 1;
    }
    const int pushed = lua_gettop(state);
    void** keeper = NewKeeper(state, kHolderMetatable, &ReleaseObject);
    *keeper = object;
    TieKeeper(state, pushed);
    return 1;
}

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
    void** keeper = NewKeeper(state, kKeeperMetatable, &DeleteCopy);
    *keeper = copy.release();
    TieKeeper(state, object);
    return 1;
}
