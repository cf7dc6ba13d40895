#pragma once
// The physics library's script tables: the engine, bodies, joints (one table under the
// metatable of every joint class), forces (likewise), mass properties and force lists. Each
// class's table sits in its own *Script.cpp file; RegisterScriptTables registers them all.
#include "script/Lua_Binding.h"

struct lua_State;

namespace Physics2D {

class Force;
class Forces;
class Joint;
class MassProperties;
class PhysicsEngine;
class RigidBody;

const ScriptFunction<PhysicsEngine>* PhysicsEngineScriptTable();
const ScriptFunction<RigidBody>* RigidBodyScriptTable();
const ScriptFunction<Joint>* JointScriptTable();
const ScriptFunction<Force>* ForceScriptTable();
const ScriptFunction<MassProperties>* MassPropertiesScriptTable();
const ScriptFunction<Forces>* ForcesScriptTable();

void RegisterPhysicsEngineScript(lua_State* state);
void RegisterRigidBodyScript(lua_State* state);
void RegisterJointScripts(lua_State* state);
void RegisterForceScripts(lua_State* state);
void RegisterMassPropertiesScript(lua_State* state);
void RegisterForcesScript(lua_State* state);

void RegisterScriptTables(lua_State* state);

} // namespace Physics2D
