// LuaPushOwnedCopy: hands a script an object that the script alone owns.
#pragma once

// Some methods answer a value that has no home of its own in the engine (a rectangle, a
// body's mass properties, a tile-bank entry): a new copy made for the script. The copy is
// pushed as an ordinary object userdata and lives exactly as long as that userdata: when
// the script lets go of it and the collector takes it, the copy is deleted. (Scripts hold
// no reference on engine objects; this is the one case where the userdata is the owner.)

#include "core/Core_Object.h"

#include <memory>

struct lua_State;

// Pushes the copy through its own PushToScript and gives the userdata ownership of it.
// Returns 1; on failure (no script library installed, no stack space) pushes nil, deletes
// the copy and still returns 1.
int LuaPushOwnedCopy(lua_State* state, std::unique_ptr<Core::Base> copy);

// The same for a new counted object (a clone a script asked for): the userdata holds one
// reference on it, so the object lives while the script keeps it and as long after as
// anything else (a layer it was added to) holds it. Null pushes nil.
int LuaPushHeldObject(lua_State* state, Core::Object* object);
