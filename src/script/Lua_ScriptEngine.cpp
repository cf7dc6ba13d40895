#include "script/Lua_ScriptEngine.h"

#include "script/Lua_Binding.h"
#include "script/Lua_Budget.h"
#include "script/Lua_Script.h"
#include "script/Lua_StringLibrary.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
lua_State* g_mainState = nullptr;
int g_scriptsCreated = 0;
long g_glueCalls = 0;
void (*g_registration)(lua_State*) = nullptr;

// Ten million instructions is far more than any frame's hook needs and still ends an
// endless loop in a fraction of a second.
long g_instructionBudget = 10000000;
std::size_t g_memoryCap = 64u * 1024u * 1024u;
bool g_accounting = true;
bool g_enforceCap = false;
constexpr std::size_t kBytesPerInstruction = 16;
bool g_capHit = false;

// The bytes each state holds, for the cap. One record per state made here, kept to the
// end of the process (lua_close frees through it).
struct Accounting {
    std::size_t used = 0;
};
std::vector<std::unique_ptr<Accounting>>& AccountingRecords()
{
    static std::vector<std::unique_ptr<Accounting>> records;
    return records;
}
Accounting* g_mainAccounting = nullptr;

void* Allocate(void* data, void* block, size_t oldSize, size_t newSize)
{
    auto* accounting = static_cast<Accounting*>(data);
    if (newSize == 0) {
        std::free(block);
        accounting->used -= block != nullptr ? oldSize : 0;
        return nullptr;
    }
    const std::size_t before = block != nullptr ? oldSize : 0;
    if (newSize > before && g_enforceCap && accounting == g_mainAccounting &&
        accounting->used - before + newSize > g_memoryCap) {
        g_capHit = true;
        return nullptr; // the interpreter raises its memory error
    }
    void* grown = std::realloc(block, newSize);
    if (grown == nullptr)
        return nullptr;
    // What a script makes the library build in C (concatenations, copies of strings, grown
    // tables) costs time no instruction count shows: charged at one instruction per
    // kBytesPerInstruction bytes.
    if (g_enforceCap && newSize > before)
        LuaChargeWork(static_cast<long>((newSize - before) / kBytesPerInstruction));
    accounting->used = accounting->used - before + newSize;
    return grown;
}

int Panic(lua_State* state)
{
    const char* message = lua_tostring(state, -1);
    std::fprintf(stderr, "Script error outside any script: %s\n", message != nullptr ? message : "(no message)");
    std::abort();
}

// The value constructors the engine calls by name to build the values it hands to scripts.
// A script may define its own under the same name; its own globals come first.
const char kPrelude[] = R"lua(
function CreatePoint() return { X = 0, Y = 0, className = "Point2D" } end
function CreateVector() return { X = 0, Y = 0, className = "Vector2D" } end
function CreateColor() return { R = 0, G = 0, B = 0, A = 1, className = "Color" } end
function CreateSize() return { Width = 0, Height = 0, className = "Size" } end
function CreateMatrix()
  return { Ma00 = 1, Ma01 = 0, Ma02 = 0, Ma10 = 0, Ma11 = 1, Ma12 = 0, Ma20 = 0, Ma21 = 0, Ma22 = 1,
           className = "Matrix" }
end
function CreateArrayTable(array, ...)
  for i = 1, select("#", ...) do array[i] = select(i, ...) end
  return array
end
CreateArrayTableVar = CreateArrayTable
function CreateBRECT_C() return { className = "BRECT_C" } end
function CreateCIR_C() return { className = "CIR_C" } end
function CreateLNS_C() return { className = "LNS_C" } end
function CreateDGEO_C() return { className = "DGEO_C" } end
function CreateTMAP_C() return { className = "TMAP_C" } end
function CreateTMAP_DATA() return { className = "TMAP_DATA" } end
function CreateTMAP_DATA_BASE() return { className = "TMAP_DATA_BASE" } end
)lua";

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

// Compiling source reads it byte by byte in C: about one instruction's time per byte.
constexpr size_t kSourceBytesPerInstruction = 1;
// The compiler is handed the source a block at a time, each charged as it is handed out: a
// chunk it refuses near its start (a syntax error) costs that much, not the whole text.
constexpr size_t kSourceBlock = 16 * 1024;
// Every compile, however short its source, sets up the compiler, makes a function and, for
// a chunk it refuses, an error it catches: about this many instructions' time.
constexpr long kCompileCost = 500;
// The interpreter tells a position (an error's, and the count hook's every thousand
// instructions) by a chunk's name, which it reads to the end of its first line (a name
// that is source text, as loadstring's own) or to its end (a file's name, '@' first), and
// shows at most LUA_IDSIZE bytes of it (80 in a syntax error): a longer name is cut to far
// more than is shown (a file's to its end, any other to its start), so that telling a
// position reads no more than that.
constexpr size_t kChunkNameKept = 256;
static_assert(kChunkNameKept > 2 * LUA_IDSIZE, "a cut name keeps more than a position shows");

struct ChargedSource {
    lua_State* state;
    const char* text;
    size_t left;
};

const char* ReadCharged(lua_State*, void* data, size_t* size)
{
    auto* source = static_cast<ChargedSource*>(data);
    *size = source->left < kSourceBlock ? source->left : kSourceBlock;
    if (*size == 0)
        return nullptr;
    // A spent budget is raised inside the compiler's protected call: the load answers it as
    // its error, and the script stops at its next instruction.
    LuaChargeWorkOrRaise(source->state, static_cast<long>(*size / kSourceBytesPerInstruction));
    const char* block = source->text;
    source->text += *size;
    source->left -= *size;
    return block;
}

int LoadBufferChecked(lua_State* state, const char* text, size_t length, const char* chunkName)
{
    if (length > 0 && text[0] == LUA_SIGNATURE[0])
        return RefusePrecompiled(state);
    // A file's name is read to its end (what is kept of it), any other only past what is kept.
    const bool file = chunkName[0] == '@';
    const size_t nameLength = file ? std::strlen(chunkName) : strnlen(chunkName, kChunkNameKept + 2);
    LuaChargeWorkOrRaise(state, kCompileCost + static_cast<long>(nameLength / kBytesPerInstruction));
    char shortName[kChunkNameKept + 2]; // its first byte, the bytes kept, the end
    if (nameLength > kChunkNameKept + 1) {
        shortName[0] = chunkName[0];
        std::memcpy(shortName + 1, file ? chunkName + nameLength - kChunkNameKept : chunkName + 1, kChunkNameKept);
        shortName[kChunkNameKept + 1] = '\0';
        chunkName = shortName;
    }
    ChargedSource source {state, text, length};
    if (lua_load(state, &ReadCharged, &source, chunkName) == 0)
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
    CountGlueCall();
    EnsureMainState();
    auto* script = new ("Lua_ScriptEngine", 673) LuaScript();
    Scripts().push_back(script);
    return script;
}

LuaScript* ScriptEngine::FindScript(const char* path)
{
    CountGlueCall();
    if (path == nullptr)
        return nullptr;
    for (LuaScript* script : Scripts())
        if (script->GetPath() == path)
            return script;
    return nullptr;
}

LuaScript* ScriptEngine::FindLender(const char* path)
{
    CountGlueCall();
    if (path == nullptr)
        return nullptr;
    for (LuaScript* script : Scripts())
        if (script->LendsChunk() && script->GetPath() == path)
            return script;
    return nullptr;
}

void ScriptEngine::DestroyScript(LuaScript* script)
{
    CountGlueCall();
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
    CountGlueCall();
    ScriptBinding::Install();
    AccountingRecords().push_back(std::make_unique<Accounting>());
    Accounting* accounting = AccountingRecords().back().get();
    lua_State* state = lua_newstate(&Allocate, accounting);
    if (state == nullptr)
        return nullptr;
    lua_atpanic(state, &Panic);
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
    LuaInstallBoundedStrings(state);
    LuaInstallChargedLibrary(state);
    LuaKeepEntryFunctions(state);
    return state;
}

lua_State* ScriptEngine::EnsureMainState()
{
    CountGlueCall();
    if (g_mainState != nullptr)
        return g_mainState;
    lua_State* state = CreateMainState();
    if (state == nullptr)
        return nullptr;
    void* data = nullptr;
    lua_getallocf(state, &data);
    g_mainAccounting = static_cast<Accounting*>(data);
    if (luaL_loadbuffer(state, kPrelude, sizeof kPrelude - 1, "=prelude") != 0 || lua_pcall(state, 0, 0, 0) != 0) {
        std::fprintf(stderr, "Script error in the prelude: %s\n", lua_tostring(state, -1));
        lua_close(state);
        return nullptr;
    }
    if (g_registration != nullptr)
        g_registration(state);
    // The shared globals are every script's fallback: one script's metatable on them
    // would run its code in every other script's look-ups.
    lua_newtable(state);
    lua_pushliteral(state, "the shared globals");
    lua_setfield(state, -2, "__metatable");
    lua_setmetatable(state, LUA_GLOBALSINDEX);
    g_mainState = state;
    return state;
}

void ScriptEngine::SetRegistration(void (*registration)(lua_State* state))
{
    g_registration = registration;
}

namespace {
// Objects a script alone held (copies it asked for) go with the collector, and their own
// scripts with them; twice, for what the first pass set free.
void CollectWhatScriptsAloneHeld()
{
    for (int pass = 0; pass < 2 && !Scripts().empty(); ++pass)
        lua_gc(g_mainState, LUA_GCCOLLECT, 0);
}
} // namespace

void ScriptEngine::CollectUnheld()
{
    CountGlueCall();
    if (g_mainState != nullptr)
        CollectWhatScriptsAloneHeld();
}

bool ScriptEngine::CloseMainState()
{
    CountGlueCall();
    if (g_mainState == nullptr)
        return false;
    CollectWhatScriptsAloneHeld();
    if (!Scripts().empty())
        return false;
    lua_State* state = g_mainState;
    g_mainState = nullptr;
    g_mainAccounting = nullptr;
    lua_close(state);
    return true;
}

void ScriptEngine::SetLimits(long instructionBudget, std::size_t memoryCap)
{
    g_instructionBudget = instructionBudget > 0 ? instructionBudget : 1;
    g_memoryCap = memoryCap;
}

long ScriptEngine::GetInstructionBudget()
{
    return g_instructionBudget;
}

void ScriptEngine::SetBudgetAccounting(bool on)
{
    g_accounting = on;
}

bool ScriptEngine::GetBudgetAccounting()
{
    return g_accounting;
}

std::size_t ScriptEngine::GetMemoryCap()
{
    return g_memoryCap;
}

std::size_t ScriptEngine::GetMemoryInUse()
{
    return g_mainAccounting != nullptr ? g_mainAccounting->used : 0;
}

long ScriptEngine::GetGlueCalls()
{
    return g_glueCalls;
}

void ScriptEngine::CountGlueCall()
{
    ++g_glueCalls;
}

void ScriptEngine::EnforceMemoryCap(bool on)
{
    g_enforceCap = on;
}

bool ScriptEngine::MemoryCapEnforced()
{
    return g_enforceCap;
}

bool ScriptEngine::MemoryCapHit()
{
    return g_capHit;
}

void ScriptEngine::ClearMemoryCapHit()
{
    g_capHit = false;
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
