// The three integrators on systems with known answers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "physics2d/Physics_GravityForce.h"
#include "physics2d/Physics_ODESolverEuler.h"
#include "physics2d/Physics_ODESolverHeun.h"
#include "physics2d/Physics_ODESolverRungeKuttaN4.h"
#include "physics2d/Physics_PhysicsEngine.h"

namespace {

using Physics2D::ODESolver;

void ConstantSlope(float, const std::vector<float>&, std::vector<float>& out, void*)
{
    out[0] = 1.0f;
    out[1] = 2.0f;
    out[2] = 3.0f;
}

void Growth(float, const std::vector<float>& in, std::vector<float>& out, void*)
{
    out[0] = in[0];
}

Core::RefPtr<ODESolver> MakeSolver(int kind, Physics2D::DerivativeFunction f, const std::vector<float>& state)
{
    switch (kind) {
    case 1: return Core::RefPtr<ODESolver>(new Physics2D::ODESolverHeun(f, state, nullptr));
    case 2: return Core::RefPtr<ODESolver>(new Physics2D::ODESolverRungeKuttaN4(f, state, nullptr));
    default: return Core::RefPtr<ODESolver>(new Physics2D::ODESolverEuler(f, state, nullptr));
    }
}

struct OneStepCase {
    const char* name;
    int kind;
    float constantStep[3];   // after one step of 0.1 with slope (1, 2, 3)
    float growthStep;        // after one step of 0.1 of s' = s from 1
};

const OneStepCase kOneStep[] = {
    {"Euler", 0, {0.1f, 0.2f, 0.3f}, 1.1f},
    {"Heun", 1, {0.1f, 0.2f, 0.3f}, 1.105f},
    // The final weight is the float 0.166667, so a constant slope gains 1.000002 x.
    {"RungeKutta", 2, {0.1000002f, 0.2000004f, 0.3000006f}, 1.1051711f},
};

TEST(PhysicsIntegrator, OneStepOfKnownSystems)
{
    for (const OneStepCase& c : kOneStep) {
        SCOPED_TRACE(c.name);
        Core::RefPtr<ODESolver> constant = MakeSolver(c.kind, &ConstantSlope, {0.0f, 0.0f, 0.0f});
        constant->Step(0.1f);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(constant->GetState()[static_cast<size_t>(i)], c.constantStep[i], 2e-8f) << i;

        Core::RefPtr<ODESolver> growth = MakeSolver(c.kind, &Growth, {1.0f});
        growth->Step(0.1f);
        EXPECT_NEAR(growth->GetState()[0], c.growthStep, 2e-7f);
    }
    // The Runge-Kutta weight is visible: not exactly 0.1 for a constant slope.
    Core::RefPtr<ODESolver> rk = MakeSolver(2, &ConstantSlope, {0.0f, 0.0f, 0.0f});
    rk->Step(0.1f);
    EXPECT_GT(rk->GetState()[2], 0.3f);
}

TEST(PhysicsIntegrator, TimeIsTheFloatSumOfSteps)
{
    for (int kind = 0; kind < 3; ++kind) {
        Core::RefPtr<ODESolver> solver = MakeSolver(kind, &ConstantSlope, {0.0f, 0.0f, 0.0f});
        for (int i = 0; i < 3; ++i)
            solver->Step(0.02f);
        EXPECT_EQ(solver->GetTime(), 0.02f + 0.02f + 0.02f);
    }
}

// A body falling under gravity, stepped by the engine, against y = -g t^2 / 2. The pose
// integrator reads the velocity already advanced in the same step, so every kind ends
// ahead of the closed form by g h t / 2 (times 1.000002 per increment for Runge-Kutta).
TEST(PhysicsIntegrator, FreeFallUnderEachIntegratorFollowsClosedForm)
{
    struct Case { const char* name; int kind; float weight; } cases[] = {
        {"Euler", 0, 1.0f}, {"Heun", 1, 1.0f}, {"RungeKutta", 2, 1.000002f}};
    const float g = 9.8f, h = 0.02f;
    const int steps = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Core::RefPtr<Physics2D::PhysicsEngine> engine(new Physics2D::PhysicsEngine());
        Physics2D::RigidBody* body = new Physics2D::RigidBody(
            Physics2D::MassProperties(2.0f, 1.0f, Math::Vector2D()), c.kind, nullptr, nullptr, nullptr);
        body->AddForce(new Physics2D::GravityForce(Math::Vector2D(0.0f, -1.0f), g));
        const int id = engine->AddRigidBody(body);
        for (int i = 0; i < steps; ++i)
            engine->Update(h);
        const float t = h * steps;
        const double weight = c.weight;
        const double expectedVelocity = -g * t * weight;
        const double expectedDrop = -0.5 * g * h * h * steps * (steps + 1) * weight * weight;
        EXPECT_NEAR(body->GetVelocity().y, expectedVelocity, 1e-3);
        EXPECT_NEAR(body->GetPosition().y, expectedDrop, 1e-3);
        // And within the first-order error of the closed form.
        EXPECT_NEAR(body->GetPosition().y, -0.5 * g * t * t, 0.5 * g * h * t + 1e-3);
        EXPECT_EQ(body->GetPosition().x, 0.0f);
        EXPECT_EQ(engine->GetRigidBody(id), body);
    }
}

} // namespace
