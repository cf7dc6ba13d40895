// What one script call may cost before it is stopped: a script's Update that repeats, in a
// loop of a few instructions, a library call or an interpreter operation whose work grows
// with its input (long strings, large tables), until the budget stops it. The reference is
// the plain endless loop `while true do end`, which the instruction count alone stops: the
// ratio of a case's time to the reference's is how far that work is from being charged at
// the rate of instructions. Each iteration builds the input (not timed) and times the one
// Update call that ends with the stop. Then the same for loops that call methods of engine
// objects: a setter or a getter on a lone object, and the walks over a group of mounted
// objects as large as Mount allows (its root moved or turned, one object unmounted and
// mounted again, a Mount refused), each beside the same loop on a lone object or a pair.
// The rows after the refused calls are work of a fixed size that no input makes larger:
// errors caught, short compiles, library calls that do little, numbers printed, tables
// and strings made; and two whose size is the script's code (a chunk's name, a function's
// code read to name a variable in an error).
#include "framework/Orvane_Game.h"
#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_ScriptClasses.h"
#include "script/Lua_Script.h"
#include "script/Lua_ScriptEngine.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

struct Case {
    const char* name;
    const char* script; // builds its input, then defines Update
};

const Case kCases[] = {
    {"reference: while true do end", "function Update() while true do end end"},
    {"insert+remove at 1 on 1e6 numbers",
     "t = {} for i = 1, 1e6 do t[i] = i end\n"
     "function Update() while true do table.insert(t, 1, 0) table.remove(t, 1) end end"},
    {"sort 1e6 numbers",
     "t = {} for i = 1, 1e6 do t[i] = -i end\nfunction Update() while true do table.sort(t) end end"},
    {"sort 1e5 with rawequal",
     "t = {} for i = 1, 1e5 do t[i] = i % 7 end\nfunction Update() while true do table.sort(t, rawequal) end end"},
    {"foreach 1e6 with an empty function",
     "t = {} for i = 1, 1e6 do t[i] = i end\nlocal function f() end\n"
     "function Update() while true do table.foreach(t, f) end end"},
    {"math.randomseed", "function Update() while true do math.randomseed(1) end end"},
    {"unpack 7000", "t = {} for i = 1, 7000 do t[i] = i end\nfunction Update() while true do unpack(t) end end"},
    {"a < b, 4 MB, last byte differs",
     "a = ('x'):rep(2^22) b = ('x'):rep(2^22 - 1) .. 'y'\nfunction Update() while true do local c = a < b end end"},
    {"a == b, 4 MB, last byte differs",
     "a = ('x'):rep(2^22) b = ('x'):rep(2^22 - 1) .. 'y'\nfunction Update() while true do local c = a == b end end"},
    {"c <= d, 8 MB built by ..",
     "a = ('x'):rep(2^22) c = a .. a d = a .. ('x'):rep(2^22 - 1) .. 'y'\n"
     "function Update() while true do local e = c <= d end end"},
    {"a < b, 4 MB, in a coroutine",
     "a = ('x'):rep(2^22) b = ('x'):rep(2^22 - 1) .. 'y'\n"
     "function Update() coroutine.wrap(function() while true do local c = a < b end end)() end"},
    {"a .. a, 8 MB result exists",
     "a = ('x'):rep(2^22) c = a .. a\nfunction Update() while true do local d = a .. a end end"},
    {"a:sub(1, -1), 4 MB", "a = ('x'):rep(2^22)\nfunction Update() while true do local s = a:sub(1, -1) end end"},
    {"a:upper(), 4 MB", "a = ('x'):rep(2^22)\nfunction Update() while true do local s = a:upper() end end"},
    {"a:reverse(), 4 MB", "a = ('x'):rep(2^22)\nfunction Update() while true do local s = a:reverse() end end"},
    {"format %q, 4 MB", "a = ('x'):rep(2^22)\nfunction Update() while true do local s = ('%q'):format(a) end end"},
    {"tonumber, 4 MB of digits", "s = ('1'):rep(2^22)\nfunction Update() while true do local n = tonumber(s) end end"},
    {"loadstring, 4 MB comment",
     "s = '--' .. ('x'):rep(2^22 - 2)\nfunction Update() while true do loadstring(s) end end"},
    {"string.rep, 4 MB", "function Update() while true do local s = ('x'):rep(2^22) end end"},
    {"s + 0, s = '1' and 4 MB of spaces",
     "s = '1' .. (' '):rep(2^22 - 1)\nfunction Update() while true do local n = s + 0 end end"},
    {"s + 0, s = 4 MB of digits", "s = ('1'):rep(2^22)\nfunction Update() while true do local n = s + 0 end end"},
    // Calls answered or refused at once, whatever the size of what they are given, and the
    // longest answers of the functions charged by what they do.
    {"pcall(string.sub, 'x'), refused (any refused call)",
     "function Update() while true do pcall(string.sub, 'x') end end"},
    {"a:byte(1, 7997), 3 MB (the most results the stack takes)",
     "a = ('x'):rep(3e6)\nfunction Update() while true do a:byte(1, 7997) end end"},
    {"pcall(string.byte, a, 1, -1), 3 MB, refused",
     "a = ('x'):rep(3e6)\nfunction Update() while true do pcall(string.byte, a, 1, -1) end end"},
    {"pcall(string.sub, a), 4 MB, refused",
     "a = ('x'):rep(2^22)\nfunction Update() while true do pcall(string.sub, a) end end"},
    {"pcall(string.format, '%d', a), 4 MB, refused",
     "a = ('x'):rep(2^22)\nfunction Update() while true do pcall(string.format, '%d', a) end end"},
    {"('x'):format(a), 4 MB unused", "a = ('x'):rep(2^22)\nfunction Update() while true do ('x'):format(a) end end"},
    {"('%s'):format(a), 4 MB", "a = ('x'):rep(2^22)\nfunction Update() while true do ('%s'):format(a) end end"},
    {"pcall(tonumber, a, 99), 4 MB, refused",
     "a = ('1'):rep(2^22)\nfunction Update() while true do pcall(tonumber, a, 99) end end"},
    {"tonumber(a), 4 MB of letters",
     "a = ('z'):rep(2^22)\nfunction Update() while true do local n = tonumber(a) end end"},
    {"tonumber(a, 16), 4 MB of letters past f",
     "a = ('z'):rep(2^22)\nfunction Update() while true do local n = tonumber(a, 16) end end"},
    {"tonumber(a, 36), 4 MB of digits",
     "a = ('z'):rep(2^22)\nfunction Update() while true do local n = tonumber(a, 36) end end"},
    {"pcall(select, 0, ...), 7000 values, refused",
     "t = {} for i = 1, 7000 do t[i] = i end\n"
     "local function f(...) while true do pcall(select, 0, ...) end end\nfunction Update() f(unpack(t)) end"},
    {"pcall(string.char, 'x', ...), 7000 values, refused",
     "t = {} for i = 1, 7000 do t[i] = 65 end\n"
     "local function f(...) while true do pcall(string.char, 'x', ...) end end\nfunction Update() f(unpack(t)) end"},
    {"pcall(math.max, 'x', ...), 7000 values, refused",
     "t = {} for i = 1, 7000 do t[i] = i end\n"
     "local function f(...) while true do pcall(math.max, 'x', ...) end end\nfunction Update() f(unpack(t)) end"},
    {"coroutine.resume(dead, ...), 7000 values, refused",
     "t = {} for i = 1, 7000 do t[i] = i end co = coroutine.create(function() end) coroutine.resume(co)\n"
     "local function f(...) while true do coroutine.resume(co, ...) end end\nfunction Update() f(unpack(t)) end"},
    {"g(...) of a Lua function, 7000 values (not charged)",
     "t = {} for i = 1, 7000 do t[i] = i end\nlocal function g() end\n"
     "local function f(...) while true do g(...) end end\nfunction Update() f(unpack(t)) end"},
    {"pcall(print, v, a), v's tostring no string, 4 MB, refused",
     "a = ('x'):rep(2^22) v = setmetatable({}, {__tostring = function() return {} end})\n"
     "function Update() while true do pcall(print, v, a) end end"},
    {"loadstring('?' .. a), 4 MB, refused",
     "a = '?' .. ('x'):rep(2^22 - 1)\nfunction Update() while true do loadstring(a) end end"},
    // Errors caught by a protected call, of every kind the interpreter makes (without a
    // message, with a table, with the position in front, naming a variable or a function,
    // through a handler), and by a resume.
    {"pcall(error), no message", "function Update() while true do pcall(error) end end"},
    {"pcall(error, t), a table", "t = {}\nfunction Update() while true do pcall(error, t) end end"},
    {"pcall(f), f: error('x') at its line",
     "local function f() error('x') end\nfunction Update() while true do pcall(f) end end"},
    {"pcall(f), f: x.y with x nil",
     "local function f() return x.y end\nfunction Update() while true do pcall(f) end end"},
    {"pcall(f), f: string.sub()",
     "local function f() return string.sub() end\nfunction Update() while true do pcall(f) end end"},
    {"xpcall(f, h), f: error('x')",
     "local function f() error('x') end local function h(m) return m end\n"
     "function Update() while true do xpcall(f, h) end end"},
    {"coroutine.resume of a new coroutine that errs",
     "local function f() error('x') end\n"
     "function Update() while true do coroutine.resume(coroutine.create(f)) end end"},
    // Compiles of a few bytes, refused and made.
    {"loadstring('?'), refused", "function Update() while true do loadstring('?') end end"},
    {"loadstring('return 1')", "function Update() while true do loadstring('return 1') end end"},
    // A number read out of a short string.
    {"s + 0, s = '12'", "s = '12'\nfunction Update() while true do local n = s + 0 end end"},
    // Work of a fixed size charged as the instructions that ask for it: a call of a library
    // function that does little, a number printed, a table or string made and collected.
    {"type(x)", "x = 1\nfunction Update() while true do local y = type(x) end end"},
    {"tostring(s)", "s = 'x'\nfunction Update() while true do local y = tostring(s) end end"},
    {"tostring(1.5)", "function Update() while true do local y = tostring(1.5) end end"},
    {"for k, v in pairs(t), 1e6 keys",
     "t = {} for i = 1, 1e6 do t[i] = i end\nfunction Update() while true do for k, v in pairs(t) do end end end"},
    {"local t = {}", "function Update() while true do local t = {} end end"},
    {"s .. i, short strings",
     "s = 'x'\nfunction Update() local i = 0 while true do i = i + 1 local u = s .. i end end"},
    // Each position told (by the count hook every thousand instructions, by an error) reads
    // the chunk's name to its first line end: loadstring's default name is its source.
    {"while true do end in a chunk named by its 1 MB line",
     "f = loadstring('while true do end --' .. ('x'):rep(2^20))\nfunction Update() f() end"},
    // An error that names a variable or a function reads the code of its function up to the
    // error (a branch not taken included).
    {"pcall(f), f: string.sub() after 3,000 instructions in an else",
     "local src = {'local f = function() if x then else '}\n"
     "for i = 1, 1500 do src[#src + 1] = 'a = a ' end\n"
     "src[#src + 1] = 'end return string.sub() end return f'\n"
     "x = true f = loadstring(table.concat(src))()\n"
     "function Update() while true do pcall(f) end end"},
};

// Operations of the interpreter's own that no count reaches: 100 of them in one Update,
// which runs to its end; the figure is the time of the 100.
const Case kUncharged[] = {
    {"100 x an empty loop step (reference)", "function Update() local x = 0 for i = 1, 100 do x = x + 1 end end"},
    {"100 x g(...) with 7000 values",
     "t = {} for i = 1, 7000 do t[i] = i end\n"
     "local function g() end\nlocal function f(...) for i = 1, 100 do g(...) end end\n"
     "function Update() f(unpack(t)) end"},
    {"100 x next(t), t a million emptied array slots",
     "t = {} for i = 1, 2^20 do t[i] = true end for i = 1, 2^20 do t[i] = nil end\n"
     "function Update() for i = 1, 100 do next(t) end end"},
};

// Loops of method calls, on objects the script is given as globals: "root" carries the
// others of a group of mounted objects of the row's size ("member" is the last of them, the
// root itself in a group of one); "extra" belongs to no group.
struct EngineCase {
    Case c;
    uint32_t group;
};

const EngineCase kEngineCalls[] = {
    {{"GetID, lone object", "function Update() local n = 0 while true do n = n + root:GetID() end end"}, 1},
    {{"GetPositionX, lone object", "function Update() local n = 0 while true do n = n + root:GetPositionX() end end"},
     1},
    {{"SetPositionX, lone object", "function Update() local n = 0 while true do n = n + 1 root:SetPositionX(n) end end"},
     1},
    {{"SetPositionX, root of 256", "function Update() local n = 0 while true do n = n + 1 root:SetPositionX(n) end end"},
     Orvane::GameObject::kMaxMountGroup},
    {{"SetRotationAngle, lone object",
      "function Update() local n = 0 while true do n = n + 1 root:SetRotationAngle(n) end end"},
     1},
    {{"SetRotationAngle, root of 256",
      "function Update() local n = 0 while true do n = n + 1 root:SetRotationAngle(n) end end"},
     Orvane::GameObject::kMaxMountGroup},
    {{"UnMount+Mount, pair", "function Update() while true do root:UnMount(member) root:Mount(member) end end"}, 2},
    {{"UnMount+Mount, one of 256", "function Update() while true do root:UnMount(member) root:Mount(member) end end"},
     Orvane::GameObject::kMaxMountGroup},
    {{"refused Mount (loop), pair", "function Update() while true do member:Mount(root) end end"}, 2},
    {{"refused Mount (loop), 256", "function Update() while true do member:Mount(root) end end"},
     Orvane::GameObject::kMaxMountGroup},
    {{"refused Mount (group full), 256", "function Update() while true do root:Mount(extra) end end"},
     Orvane::GameObject::kMaxMountGroup},
};

using Globals = std::vector<std::pair<const char*, Core::Base*>>;

void Write(const std::string& name, const char* text)
{
    const std::string resources = std::string(Orvane::GetDirectory().c_str()) + "/Resources";
    mkdir(resources.c_str(), 0755);
    mkdir((resources + "/Scripts").c_str(), 0755);
    std::ofstream(resources + "/Scripts/" + name, std::ios::binary) << text;
}

void TimeUpdates(benchmark::State& state, const Case& c, bool stops, const Globals& globals = Globals())
{
    state.SetLabel(c.name);
    Write("bench_charges.lua", c.script);
    const std::string path = std::string(Orvane::GetDirectory().c_str()) + "/Resources/Scripts/bench_charges.lua";
    // Each stop writes one line to the standard error: kept out of the figures' way.
    std::fflush(stderr);
    const int kept = dup(2);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    const char* failure = nullptr;
    for (auto _ : state) {
        state.PauseTiming();
        LuaScript* script = ScriptEngine::CreateScript();
        script->LoadFile(path.c_str());
        for (const auto& global : globals)
            script->SetGlobalObject(global.first, global.second);
        const bool started = !script->IsNotLoaded();
        state.ResumeTiming();
        if (started)
            script->Call("Update", 0, 0);
        state.PauseTiming();
        if (!started)
            failure = "the script did not start";
        else if (script->HasFailed() != stops)
            failure = stops ? "Update was not stopped" : "Update was stopped";
        ScriptEngine::DestroyScript(script);
        ScriptEngine::CloseMainState();
        state.ResumeTiming();
        if (failure != nullptr)
            break;
    }
    if (failure != nullptr)
        state.SkipWithError(failure);
    std::fflush(stderr);
    dup2(kept, 2);
    close(kept);
    close(null);
}

void StoppedUpdate(benchmark::State& state)
{
    TimeUpdates(state, kCases[state.range(0)], true);
}

void UnchargedOperations(benchmark::State& state)
{
    TimeUpdates(state, kUncharged[state.range(0)], false);
}

void EngineCalls(benchmark::State& state)
{
    const EngineCase& row = kEngineCalls[state.range(0)];
    std::vector<Core::RefPtr<Orvane::GameObject>> held;
    for (uint32_t i = 0; i <= row.group; ++i)
        held.emplace_back(new ("Script_ChargesBench", __LINE__) Orvane::GameObject());
    for (uint32_t i = 1; i < row.group; ++i)
        held[0]->Mount(held[i].Get());
    ScriptEngine::SetRegistration(&Orvane::RegisterScriptClasses);
    TimeUpdates(state, row.c, true,
                {{"root", held[0].Get()}, {"member", held[row.group - 1].Get()}, {"extra", held[row.group].Get()}});
}

BENCHMARK(StoppedUpdate)
    ->DenseRange(0, sizeof kCases / sizeof kCases[0] - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(UnchargedOperations)
    ->DenseRange(0, sizeof kUncharged / sizeof kUncharged[0] - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(EngineCalls)
    ->DenseRange(0, sizeof kEngineCalls / sizeof kEngineCalls[0] - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

BENCHMARK_MAIN();
