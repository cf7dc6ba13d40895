// Script face of the joints: one table of five entries, registered under the metatable of every
// joint class ("Joint", "JointNail", ..., "Contact").
#include "physics2d/Internal_PhysicsScript.h"
#include "physics2d/Physics_Joint.h"
#include "physics2d/Physics_RigidBody.h"
#include "physics2d/Physics_ScriptTables.h"

namespace Physics2D {
namespace {

using namespace Script;

int SetActive(Joint& j, lua_State* s)
{
    if (Has(s, 1))
        j.SetActive(lua_tonumber(s, 1) != 0.0);
    return 0;
}

// IsLimit answers the same flag.
int IsActive(Joint& j, lua_State* s)
{
    return PushFlag(s, j.IsActive());
}

int GetBody1(Joint& j, lua_State* s)
{
    return PushObject(s, j.GetBody1());
}

int GetBody2(Joint& j, lua_State* s)
{
    return PushObject(s, j.GetBody2());
}

const ScriptFunction<Joint> kJointTable[] = {
    {"SetActive", &SetActive}, {"IsActive", &IsActive}, {"IsLimit", &IsActive},
    {"GetBody1", &GetBody1},   {"GetBody2", &GetBody2}, {nullptr, nullptr},
};

} // namespace

const ScriptFunction<Joint>* JointScriptTable()
{
    return kJointTable;
}

void RegisterJointScripts(lua_State* state)
{
    for (const char* name : {"Joint", "JointNail", "JointHinge", "JointSpring", "JointSlider", "JointFixed",
                             "JointAngularMotor", "Contact"})
        RegisterScriptClass(state, name, kJointTable);
}

} // namespace Physics2D
