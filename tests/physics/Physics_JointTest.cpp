// Joints and contacts: after a velocity pass every row holds (J v = bias, less the
// softness share for a spring), the bounded rows stay in their bounds, and the row
// counts follow the angle limit.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "physics2d/Physics_GravityForce.h"
#include "physics2d/Physics_JointAngularMotor.h"
#include "physics2d/Physics_JointFixed.h"
#include "physics2d/Physics_JointHinge.h"
#include "physics2d/Physics_JointNail.h"
#include "physics2d/Physics_JointSlider.h"
#include "physics2d/Physics_JointSpring.h"
#include "physics2d/Physics_PhysicsEngine.h"

namespace {

using namespace Physics2D;

// One joint's rows copied out of the joint. Each row has six Jacobian floats: body A's x, y and
// angular terms, then B's, as RowVelocity reads them. Each row also has one bias, softness, lower
// bound, upper bound and RowBodies entry.
struct CapturedRows {
    int count = 0;
    std::vector<float> jacobian, bias, softness, lower, upper;
    std::vector<RowBodies> rowBodies;
};

// Fills the joint's rows into buffers of our own, as the engine is about to do in the
// pass the context describes.
CapturedRows Capture(Joint& joint, const StepContext& context)
{
    // The buffers are sized from GetRowCount at this moment, so the capture matches only while the
    // joint keeps that count. A nail whose angle-limit row comes or goes later needs a new
    // capture.
    CapturedRows rows;
    rows.count = joint.GetRowCount();
    const size_t n = static_cast<size_t>(rows.count);
    rows.jacobian.assign(n * 6, 0.0f);
    rows.bias.assign(n, 0.0f);
    rows.softness.assign(n, 0.0f);
    rows.lower.assign(n, 0.0f);
    rows.upper.assign(n, 0.0f);
    rows.rowBodies.resize(n);
    // Pointing the view into these vectors makes FillRows write into the captured buffers instead
    // of the solver's. The given context decides which pass the rows are filled for.
    RowView view;
    view.jacobian = rows.jacobian.data();
    view.bias = rows.bias.data();
    view.softness = rows.softness.data();
    view.lower = rows.lower.data();
    view.upper = rows.upper.data();
    view.rowBodies = rows.rowBodies.data();
    view.context = &context;
    joint.SetRowView(view);
    joint.FillRows();
    return rows;
}

// J v for one row: the dot product of its six Jacobian entries with A's and B's linear and angular
// velocities. For a row (1, 0, 0, -1, 0, 0) and the scene's starting velocities this is 0.5 -
// (-1.0) = 1.5.
float RowVelocity(const CapturedRows& rows, int row, const RigidBody& a, const RigidBody& b)
{
    // Row r's Jacobian starts at element r * 6 of the flat buffer.
    const float* j = &rows.jacobian[static_cast<size_t>(row) * 6];
    return j[0] * a.GetVelocity().x + j[1] * a.GetVelocity().y + j[2] * a.GetAngularVelocityRadians() +
           j[3] * b.GetVelocity().x + j[4] * b.GetVelocity().y + j[5] * b.GetAngularVelocityRadians();
}

// A() and B() look the bodies up by the ids AddRigidBody returned, so they return whatever the
// engine holds under those ids at the time of the call.
struct Scene {
    Core::RefPtr<PhysicsEngine> engine;
    int a = 0, b = 0;
    RigidBody* A() { return engine->GetRigidBody(a); }
    RigidBody* B() { return engine->GetRigidBody(b); }
};

// Two bodies of unequal mass, already moving and spinning in different ways, with gravity on B
// only. Every joint kind therefore starts with rows to correct, and the pair keeps a relative
// acceleration.
Scene MakeScene()
{
    Scene s;
    s.engine = new PhysicsEngine();
    // 150 iterations, twice the default of 75 that the solver test expects, so the iterative solve
    // gets close enough for the 1e-3 tolerances below.
    s.engine->SetAccuracy(150);
    RigidBody* a = new RigidBody(MassProperties(2.0f, 1.0f, Math::Vector2D()), 0, nullptr, nullptr, nullptr);
    RigidBody* b = new RigidBody(MassProperties(1.0f, 0.5f, Math::Vector2D()), 0, nullptr, nullptr, nullptr);
    a->SetPosition(Math::Vector2D(0.0f, 0.0f));
    b->SetPosition(Math::Vector2D(2.0f, 1.0f));
    a->SetVelocity(Math::Vector2D(0.5f, -0.25f));
    b->SetVelocity(Math::Vector2D(-1.0f, 0.75f));
    a->SetAngularVelocity(20.0f);
    b->SetAngularVelocity(-35.0f);
    b->AddForce(new GravityForce(Math::Vector2D(0.0f, -1.0f), 9.8f));
    s.a = s.engine->AddRigidBody(a);
    s.b = s.engine->AddRigidBody(b);
    return s;
}

// make builds a fresh joint on each call, since each case hands its joint to a new scene's engine
// through AddJoint.
struct JointCase {
    const char* name;
    std::function<Joint*()> make;
};

const JointCase kJoints[] = {
    {"nail", [] {
         JointNail* j = new JointNail();
         j->SetAnchors(Math::Vector2D(1.0f, 0.5f), Math::Vector2D(1.0f, 0.5f));
         j->SetAxis(Math::Vector2D(1.0f, 0.0f));
         // A limit far beyond any wrapped turn keeps the nail on its base rows. The row-count test
         // below shows this for a turn of 29.98 under a limit of 30.
         j->SetAngleLimit(1000.0f);
         j->SetErrorReduction(0.2f);
         return j;
     }},
    {"hinge with a reached angle limit", [] {
         JointHinge* j = new JointHinge();
         j->SetAnchors(Math::Vector2D(1.0f, 0.5f), Math::Vector2D(1.2f, 0.4f));
         j->SetAxis(Math::Vector2D(0.0f, 1.0f));
         j->SetErrorReduction(0.2f);   // limit 0: the third row is always there
         return j;
     }},
    {"spring", [] {
         JointSpring* j = new JointSpring();
         j->SetAnchors(Math::Vector2D(0.5f, 0.0f), Math::Vector2D(1.5f, 1.0f));
         j->SetAxis(Math::Vector2D(1.0f, 1.0f));
         // The spring gives its rows a nonzero softness. That is why the check below aims at the
         // bias minus softness times impulse, not at the bias alone.
         j->SetSpring(50.0f, 2.0f);
         j->SetAngleLimit(1000.0f);
         j->SetErrorReduction(0.2f);
         return j;
     }},
    {"slider", [] {
         JointSlider* j = new JointSlider();
         j->SetAxis(Math::Vector2D(1.0f, 0.5f));
         j->SetErrorReduction(0.2f);
         return j;
     }},
    {"fixed", [] { return new JointFixed(0.7f); }},
    {"angular motor", [] {
         JointAngularMotor* j = new JointAngularMotor();
         j->SetMotor(1.5f, 1.0e6f);
         return j;
     }},
};

// The first Update sets the step context and moves the bodies. The rows captured with that context
// are taken to be the ones the second Update solves. After that solve, each unclamped row's J v
// must meet its target.
TEST(PhysicsJoint, EveryKindsRowsHoldAfterTheVelocityPass)
{
    for (const JointCase& c : kJoints) {
        SCOPED_TRACE(c.name);
        Scene s = MakeScene();
        Joint* joint = s.engine->AddJoint(s.a, s.b, c.make());
        ASSERT_NE(joint, nullptr);
        s.engine->Update(1.0f / 60.0f);   // sets the step and moves the bodies once
        const CapturedRows rows = Capture(*joint, s.engine->GetStepContext());
        ASSERT_GT(rows.count, 0);
        s.engine->Update(1.0f / 60.0f);
        // Impulses are read from index 0 as this joint's rows, because the joint is the only
        // constraint in the engine.
        float* impulses = s.engine->GetSolver().GetImpulses();
        for (int row = 0; row < rows.count; ++row) {
            SCOPED_TRACE(row);
            const float achieved = RowVelocity(rows, row, *s.A(), *s.B());
            const float lambda = impulses[row];
            ASSERT_GE(lambda, rows.lower[static_cast<size_t>(row)]);
            ASSERT_LE(lambda, rows.upper[static_cast<size_t>(row)]);
            // Exact equality is the test for clamping, because a clamped impulse is held at the
            // bound's own value. Such a row need not reach its target.
            const bool clamped = lambda == rows.lower[static_cast<size_t>(row)] ||
                                 lambda == rows.upper[static_cast<size_t>(row)];
            if (clamped)
                continue;   // a one-sided limit row that is not pushing
            // Example: a bias of 0.4, softness of 0.01 and impulse of 10 give a target of 0.4 -
            // 0.1 = 0.3. With zero softness the target is the bias itself.
            const float target = rows.bias[static_cast<size_t>(row)] - rows.softness[static_cast<size_t>(row)] * lambda;
            // The tolerance grows with the target: a target of 2 allows 3e-3.
            EXPECT_NEAR(achieved, target, 1e-3f * (1.0f + std::fabs(target)));
        }
    }
}

TEST(PhysicsJoint, ContactRowsPushApartAndBoundFrictionByTheNormalImpulse)
{
    Scene s = MakeScene();
    s.engine->Update(1.0f / 60.0f);   // sets the step before the contact exists
    // B above-right of A moving towards it: the normal points from B to A.
    Math::Vector2D normal(-2.0f, -1.0f);
    normal.Normalize();
    // After the point, the normal and the body positions come 0.1, the depth the position pass
    // uses, then 0.3, the restitution, then 0.5, the friction coefficient the friction row
    // reports.
    Contact* contact = s.engine->AddContact(s.a, s.b, new Contact(Math::Vector2D(1.0f, 0.5f), normal,
                                                                   s.A()->GetPosition(), s.B()->GetPosition(),
                                                                   0.1f, 0.3f, 0.5f, 1));
    ASSERT_NE(contact, nullptr);
    const CapturedRows rows = Capture(*contact, s.engine->GetStepContext());
    // Row 0 is the normal row and row 1 the friction row. A normalRow of 0 ties the friction bound
    // to the normal impulse, scaled by 0.5.
    ASSERT_EQ(rows.count, 2);
    EXPECT_EQ(rows.rowBodies[1].normalRow, 0);
    EXPECT_EQ(rows.rowBodies[1].frictionCoefficient, 0.5f);
    s.engine->Update(1.0f / 60.0f);
    const float* impulses = s.engine->GetSolver().GetImpulses();
    const float normalImpulse = impulses[0], frictionImpulse = impulses[1];
    EXPECT_GT(normalImpulse, 0.0f);
    // Restitution: the separating speed is 0.3 of the approach speed.
    EXPECT_NEAR(RowVelocity(rows, 0, *s.A(), *s.B()), rows.bias[0], 1e-3f);
    EXPECT_GT(rows.bias[0], 0.0f);
    // Friction may take at most the coefficient times the normal impulse, in either direction.
    EXPECT_LE(std::fabs(frictionImpulse), 0.5f * normalImpulse);
    // Only a friction impulse short of that bound must stop the tangential slide. At the bound,
    // the contact may still slide.
    if (std::fabs(frictionImpulse) < 0.5f * normalImpulse) {
        EXPECT_NEAR(RowVelocity(rows, 1, *s.A(), *s.B()), 0.0f, 1e-3f);
    }
}

// The velocity pass bounces by the restitution; the position pass pushes out the depth
// over one step. The pass is the one the context names.
TEST(PhysicsJoint, ContactBiasFollowsThePassOfItsContext)
{
    // No Update runs in this test and the contexts are built by hand, so only the context decides
    // the pass.
    Scene s = MakeScene();
    Contact* contact = s.engine->AddContact(s.a, s.b, new Contact(Math::Vector2D(1.0f, 0.5f), Math::Vector2D(-1.0f, 0.0f),
                                                                   s.A()->GetPosition(), s.B()->GetPosition(),
                                                                   0.1f, 0.3f, 0.5f, 1));
    ASSERT_NE(contact, nullptr);
    StepContext pass;
    pass.step = 0.02f;
    pass.inverseStep = 50.0f;
    // With positionPass left unset, the context is read as the velocity pass.
    const CapturedRows velocityRows = Capture(*contact, pass);
    // Normal (-1, 0): closing speed along it is -(vA - vB).x = -(0.5 - -1.0) = -1.5.
    EXPECT_NEAR(velocityRows.bias[0], -0.3f * RowVelocity(velocityRows, 0, *s.A(), *s.B()), 1e-6f);
    EXPECT_NE(velocityRows.bias[0], 0.0f);
    pass.positionPass = true;
    const CapturedRows positionRows = Capture(*contact, pass);
    // 50 × 0.1 = 5, the inverse step times the depth, so the depth is removed over one 0.02 step.
    EXPECT_EQ(positionRows.bias[0], 50.0f * 0.1f);
}

// A unit box slides at 10 against a floor contact with body 0, with friction 0.5 and no
// restitution. If the normal impulse only cancels one step of gravity, 9.8 × 0.02 ≈ 0.196,
// friction may take about 0.098. That is far below the 10 needed to stop the slide, so friction
// stays at its bound.
TEST(PhysicsJoint, SlidingContactFrictionSaturatesAtMuTimesNormalImpulse)
{
    Core::RefPtr<PhysicsEngine> engine(new PhysicsEngine());
    RigidBody* box = new RigidBody(MassProperties(1.0f, 1.0f, Math::Vector2D()), 0, nullptr, nullptr, nullptr);
    box->SetPosition(Math::Vector2D(0.0f, 1.0f));
    box->SetVelocity(Math::Vector2D(10.0f, 0.0f));
    box->AddForce(new GravityForce(Math::Vector2D(0.0f, -1.0f), 9.8f));
    const int id = engine->AddRigidBody(box);
    engine->AddContact(id, 0, new Contact(Math::Vector2D(0.0f, 0.0f), Math::Vector2D(0.0f, 1.0f), box->GetPosition(),
                                          Math::Vector2D(), 0.0f, 0.0f, 0.5f, 0));
    engine->Update(0.02f);
    const float* impulses = engine->GetSolver().GetImpulses();
    EXPECT_GT(impulses[0], 0.0f);
    // The tangent is (-1, 0): friction opposes the slide from the upper bound, exactly.
    EXPECT_EQ(impulses[1], 0.5f * impulses[0]);
    EXPECT_LT(box->GetVelocity().x, 10.0f);
    EXPECT_NEAR(box->GetVelocity().y, 0.0f, 1e-4f);   // the floor holds it
}

// The ball moves away from the floor at 5, so the normal impulse clamps at its lower bound of 0.
// Friction, bounded by 0.5 times that zero, can take nothing either. With no force on the ball,
// the velocity comes back exactly as set.
TEST(PhysicsJoint, SeparatingContactAppliesNoImpulse)
{
    Core::RefPtr<PhysicsEngine> engine(new PhysicsEngine());
    RigidBody* ball = new RigidBody(MassProperties(1.0f, 1.0f, Math::Vector2D()), 0, nullptr, nullptr, nullptr);
    ball->SetPosition(Math::Vector2D(0.0f, 1.0f));
    ball->SetVelocity(Math::Vector2D(1.0f, 5.0f));   // leaving the floor
    const int id = engine->AddRigidBody(ball);
    engine->AddContact(id, 0, new Contact(Math::Vector2D(0.0f, 0.0f), Math::Vector2D(0.0f, 1.0f), ball->GetPosition(),
                                          Math::Vector2D(), 0.0f, 0.3f, 0.5f, 0));
    engine->Update(0.02f);
    EXPECT_EQ(engine->GetSolver().GetImpulses()[0], 0.0f);
    EXPECT_EQ(ball->GetVelocity(), Math::Vector2D(1.0f, 5.0f));
}

// Turns are taken modulo 360. A turn within 0.01 of either limit, or past it, adds the third row,
// and a limit of 0 always has it. For example, 395 wraps to 35, past 30, giving three rows, while
// 370 wraps to 10, giving two.
TEST(PhysicsJoint, NailRowCountFollowsTheAngleLimit)
{
    struct Case { float limit; float turn; int rows; } cases[] = {
        {30.0f, 29.995f, 3},   // within 0.01 of the upper limit
        {30.0f, 29.98f, 2},
        {30.0f, -29.995f, 3},
        {30.0f, 370.0f, 2},    // wrapped: 10 degrees
        {30.0f, 395.0f, 3},    // wrapped: 35 degrees
        {0.0f, 0.0f, 3},       // limit 0: always the third row
        {0.0f, 5.0f, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turn);
        Scene s = MakeScene();
        JointNail* nail = new JointNail();
        nail->SetAngleLimit(c.limit);
        s.engine->AddJoint(s.a, s.b, nail);
        // GetRowCount reads the bodies' orientations as they are now, so the turn counts without
        // an Update.
        s.B()->SetOrientation(s.B()->GetOrientation() + c.turn);
        EXPECT_EQ(nail->GetRowCount(), c.rows);
    }
    // Limit 0 below 0.01 degrees: the lower-limit row, bounded above by 0.
    Scene s = MakeScene();
    JointNail* nail = new JointNail();
    s.engine->AddJoint(s.a, s.b, nail);
    // The Update only sets the step context that Capture passes on.
    s.engine->Update(0.01f);
    // Equal orientations make the relative angle 0, within 0.01 of the 0 limit.
    s.B()->SetOrientation(s.A()->GetOrientation());
    const CapturedRows rows = Capture(*nail, s.engine->GetStepContext());
    ASSERT_EQ(rows.count, 3);
    EXPECT_EQ(rows.upper[2], 0.0f);
    EXPECT_EQ(rows.lower[2], s.engine->GetMinusInfinity());
}

// Relaxation is clamped into [0, 1]: -0.5 becomes 0, 0.3 stays, and 1.5 becomes 1. The base row
// count stays 3 whatever the value.
TEST(PhysicsJoint, FixedJointClampsItsRelaxation)
{
    const float cases[][2] = {{-0.5f, 0.0f}, {0.3f, 0.3f}, {1.5f, 1.0f}};
    for (const auto& c : cases) {
        Core::RefPtr<JointFixed> joint(new JointFixed(c[0]));
        EXPECT_EQ(joint->GetErrorReduction(), c[1]);
        EXPECT_EQ(joint->GetBaseRowCount(), 3);
    }
}

} // namespace
