// LuaScript (the script library's files carry the Lua_ prefix; its classes are not in a namespace).
#pragma once

#include "core/Core_Object.h"
#include "core/Core_String.h"

#include <cstdint>
#include <vector>

struct lua_State;

// Reads a hook's results, which are its stack (1..n), inside the hook's own protected call
// and budget. It may raise script errors (they stop the script, naming the hook): it must
// own nothing with a destructor, as the error leaves through it.
using LuaResultReader = void (*)(lua_State* thread, void* data);

// One script: a coroutine of the shared main state with its own globals table, which
// falls back to the shared globals for reads. A script is loaded and started once, from a
// file (LoadFile) or from another script's compiled chunk (LoadFromScript). Scripts are
// made and destroyed through ScriptEngine.
class LuaScript : public Core::Object {
public:
    LuaScript();
    ~LuaScript() override;

    const char* GetClassName() const override { return "LuaScript"; }
    std::size_t GetClassSize() const override { return sizeof(LuaScript); }

    // Compiles the file into this script's chunk and leaves the loaded function on the
    // thread's stack. A file that does not compile shows the "Script Error" box with the
    // interpreter's message and posts the quit message. Returns the load status (0 on
    // success). Precompiled files (first byte 0x1B) are refused.
    int Compile(const char* path);
    // Keeps the path, compiles and starts the chunk (lua_resume, no arguments); returns
    // the resume result. A null path returns 0; a file that does not compile returns its
    // error status and leaves the script unloaded.
    int LoadFile(const char* path);
    // Starts the other script's compiled chunk in this script.
    int LoadFromScript(const LuaScript* other);
    // True until a chunk has been loaded and started, and again once the script failed;
    // callers then skip the script.
    bool IsNotLoaded() const { return m_status != 1; }
    // True once the script stopped on an error, an exceeded instruction budget or the
    // memory cap: it was reported once and runs no more.
    bool HasFailed() const { return m_status == kFailed; }

    // Calls the global function `name` of this script with the argumentCount values on
    // top of the thread's stack (taken off in any case), in protected mode under the
    // instruction budget and the memory cap; the look-up of the function is part of the
    // call. An outermost call gets the whole budget; a call made while another runs (the
    // other script's ObjectFunction) is charged to that one's. Answers true when the
    // function ran, with its resultCount results left on the thread's stack; false when
    // the script is not loaded, has no such function or failed in it (reported once on
    // stderr with file and line; the script then runs no more). When the budget runs out
    // in a script this call reached, that script is stopped and this call ends with it,
    // quietly: the script stays.
    bool Call(const char* name, int argumentCount = 0, int resultCount = 0);
    // The same, and the results are read by read(thread, data) in the same protected call
    // instead of being left on the stack. Answers true when both ran.
    bool CallAndRead(const char* name, int argumentCount, int resultCount, LuaResultReader read, void* data);
    // Pushes the object into this script (its PushToScript) as the global `name` of the
    // script's own globals; nil when object is null.
    void SetGlobalObject(const char* name, Core::Base* object);

    // The script's coroutine (null when no main state existed at construction).
    lua_State* GetThread() const { return m_thread; }
    const Core::String& GetPath() const { return m_path; }
    const std::vector<std::uint8_t>& GetChunk() const { return m_chunk; }
    // Takes a path and the compiled chunk read from it without starting anything: a script
    // that only lends the chunk (LoadFromScript) once the script it came from and its file
    // may be gone.
    void KeepChunk(const Core::String& path, const std::vector<std::uint8_t>& chunk)
    {
        m_chunk = chunk;
        m_path = path;
    }
    bool IsRemoved() const { return m_removed; }
    void SetRemoved() { m_removed = true; }
    // Whether the compiled chunk is lent to scripts that start from an already read one
    // (ScriptEngine::FindLender); on unless withheld.
    bool LendsChunk() const { return m_lendsChunk && !m_chunk.empty(); }
    void SetLendsChunk(bool lends) { m_lendsChunk = lends; }

    // Reports the error on top of the thread's stack as this script's and stops the script
    // (see Fail); for the engine's own entries into the script, such as ObjectFunction's
    // copies of values.
    void ReportFailure(int base);

    // The script that runs on a coroutine of the main state, or null.
    static LuaScript* FromThread(lua_State* thread);

private:
    static constexpr std::int32_t kFailed = 2;
    // Runs the loaded chunk (on top of the thread's stack) like a hook call.
    int Start();
    // Reports the error on top of the thread's stack, stops the script and lets the
    // collector take what it held; base is the stack height to go back to.
    void Fail(int base);

    lua_State* m_thread = nullptr;
    lua_State* m_mainState = nullptr;
    int m_threadReference = -2; // LUA_NOREF: the registry slot that keeps the coroutine alive
    std::int32_t m_status = 0;
    bool m_removed = false;
    bool m_lendsChunk = true;
    std::vector<std::uint8_t> m_chunk;
    Core::String m_path;
};

// The script method ObjectFunction: calls a global function of target's script from the
// script running on caller. Caller's stack: 1 = the function's name, 2 = the number of
// results wanted (optional, 0 when absent; limited to 0..64), 3.. = the arguments, copied
// into target's state (LuaCopyValues). The results are copied back onto caller's stack;
// answers how many. A null, unloaded or failed target, or a missing function, answers 0.
// Each value is read inside a protected call of the state it comes from and built inside
// one of the state it goes to: an error while reading the caller's arguments or building
// its results is the caller's (raised on caller), one on the target's side stops the
// target. When the caller ran out of budget or was stopped in the call, the error is
// raised on caller.
int LuaObjectFunction(LuaScript* target, lua_State* caller);
