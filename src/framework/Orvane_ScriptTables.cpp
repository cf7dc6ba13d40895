#include "framework/Orvane_ScriptTables.h"

#include "framework/Orvane_GameObjectScript.h"

namespace Orvane {

void RegisterScriptTables(lua_State* state)
{
    RegisterGameObjectScript(state);
}

} // namespace Orvane
