/*
 * Registers the keyboard face first, then the mouse face, into one Lua state.
 */
#include "input/Input_Script.h"

namespace Input {
void RegisterScriptClasses(lua_State* state)
{
    RegisterKeyboardImpScript(state);
    RegisterMouseImpScript(state);
}
} // namespace Input
