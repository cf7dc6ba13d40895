#pragma once
// Orvane::RegisterScriptClasses and the helpers the framework's scripted objects share.
//
// The shared script state is made when the first script is created (a program without
// scripts never has one); this is the routine that registers every binding table in it.
// Objects, levels and emitters make their own scripts through CreateOwnScript, which
// installs the routine first.
#include <string>

#include "core/Core_String.h"

struct lua_State;
class LuaScript;

namespace Core {
class Base;
class Object;
} // namespace Core

namespace Orvane {

// Registers every script-visible class's binding table in the state.
void RegisterScriptClasses(lua_State* state);

// A new listed script of the shared state (made, with every table registered, on first use).
LuaScript* CreateOwnScript();

// Whether the name is a plain file name, one a script under Resources/Scripts may have (no
// separator, not "." or "..", no control byte). Says nothing.
bool IsPlainScriptName(const Core::String& name);

// The file of a script: name is a plain file name under Resources/Scripts; false for
// anything else, which is reported once on stderr.
bool ScriptPath(const Core::String& name, std::string& path);

// Whether a script named by outside data (a saved game, a network record) can be started:
// a plain name whose file is there (or was read already). Without it, false, and one line on
// stderr naming `what` unless it is null (a refused saved game is reported by its loader);
// the caller refuses the data or runs the object without it, since the script engine would
// stop the program on a file it cannot read.
bool ScriptFromDataCanRun(const Core::String& name, const char* what);

// Loads the script called name into *own for owner (created when there is none): the
// owner becomes the script's global "self"; with reuse, a script already loaded from the
// same file lends its compiled chunk (kept in *source; ScriptEngine::FindLender) instead
// of the file being read again. Answers whether the script is loaded.
bool LoadOwnScript(LuaScript*& own, LuaScript** source, Core::Base* owner, const Core::String& name, bool reuse);

// The script method ObjectFunction of every table that has it: calls a global function of
// the target's own script (LuaObjectFunction). Nothing without a loaded script.
int ScriptObjectFunction(Core::Object& target, lua_State* caller);

} // namespace Orvane
