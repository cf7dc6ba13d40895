// Rigid bodies (pose, matrices, callbacks, limits) and forces (kinds, lifetimes, ids).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "physics2d/Physics_ConstantForce.h"
#include "physics2d/Physics_DragForce.h"
#include "physics2d/Physics_GravityForce.h"
#include "physics2d/Physics_PhysicsEngine.h"

namespace {

using Physics2D::MassProperties;
using Physics2D::RigidBody;

Core::RefPtr<RigidBody> MakeBody(float mass, float inertia, int kind = 0,
                                 const Math::Vector2D& center = Math::Vector2D())
{
    // The three null arguments are the pose callback, the old-pose callback and the user data, in
    // the order the callback test passes them, so bodies made here answer UpdatePose with 0 and
    // carry no user data.
    return Core::RefPtr<RigidBody>(new RigidBody(MassProperties(mass, inertia, center), kind, nullptr, nullptr, nullptr));
}

// The pass an engine with the given scale (and the default epsilon) hands its bodies.
Physics2D::StepContext Pass(float step, float scale = 1.0f)
{
    Physics2D::StepContext context;
    context.step = step;
    // The context carries the reciprocal already worked out, so every step given to this helper
    // must be nonzero; 0.02 gives 50.
    context.inverseStep = 1.0f / step;
    context.scale = scale;
    return context;
}

TEST(PhysicsBody, OrientationIsStoredInRadiansAndRebuildsTheMatrices)
{
    Core::RefPtr<RigidBody> body = MakeBody(1.0f, 1.0f);
    // SetOrientation takes degrees and stores radians: 90 becomes pi / 2, and the getter in
    // degrees converts back.
    body->SetOrientation(90.0f);
    EXPECT_FLOAT_EQ(body->GetOrientationRadians(), 1.5707963f);
    EXPECT_FLOAT_EQ(body->GetOrientation(), 90.0f);
    // Row-major rotation [cos -sin; sin cos] at 90 degrees is [0 -1; 1 0], which is what m[0],
    // m[1], m[3] and m[4] check.
    const Math::Matrix3& r = body->GetRotationMatrix();
    EXPECT_NEAR(r.m[0], 0.0f, 1e-6f);
    EXPECT_NEAR(r.m[1], -1.0f, 1e-6f);
    EXPECT_NEAR(r.m[3], 1.0f, 1e-6f);
    EXPECT_NEAR(r.m[4], 0.0f, 1e-6f);
    // Element 2 of the position integrator's state is the angle in radians, so setting the
    // orientation also rewrites the integrator.
    EXPECT_FLOAT_EQ(body->GetPositionIntegrator()->GetState()[2], body->GetOrientationRadians());
}

TEST(PhysicsBody, TransformPutsTheCentreOfMassOnThePosition)
{
    // The centre of mass sits at local (1, 0), and the position names where that point lands in
    // the world.
    Core::RefPtr<RigidBody> body = MakeBody(1.0f, 1.0f, 0, Math::Vector2D(1.0f, 0.0f));
    body->SetPosition(Math::Vector2D(5.0f, 5.0f));
    EXPECT_EQ(body->GetMatrix().TransformPoint(Math::Vector2D(1.0f, 0.0f)), Math::Vector2D(5.0f, 5.0f));
    // Local (0, 0) lies one unit left of the centre of mass, so with the centre at (5, 5) it maps
    // to (4, 5).
    EXPECT_EQ(body->GetMatrix().TransformPoint(Math::Vector2D(0.0f, 0.0f)), Math::Vector2D(4.0f, 5.0f));
    EXPECT_EQ(body->GetCenterOfMass(), Math::Vector2D(5.0f, 5.0f));
    // Turned by 90 degrees about the centre of mass: local (0, 0) lies one unit below.
    body->SetOrientation(90.0f);
    const Math::Vector2D turned = body->GetMatrix().TransformPoint(Math::Vector2D(0.0f, 0.0f));
    EXPECT_NEAR(turned.x, 5.0f, 1e-5f);
    EXPECT_NEAR(turned.y, 4.0f, 1e-5f);
    // The inverse matrix undoes the turn and the offset together, bringing the world point back to
    // local (0, 0).
    const Math::Vector2D back = body->GetInverseMatrix().TransformPoint(turned);
    EXPECT_NEAR(back.x, 0.0f, 1e-5f);
    EXPECT_NEAR(back.y, 0.0f, 1e-5f);
}

TEST(PhysicsBody, TinyVelocitiesAreZeroedInTheBodyOnly)
{
    Core::RefPtr<RigidBody> body = MakeBody(1.0f, 1.0f);
    // 1e-11 falls below the threshold under which the body zeroes a velocity component; 2.0 is
    // above it and is kept.
    body->SetVelocity(Math::Vector2D(1e-11f, 2.0f));
    body->Step(Pass(0.02f));
    EXPECT_EQ(body->GetVelocity().x, 0.0f);
    EXPECT_EQ(body->GetVelocity().y, 2.0f);
    // The integrator's own state keeps the raw 1e-11: zeroing changes only the body's copy, so the
    // next integration still starts from it.
    EXPECT_EQ(body->GetVelocityIntegrator()->GetState()[0], 1e-11f);
}

TEST(PhysicsBody, AngularVelocityIsLimitedByTwoPiTimesScale)
{
    const Physics2D::StepContext pass = Pass(0.02f, 15.0f);
    Core::RefPtr<RigidBody> body = MakeBody(1.0f, 1.0f);
    // 200 radians per second given in degrees. The limit is 2 pi x 15 = 94.2478, so it is clamped.
    body->SetAngularVelocity(200.0f * 57.29578f);
    body->Step(pass);
    EXPECT_NEAR(body->GetAngularVelocityRadians(), 94.2478f, 1e-3f);
    // Unlike the zeroing of tiny velocities, the clamp is written back into element 2 of the
    // velocity integrator's state.
    EXPECT_EQ(body->GetVelocityIntegrator()->GetState()[2], body->GetAngularVelocityRadians());
    body->SetAngularVelocity(-200.0f * 57.29578f);
    body->Step(pass);
    // The clamp is symmetric, so a negative spin stops at -94.2478.
    EXPECT_NEAR(body->GetAngularVelocityRadians(), -94.2478f, 1e-3f);
}

TEST(PhysicsBody, MasslessBodyKeepsItsVelocityUnderForces)
{
    // Mass and inertia of 0: the body takes neither linear nor angular acceleration from any
    // force.
    Core::RefPtr<RigidBody> body = MakeBody(0.0f, 0.0f);
    body->SetVelocity(Math::Vector2D(3.0f, -1.0f));
    body->SetAngularVelocity(45.0f);
    // An off-centre force of type ConstantForceAndTorque would add both force and torque; here
    // neither velocity may change over ten passes.
    body->AddForce(new Physics2D::ConstantForce(Math::Vector2D(1.0f, 0.0f), Math::Vector2D(100.0f, 50.0f), 0.0f,
                                                Physics2D::ConstantForceAndTorque));
    for (int i = 0; i < 10; ++i) {
        body->AccumulateForces(Pass(0.02f));
        body->Step(Pass(0.02f));
    }
    EXPECT_EQ(body->GetVelocity(), Math::Vector2D(3.0f, -1.0f));
    EXPECT_FLOAT_EQ(body->GetAngularVelocity(), 45.0f);
}

struct CallbackLog {
    // The order of the entries shows which callback answered each UpdatePose call.
    std::vector<int> calls;   // 0 pose, 1 old pose
};

int OnPose(RigidBody*, void* data)
{
    static_cast<CallbackLog*>(data)->calls.push_back(0);
    // Distinct return values (7 here, 9 for the old pose) let the test see which callback
    // UpdatePose passed on.
    return 7;
}

int OnOldPose(RigidBody*, void* data)
{
    static_cast<CallbackLog*>(data)->calls.push_back(1);
    return 9;
}

TEST(PhysicsBody, UpdatePoseCallsThePoseOrTheOldPoseCallback)
{
    CallbackLog log;
    Core::RefPtr<RigidBody> both(new RigidBody(MassProperties(1, 1, Math::Vector2D()), 0, &OnPose, &OnOldPose, &log));
    EXPECT_EQ(both->UpdatePose(0), 7);
    EXPECT_EQ(both->UpdatePose(1), 9);
    Core::RefPtr<RigidBody> oldOnly(new RigidBody(MassProperties(1, 1, Math::Vector2D()), 0, nullptr, &OnOldPose, &log));
    // The body without callbacks adds no entry, so the log holds 0 and 1 from the first body and 1
    // from this one.
    EXPECT_EQ(oldOnly->UpdatePose(0), 9);   // no pose callback: the old-pose one answers
    Core::RefPtr<RigidBody> none = MakeBody(1, 1);
    EXPECT_EQ(none->UpdatePose(0), 0);
    EXPECT_EQ(log.calls, (std::vector<int>{0, 1, 1}));
}

TEST(PhysicsBody, CopyTakesPoseVelocityAndClonesForcesUnderFreshIds)
{
    Core::RefPtr<RigidBody> source = MakeBody(2.0f, 3.0f, 1);
    source->SetPosition(Math::Vector2D(4.0f, 5.0f));
    source->SetVelocity(Math::Vector2D(1.0f, 2.0f));
    for (int i = 0; i < 3; ++i)
        source->AddForce(new Physics2D::GravityForce(Math::Vector2D(0.0f, -1.0f), 1.0f + i));
    source->RemoveForce(0);
    int marker = 0;
    // The second argument is the user data for the copy. The source's user data, null here, is not
    // what the copy gets.
    Core::RefPtr<RigidBody> copy(new RigidBody(*source, &marker));
    EXPECT_EQ(copy->GetUserData(), &marker);
    EXPECT_EQ(copy->GetPosition(), Math::Vector2D(4.0f, 5.0f));
    EXPECT_EQ(copy->GetVelocity(), Math::Vector2D(1.0f, 2.0f));
    EXPECT_EQ(copy->GetIntegratorKind(), 1);
    EXPECT_EQ(copy->GetPositionIntegrator()->GetState()[0], 4.0f);
    EXPECT_EQ(copy->GetVelocityIntegrator()->GetState()[1], 2.0f);
    // The clone packs the live forces from id 0 with no gap: magnitude 2 lands in slot 0 and 3 in
    // slot 1.
    ASSERT_EQ(copy->GetForces().GetSlotCount(), 2);
    EXPECT_FLOAT_EQ(static_cast<Physics2D::GravityForce*>(copy->GetForces().GetForce(0))->GetMagnitude(), 2.0f);
    EXPECT_FLOAT_EQ(static_cast<Physics2D::GravityForce*>(copy->GetForces().GetForce(1))->GetMagnitude(), 3.0f);
    // Each cloned force is attached to the copy, not to the source.
    EXPECT_EQ(copy->GetForces().GetForce(0)->GetBody(), copy.Get());
}

TEST(PhysicsBody, BodyWithoutIntegratorsIsNotSimulated)
{
    // IntegratorNone creates no integrators, so Step has nothing to advance and the pose stays
    // where it was set.
    Core::RefPtr<RigidBody> body = MakeBody(1.0f, 1.0f, Physics2D::IntegratorNone);
    EXPECT_EQ(body->GetVelocityIntegrator(), nullptr);
    body->SetPosition(Math::Vector2D(1.0f, 2.0f));
    body->SetVelocity(Math::Vector2D(5.0f, 0.0f));
    body->Step(Pass(0.02f));
    EXPECT_EQ(body->GetPosition(), Math::Vector2D(1.0f, 2.0f));
}

TEST(PhysicsForce, EachKindYieldsItsForceAndTorque)
{
    Core::RefPtr<RigidBody> body = MakeBody(2.0f, 1.0f);
    Core::RefPtr<Physics2D::GravityForce> gravity(new Physics2D::GravityForce(Math::Vector2D(0.0f, -5.0f), 9.8f));
    body->AddForce(gravity.Get());
    gravity->Update(0.02f);
    EXPECT_EQ(gravity->GetEvaluatedForce().x, 0.0f);
    // The force is mass 2 x 9.8 = 19.6 along the direction. The length 5 of (0, -5) does not scale
    // it.
    EXPECT_FLOAT_EQ(gravity->GetEvaluatedForce().y, -19.6f);

    // Mode 2: the torque of the vector about the centre of mass.
    struct LeverCase { Math::Vector2D at; float torque; } levers[] = {
        {Math::Vector2D(1.0f, 0.0f), 1.0f}, {Math::Vector2D(0.0f, 1.0f), 0.0f}, {Math::Vector2D(-2.0f, 0.0f), -2.0f}};
    // The torque is at.x * F.y - at.y * F.x with F = (0, 1): (1, 0) gives 1, (0, 1) gives 0 and
    // (-2, 0) gives -2. The force itself is unchanged in every case.
    for (const LeverCase& c : levers) {
        Core::RefPtr<RigidBody> b = MakeBody(1.0f, 1.0f);
        Core::RefPtr<Physics2D::ConstantForce> f(new Physics2D::ConstantForce(
            c.at, Math::Vector2D(0.0f, 1.0f), 0.0f, Physics2D::ConstantForceAndTorque));
        b->AddForce(f.Get());
        f->Update(0.02f);
        EXPECT_FLOAT_EQ(f->GetEvaluatedTorque(), c.torque);
        EXPECT_EQ(f->GetEvaluatedForce(), Math::Vector2D(0.0f, 1.0f));
    }
    Core::RefPtr<Physics2D::ConstantForce> torqueOnly(new Physics2D::ConstantForce(
        Math::Vector2D(), Math::Vector2D(3.0f, 4.0f), 0.0f, Physics2D::ConstantTorqueOnly));
    // A torque-only force needs no body: Evaluate is called directly, and only the x component 3
    // of (3, 4) becomes the torque.
    torqueOnly->Evaluate(0.0f);
    EXPECT_EQ(torqueOnly->GetEvaluatedForce(), Math::Vector2D(0.0f, 0.0f));
    EXPECT_EQ(torqueOnly->GetEvaluatedTorque(), 3.0f);

    // Drag takes the angular velocity in degrees per second.
    Core::RefPtr<RigidBody> spinning = MakeBody(1.0f, 1.0f);
    spinning->SetAngularVelocity(57.29578f);
    spinning->SetVelocity(Math::Vector2D(2.0f, -1.0f));
    Core::RefPtr<Physics2D::DragForce> drag(new Physics2D::DragForce(0.5f, 0.1f));
    spinning->AddForce(drag.Get());
    drag->Update(0.02f);
    // The torque is -0.1 x 57.29578, the angular velocity in degrees per second, not -0.1 x 1
    // radian per second.
    EXPECT_NEAR(drag->GetEvaluatedTorque(), -5.729578f, 1e-5f);
    // The linear drag is -0.5 x velocity: (2, -1) gives (-1, 0.5).
    EXPECT_EQ(drag->GetEvaluatedForce(), Math::Vector2D(-1.0f, 0.5f));

    // Unattached gravity and drag keep their previous values.
    Core::RefPtr<Physics2D::GravityForce> loose(new Physics2D::GravityForce(Math::Vector2D(0.0f, -1.0f), 9.8f));
    loose->Update(0.02f);
    // A gravity force without a body has no mass to scale, so Update leaves the evaluated force at
    // its initial zero.
    EXPECT_EQ(loose->GetEvaluatedForce(), Math::Vector2D(0.0f, 0.0f));
}

TEST(PhysicsForce, LifetimeCountsPhysicsStepsAndLastPassStillCounts)
{
    Core::RefPtr<RigidBody> body = MakeBody(1.0f, 1.0f);
    body->AddForce(new Physics2D::ConstantForce(Math::Vector2D(), Math::Vector2D(1.0f, 0.0f), 0.05f,
                                                Physics2D::ConstantForceOnly));
    // With a 0.05 time to live and 0.02 steps, the age reaches 0.06 on the third pass, and the
    // force is removed then.
    const int expectedAlive[] = {1, 1, 0};   // after 0.02, 0.04, 0.06
    for (int alive : expectedAlive) {
        body->AccumulateForces(Pass(0.02f));
        EXPECT_EQ(body->GetForce().x, 1.0f);   // also in the pass in which it expires
        EXPECT_EQ(body->GetForces().GetForce(0) != nullptr, alive == 1);
    }
    body->AccumulateForces(Pass(0.02f));
    // On the fourth pass the slot is empty, so nothing is added.
    EXPECT_EQ(body->GetForce().x, 0.0f);

    // A negative time to live becomes 0: never expires.
    Core::RefPtr<Physics2D::ConstantForce> forever(new Physics2D::ConstantForce(
        Math::Vector2D(), Math::Vector2D(1.0f, 0.0f), -1.0f, Physics2D::ConstantForceOnly));
    body->AddForce(forever.Get());
    // A time to live of 0 means no limit: after 100 passes (2 seconds) the force still acts.
    EXPECT_EQ(forever->GetTimeToLive(), 0.0f);
    for (int i = 0; i < 100; ++i)
        body->AccumulateForces(Pass(0.02f));
    EXPECT_EQ(body->GetForce().x, 1.0f);
}

TEST(PhysicsForce, ForceIdentifiersReuseTheMostRecentlyFreed)
{
    Core::RefPtr<RigidBody> body = MakeBody(1.0f, 1.0f);
    auto add = [&]() { return body->AddForce(new Physics2D::DragForce()); };
    // Ids are handed out from 0 upward while nothing has been freed.
    EXPECT_EQ(add(), 0);
    EXPECT_EQ(add(), 1);
    EXPECT_EQ(add(), 2);
    EXPECT_TRUE(body->RemoveForce(1));
    EXPECT_TRUE(body->RemoveForce(0));
    // Removing an id fails when it is already freed (0), never issued (3) or negative.
    EXPECT_FALSE(body->RemoveForce(0));
    EXPECT_FALSE(body->RemoveForce(3));
    EXPECT_FALSE(body->RemoveForce(-1));
    // Freed ids are reused last freed first: 1 was freed before 0, so 0 comes back first.
    EXPECT_EQ(add(), 0);
    EXPECT_EQ(add(), 1);
    EXPECT_TRUE(body->RemoveAllForces());   // frees 0, 1, 2 in that order
    // RemoveAllForces frees 0, 1 and 2 in that order, so they return as 2, 1, 0, and after them a
    // new id 3.
    EXPECT_EQ(add(), 2);
    EXPECT_EQ(add(), 1);
    EXPECT_EQ(add(), 0);
    EXPECT_EQ(add(), 3);
}

TEST(PhysicsForce, EngineScalesForcesAndVelocities)
{
    Core::RefPtr<Physics2D::PhysicsEngine> engine(new Physics2D::PhysicsEngine());
    // A scale of 15 multiplies forces and velocities into body units at the engine's interface.
    engine->SetScale(15.0f);
    const int id = engine->AddRigidBody(MakeBody(2.0f, 1.0f).Get());
    int forceId = -1;
    // The out parameter receives the force's id on the body, 0 for the first force.
    ASSERT_TRUE(engine->AddRigidBodyForce(id, new Physics2D::GravityForce(Math::Vector2D(0, -1), 9.8f), forceId));
    EXPECT_EQ(forceId, 0);
    engine->Update(0.01f);
    // The gravity of 19.6 on a mass of 2 is scaled to 294.
    EXPECT_FLOAT_EQ(engine->GetRigidBody(id)->GetForce().y, -19.6f * 15.0f);
    ASSERT_TRUE(engine->SetRigidBodyVelocity(id, Math::Vector2D(1.0f, 0.0f)));
    // The engine setter stores 1 x 15 in the body, and the engine getter divides by the scale
    // again, returning 1.
    EXPECT_EQ(engine->GetRigidBody(id)->GetVelocity().x, 15.0f);
    Math::Vector2D v;
    ASSERT_TRUE(engine->GetRigidBodyVelocity(id, v));
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_TRUE(engine->RemoveRigidBodyForce(id, 0));
    EXPECT_FALSE(engine->RemoveRigidBodyForce(id, 0));
    EXPECT_TRUE(engine->RemoveAllRigidBodyForces(id));
    // The id after the only body names no body, so the call fails.
    EXPECT_FALSE(engine->RemoveAllRigidBodyForces(id + 1));
}

} // namespace
