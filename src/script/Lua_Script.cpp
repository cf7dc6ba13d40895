#include "script/Lua_Script.h"

#include "pal/PAL_FileSystem.h"
#include "pal/PAL_MessageBox.h"
#include "pal/PAL_MessagePump.h"
#include "script/Lua_Budget.h"
#include "script/Lua_ScriptEngine.h"
#include "script/Lua_Values.h"

#include <lua.hpp>

#include <cmath>
#include <cstdarg>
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
// What one entry into another script costs beyond its instructions: the copies of the
// values and the calls between the states.
constexpr long kEntryCost = 50;
// What a new script made while a script runs costs (a clone of a scripted object): a
// coroutine, its globals and its start, which no instruction count shows.
constexpr long kNewScriptCost = 2000;

// One budget per outermost call: every entry below it (a hook, another script reached
// through ObjectFunction, a read of results, a copy of values) is charged to it.
struct RunState {
    long remaining = 0;
    bool stopping = false;
    // The script the stop is charged to; the others whose calls the stop ends (the
    // callers up to the outermost, the callees below) end them quietly and stay.
    const LuaScript* blamed = nullptr;
};
RunState g_run;
// The engine's notices of refused requests (LuaNotice) one outermost call writes; the
// others are counted and told of in one line when the call ends.
constexpr int kShownNotices = 3;
int g_noticesShown = 0;
long g_noticesHeld = 0;
// Entries into the interpreter under way, and hook calls among them (for kMaxDepth).
int g_depth = 0;
int g_callDepth = 0;
// The thread the running script call executes on now (null outside calls).
lua_State* g_running = nullptr;
char g_lastWhere[256] = "?";

// The entries under way, outermost first, with the budget left when each began.
struct EntryRecord {
    const LuaScript* script;
    long remainingAtStart;
};
constexpr int kMaxRecords = 256;
EntryRecord g_entries[kMaxRecords];

// A stopped call is charged to the innermost entry that spent at least half the budget
// itself: a callee whose own call never ends is stopped and its caller goes on, while a
// caller that spends the budget in many calls of a callee (or in clones of itself) is
// stopped and the callee stays. The outermost entry spent it all, so one is always found.
// A refused allocation is charged to the script that made it.
void Blame(bool memory)
{
    const int count = g_depth < kMaxRecords ? g_depth : kMaxRecords;
    g_run.blamed = nullptr;
    if (count == 0)
        return;
    if (memory) {
        g_run.blamed = g_entries[count - 1].script;
        return;
    }
    const long budget = ScriptEngine::GetInstructionBudget();
    for (int i = count - 1; i >= 0; --i) {
        if (g_entries[i].remainingAtStart - g_run.remaining >= budget / 2 || i == 0) {
            g_run.blamed = g_entries[i].script;
            return;
        }
    }
}

void RecordWhere(lua_State* state)
{
    lua_Debug info;
    for (int level = 0; lua_getstack(state, level, &info); ++level) {
        if (lua_getinfo(state, "Sl", &info) && info.currentline > 0) {
            std::snprintf(g_lastWhere, sizeof g_lastWhere, "%s:%d", info.short_src, info.currentline);
            return;
        }
    }
}

int RaiseStop(lua_State* state)
{
    if (ScriptEngine::MemoryCapHit())
        lua_pushfstring(state, "%s: script memory cap reached", g_lastWhere);
    else
        lua_pushfstring(state, "%s: instruction budget of %d exceeded", g_lastWhere,
                        static_cast<int>(ScriptEngine::GetInstructionBudget()));
    return lua_error(state);
}

void CountHook(lua_State* state, lua_Debug*);

// The running thread raises the stop at its next instruction: work charged inside one
// instruction (a comparison or a join of long strings, an allocation) must not be done a
// thousand times more before the count hook comes round.
void StopAtNextInstruction()
{
    if (g_running != nullptr && ScriptEngine::GetBudgetAccounting())
        lua_sethook(g_running, &CountHook, LUA_MASKCOUNT, 1);
}

void Charge(long units)
{
    if (g_depth == 0 || g_run.stopping || !ScriptEngine::GetBudgetAccounting())
        return;
    g_run.remaining -= units;
    if (g_run.remaining <= 0) {
        g_run.stopping = true;
        Blame(false);
        StopAtNextInstruction();
    }
}

void StopForMemory()
{
    if (!g_run.stopping) {
        g_run.stopping = true;
        Blame(true);
        StopAtNextInstruction();
    }
}

void CountHook(lua_State* state, lua_Debug*)
{
    RecordWhere(state);
    if (g_depth == 0)
        return; // nothing of a script runs outside an entry; a leftover hook of a coroutine
    if (!g_run.stopping) {
        if (ScriptEngine::MemoryCapHit()) {
            StopForMemory();
        } else {
            const int count = lua_gethookcount(state);
            Charge(count > 0 ? count : 1);
            if (!g_run.stopping)
                return;
        }
    }
    lua_sethook(state, &CountHook, LUA_MASKCOUNT, 1);
    RaiseStop(state);
}

// Sets the count hook on a thread unless it is set already: setting it starts its count
// afresh, and a script calling into itself in a loop would never be charged.
void Arm(lua_State* thread)
{
    if (!ScriptEngine::GetBudgetAccounting()) {
        if (lua_gethook(thread) != nullptr)
            lua_sethook(thread, nullptr, 0, 0);
        return;
    }
    const int step = g_run.stopping ? 1 : kHookStep;
    if (lua_gethook(thread) != &CountHook || lua_gethookmask(thread) != LUA_MASKCOUNT ||
        lua_gethookcount(thread) != step)
        lua_sethook(thread, &CountHook, LUA_MASKCOUNT, step);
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

// One entry into the interpreter on a thread. The outermost one starts the budget and the
// memory cap; the ones below share them. Leaving puts the hook of the thread below back
// in step with the budget, so that a spent budget stops it at its next instruction.
class Entry {
public:
    Entry(lua_State* thread, const LuaScript* script) : m_outer(s_thread), m_running(g_running)
    {
        if (g_depth == 0) {
            g_run.remaining = ScriptEngine::GetInstructionBudget();
            g_run.stopping = false;
            g_run.blamed = nullptr;
            ScriptEngine::ClearMemoryCapHit();
            g_noticesShown = 0;
            g_noticesHeld = 0;
        }
        if (g_depth < kMaxRecords)
            g_entries[g_depth] = EntryRecord {script, g_run.remaining};
        ++g_depth;
        if (g_depth > 1)
            Charge(kEntryCost);
        s_thread = thread;
        g_running = thread;
        LuaSetChargingThread(true);
        ScriptEngine::EnforceMemoryCap(true);
        Arm(thread);
    }
    ~Entry()
    {
        --g_depth;
        if (g_depth == 0 && g_noticesHeld > 0) {
            const LuaScript* script = g_entries[0].script;
            std::fprintf(stderr, "Velmora: %ld more lines like the ones above, from one call of %s, were not shown\n",
                         g_noticesHeld,
                         script != nullptr && !script->GetPath().empty() ? script->GetPath().c_str() : "a script");
            g_noticesHeld = 0;
        }
        s_thread = m_outer;
        g_running = m_running;
        LuaSetChargingThread(g_depth > 0);
        ScriptEngine::EnforceMemoryCap(g_depth > 0);
        if (m_outer != nullptr && g_depth > 0)
            Arm(m_outer);
        if (m_running != nullptr && m_running != m_outer && g_depth > 0)
            Arm(m_running); // a coroutine of the caller's, which goes on
        // The cap's mark and the budget's state stay for Fail to read; the next outermost
        // entry clears them.
    }
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

private:
    lua_State* m_outer;
    lua_State* m_running;
    static lua_State* s_thread;
};
lua_State* Entry::s_thread = nullptr;

// Engine work on a state outside a script's own code (making a thread, pushing values for
// a call) is not the script's allocation: the cap must not make it fail where nothing
// would catch the error.
class CapLifted {
public:
    CapLifted() : m_was(ScriptEngine::MemoryCapEnforced()) { ScriptEngine::EnforceMemoryCap(false); }
    ~CapLifted() { ScriptEngine::EnforceMemoryCap(m_was); }
    CapLifted(const CapLifted&) = delete;
    CapLifted& operator=(const CapLifted&) = delete;

private:
    bool m_was;
};

// The C functions every entry pushes are made once, with the state, and kept in the
// registry: making a closure allocates, and an allocation refused outside a protected
// call would end the program.
char g_handlerKey;
char g_trampolineKey;

// A piece of engine work that runs inside the interpreter: run(state, data) sees the
// values handed to it as its stack (1..n) and answers how many results it left on top.
// It may raise script errors: it must own nothing with a destructor.
struct Job {
    int (*run)(lua_State* state, void* data);
    void* data;
};

int Trampoline(lua_State* state)
{
    const Job* job = static_cast<const Job*>(lua_touserdata(state, 1));
    lua_remove(state, 1);
    return job->run(state, job->data);
}

void PushKept(lua_State* state, char* key, lua_CFunction function)
{
    lua_pushlightuserdata(state, key);
    lua_rawget(state, LUA_REGISTRYINDEX);
    if (!lua_isfunction(state, -1)) { // a state not made by the engine
        lua_pop(state, 1);
        CapLifted lifted;
        lua_pushcfunction(state, function);
    }
}

// Runs the job on the thread, protected and charged, with the top `arguments` values of
// the thread as its stack; leaves `results` results (LUA_MULTRET: all) in their place, or
// the error message. Answers the status of the protected call.
int Enter(lua_State* thread, const LuaScript* script, int arguments, int results, int (*run)(lua_State*, void*),
          void* data)
{
    {
        CapLifted lifted;
        if (!lua_checkstack(thread, 8)) {
            lua_pop(thread, arguments);
            lua_pushliteral(thread, "stack overflow");
            return LUA_ERRRUN;
        }
    }
    Job job {run, data};
    const int base = lua_gettop(thread) - arguments;
    PushKept(thread, &g_handlerKey, &AddPosition);
    lua_insert(thread, base + 1);
    PushKept(thread, &g_trampolineKey, &Trampoline);
    lua_insert(thread, base + 2);
    lua_pushlightuserdata(thread, &job);
    lua_insert(thread, base + 3);
    int status = 0;
    {
        Entry entry(thread, script);
        status = lua_pcall(thread, arguments + 1, results, base + 1);
    }
    lua_remove(thread, base + 1);
    return status;
}

// A hook call: the look-up of the global function runs inside the protected call, as a
// script's own _G may answer it with code of its own.
struct HookJob {
    const char* name;
    int results;
    bool missing;
    LuaResultReader read;
    void* readData;
};

int ReadResults(lua_State* state)
{
    auto* job = static_cast<HookJob*>(lua_touserdata(state, lua_upvalueindex(1)));
    job->read(state, job->readData);
    return 0;
}

int RunHook(lua_State* state, void* data)
{
    auto* job = static_cast<HookJob*>(data);
    const int arguments = lua_gettop(state);
    lua_getglobal(state, job->name);
    if (!lua_isfunction(state, -1)) {
        job->missing = true;
        return 0;
    }
    char where[200] = "?";
    if (job->read != nullptr) {
        lua_Debug info;
        lua_pushvalue(state, -1);
        if (lua_getinfo(state, ">S", &info))
            std::snprintf(where, sizeof where, "%s:%d", info.short_src, info.linedefined);
    }
    lua_insert(state, 1);
    lua_call(state, arguments, job->results);
    if (job->read == nullptr)
        return job->results;
    // The results are read as arguments of a protected call of their own, so that an
    // error in them names the function that gave them.
    lua_pushlightuserdata(state, job);
    lua_pushcclosure(state, &ReadResults, 1);
    for (int i = 1; i <= job->results; ++i)
        lua_pushvalue(state, i);
    if (lua_pcall(state, job->results, 0, 0) != 0) {
        lua_pushfstring(state, "%s: in the results of %s: %s", where, job->name,
                        lua_isstring(state, -1) ? lua_tostring(state, -1) : "(no message)");
        return lua_error(state);
    }
    return 0;
}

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
    // A script may make objects with scripts of their own while it runs under the memory
    // cap; the new coroutine is the engine's, and made under protection all the same.
    CapLifted lifted;
    struct Made {
        LuaScript* script;
        lua_State* thread;
        int reference;
    } made {this, nullptr, LUA_NOREF};
    const auto make = [](lua_State* state) -> int {
        auto* out = static_cast<Made*>(lua_touserdata(state, 1));
        lua_State* thread = lua_newthread(state);
        // The coroutine is only reachable from C++ otherwise: anchor it in the registry so
        // the collector cannot free it under the script.
        lua_pushvalue(state, -1);
        out->reference = luaL_ref(state, LUA_REGISTRYINDEX);
        // thread -> script, for code that only has the thread. Kept in the registry, not in
        // the shared globals where scripts could replace it with a value of their own.
        lua_pushlightuserdata(state, thread);
        lua_pushlightuserdata(state, out->script);
        lua_settable(state, LUA_REGISTRYINDEX);
        out->thread = thread;
        return 0;
    };
    if (lua_cpcall(main, make, &made) != 0) {
        std::fprintf(stderr, "Script error: no room for a new script: %s\n",
                     lua_isstring(main, -1) ? lua_tostring(main, -1) : "(no message)");
        lua_pop(main, 1);
        if (made.reference != LUA_NOREF)
            luaL_unref(main, LUA_REGISTRYINDEX, made.reference);
        return;
    }
    Charge(kNewScriptCost);
    m_mainState = main;
    m_thread = made.thread;
    m_threadReference = made.reference;
    lua_checkstack(m_thread, 100);

    // Own globals that read through to the shared ones.
    lua_newtable(m_thread);
    lua_newtable(m_thread);
    lua_pushvalue(m_thread, LUA_GLOBALSINDEX);
    lua_setfield(m_thread, -2, "__index");
    lua_setmetatable(m_thread, -2);
    lua_replace(m_thread, LUA_GLOBALSINDEX);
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
    lua_rawget(main, LUA_REGISTRYINDEX);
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

    CapLifted lifted;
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
    int status = 0;
    {
        CapLifted lifted;
        ChunkReader reader {reinterpret_cast<const char*>(other->m_chunk.data()), other->m_chunk.size()};
        status = lua_load(m_thread, &ReadWhole, &reader, "loaded_chunk");
        if (status != 0)
            lua_pop(m_thread, 1);
    }
    if (status != 0)
        return status;
    m_chunk = other->m_chunk;
    if (m_path.empty())
        m_path = other->m_path;
    return Start();
}

namespace {
int RunChunk(lua_State* state, void*)
{
    lua_call(state, 0, 0);
    return 0;
}
} // namespace

// The chunk runs like a hook (protected, budget, cap), not as a coroutine resumed: a chunk
// that yields would leave the script's thread suspended under every later call.
int LuaScript::Start()
{
    const int base = lua_gettop(m_thread) - 1;
    m_status = 1;
    const int status = Enter(m_thread, this, 1, 0, &RunChunk, nullptr);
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
    CapLifted lifted;
    if (m_status == kFailed) { // already reported: an outer call of the same script ended too
        lua_settop(m_thread, base);
        return;
    }
    if (g_run.stopping && g_run.blamed != nullptr && g_run.blamed != this) {
        // The outermost call's budget ran out and the stop is another script's: this call
        // ends with it, the script stays.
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
    lua_newtable(m_thread);
    lua_replace(m_thread, LUA_GLOBALSINDEX);
    if (m_mainState != nullptr)
        lua_gc(m_mainState, LUA_GCCOLLECT, 0);
    ScriptEngine::ClearMemoryCapHit();
}

bool LuaScript::Call(const char* name, int argumentCount, int resultCount)
{
    return CallAndRead(name, argumentCount, resultCount, nullptr, nullptr);
}

bool LuaScript::CallAndRead(const char* name, int argumentCount, int resultCount, LuaResultReader read, void* data)
{
    ScriptEngine::CountGlueCall();
    if (m_thread == nullptr)
        return false;
    bool room = false;
    if (resultCount >= 0 && resultCount <= kMaxResults) {
        CapLifted lifted;
        room = lua_checkstack(m_thread, resultCount + 8) != 0;
    }
    if (IsNotLoaded() || name == nullptr || g_callDepth >= kMaxDepth || !room) {
        lua_pop(m_thread, argumentCount);
        return false;
    }
    const int base = lua_gettop(m_thread) - argumentCount;
    HookJob job {name, resultCount, false, read, data};
    ++g_callDepth;
    const int status = Enter(m_thread, this, argumentCount, read != nullptr ? 0 : resultCount, &RunHook, &job);
    --g_callDepth;
    if (status != 0) {
        Fail(base);
        return false;
    }
    if (job.missing) {
        lua_settop(m_thread, base);
        return false;
    }
    ScriptEngine::ClearMemoryCapHit(); // refused and caught inside: no mark for the caller
    return true;
}

namespace {
struct GlobalJob {
    const char* name;
    Core::Base* object;
};

int SetGlobal(lua_State* state, void* data)
{
    const auto* job = static_cast<const GlobalJob*>(data);
    if (job->object == nullptr || job->object->PushToScript(state) == 0)
        lua_pushnil(state);
    lua_setglobal(state, job->name);
    return 0;
}
} // namespace

void LuaScript::SetGlobalObject(const char* name, Core::Base* object)
{
    ScriptEngine::CountGlueCall();
    if (m_thread == nullptr || name == nullptr || m_status == kFailed)
        return;
    // The script's own globals may have a metatable of the script's making.
    const int base = lua_gettop(m_thread);
    GlobalJob job {name, object};
    if (Enter(m_thread, this, 0, 0, &SetGlobal, &job) != 0)
        Fail(base);
}

namespace {
// Reads the values handed to it (copies of the source's stack from position `first`) into
// the array; their tables' fields may run the source's code.
struct ReadJob {
    LuaCopiedValue* values;
    int first;
};

int ReadValues(lua_State* state, void* data)
{
    const auto* job = static_cast<const ReadJob*>(data);
    const int count = lua_gettop(state);
    for (int i = 1; i <= count; ++i) {
        LuaReadValue(state, i, job->values[i - 1]);
        job->values[i - 1].index = job->first + i - 1;
    }
    return 0;
}

struct PushJob {
    lua_State* from;
    const LuaCopiedValue* values;
    int count;
};

int PushValues(lua_State* state, void* data)
{
    const auto* job = static_cast<const PushJob*>(data);
    int pushed = 0;
    for (int i = 0; i < job->count; ++i)
        pushed += LuaPushValue(job->from, state, job->values[i]);
    return pushed;
}

// Hands `count` values of thread from position first to a read job, protected on thread.
int ReadProtected(lua_State* thread, const LuaScript* script, int first, int count, std::vector<LuaCopiedValue>& values)
{
    values.assign(static_cast<std::size_t>(count), LuaCopiedValue {});
    for (int i = 0; i < count; ++i)
        lua_pushvalue(thread, first + i);
    ReadJob job {values.data(), first};
    return Enter(thread, script, count, 0, &ReadValues, &job);
}

// The body of ObjectFunction. Answers the number of results on the caller's stack, or -1
// with an error of the caller's own on top of its stack, for the caller to raise: raising
// here would skip the destructors of this frame.
int ObjectFunctionBody(LuaScript* target, lua_State* caller)
{
    const int top = lua_gettop(caller);
    if (top < 1 || lua_type(caller, 1) != LUA_TSTRING)
        return 0;
    int wanted = 0;
    if (top >= 2 && lua_type(caller, 2) == LUA_TNUMBER) {
        const double n = lua_tonumber(caller, 2);
        wanted = n > 0.0 ? static_cast<int>(std::lround(n < kMaxResults ? n : kMaxResults)) : 0;
    }
    // The name stays on the caller's stack (position 1) for the whole call.
    const char* name = lua_tostring(caller, 1);
    lua_State* thread = target->GetThread();
    {
        CapLifted lifted;
        if (!lua_checkstack(caller, wanted + top + 8))
            return 0;
    }
    LuaScript* callerScript = LuaScript::FromThread(caller);
    const auto callerStopped = [&]() {
        return g_run.stopping || (callerScript != nullptr && callerScript->HasFailed());
    };
    // The caller ran out of budget in the call, or its script was stopped in it: the
    // caller's code must not go on.
    const auto stop = [&]() {
        CapLifted lifted; // this frame owns the values: nothing may raise here
        RecordWhere(caller);
        if (g_run.stopping && ScriptEngine::MemoryCapHit())
            lua_pushfstring(caller, "%s: script memory cap reached", g_lastWhere);
        else if (g_run.stopping)
            lua_pushfstring(caller, "%s: instruction budget of %d exceeded", g_lastWhere,
                            static_cast<int>(ScriptEngine::GetInstructionBudget()));
        else
            lua_pushliteral(caller, "the script is stopped");
        return -1;
    };

    if (thread == caller) {
        // The script calls itself: the arguments are already in its state.
        const int base = lua_gettop(caller);
        for (int i = 3; i <= top; ++i)
            lua_pushvalue(caller, i);
        const bool ran = target->Call(name, top >= 3 ? top - 2 : 0, wanted);
        if (callerStopped()) {
            lua_settop(caller, base);
            return stop();
        }
        return ran ? lua_gettop(caller) - base : 0;
    }

    {
        CapLifted lifted;
        if (!lua_checkstack(thread, top + wanted + 8))
            return 0;
    }
    const int callerBase = lua_gettop(caller);
    const int base = lua_gettop(thread);
    std::vector<LuaCopiedValue> values;
    // The arguments: read in the caller, whose tables they are; built in the target.
    const int arguments = top >= 3 ? top - 2 : 0;
    if (ReadProtected(caller, callerScript, 3, arguments, values) != 0)
        return -1;
    PushJob arguments_job {caller, values.data(), arguments};
    if (Enter(thread, target, 0, LUA_MULTRET, &PushValues, &arguments_job) != 0) {
        target->ReportFailure(base);
        return callerStopped() ? stop() : 0;
    }
    const int copiedArguments = lua_gettop(thread) - base;
    if (!target->Call(name, copiedArguments, wanted)) {
        lua_settop(thread, base);
        return callerStopped() ? stop() : 0;
    }
    // The results: read in the target, whose tables they are; built in the caller.
    const int results = lua_gettop(thread) - base;
    if (ReadProtected(thread, target, base + 1, results, values) != 0) {
        target->ReportFailure(base);
        return callerStopped() ? stop() : 0;
    }
    PushJob results_job {thread, values.data(), results};
    const int status = Enter(caller, callerScript, 0, LUA_MULTRET, &PushValues, &results_job);
    lua_settop(thread, base);
    if (status != 0)
        return -1;
    if (callerStopped()) {
        lua_settop(caller, callerBase);
        return stop();
    }
    return lua_gettop(caller) - callerBase;
}
} // namespace

void LuaScript::ReportFailure(int base)
{
    Fail(base);
}

int LuaObjectFunction(LuaScript* target, lua_State* caller)
{
    ScriptEngine::CountGlueCall();
    if (target == nullptr || caller == nullptr || target->IsNotLoaded() || target->GetThread() == nullptr)
        return 0;
    const int count = ObjectFunctionBody(target, caller);
    if (count < 0)
        return lua_error(caller); // this frame owns nothing: the error may leave through it
    return count;
}

void LuaChargeWork(long units)
{
    Charge(units);
}

void LuaChargeWorkOrRaise(lua_State* state, long units)
{
    if (g_depth == 0)
        return;
    Charge(units);
    if (ScriptEngine::MemoryCapHit())
        StopForMemory();
    if (g_run.stopping) {
        RecordWhere(state);
        RaiseStop(state);
    }
}

void LuaNotice(const char* format, ...)
{
    if (g_depth > 0 && g_noticesShown >= kShownNotices) {
        ++g_noticesHeld;
        return;
    }
    if (g_depth > 0)
        ++g_noticesShown;
    char line[512];
    va_list values;
    va_start(values, format);
    std::vsnprintf(line, sizeof line, format, values);
    va_end(values);
    std::fprintf(stderr, "%s\n", line);
}

lua_State* LuaSwitchRunningThread(lua_State* thread)
{
    lua_State* previous = g_running;
    if (g_depth == 0)
        return previous;
    g_running = thread;
    if (thread != nullptr)
        Arm(thread);
    return previous;
}

void LuaKeepEntryFunctions(lua_State* state)
{
    lua_pushlightuserdata(state, &g_handlerKey);
    lua_pushcfunction(state, &AddPosition);
    lua_rawset(state, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(state, &g_trampolineKey);
    lua_pushcfunction(state, &Trampoline);
    lua_rawset(state, LUA_REGISTRYINDEX);
}
