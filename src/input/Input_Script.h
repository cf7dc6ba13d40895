#pragma once

// The input library's script faces. Each class's face is a flat table of thin functions
// in its own file beside the class (Input_KeyboardImpScript.cpp, Input_MouseImpScript.cpp);
// this is the one place that registers them all.

struct lua_State;

namespace Input {
// Registers the binding tables "KeyboardImp" and "MouseImp" in the state.
void RegisterScriptClasses(lua_State* state);

void RegisterKeyboardImpScript(lua_State* state);
void RegisterMouseImpScript(lua_State* state);
} // namespace Input
