// The impulse solver's buffers and settings.
#include <gtest/gtest.h>

#include "physics2d/Physics_PhysicsEngine.h"

namespace {

TEST(PhysicsSolver, ResizeKeepsImpulsesUntilTheRowsMustGrow)
{
    Physics2D::ConstraintSolver solver;
    solver.Resize(10, 2);
    for (int i = 0; i < 10; ++i)
        solver.GetImpulses()[i] = 1.0f + i;
    solver.Resize(8, 2);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(solver.GetImpulses()[i], 1.0f + i);
    EXPECT_EQ(solver.GetRowBodies()[3].normalRow, -1);
    solver.Resize(12, 2);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(solver.GetImpulses()[i], 0.0f);
}

TEST(PhysicsSolver, AccuracyHasAFloorOfTenIterations)
{
    Core::RefPtr<Physics2D::PhysicsEngine> engine(new Physics2D::PhysicsEngine());
    EXPECT_EQ(engine->GetAccuracy(), 75u);
    engine->SetAccuracy(3);
    EXPECT_EQ(engine->GetAccuracy(), 10u);
    engine->SetAccuracy(150);
    EXPECT_EQ(engine->GetAccuracy(), 150u);
}

TEST(PhysicsSolver, PositionPassFlagIsSharedWithTheJoints)
{
    Physics2D::ConstraintSolver solver;
    solver.SetPositionPass(true);
    EXPECT_EQ(Physics2D::Joint::PositionPass, 1);
    solver.SetPositionPass(false);
    EXPECT_EQ(Physics2D::Joint::PositionPass, 0);
}

} // namespace
