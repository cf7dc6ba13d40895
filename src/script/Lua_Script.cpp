#include "script/Lua_Script.h"

#include "pal/PAL_FileSystem.h"
#include "pal/PAL_MessageBox.h"
#include "pal/PAL_MessagePump.h"
#include "script/Lua_ScriptEngine.h"

#include <lua.hpp>

#include <cstdio>
#include <new>

namespace {
// lua_dump's writer: appends every block to the compile buffer.
int AppendToBuffer(lua_State*, const void* block, size_t size, void* data)
{
    if (size == 0)
        return 0;
    auto* buffer = static_cast<std::vector<std::uint8_t>*>(data);
    const auto* bytes = static_cast<const std::uint8_t*>(block);
    try {
        buffer->insert(buffer->end(), bytes, bytes + size);
    } catch (const std::bad_alloc&) {
        return 1; // stops the dump; no exception may cross the interpreter
    }
    return 0;
}

struct ChunkReader {
    const char* bytes;
    size_t size;
};

// lua_load's reader: hands out the whole chunk at once.
const char* ReadWhole(lua_State*, void* data, size_t* size)
{
    auto* reader = static_cast<ChunkReader*>(data);
    *size = reader->size;
    reader->size = 0;
    return *size != 0 ? reader->bytes : nullptr;
}

// Loads a source file as a function on the stack, or pushes the error message. Like
// luaL_loadfile (chunk name "@path", a first line starting with '#' skipped), except that
// precompiled chunks are refused: bytecode is not checked by the interpreter and can
// corrupt memory.
int LoadSourceFile(lua_State* state, const char* path)
{
    std::FILE* file = std::fopen(PAL::NativePath(path).c_str(), "rb");
    if (file == nullptr) {
        lua_pushfstring(state, "cannot open %s", path);
        return LUA_ERRFILE;
    }
    std::vector<char> text;
    char block[4096];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0)
        text.insert(text.end(), block, block + got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        lua_pushfstring(state, "cannot read %s", path);
        return LUA_ERRFILE;
    }
    size_t start = 0;
    if (!text.empty() && text[0] == '#')
        while (start < text.size() && text[start] != '\n')
            ++start;
    if (start < text.size() && text[start] == LUA_SIGNATURE[0]) {
        lua_pushfstring(state, "%s: precompiled chunks are not accepted", path);
        return LUA_ERRSYNTAX;
    }
    lua_pushfstring(state, "@%s", path);
    const int nameIndex = lua_gettop(state);
    ChunkReader reader {text.data() + start, text.size() - start};
    const int status = lua_load(state, &ReadWhole, &reader, lua_tostring(state, nameIndex));
    lua_remove(state, nameIndex);
    return status;
}
} // namespace

LuaScript::LuaScript()
{
    ScriptEngine::CountCreatedScript();
    lua_State* main = ScriptEngine::GetMainState();
    if (main == nullptr)
        return; // no scripting in this program: the script stays unloaded
    m_mainState = main;
    lua_checkstack(main, 100);
    m_thread = lua_newthread(main);
    // The coroutine is only reachable from C++ otherwise: anchor it in the registry so
    // the collector cannot free it under the script.
    m_threadReference = luaL_ref(main, LUA_REGISTRYINDEX);
    lua_checkstack(m_thread, 100);

    // Own globals that read through to the shared ones.
    lua_newtable(m_thread);
    lua_newtable(m_thread);
    lua_pushvalue(m_thread, LUA_GLOBALSINDEX);
    lua_setfield(m_thread, -2, "__index");
    lua_setmetatable(m_thread, -2);
    lua_replace(m_thread, LUA_GLOBALSINDEX);

    // thread -> script, for code that only has the thread. Kept in the registry, not in the
    // shared globals where scripts could replace it with a value of their own.
    lua_pushlightuserdata(main, m_thread);
    lua_pushlightuserdata(main, this);
    lua_settable(main, LUA_REGISTRYINDEX);
}

LuaScript::~LuaScript()
{
    // A main state that was closed or replaced since took the coroutine with it.
    if (m_mainState != nullptr && m_mainState == ScriptEngine::GetMainState()) {
        lua_pushlightuserdata(m_mainState, m_thread);
        lua_pushnil(m_mainState);
        lua_settable(m_mainState, LUA_REGISTRYINDEX);
        luaL_unref(m_mainState, LUA_REGISTRYINDEX, m_threadReference);
    }
}

LuaScript* LuaScript::FromThread(lua_State* thread)
{
    lua_State* main = ScriptEngine::GetMainState();
    if (main == nullptr || thread == nullptr)
        return nullptr;
    lua_pushlightuserdata(main, thread);
    lua_gettable(main, LUA_REGISTRYINDEX);
    auto* script = static_cast<LuaScript*>(lua_touserdata(main, -1));
    lua_pop(main, 1);
    return script;
}

int LuaScript::Compile(const char* path)
{
    if (path == nullptr)
        return 0;
    std::vector<std::uint8_t>& buffer = ScriptEngine::GetCompileBuffer();
    buffer.clear();
    if (m_thread == nullptr)
        return LUA_ERRFILE;

    const int status = LoadSourceFile(m_thread, path);
    if (status != 0) {
        const char* message = lua_tostring(m_thread, -1);
        PAL::ShowMessageBox("Script Error", message != nullptr ? message : "(no message)", PAL::kMessageBoxIconError,
                            PAL::kAnswerOk);
        lua_pop(m_thread, 1);
        PAL::PostQuit();
        return status;
    }
    // The Lua 5.1 interface has no stripped dump: the chunk keeps its debug information.
    lua_dump(m_thread, &AppendToBuffer, &buffer);
    m_chunk.assign(buffer.begin(), buffer.end());
    buffer.clear();
    return 0;
}

int LuaScript::LoadFile(const char* path)
{
    if (path == nullptr)
        return 0;
    m_path = path;
    const int status = Compile(path);
    if (status != 0)
        return status; // nothing to start: the script stays unloaded
    m_status = 1;
    return lua_resume(m_thread, 0);
}

int LuaScript::LoadFromScript(const LuaScript* other)
{
    if (other == nullptr || m_thread == nullptr || other->m_chunk.empty())
        return LUA_ERRRUN;
    ChunkReader reader {reinterpret_cast<const char*>(other->m_chunk.data()), other->m_chunk.size()};
    const int status = lua_load(m_thread, &ReadWhole, &reader, "loaded_chunk");
    if (status != 0)
        return status;
    m_chunk = other->m_chunk;
    m_status = 1;
    return lua_resume(m_thread, 0);
}
