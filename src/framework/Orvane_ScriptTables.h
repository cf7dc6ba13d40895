#pragma once
// Orvane::RegisterScriptTables: registers the framework's binding tables in a script state.
// Each class's table sits in its own *Script.cpp file beside the class; this is the one
// list of them.
struct lua_State;

namespace Orvane {

void RegisterScriptTables(lua_State* state);

} // namespace Orvane
