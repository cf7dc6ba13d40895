// ScriptEngine, the process-wide script list (in Lua_ScriptEngine, as the script library's files are named).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct lua_State;
class LuaScript;

// The process-wide script list and the shared main state. The shared state is made when
// the first script is created (EnsureMainState), so a program without scripts never has
// one; tools and tests may also make one with CreateMainState and hand it over with
// SetMainState.
class ScriptEngine {
public:
    // Makes the shared state first when there is none.
    static LuaScript* CreateScript();
    // The first listed script loaded from path, or null.
    static LuaScript* FindScript(const char* path);
    // The first listed script loaded from path that lends its compiled chunk
    // (LuaScript::LendsChunk), or null.
    static LuaScript* FindLender(const char* path);
    // Marks the script removed, deletes it and takes it out of the list; nothing when it
    // is not listed.
    static void DestroyScript(LuaScript* script);

    static lua_State* GetMainState();
    static void SetMainState(lua_State* state);
    // A new state with the base library (without dofile, loadfile, getmetatable, getfenv,
    // setfenv, newproxy and collectgarbage), string (without dump), table and math; load
    // and loadstring refuse precompiled chunks. The caller closes it.
    static lua_State* CreateMainState();

    // The shared state, made on first use: the sandboxed libraries (CreateMainState), the
    // value constructors scripts and the engine build values with (CreatePoint, CreateVector,
    // CreateColor, CreateSize, CreateMatrix, CreateArrayTable, CreateArrayTableVar and the
    // collision result constructors), then the registration routine's binding tables.
    static lua_State* EnsureMainState();
    // The routine that registers every binding table in a new shared state (the framework
    // installs it; the script layer cannot see the classes).
    static void SetRegistration(void (*registration)(lua_State* state));
    // Lets the collector take the objects only scripts held (copies they asked for) and
    // those objects' own scripts: what scripts that were destroyed leave behind goes now,
    // not at some later collection. Nothing without a shared state.
    static void CollectUnheld();
    // Closes the shared state once no script is left in it, after a full collection has
    // let go of the objects only scripts held (their owners hold the others, so a state
    // still in use stays); answers whether it closed. The next script makes a new one.
    static bool CloseMainState();

    // Limits of the scripts of the shared state: instructions per outermost hook call
    // (shared by everything it reaches, other objects' scripts included; work the library
    // does in C, such as building strings and matching patterns, is charged as
    // instructions too), and bytes the state may hold while a script runs. Past either,
    // the running script stops with an error.
    static void SetLimits(long instructionBudget, std::size_t memoryCap);
    static long GetInstructionBudget();
    // On by default. Off, no script is charged for its work and none is stopped for it
    // (calls stay protected, the memory cap stays): only for measuring what the
    // accounting costs.
    static void SetBudgetAccounting(bool on);
    static bool GetBudgetAccounting();
    static std::size_t GetMemoryCap();
    static std::size_t GetMemoryInUse();

    // Every entry into the script layer counts one call, so that a test can see that a
    // program without scripts never calls into it.
    static long GetGlueCalls();
    static void CountGlueCall();

    static const std::vector<LuaScript*>& GetScripts();

    // Internal to the script layer.
    static void CountCreatedScript();
    static std::vector<std::uint8_t>& GetCompileBuffer();
    // While set, growing the shared state past the memory cap fails.
    static void EnforceMemoryCap(bool on);
    static bool MemoryCapEnforced();
    // True once the cap refused an allocation since the last ClearMemoryCapHit.
    static bool MemoryCapHit();
    static void ClearMemoryCapHit();
};
