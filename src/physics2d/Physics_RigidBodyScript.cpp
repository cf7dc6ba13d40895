// Script face of Physics2D::RigidBody: the table "RigidBody".
#include <memory>

#include "physics2d/Internal_PhysicsScript.h"
#include "physics2d/Physics_Force.h"
#include "physics2d/Physics_MassProperties.h"
#include "physics2d/Physics_RigidBody.h"
#include "physics2d/Physics_ScriptTables.h"
#include "script/Lua_OwnedCopy.h"

namespace Physics2D {
namespace {

using namespace Script;
using Body = RigidBody;

// A body's data word belongs to its owner (the game object): scripts neither set nor read it.
int Unavailable(Body&, lua_State*)
{
    // Both SetData and GetData in the table below are bound here, so a script call neither changes
    // the data word nor gets any value back.
    return 0;
}

int SetMassProperties(Body& b, lua_State* s)
{
    // Anything at index 1 that is not a MassProperties object makes the cast yield null, and the
    // call then leaves the body's mass properties as they were.
    if (auto* mass = dynamic_cast<MassProperties*>(ScriptBinding::ObjectAt(s, 1)))
        b.SetMassProperties(*mass);
    return 0;
}

// A copy the script owns.
int GetMassProperties(Body& b, lua_State* s)
{
    // Whatever LuaPushOwnedCopy returns is passed straight through as the number of results handed
    // to Lua.
    return LuaPushOwnedCopy(s, std::make_unique<MassProperties>(b.GetMassProperties()));
}

int SetVelocity(Body& b, lua_State* s)
{
    // A non-table argument is ignored rather than converted, so the velocity stays unchanged.
    if (lua_istable(s, 1))
        b.SetVelocity(LuaGetVector2D(s, 1));
    return 0;
}

int GetVelocity(Body& b, lua_State* s)
{
    // The two components go out as one vector value, which is why exactly one result is reported.
    LuaPushVector2D(s, b.GetVelocity().x, b.GetVelocity().y);
    return 1;
}

int SetAngularVelocity(Body& b, lua_State* s)
{
    // With no argument at index 1, the angular velocity is left unchanged and nothing is returned.
    if (Has(s, 1))
        b.SetAngularVelocity(Float(s, 1));
    return 0;
}

int GetAngularVelocity(Body& b, lua_State* s)
{
    return PushNumber(s, b.GetAngularVelocity());
}

int SetPosition(Body& b, lua_State* s)
{
    if (lua_istable(s, 1))
        b.SetPosition(LuaGetPoint2D(s, 1));
    return 0;
}

int GetPosition(Body& b, lua_State* s)
{
    LuaPushPoint2D(s, b.GetPosition().x, b.GetPosition().y);
    return 1;
}

int SetOrientation(Body& b, lua_State* s)
{
    if (Has(s, 1))
        b.SetOrientation(Float(s, 1));
    return 0;
}

int GetOrientation(Body& b, lua_State* s)
{
    return PushNumber(s, b.GetOrientation());
}

// One body serves GetMatrix, GetRotationMatrix and GetInverseMatrix; the table picks the body
// accessor through the member-function pointer at compile time.
template <const Math::Matrix3& (Body::*Get)() const> int GetMatrix(Body& b, lua_State* s)
{
    return PushMatrix(s, (b.*Get)());
}

int GetCenterOfMass(Body& b, lua_State* s)
{
    LuaPushPoint2D(s, b.GetCenterOfMass().x, b.GetCenterOfMass().y);
    return 1;
}

// A force that acts on no body yet; answers its identifier.
int AddForce(Body& b, lua_State* s)
{
    Force* force = ScriptBinding::ObjectArgument<Force>(s, 1);
    // A null argument, or a force whose GetBody is already set, is refused and nothing is
    // returned. Only a force with no body reaches AddForce.
    if (force == nullptr || force->GetBody() != nullptr)
        return 0;
    return PushNumber(s, b.AddForce(force));
}

int RemoveForce(Body& b, lua_State* s)
{
    if (!Has(s, 1))
        return 0;
    // The identifier is read from index 1, the kind of value AddForce answers; the flag is what
    // RemoveForce reports.
    return PushFlag(s, b.RemoveForce(Id(s, 1)));
}

int RemoveAllForces(Body& b, lua_State* s)
{
    return PushFlag(s, b.RemoveAllForces());
}

// The null pair ends the table, so new entries must go above it.
const ScriptFunction<Body> kRigidBodyTable[] = {
    {"SetMassProperties", &SetMassProperties},
    {"GetMassProperties", &GetMassProperties},
    {"SetVelocity", &SetVelocity},
    {"GetVelocity", &GetVelocity},
    {"SetAngularVelocity", &SetAngularVelocity},
    {"GetAngularVelocity", &GetAngularVelocity},
    {"SetPosition", &SetPosition},
    {"GetPosition", &GetPosition},
    {"SetOrientation", &SetOrientation},
    {"GetOrientation", &GetOrientation},
    {"GetMatrix", &GetMatrix<&Body::GetMatrix>},
    {"GetRotationMatrix", &GetMatrix<&Body::GetRotationMatrix>},
    {"GetInverseMatrix", &GetMatrix<&Body::GetInverseMatrix>},
    {"GetCenterOfMass", &GetCenterOfMass},
    {"SetData", &Unavailable},
    {"GetData", &Unavailable},
    {"AddForce", &AddForce},
    {"RemoveForce", &RemoveForce},
    {"RemoveAllForces", &RemoveAllForces},
    {nullptr, nullptr},
};

} // namespace

// This is the same array that RegisterRigidBodyScript registers under "RigidBody".
const ScriptFunction<RigidBody>* RigidBodyScriptTable()
{
    return kRigidBodyTable;
}

void RegisterRigidBodyScript(lua_State* state)
{
    RegisterScriptClass(state, "RigidBody", kRigidBodyTable);
}

} // namespace Physics2D
