// ScriptEngine, the process-wide script list (in Lua_ScriptEngine, as the script library's files are named).
#pragma once

#include <cstdint>
#include <vector>

struct lua_State;
class LuaScript;

// The process-wide script list and the shared main state. The program itself never
// creates the main state, so no script runs in it; tools and tests create one with
// CreateMainState and hand it over with SetMainState.
class ScriptEngine {
public:
    static LuaScript* CreateScript();
    // The first listed script loaded from path, or null.
    static LuaScript* FindScript(const char* path);
    // Marks the script removed, deletes it and takes it out of the list; nothing when it
    // is not listed.
    static void DestroyScript(LuaScript* script);

    static lua_State* GetMainState();
    static void SetMainState(lua_State* state);
    // A new state with the base library (without dofile, loadfile, getmetatable, getfenv,
    // setfenv, newproxy and collectgarbage), string (without dump), table and math; load
    // and loadstring refuse precompiled chunks. The caller closes it.
    static lua_State* CreateMainState();

    static int GetScriptsCreated();
    static const std::vector<LuaScript*>& GetScripts();

    // Internal to the script layer.
    static void CountCreatedScript();
    static std::vector<std::uint8_t>& GetCompileBuffer();
};
