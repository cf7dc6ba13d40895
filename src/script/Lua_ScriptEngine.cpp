#include "script/Lua_ScriptEngine.h"

#include "script/Lua_Binding.h"
#include "script/Lua_Script.h"

#include <lua.hpp>

#include <algorithm>
#include <cstring>

namespace {
lua_State* g_mainState = nullptr;
int g_scriptsCreated = 0;

std::vector<LuaScript*>& Scripts()
{
    static std::vector<LuaScript*> scripts;
    return scripts;
}

// Answers load's and loadstring's way: nil and a message.
int RefusePrecompiled(lua_State* state)
{
    lua_pushnil(state);
    lua_pushliteral(state, "precompiled chunks are not accepted");
    return 2;
}

int LoadBufferChecked(lua_State* state, const char* text, size_t length, const char* chunkName)
{
    if (length > 0 && text[0] == LUA_SIGNATURE[0])
        return RefusePrecompiled(state);
    if (luaL_loadbuffer(state, text, length, chunkName) == 0)
        return 1;
    lua_pushnil(state);
    lua_insert(state, -2);
    return 2;
}

// loadstring(text [, chunkname]) without bytecode.
int CheckedLoadString(lua_State* state)
{
    size_t length = 0;
    const char* text = luaL_checklstring(state, 1, &length);
    const char* chunkName = luaL_optstring(state, 2, text);
    return LoadBufferChecked(state, text, length, chunkName);
}

// load(reader [, chunkname]) without bytecode: the pieces are gathered first so that the
// first byte can be checked.
int CheckedLoad(lua_State* state)
{
    luaL_checktype(state, 1, LUA_TFUNCTION);
    const char* chunkName = luaL_optstring(state, 2, "=(load)");
    lua_settop(state, 2);
    luaL_Buffer buffer;
    luaL_buffinit(state, &buffer);
    for (;;) {
        lua_pushvalue(state, 1);
        lua_call(state, 0, 1);
        if (lua_isnil(state, -1)) {
            lua_pop(state, 1);
            break;
        }
        if (!lua_isstring(state, -1))
            return luaL_error(state, "reader function must return a string");
        if (lua_objlen(state, -1) == 0) {
            lua_pop(state, 1);
            break;
        }
        luaL_addvalue(&buffer);
    }
    luaL_pushresult(&buffer);
    size_t length = 0;
    const char* text = lua_tolstring(state, -1, &length);
    return LoadBufferChecked(state, text, length, chunkName);
}

void OpenLibrary(lua_State* state, lua_CFunction open, const char* name)
{
    lua_pushcfunction(state, open);
    lua_pushstring(state, name);
    lua_call(state, 1, 0);
}
} // namespace

LuaScript* ScriptEngine::CreateScript()
{
    auto* script = new ("Lua_ScriptEngine", 673) LuaScript();
    Scripts().push_back(script);
    return script;
}

LuaScript* ScriptEngine::FindScript(const char* path)
{
    if (path == nullptr)
        return nullptr;
    for (LuaScript* script : Scripts())
        if (script->GetPath() == path)
            return script;
    return nullptr;
}

void ScriptEngine::DestroyScript(LuaScript* script)
{
    std::vector<LuaScript*>& scripts = Scripts();
    const auto found = std::find(scripts.begin(), scripts.end(), script);
    if (found == scripts.end())
        return;
    script->SetRemoved();
    scripts.erase(found);
    delete script;
}

lua_State* ScriptEngine::GetMainState()
{
    return g_mainState;
}

void ScriptEngine::SetMainState(lua_State* state)
{
    g_mainState = state;
}

lua_State* ScriptEngine::CreateMainState()
{
    ScriptBinding::Install();
    lua_State* state = luaL_newstate();
    if (state == nullptr)
        return nullptr;
    OpenLibrary(state, luaopen_base, "");
    OpenLibrary(state, luaopen_string, LUA_STRLIBNAME);
    OpenLibrary(state, luaopen_table, LUA_TABLIBNAME);
    OpenLibrary(state, luaopen_math, LUA_MATHLIBNAME);
    // Scripts reach no files of their own and run no bytecode; they cannot reach the
    // metatables and environments that keep engine objects apart, make userdata of their
    // own, dump functions to bytecode or steer the collector.
    for (const char* name :
         {"dofile", "loadfile", "getmetatable", "getfenv", "setfenv", "newproxy", "collectgarbage"}) {
        lua_pushnil(state);
        lua_setglobal(state, name);
    }
    lua_getglobal(state, LUA_STRLIBNAME);
    lua_pushnil(state);
    lua_setfield(state, -2, "dump");
    lua_pop(state, 1);
    lua_pushcfunction(state, &CheckedLoadString);
    lua_setglobal(state, "loadstring");
    lua_pushcfunction(state, &CheckedLoad);
    lua_setglobal(state, "load");
    return state;
}

int ScriptEngine::GetScriptsCreated()
{
    return g_scriptsCreated;
}

const std::vector<LuaScript*>& ScriptEngine::GetScripts()
{
    return Scripts();
}

void ScriptEngine::CountCreatedScript()
{
    ++g_scriptsCreated;
}

std::vector<std::uint8_t>& ScriptEngine::GetCompileBuffer()
{
    static std::vector<std::uint8_t> buffer;
    return buffer;
}
