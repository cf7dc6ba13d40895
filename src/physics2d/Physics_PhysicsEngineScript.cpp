// Script face of Physics2D::PhysicsEngine: the table "PhysicsEngine".
#include "physics2d/Internal_PhysicsScript.h"
#include "physics2d/Physics_Contact.h"
#include "physics2d/Physics_Joint.h"
#include "physics2d/Physics_MassProperties.h"
#include "physics2d/Physics_PhysicsEngine.h"
#include "physics2d/Physics_RigidBody.h"
#include "physics2d/Physics_ScriptTables.h"

namespace Physics2D {
namespace {

using namespace Script;
using Engine = PhysicsEngine;

// The most solver iterations a script may ask for: each frame runs them all.
constexpr int kMaxAccuracy = 1000;

// Entries scripts cannot use (callbacks, the engine's internal hand-over): nothing happens.
int Unavailable(Engine&, lua_State*)
{
    return 0;
}

// A body that is in no engine yet joins this one.
int AddRigidBody(Engine& e, lua_State* s)
{
    RigidBody* body = ScriptBinding::ObjectArgument<RigidBody>(s, 1);
    if (body == nullptr || body == e.GetStaticBody())
        return 0;
    for (int id = 1; id <= e.GetRigidBodySlotCount(); ++id)
        if (e.GetRigidBody(id) == body)
            return 0;
    e.AddRigidBody(body);
    return 0;
}

int RemoveRigidBody(Engine& e, lua_State* s)
{
    if (Has(s, 1))
        e.RemoveRigidBody(Id(s, 1));
    return 0;
}

template <class T> bool Listed(const std::vector<Core::RefPtr<T>>& list, const Joint* joint)
{
    for (const Core::RefPtr<T>& held : list)
        if (held.Get() == joint)
            return true;
    return false;
}

// What AddJoint and AddContact answer when nothing was added: a userdata of the class that
// stands for no object, so a script's method calls on it answer nothing (as on a joint
// destroyed since) instead of stopping the script on a nil.
int PushNothingAs(lua_State* s, const char* metatable)
{
    Core::Base placeholder;
    if (Core::Base::PushUserdata(s, &placeholder, metatable) != 1)
        lua_pushnil(s);
    return 1;
} // the placeholder goes here: from now on the userdata holds nothing

int PushAdded(lua_State* s, Joint* added, const char* metatable)
{
    return added != nullptr ? PushObject(s, added) : PushNothingAs(s, metatable);
}

// identifier 1, identifier 2, joint: the joint once added (a "Joint" holding nothing when
// it was not).
int AddJoint(Engine& e, lua_State* s)
{
    if (!Has(s, 3))
        return 0;
    Joint* joint = ScriptBinding::ObjectArgument<Joint>(s, 3);
    if (joint == nullptr || dynamic_cast<Contact*>(joint) != nullptr || Listed(e.GetJoints(), joint))
        return PushNothingAs(s, "Joint");
    return PushAdded(s, e.AddJoint(Id(s, 1), Id(s, 2), joint), "Joint");
}

int RemoveJoint(Engine& e, lua_State* s)
{
    if (Joint* joint = ScriptBinding::ObjectArgument<Joint>(s, 1))
        e.RemoveJoint(joint);
    return 0;
}

int AddContact(Engine& e, lua_State* s)
{
    if (!Has(s, 3))
        return 0;
    Contact* contact = ScriptBinding::ObjectArgument<Contact>(s, 3);
    if (contact == nullptr || Listed(e.GetContacts(), contact))
        return PushNothingAs(s, "Contact");
    return PushAdded(s, e.AddContact(Id(s, 1), Id(s, 2), contact), "Contact");
}

int RemoveContact(Engine& e, lua_State* s)
{
    if (Contact* contact = ScriptBinding::ObjectArgument<Contact>(s, 1))
        e.RemoveContact(contact);
    return 0;
}

// nil for an identifier that names no body.
int GetRigidBody(Engine& e, lua_State* s)
{
    if (!Has(s, 1))
        return 0;
    return PushObject(s, e.GetRigidBody(Id(s, 1)));
}

// Key i + 1 for slot i, that is the body's identifier; an empty slot leaves its key nil.
int GetRigidBodyList(Engine& e, lua_State* s)
{
    lua_createtable(s, e.GetRigidBodySlotCount(), 0);
    for (int id = 1; id <= e.GetRigidBodySlotCount(); ++id) {
        RigidBody* body = e.GetRigidBody(id);
        if (body == nullptr || body->PushToScript(s) != 1)
            continue;
        lua_rawseti(s, -2, id);
    }
    return 1;
}

int SetMassProperties(Engine& e, lua_State* s)
{
    if (!Has(s, 2))
        return 0;
    auto* mass = dynamic_cast<MassProperties*>(ScriptBinding::ObjectAt(s, 2));
    return PushFlag(s, mass != nullptr && e.SetMassProperties(Id(s, 1), *mass));
}

int GetMassProperties(Engine& e, lua_State* s)
{
    if (!Has(s, 2))
        return 0;
    auto* mass = dynamic_cast<MassProperties*>(ScriptBinding::ObjectAt(s, 2));
    return PushFlag(s, mass != nullptr && e.GetMassProperties(Id(s, 1), *mass));
}

int SetRigidBodyOrientation(Engine& e, lua_State* s)
{
    if (!Has(s, 2))
        return 0;
    return PushFlag(s, e.SetRigidBodyOrientation(Id(s, 1), Float(s, 2)));
}

// identifier, vector table: the velocity in metres, times the engine's scale.
int SetRigidBodyVelocity(Engine& e, lua_State* s)
{
    if (!Has(s, 2) || !lua_istable(s, 2))
        return 0;
    const Math::Vector2D v = LuaGetVector2D(s, 2);
    return PushFlag(s, e.SetRigidBodyVelocity(Id(s, 1), Math::Vector2D(v.x * e.GetScale(), v.y * e.GetScale())));
}

// identifier, vector table to fill.
int GetRigidBodyVelocity(Engine& e, lua_State* s)
{
    if (!Has(s, 2) || !lua_istable(s, 2))
        return 0;
    Math::Vector2D v;
    const bool found = e.GetRigidBodyVelocity(Id(s, 1), v);
    if (found)
        FillVector(s, 2, v);
    return PushFlag(s, found);
}

int SetRigidBodyAngularVelocity(Engine& e, lua_State* s)
{
    if (!Has(s, 2))
        return 0;
    return PushFlag(s, e.SetRigidBodyAngularVelocity(Id(s, 1), Float(s, 2)));
}

int GetRigidBodyCenterOfMass(Engine& e, lua_State* s)
{
    if (!Has(s, 2) || !lua_istable(s, 2))
        return 0;
    Math::Vector2D c;
    const bool found = e.GetRigidBodyCenterOfMass(Id(s, 1), c);
    if (found)
        FillVector(s, 2, c);
    return PushFlag(s, found);
}

int RemoveRigidBodyForce(Engine& e, lua_State* s)
{
    if (!Has(s, 2))
        return 0;
    return PushFlag(s, e.RemoveRigidBodyForce(Id(s, 1), Id(s, 2)));
}

int RemoveAllRigidBodyForces(Engine& e, lua_State* s)
{
    if (!Has(s, 1))
        return 0;
    return PushFlag(s, e.RemoveAllRigidBodyForces(Id(s, 1)));
}

int Update(Engine& e, lua_State* s)
{
    if (Has(s, 1))
        e.Update(Float(s, 1));
    return 0;
}

int PostCollisionUpdate(Engine& e, lua_State* s)
{
    if (Has(s, 1))
        e.PostCollisionUpdate(Float(s, 1));
    return 0;
}

int Reset(Engine& e, lua_State*)
{
    e.Reset();
    return 0;
}

template <float (Engine::*Get)() const> int GetNumber(Engine& e, lua_State* s)
{
    return PushNumber(s, (e.*Get)());
}

int SetMaximumSimulationStep(Engine& e, lua_State* s)
{
    if (Has(s, 1) && Float(s, 1) > 0.0f)
        e.SetMaximumSimulationStep(Float(s, 1));
    return 0;
}

// An iteration count: negative counts and counts above kMaxAccuracy are refused.
int SetAccuracy(Engine& e, lua_State* s)
{
    if (!Has(s, 1))
        return 0;
    const int iterations = Id(s, 1);
    if (iterations >= 0 && iterations <= kMaxAccuracy)
        e.SetAccuracy(static_cast<unsigned>(iterations));
    return 0;
}

int GetAccuracy(Engine& e, lua_State* s)
{
    return PushNumber(s, e.GetAccuracy());
}

int SetScale(Engine& e, lua_State* s)
{
    if (Has(s, 1) && Float(s, 1) != 0.0f)
        e.SetScale(Float(s, 1));
    return 0;
}

int GetStaticBody(Engine& e, lua_State* s)
{
    return PushObject(s, e.GetStaticBody());
}

const ScriptFunction<Engine> kPhysicsEngineTable[] = {
    {"AddRigidBody", &AddRigidBody},
    {"CloneRigidBody", &Unavailable},
    {"RemoveRigidBody", &RemoveRigidBody},
    {"AddJoint", &AddJoint},
    {"RemoveJoint", &RemoveJoint},
    {"AddContact", &AddContact},
    {"RemoveContact", &RemoveContact},
    {"GetRigidBody", &GetRigidBody},
    {"GetRigidBodyList", &GetRigidBodyList},
    {"SetMassProperties", &SetMassProperties},
    {"GetMassProperties", &GetMassProperties},
    {"SetRigidBodyOrientation", &SetRigidBodyOrientation},
    {"GetRigidBodyOrientation", &Unavailable},
    {"SetRigidBodyVelocity", &SetRigidBodyVelocity},
    {"GetRigidBodyVelocity", &GetRigidBodyVelocity},
    {"SetRigidBodyAngularVelocity", &SetRigidBodyAngularVelocity},
    {"GetRigidBodyAngularVelocity", &Unavailable},
    {"GetRigidBodyCenterOfMass", &GetRigidBodyCenterOfMass},
    {"AddRigidBodyForce", &Unavailable},
    {"RemoveRigidBodyForce", &RemoveRigidBodyForce},
    {"RemoveAllRigidBodyForces", &RemoveAllRigidBodyForces},
    {"Update", &Update},
    {"PostCollisionUpdate", &PostCollisionUpdate},
    {"SetContactListUpdate", &Unavailable},
    {"SetContactListUpdateData", &Unavailable},
    {"GetContactListUpdateData", &Unavailable},
    {"Reset", &Reset},
    {"GetPlusInfinity", &GetNumber<&Engine::GetPlusInfinity>},
    {"GetMinusInfinity", &GetNumber<&Engine::GetMinusInfinity>},
    {"GetSimulationStep", &GetNumber<&Engine::GetSimulationStep>},
    {"GetSimulationInverseStep", &GetNumber<&Engine::GetSimulationInverseStep>},
    {"SetMaximumSimulationStep", &SetMaximumSimulationStep},
    {"GetMaximumSimulationStep", &GetNumber<&Engine::GetMaximumSimulationStep>},
    {"SetAccuracy", &SetAccuracy},
    {"GetAccuracy", &GetAccuracy},
    {"SetScale", &SetScale},
    {"GetScale", &GetNumber<&Engine::GetScale>},
    {"GetEpsilon", &GetNumber<&Engine::GetEpsilon>},
    {"GetStaticBody", &GetStaticBody},
    {nullptr, nullptr},
};

} // namespace

const ScriptFunction<PhysicsEngine>* PhysicsEngineScriptTable()
{
    return kPhysicsEngineTable;
}

void RegisterPhysicsEngineScript(lua_State* state)
{
    RegisterScriptClass(state, "PhysicsEngine", kPhysicsEngineTable);
}

} // namespace Physics2D
