// Script face of Physics2D::MassProperties (the table "MassProperties") and Physics2D::Forces
// (the table "Forces"); the physics library's one registration routine.
#include "physics2d/Internal_PhysicsScript.h"
#include "physics2d/Physics_Force.h"
#include "physics2d/Physics_Forces.h"
#include "physics2d/Physics_MassProperties.h"
#include "physics2d/Physics_RigidBody.h"
#include "physics2d/Physics_ScriptTables.h"

namespace Physics2D {
namespace {

using namespace Script;

// Wraps a float setter. With no first argument it changes nothing, and it always returns no Lua
// values.
template <void (MassProperties::*Set)(float)> int SetNumber(MassProperties& m, lua_State* s)
{
    if (Has(s, 1))
        (m.*Set)(Float(s, 1));
    return 0;
}

// Pushes the getter's result as one number.
template <float (MassProperties::*Get)() const> int GetNumber(MassProperties& m, lua_State* s)
{
    return PushNumber(s, (m.*Get)());
}

int SetCenterOfMass(MassProperties& m, lua_State* s)
{
    // A non-table argument is ignored and the centre stays as it was.
    if (lua_istable(s, 1))
        m.SetCenterOfMass(LuaGetPoint2D(s, 1));
    return 0;
}

int GetCenterOfMass(MassProperties& m, lua_State* s)
{
    // Pushes x and y as one point value, hence the single return.
    LuaPushPoint2D(s, m.GetCenterOfMass().x, m.GetCenterOfMass().y);
    return 1;
}

// The {nullptr, nullptr} entry ends the table, as it does in the forces table.
const ScriptFunction<MassProperties> kMassTable[] = {
    {"SetMass", &SetNumber<&MassProperties::SetMass>},
    {"GetMass", &GetNumber<&MassProperties::GetMass>},
    {"GetInverseMass", &GetNumber<&MassProperties::GetInverseMass>},
    {"SetInertia", &SetNumber<&MassProperties::SetInertia>},
    {"GetInertia", &GetNumber<&MassProperties::GetInertia>},
    {"GetInverseInertia", &GetNumber<&MassProperties::GetInverseInertia>},
    {"SetCenterOfMass", &SetCenterOfMass},
    {"GetCenterOfMass", &GetCenterOfMass},
    {nullptr, nullptr},
};

// A force list belongs to its body: scripts do not move it to another.
int SetBody(Forces& f, lua_State* s)
{
    RigidBody* body = ScriptBinding::ObjectArgument<RigidBody>(s, 1);
    // Accepted only when this list is the body's own, so a script can point a list only at the
    // body that already holds it.
    if (body != nullptr && &body->GetForces() == &f)
        f.SetBody(body);
    return 0;
}

int GetBody(Forces& f, lua_State* s)
{
    return PushObject(s, f.GetBody());
}

int AddForce(Forces& f, lua_State* s)
{
    Force* force = ScriptBinding::ObjectArgument<Force>(s, 1);
    // A force that already has a body is refused and nothing is pushed. Otherwise the number
    // AddForce returns is pushed.
    if (force == nullptr || force->GetBody() != nullptr)
        return 0;
    return PushNumber(s, f.AddForce(force));
}

int RemoveForce(Forces& f, lua_State* s)
{
    if (!Has(s, 1))
        return 0;
    // With no argument nothing is pushed. Otherwise the result is pushed as a flag.
    return PushFlag(s, f.RemoveForce(Id(s, 1)));
}

int RemoveAllForces(Forces& f, lua_State* s)
{
    return PushFlag(s, f.RemoveAllForces());
}

// The body's step updates its forces; scripts do not.
int UpdateForces(Forces&, lua_State*)
{
    // Listed in the table but changes nothing and returns no values.
    return 0;
}

const ScriptFunction<Forces> kForcesTable[] = {
    {"SetBody", &SetBody},
    {"GetBody", &GetBody},
    {"AddForce", &AddForce},
    {"RemoveForce", &RemoveForce},
    {"RemoveAllForces", &RemoveAllForces},
    {"UpdateForces", &UpdateForces},
    {nullptr, nullptr},
};

} // namespace

const ScriptFunction<MassProperties>* MassPropertiesScriptTable()
{
    return kMassTable;
}

const ScriptFunction<Forces>* ForcesScriptTable()
{
    return kForcesTable;
}

void RegisterMassPropertiesScript(lua_State* state)
{
    RegisterScriptClass(state, "MassProperties", kMassTable);
}

void RegisterForcesScript(lua_State* state)
{
    RegisterScriptClass(state, "Forces", kForcesTable);
}

void RegisterScriptTables(lua_State* state)
{
    // Sets up every physics script class in one call: engine, bodies, joints, forces, mass
    // properties and force lists.
    RegisterPhysicsEngineScript(state);
    RegisterRigidBodyScript(state);
    RegisterJointScripts(state);
    RegisterForceScripts(state);
    RegisterMassPropertiesScript(state);
    RegisterForcesScript(state);
}

} // namespace Physics2D
