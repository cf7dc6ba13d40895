// LuaScript (the script library's files carry the Lua_ prefix; its classes are not in a namespace).
#pragma once

#include "core/Core_Object.h"
#include "core/Core_String.h"

#include <cstdint>
#include <vector>

struct lua_State;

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
    // True until a chunk has been loaded and started; callers then skip the script.
    bool IsNotLoaded() const { return m_status != 1; }

    // The script's coroutine (null when no main state existed at construction).
    lua_State* GetThread() const { return m_thread; }
    const Core::String& GetPath() const { return m_path; }
    const std::vector<std::uint8_t>& GetChunk() const { return m_chunk; }
    bool IsRemoved() const { return m_removed; }
    void SetRemoved() { m_removed = true; }

    // The script that runs on a coroutine of the main state, or null.
    static LuaScript* FromThread(lua_State* thread);

private:
    lua_State* m_thread = nullptr;
    lua_State* m_mainState = nullptr;
    int m_threadReference = -2; // LUA_NOREF: the registry slot that keeps the coroutine alive
    std::int32_t m_status = 0;
    bool m_removed = false;
    std::vector<std::uint8_t> m_chunk;
    Core::String m_path;
};
