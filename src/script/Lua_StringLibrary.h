// The string functions whose C loops a script could make endless or deep, bounded.
#pragma once

#include <cstddef>

struct lua_State;

// The longest string string.rep, string.gsub and table.concat build; past it the call is a
// script error.
constexpr std::size_t kLuaMaxBuiltString = 4u * 1024u * 1024u;
// How deep one pattern match may recurse (each optional item, capture and expansion is a
// level); past it the match is a script error instead of a C stack overflow.
constexpr int kLuaMaxMatchDepth = 200;

// Replaces string.rep, string.find, string.match, string.gmatch, string.gsub and
// table.concat of the state (the libraries must be open) with versions whose work is
// charged to the instruction budget, whose results are limited in size and whose pattern
// matching is limited in depth. Same results and errors as the interpreter's otherwise.
void LuaInstallBoundedStrings(lua_State* state);
