// The impulse solver's buffers and settings.
#include <gtest/gtest.h>

#include "core/Core_File.h"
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

// A row that can never move (all-zero Jacobian) keeps the impulse it starts from: 0
// normally, 0.9 of the previous pass's with warm starting, which only a load turns on.
TEST(PhysicsSolver, WarmStartCarriesNineTenthsOfTheLastImpulse)
{
    for (uint8_t warm : {0, 1}) {
        Core::MemoryFile settings;
        settings.WriteInt32(10);
        settings.WriteByte(warm);
        settings.WriteFloat(1.0f);
        Physics2D::ConstraintSolver solver;
        ASSERT_TRUE(solver.Load(settings));
        EXPECT_EQ(solver.IsWarmStart(), warm == 1);
        solver.Resize(1, 0);
        solver.GetLowerBound()[0] = -Physics2D::StepContext::kLargestFloat;
        solver.GetUpperBound()[0] = Physics2D::StepContext::kLargestFloat;
        solver.GetImpulses()[0] = 10.0f;
        Physics2D::StepContext pass;
        pass.step = 0.02f;
        pass.inverseStep = 50.0f;
        solver.Solve(pass);
        EXPECT_EQ(solver.GetImpulses()[0], warm ? 10.0f * 0.9f : 0.0f);
    }
}

} // namespace
