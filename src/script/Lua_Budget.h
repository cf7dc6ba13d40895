// The instruction budget of the running script call, for the C code that does work for a
// script that no instruction counts: the script layer's own (the allocator, the bounded
// string functions, the calls of engine methods) and the engine's where a script call can
// make its work grow (the walks over mounted objects and over managed links).
#pragma once

struct lua_State;

// Charges units of work (about one instruction each) to the outermost call that is
// running; nothing when no script call runs. Once the budget is spent the running script
// is stopping: its next count hook raises the budget error.
void LuaChargeWork(long units);
// The same, and raises the budget error on state at once when the budget is spent (or
// the memory cap refused an allocation), so that a long loop in C ends where it is.
void LuaChargeWorkOrRaise(lua_State* state, long units);
// Writes one line (printf's format and values; the newline is added) to the standard error
// about a request the engine refused. Outside a script call it is written at once; within
// one outermost call only the first few are, and the rest are counted (not even formatted)
// and told of in one line when the call ends, so that a script repeating a refused request
// in a loop can neither flood the standard error nor spend its time there.
void LuaNotice(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Makes thread the one a script runs on now (a coroutine it resumes, or back to the one
// that resumed it) and answers the previous one. A charge that spends the budget stops the
// running thread at its next instruction, so that no further work of a single instruction
// (comparing or joining long strings) goes on unpaid.
lua_State* LuaSwitchRunningThread(lua_State* thread);
// While on, the C library work the interpreter does on this thread (comparing strings,
// looking up the strings it makes, reading numbers out of strings) is charged to the
// running call; on only while a script call runs.
void LuaSetChargingThread(bool on);
// Replaces the library functions whose work grows with their input (table.insert, remove,
// sort, maxn, foreach, foreachi, unpack, select, string.sub, upper, lower, reverse, byte,
// char, format, tonumber, print, math.max, math.min, math.randomseed, coroutine.resume,
// coroutine.wrap), and those that catch errors (pcall, xpcall), with ones that charge that
// work, with the same results and errors.
void LuaInstallChargedLibrary(lua_State* state);
// Keeps the C functions every entry into a script pushes in the state's registry, made
// while nothing limits the state, so that an entry never has to allocate to start.
void LuaKeepEntryFunctions(lua_State* state);
