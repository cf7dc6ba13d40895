// Collision2D::RegisterScriptClasses: the one place that registers the collision library's
// script classes.
#pragma once

struct lua_State;

namespace Collision2D {

// Registers the binding tables "OrvRect", "CollisionFrame", "CollisionAnimation",
// "CollisionActor" and "DynamicObject", and those of the engine, its layers, tile maps and
// shapes (Collision_ScriptTables.h), in the state. Each class's table sits in its own
// *Script.cpp file beside the class.
void RegisterScriptClasses(lua_State* state);

} // namespace Collision2D
