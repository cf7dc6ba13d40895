// Script face of the forces: one table of twelve entries, registered under the metatable of
// every force class ("Force", "ConstantForce", "GravityForce", "DragForce").
#include "physics2d/Internal_PhysicsScript.h"
#include "physics2d/Physics_Force.h"
#include "physics2d/Physics_RigidBody.h"
#include "physics2d/Physics_ScriptTables.h"

namespace Physics2D {
namespace {

using namespace Script;

// Attaches a force that acts on no body yet.
int Initialize(Force& f, lua_State* s)
{
    // A non-body argument, or a force that is already attached, makes this a no-op, so scripts
    // cannot move a force to another body.
    RigidBody* body = ScriptBinding::ObjectArgument<RigidBody>(s, 1);
    if (body != nullptr && f.GetBody() == nullptr)
        f.Initialize(body);
    return 0;
}

int Evaluate(Force& f, lua_State* s)
{
    // Without argument 1 nothing is evaluated. No values are returned to the script either way.
    if (Has(s, 1))
        f.Evaluate(Float(s, 1));
    return 0;
}

int Update(Force& f, lua_State* s)
{
    // Update's expiry result is dropped: nothing is removed here and the script receives no value.
    if (Has(s, 1))
        f.Update(Float(s, 1));
    return 0;
}

int SetPosition(Force& f, lua_State* s)
{
    // Only a table argument is taken as the new position.
    if (lua_istable(s, 1))
        f.SetPosition(LuaGetPoint2D(s, 1));
    return 0;
}

int GetPosition(Force& f, lua_State* s)
{
    // The position is pushed as a point, while GetVector pushes a vector.
    LuaPushPoint2D(s, f.GetPosition().x, f.GetPosition().y);
    return 1;
}

int GetVector(Force& f, lua_State* s)
{
    LuaPushVector2D(s, f.GetVector().x, f.GetVector().y);
    return 1;
}

int GetBody(Force& f, lua_State* s)
{
    return PushObject(s, f.GetBody());
}

int GetTime(Force& f, lua_State* s)
{
    return PushNumber(s, f.GetTime());
}

int SetTimeToLive(Force& f, lua_State* s)
{
    if (Has(s, 1))
        f.SetTimeToLive(Float(s, 1));
    return 0;
}

int GetTimeToLive(Force& f, lua_State* s)
{
    return PushNumber(s, f.GetTimeToLive());
}

int GetEvaluatedForce(Force& f, lua_State* s)
{
    LuaPushVector2D(s, f.GetEvaluatedForce().x, f.GetEvaluatedForce().y);
    return 1;
}

int GetEvaluatedTorque(Force& f, lua_State* s)
{
    return PushNumber(s, f.GetEvaluatedTorque());
}

// The null pair ends the table for registration.
const ScriptFunction<Force> kForceTable[] = {
    {"Initialize", &Initialize},
    {"Evaluate", &Evaluate},
    {"Update", &Update},
    {"SetPosition", &SetPosition},
    {"GetPosition", &GetPosition},
    {"GetVector", &GetVector},
    {"GetBody", &GetBody},
    {"GetTime", &GetTime},
    {"SetTimeToLive", &SetTimeToLive},
    {"GetTimeToLive", &GetTimeToLive},
    {"GetEvaluatedForce", &GetEvaluatedForce},
    {"GetEvaluatedTorque", &GetEvaluatedTorque},
    {nullptr, nullptr},
};

} // namespace

const ScriptFunction<Force>* ForceScriptTable()
{
    return kForceTable;
}

void RegisterForceScripts(lua_State* state)
{
    // All four names share one table, so every force userdata answers the same twelve methods. A
    // new force class needs its name added here.
    for (const char* name : {"Force", "ConstantForce", "GravityForce", "DragForce"})
        RegisterScriptClass(state, name, kForceTable);
}

} // namespace Physics2D
