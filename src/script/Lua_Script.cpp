#include "script/Lua_Script.h"

#include "pal/PAL_FileSystem.h"
#include "pal/PAL_MessageBox.h"
#include "pal/PAL_MessagePump.h"
#include "script/Lua_ScriptEngine.h"
#include "script/Lua_Values.h"

#include <lua.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {
// The count hook fires every kHookStep instructions of a script and charges them to the
// running call's budget. Once the budget is spent, or the memory cap refused an
// allocation, the script is stopping: the hook then fires at every instruction and raises
// an error each time, so a script cannot catch the error with pcall and go on.
constexpr int kHookStep = 1000;
// Calls into other objects' scripts (ObjectFunction) nest at most this deep.
constexpr int kMaxDepth = 32;
constexpr int kMaxResults = 64;

struct RunState {
    long remaining = 0;
    bool stopping = false;
};
RunState g_run;
int g_depth = 0;
char g_lastWhere[256] = "?";

void RecordWhere(lua_State* state)
{
    lua_Debug info;
    if (lua_getstack(state, 0, &info) && lua_getinfo(state, "Sl", &info) && info.currentline > 0)
        std::snprintf(g_lastWhere, sizeof g_lastWhere, "%s:%d", info.short_src, info.currentline);
}

void CountHook(lua_State* state, lua_Debug*)
{
    RecordWhere(state);
    if (g_depth == 0)
        return; // the engine's own use of the state outside any script call
    if (!g_run.stopping) {
        if (ScriptEngine::MemoryCapHit()) {
            g_run.stopping = true;
        } else {
            g_run.remaining -= kHookStep;
            if (g_run.remaining > 0)
                return;
            g_run.stopping = true;
        }
    }
    lua_sethook(state, &CountHook, LUA_MASKCOUNT, 1);
    if (ScriptEngine::MemoryCapHit())
        lua_pushfstring(state, "%s: script memory cap reached", g_lastWhere);
    else
        lua_pushfstring(state, "%s: instruction budget of %d exceeded", g_lastWhere,
                        static_cast<int>(ScriptEngine::GetInstructionBudget()));
    lua_error(state);
}

// The message handler of every call: an error raised in a C function carries no position,
// so the innermost script line is put in front of it.
int AddPosition(lua_State* state)
{
    if (!lua_isstring(state, 1)) {
        lua_pushfstring(state, "%s: error object is a %s", g_lastWhere, luaL_typename(state, 1));
        return 1;
    }
    const char* message = lua_tostring(state, 1);
    lua_Debug info;
    for (int level = 0; lua_getstack(state, level, &info); ++level) {
        if (!lua_getinfo(state, "Sl", &info) || info.currentline <= 0)
            continue;
        const std::size_t length = std::strlen(info.short_src);
        if (std::strncmp(message, info.short_src, length) == 0)
            lua_pushvalue(state, 1);
        else
            lua_pushfstring(state, "%s:%d: %s", info.short_src, info.currentline, message);
        return 1;
    }
    lua_pushvalue(state, 1);
    return 1;
}

// Gives a call its own budget and the memory cap, and puts back the caller's on leaving,
// so that one object's endless loop is charged to it alone.
class CallGuard {
public:
    explicit CallGuard(lua_State* thread) : m_saved(g_run)
    {
        ++g_depth;
        g_run.remaining = ScriptEngine::GetInstructionBudget();
        g_run.stopping = false;
        ScriptEngine::ClearMemoryCapHit();
        ScriptEngine::EnforceMemoryCap(true);
        lua_sethook(thread, &CountHook, LUA_MASKCOUNT, kHookStep);
        m_thread = thread;
    }
    ~CallGuard()
    {
        lua_sethook(m_thread, &CountHook, LUA_MASKCOUNT, kHookStep);
        g_run = m_saved;
        --g_depth;
        ScriptEngine::EnforceMemoryCap(g_depth > 0);
        // The cap's mark stays for Fail to read; the next call clears it.
    }
    CallGuard(const CallGuard&) = delete;
    CallGuard& operator=(const CallGuard&) = delete;

private:
    RunState m_saved;
    lua_State* m_thread = nullptr;
};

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
    ScriptEngine::CountGlueCall();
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
    ScriptEngine::CountGlueCall();
    if (path == nullptr)
        return 0;
    m_path = path;
    const int status = Compile(path);
    if (status != 0)
        return status; // nothing to start: the script stays unloaded
    return Start();
}

int LuaScript::LoadFromScript(const LuaScript* other)
{
    ScriptEngine::CountGlueCall();
    if (other == nullptr || m_thread == nullptr || other->m_chunk.empty())
        return LUA_ERRRUN;
    ChunkReader reader {reinterpret_cast<const char*>(other->m_chunk.data()), other->m_chunk.size()};
    const int status = lua_load(m_thread, &ReadWhole, &reader, "loaded_chunk");
    if (status != 0) {
        lua_pop(m_thread, 1);
        return status;
    }
    m_chunk = other->m_chunk;
    if (m_path.empty())
        m_path = other->m_path;
    return Start();
}

// The chunk runs like a hook (protected, budget, cap), not as a coroutine resumed: a chunk
// that yields would leave the script's thread suspended under every later call.
int LuaScript::Start()
{
    const int base = lua_gettop(m_thread) - 1;
    lua_pushcfunction(m_thread, &AddPosition);
    lua_insert(m_thread, base + 1);
    m_status = 1;
    int status = 0;
    {
        CallGuard guard(m_thread);
        status = lua_pcall(m_thread, 0, 0, base + 1);
    }
    if (status != 0) {
        Fail(base);
        return status;
    }
    lua_settop(m_thread, base);
    ScriptEngine::ClearMemoryCapHit();
    return 0;
}

void LuaScript::Fail(int base)
{
    if (m_status == kFailed) { // already reported: an outer call of the same script ended too
        lua_settop(m_thread, base);
        return;
    }
    const bool capHit = ScriptEngine::MemoryCapHit();
    const char* message = lua_tostring(m_thread, -1);
    std::string text = message != nullptr ? message : "(no message)";
    if (capHit && text.find("memory cap") == std::string::npos)
        text = std::string(g_lastWhere) + ": script memory cap reached (" + text + ")";
    std::fprintf(stderr, "Script error in %s: %s; the script is stopped\n",
                 m_path.empty() ? "(unnamed script)" : m_path.c_str(), text.c_str());
    std::fflush(stderr);
    m_status = kFailed;
    lua_settop(m_thread, base);
    // What the script held goes: new empty globals, and a full collection.
    const bool enforced = g_depth > 0;
    ScriptEngine::EnforceMemoryCap(false);
    lua_newtable(m_thread);
    lua_replace(m_thread, LUA_GLOBALSINDEX);
    if (m_mainState != nullptr)
        lua_gc(m_mainState, LUA_GCCOLLECT, 0);
    ScriptEngine::ClearMemoryCapHit();
    ScriptEngine::EnforceMemoryCap(enforced);
}

bool LuaScript::Call(const char* name, int argumentCount, int resultCount)
{
    ScriptEngine::CountGlueCall();
    if (m_thread == nullptr)
        return false;
    if (IsNotLoaded() || name == nullptr || g_depth >= kMaxDepth || !lua_checkstack(m_thread, resultCount + 4)) {
        lua_pop(m_thread, argumentCount);
        return false;
    }
    lua_getglobal(m_thread, name);
    if (!lua_isfunction(m_thread, -1)) {
        lua_pop(m_thread, argumentCount + 1);
        return false;
    }
    const int base = lua_gettop(m_thread) - argumentCount - 1;
    lua_insert(m_thread, base + 1);
    lua_pushcfunction(m_thread, &AddPosition);
    lua_insert(m_thread, base + 1);
    int status = 0;
    {
        CallGuard guard(m_thread);
        status = lua_pcall(m_thread, argumentCount, resultCount, base + 1);
    }
    if (status != 0) {
        Fail(base);
        return false;
    }
    lua_remove(m_thread, base + 1);
    ScriptEngine::ClearMemoryCapHit(); // refused and caught inside: no mark for the caller
    return true;
}

void LuaScript::SetGlobalObject(const char* name, Core::Base* object)
{
    ScriptEngine::CountGlueCall();
    if (m_thread == nullptr || name == nullptr || !lua_checkstack(m_thread, 4))
        return;
    if (object == nullptr || object->PushToScript(m_thread) == 0)
        lua_pushnil(m_thread);
    lua_setglobal(m_thread, name);
}

int LuaObjectFunction(LuaScript* target, lua_State* caller)
{
    ScriptEngine::CountGlueCall();
    if (target == nullptr || caller == nullptr || target->IsNotLoaded() || target->GetThread() == nullptr)
        return 0;
    const int top = lua_gettop(caller);
    if (top < 1 || lua_type(caller, 1) != LUA_TSTRING)
        return 0;
    int wanted = 0;
    if (top >= 2 && lua_type(caller, 2) == LUA_TNUMBER) {
        const double n = lua_tonumber(caller, 2);
        wanted = n > 0.0 ? static_cast<int>(std::lround(n < kMaxResults ? n : kMaxResults)) : 0;
    }
    const std::string name = lua_tostring(caller, 1);
    lua_State* thread = target->GetThread();
    if (!lua_checkstack(caller, wanted + top + 4))
        return 0;

    if (thread == caller) {
        // The script calls itself: the arguments are already in its state.
        const int base = lua_gettop(caller);
        for (int i = 3; i <= top; ++i)
            lua_pushvalue(caller, i);
        if (!target->Call(name.c_str(), top >= 3 ? top - 2 : 0, wanted))
            return 0;
        return lua_gettop(caller) - base;
    }

    if (!lua_checkstack(thread, top + wanted + 4))
        return 0;
    const int base = lua_gettop(thread);
    const int arguments = LuaCopyValues(caller, thread, 1, 0);
    if (!target->Call(name.c_str(), arguments, wanted)) {
        lua_settop(thread, base);
        return 0;
    }
    const int results = lua_gettop(thread) - base;
    // Only the results: LuaCopyValues takes the last `results` values of the stack.
    const int copied = results > 0 ? LuaCopyValues(thread, caller, 0, results) : 0;
    lua_settop(thread, base);
    return copied;
}
