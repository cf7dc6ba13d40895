#ifndef TESTSUPPORT_SCRIPTGLOBALS_H
#define TESTSUPPORT_SCRIPTGLOBALS_H

#include "framework/Orvane_GameObject.h"
#include "script/Lua_Binding.h"
#include "script/Lua_Script.h"

#include <lua.hpp>

namespace TestSupport {

// The engine object a global of the script names, of any kind; null for none (or no
// script). A managed object is one, under its name, in the script of a copy of its owner and
// of its owner read back from a saved game.
inline Core::Base* ScriptGlobalHeld(LuaScript* script, const char* name)
{
    if (script == nullptr || script->GetThread() == nullptr)
        return nullptr;
    lua_getglobal(script->GetThread(), name);
    Core::Base* object = ScriptBinding::ObjectAt(script->GetThread(), -1);
    lua_pop(script->GetThread(), 1);
    return object;
}

// The game object a global of the script names; null for none, another kind or no script.
inline Orvane::GameObject* ScriptGlobalObject(LuaScript* script, const char* name)
{
    return dynamic_cast<Orvane::GameObject*>(ScriptGlobalHeld(script, name));
}

// The same in the object's own script.
inline Orvane::GameObject* ScriptGlobalObject(Orvane::GameObject* owner, const char* name)
{
    return owner != nullptr ? ScriptGlobalObject(owner->GetScriptEngine(), name) : nullptr;
}

} // namespace TestSupport

#endif
