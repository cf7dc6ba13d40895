// The physics tables through a script on a real engine: values round-trip, flags come back as
// the numbers 0 and 1, copies handed to scripts are copies, and the engine takes a body, a
// joint or a force once only.
#include "ScriptTablesSupport.h"

#include "physics2d/Physics_GravityForce.h"
#include "physics2d/Physics_JointNail.h"
#include "physics2d/Physics_MassProperties.h"
#include "physics2d/Physics_PhysicsEngine.h"
#include "physics2d/Physics_RigidBody.h"
#include "physics2d/Physics_ScriptTables.h"

#include <gtest/gtest.h>

#include <string>

using ScriptTablesTest::State;

namespace {

// The shared constructors define no matrix, so GetMatrix needs this one.
const char* const kMatrix = "function CreateMatrix() return { className = 'Matrix' } end";

class ScriptTablesPhysics : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(state.get(), nullptr);
        Physics2D::RegisterScriptTables(state.get());
        state.Run(kMatrix);
        id1 = engine->AddRigidBody(body1.Get());
        id2 = engine->AddRigidBody(body2.Get());
        state.Set("engine", engine.Get());
        state.Set("b1", body1.Get());
        state.Set("b2", body2.Get());
        state.Set("joint", joint.Get());
        state.Set("gravity", gravity.Get());
        state.Run("id1, id2 = " + std::to_string(id1) + ", " + std::to_string(id2));
    }
    void TearDown() override
    {
        // Clearing the globals and collecting here releases the script's userdata while the
        // engine, bodies, joint and force are still alive. TearDown runs before the fixture's
        // members are destroyed.
        state.Run("engine, b1, b2, joint, gravity, id1, id2 = nil");
        state.Collect();
    }

    State state;
    Core::RefPtr<Physics2D::PhysicsEngine> engine {new Physics2D::PhysicsEngine()};
    Core::RefPtr<Physics2D::RigidBody> body1 {new Physics2D::RigidBody()};
    Core::RefPtr<Physics2D::RigidBody> body2 {new Physics2D::RigidBody()};
    Core::RefPtr<Physics2D::JointNail> joint {new Physics2D::JointNail()};
    Core::RefPtr<Physics2D::GravityForce> gravity {
        new Physics2D::GravityForce(Math::Vector2D(0.0f, -1.0f), 9.8f)};
    int id1 = 0;
    int id2 = 0;
};

TEST_F(ScriptTablesPhysics, BodyValuesRoundTripAndMatricesComeFromTheScriptsConstructor)
{
    EXPECT_EQ(state.Run("local p = CreatePoint(); p.X = 3; p.Y = 4; b1:SetPosition(p); b1:SetOrientation(90); "
                        "local q = b1:GetPosition(); return q.className, q.X, q.Y, b1:GetOrientation()"),
              "Point2D,3,4,90");
    // At 90 degrees cos is about 0 and sin about 1. So Ma10 rounds to 1 and Ma01 to -1, while Ma02
    // and Ma12 carry the position 3,4. math.floor(v + 0.5) rounds away the float error.
    EXPECT_EQ(state.Run("local m = b1:GetMatrix(); return m.className, m.Ma02, m.Ma12, m.Ma22, "
                        "math.floor(m.Ma10 + 0.5), math.floor(b1:GetRotationMatrix().Ma01 + 0.5)"),
              "Matrix,3,4,1,1,-1");
    // SetVelocity(7) passes a number instead of a vector and is ignored, so X stays 2.
    EXPECT_EQ(state.Run("local v = CreateVector(); v.X = 2; b1:SetVelocity(v); b1:SetVelocity(7); "
                        "b1:SetAngularVelocity(30); return b1:GetVelocity().X, math.floor(b1:GetAngularVelocity() + 0.5)"),
              "2,30");
}

TEST_F(ScriptTablesPhysics, MassPropertiesFromABodyAreACopy)
{
    // Mass 4 gives an inverse mass of 1/4 = 0.25. Inertia 0 gives an inverse inertia of 0, not a
    // division by zero.
    EXPECT_EQ(state.Run("local m = b1:GetMassProperties(); m:SetMass(4); m:SetInertia(0); "
                        "local c = CreatePoint(); c.X = 1; m:SetCenterOfMass(c); "
                        "return m:GetMass(), m:GetInverseMass(), m:GetInverseInertia(), m:GetCenterOfMass().X"),
              "4,0.25,0,1");
    const float before = body1->GetMassProperties().GetMass();
    state.Run("local m = b1:GetMassProperties(); m:SetMass(99)");
    // Changing the returned properties did not touch the body's own mass.
    EXPECT_EQ(body1->GetMassProperties().GetMass(), before) << "a copy, not a view";
    // engine:SetMassProperties answers 1 for a known id and 0 for an unknown one such as 999, as a
    // number rather than a boolean.
    EXPECT_EQ(state.Run("local m = b1:GetMassProperties(); m:SetMass(8); b1:SetMassProperties(m); "
                        "return b1:GetMassProperties():GetMass(), engine:SetMassProperties(id2, m), "
                        "engine:SetMassProperties(999, m)"),
              "8,1,0");
    EXPECT_EQ(body2->GetMassProperties().GetMass(), 8.0f);
    state.Collect();
}

TEST_F(ScriptTablesPhysics, EngineTakesEachBodyAndJointOnceAndAnswersFlagsAsNumbers)
{
    const int slots = engine->GetRigidBodySlotCount();
    // The bodies were already added in SetUp and the static body belongs to the engine, so none of
    // the three takes a new slot.
    state.Run("engine:AddRigidBody(b1); engine:AddRigidBody(b2); engine:AddRigidBody(engine:GetStaticBody())");
    EXPECT_EQ(engine->GetRigidBodySlotCount(), slots);
    // An unknown id answers nil, but a missing id answers nothing at all.
    EXPECT_EQ(state.Run("return engine:GetRigidBody(id1) ~= nil, engine:GetRigidBody(12345), "
                        "select('#', engine:GetRigidBody())"),
              "true,nil,0");
    EXPECT_EQ(state.Run("local list = engine:GetRigidBodyList(); return list[id1] ~= nil, list[id2] ~= nil, #list"),
              "true,true,2");
    // A joint not added answers as a "Joint" holding nothing: its methods answer nothing.
    EXPECT_EQ(state.Run("local a = engine:AddJoint(id1, id2, joint); local b = engine:AddJoint(id1, id2, joint); "
                        "return a ~= nil, type(b), select('#', b:IsActive()), select('#', b:GetBody1()), "
                        "joint:IsActive(), joint:IsLimit()"),
              "true,userdata,0,0,1,1");
    // The second AddJoint of the same joint was refused on the C++ side too.
    EXPECT_EQ(engine->GetJoints().size(), 1u);
    EXPECT_EQ(state.Run("local c = engine:AddContact(id1, id2, joint); local d = engine:AddContact(id1, id2, b1); "
                        "b = engine:AddJoint(id1, id2, b1); "
                        "return type(c), select('#', c:IsActive()), type(d), type(b), select('#', engine:AddJoint(id1, id2))"),
              "userdata,0,userdata,userdata,0");
    state.Run("b = nil");
    // Neither the refused AddJoint with a body nor either AddContact left anything in the engine.
    EXPECT_EQ(engine->GetJoints().size(), 1u);
    EXPECT_TRUE(engine->GetContacts().empty());
    // Flags go in and come out as the numbers 0 and 1, and the joint keeps its bodies.
    EXPECT_EQ(state.Run("joint:SetActive(0); return joint:IsActive(), joint:IsLimit(), joint:GetBody1() ~= nil"),
              "0,0,true");
    const unsigned accuracy = engine->GetAccuracy();
    // Each of these values is out of range and must be ignored. Only the accuracy is checked, by
    // comparing it with the value saved before.
    state.Run("engine:SetAccuracy(-1); engine:SetAccuracy(1e9); engine:SetScale(0); engine:SetMaximumSimulationStep(-1)");
    EXPECT_EQ(engine->GetAccuracy(), accuracy);
    EXPECT_EQ(state.Run("engine:SetAccuracy(40); return engine:GetAccuracy()"), "40");
    // With a vector, the set and the get answer 1 and the get fills v. With a number instead of a
    // vector, or with only an id for the orientation, the call answers nothing.
    EXPECT_EQ(state.Run("local v = CreateVector(); v.X = 1; return engine:SetRigidBodyVelocity(id1, v), "
                        "engine:GetRigidBodyVelocity(id1, v), v.X == b1:GetVelocity().X, "
                        "select('#', engine:SetRigidBodyVelocity(id1, 5)), select('#', engine:GetRigidBodyOrientation(id1))"),
              "1,1,true,0,0");
}

TEST_F(ScriptTablesPhysics, AForceActsOnOneBodyOnly)
{
    EXPECT_EQ(state.Run("local id = b1:AddForce(gravity); return type(id), gravity:GetBody() ~= nil, "
                        "select('#', b2:AddForce(gravity))"),
              "number,true,0");
    // The second AddForce was refused, so the force still acts on body1.
    EXPECT_EQ(gravity->GetBody(), body1.Get());
    // Initialize must not move a force that already has a body.
    state.Run("gravity:Initialize(b2)");
    EXPECT_EQ(gravity->GetBody(), body1.Get());
    // RemoveAllForces answers 1. RemoveForce without an id answers nothing.
    EXPECT_EQ(state.Run("return b1:RemoveAllForces(), select('#', b1:RemoveForce())"), "1,0");
}

TEST_F(ScriptTablesPhysics, AForceItsBodyLetsGoOfNamesNoBodyAndMayActOnAnother)
{
    // Taken off by id, by clearing the list, or with the body itself: a force the script
    // still holds answers no body (a destroyed one would crash the push) and can be added
    // to another body.
    EXPECT_EQ(state.Run("local id = b1:AddForce(gravity); b1:RemoveForce(id); return gravity:GetBody()"), "nil");
    EXPECT_EQ(state.Run("b1:AddForce(gravity); b1:RemoveAllForces(); return gravity:GetBody()"), "nil");
    {
        // This body exists only for the block. Destroying it at the block's end must let go of the
        // force.
        Core::RefPtr<Physics2D::RigidBody> shortLived(new Physics2D::RigidBody());
        shortLived->AddForce(gravity.Get());
        EXPECT_EQ(gravity->GetBody(), shortLived.Get());
    }
    EXPECT_EQ(gravity->GetBody(), nullptr);
    EXPECT_EQ(state.Run("return gravity:GetBody()"), "nil");
    // A force that is free again can be added to another body.
    EXPECT_EQ(state.Run("return type(b2:AddForce(gravity)), gravity:GetBody() ~= nil"), "number,true");
    EXPECT_EQ(gravity->GetBody(), body2.Get());
}

} // namespace
