// The instruction budget of the running script call, for the script layer's own C code
// (the allocator, the bounded string functions) that does work no instruction counts.
#pragma once

struct lua_State;

// Charges units of work (about one instruction each) to the outermost call that is
// running; nothing when no script call runs. Once the budget is spent the running script
// is stopping: its next count hook raises the budget error.
void LuaChargeWork(long units);
// The same, and raises the budget error on state at once when the budget is spent (or
// the memory cap refused an allocation), so that a long loop in C ends where it is.
void LuaChargeWorkOrRaise(lua_State* state, long units);
// Keeps the C functions every entry into a script pushes in the state's registry, made
// while nothing limits the state, so that an entry never has to allocate to start.
void LuaKeepEntryFunctions(lua_State* state);
