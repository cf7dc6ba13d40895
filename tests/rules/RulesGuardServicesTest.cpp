// The level's services for guards: one guard per "patrol" marker walking the route that starts
// there; a dead guard fades while live guards remain and, once gone, frees its route for the
// next respawned guard; with no live guard left the dead stop fading.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "PlayLevelFixture.h"
#include "RulesTestSupport.h"
#include "game/Velmora_DestroyableGuard.h"
#include "game/Velmora_ObjectLookup.h"

namespace {
using namespace rules_test;

class RulesGuardServicesTest : public PlayLevelFixture {
protected:
    DestroyableGuard* Guard(size_t index)
    {
        std::vector<DestroyableGuard*> guards;
        CollectObjectsByName<DestroyableGuard>(Core::String("enemy"), guards);
        return index < guards.size() ? guards[index] : nullptr;
    }
    void Kill(DestroyableGuard* guard)
    {
        for (int i = 0; i < DestroyableGuard::kFullLife / 10; ++i)
            guard->OnStung(nullptr);
    }
};

std::vector<Math::Vector2D> Points(const std::deque<Math::Vector2D>& points)
{
    return std::vector<Math::Vector2D>(points.begin(), points.end());
}

TEST_F(RulesGuardServicesTest, PatrolGuardsDeadGuardsAndRespawnsShareTheRoutes)
{
    SetMap(OpenMap(24, 14));
    const Math::Vector2D a0(CellCentre(3), CellCentre(3)), a1(CellCentre(3), CellCentre(8)),
        a2(CellCentre(8), CellCentre(8));
    const Math::Vector2D b0(CellCentre(15), CellCentre(3)), b1(CellCentre(15), CellCentre(8));
    const Math::Vector2D respawnAt(CellCentre(10), CellCentre(5));
    OnBuild([&](PlayLevelBuild& b) {
        b.Add(
            MakeSprite<DestroyableGuard>("MasterEnemy", -500.0f, -500.0f, {"GUARD_IDLE", "GUARD_WALK", "GUARD_DEAD"}));
        // Route 0: a0 -> a1 -> a2 (each the first child mounted on the one before); route 1: b0 -> b1.
        Orvane::Sprite* first = b.Add(MakeSprite<Orvane::Sprite>("patrol", a0.x, a0.y));
        Orvane::Sprite* second = b.Add(MakeSprite<Orvane::Sprite>("waypoint", a1.x, a1.y));
        Orvane::Sprite* third = b.Add(MakeSprite<Orvane::Sprite>("waypoint", a2.x, a2.y));
        first->Mount(second);
        second->Mount(third);
        Orvane::Sprite* other = b.Add(MakeSprite<Orvane::Sprite>("patrol", b0.x, b0.y));
        other->Mount(b.Add(MakeSprite<Orvane::Sprite>("waypoint", b1.x, b1.y)));
        b.Add(MakeSprite<Orvane::Sprite>("spawnpoint", respawnAt.x, respawnAt.y));
    });
    Start(1);
    GameLevel& level = Level();
    DestroyableGuard* first = Guard(0);
    DestroyableGuard* second = Guard(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Guard(2), nullptr);
    EXPECT_EQ(first->GetPatrolIndex(), 0);
    EXPECT_EQ(second->GetPatrolIndex(), 1);
    EXPECT_EQ(first->GetPosition(), a0);
    EXPECT_EQ(Points(first->GetPatrolPoints()), (std::vector<Math::Vector2D> {a0, a1, a2}));
    EXPECT_EQ(Points(second->GetPatrolPoints()), (std::vector<Math::Vector2D> {b0, b1}));
    Core::RefPtr<DestroyableGuard> heldFirst(first);
    RunFrames(2);
    EXPECT_EQ(level.enemyCount, 2);

    // The first dies; it fades a hundredth per running frame and goes at the 101st step.
    Kill(first);
    ASSERT_TRUE(RunUntil([&] { return first->GetName() == Core::String("dead"); }, 10));
    int steps = 0;
    while (!first->IsDestroyRequested() && steps < 200) {
        RunFrames(1);
        ++steps;
    }
    EXPECT_NEAR(steps, 101, 1);
    EXPECT_EQ(level.freePatrolRoutes, (std::deque<int32_t> {0}));
    RunFrames(1);
    EXPECT_TRUE(first->IsDestroyed());
    EXPECT_EQ(level.enemyCount, 1);

    // A respawn once more than 5 s have gathered: at the respawn point, on the freed route.
    for (int call = 0; call < 6; ++call)
        level.RespawnGuard(1.0f, 5.0f);
    RunFrames(1);
    EXPECT_EQ(Named("enemy").size(), 1u);
    level.RespawnGuard(1.0f, 5.0f);
    EXPECT_EQ(level.respawnTimer, 0.0f);
    EXPECT_TRUE(level.freePatrolRoutes.empty());
    RunFrames(1);
    ASSERT_EQ(Named("enemy").size(), 2u);
    DestroyableGuard* respawned = Guard(1);
    ASSERT_NE(respawned, nullptr);
    EXPECT_EQ(Points(respawned->GetPatrolPoints()), (std::vector<Math::Vector2D> {a0, a1, a2}));

    // With every guard dead the dead ones no longer fade.
    Kill(second);
    Kill(respawned);
    ASSERT_TRUE(RunUntil([&] { return Named("enemy").empty(); }, 10));
    RunFrames(2);
    const float opacity = second->GetOpacity();
    RunFrames(30);
    EXPECT_EQ(second->GetOpacity(), opacity);
    EXPECT_EQ(level.enemyCount, 0);
}

} // namespace
