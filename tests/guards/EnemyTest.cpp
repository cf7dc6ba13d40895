// The enemy where it differs from the guard: its start heading snaps to a compass direction,
// it runs while the game is paused, it keeps an unreachable goal and never searches for it
// again, it sees half as far, and it strikes the bees it sees directly.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GuardTestSupport.h"
#include "PlayLevelFixture.h"
#include "game/Velmora_BoidBee.h"
#include "game/Velmora_DestroyableGuard.h"
#include "game/Velmora_EnemyClass.h"

namespace {

std::vector<std::string> EnemyFloor()
{
    std::vector<std::string> rows(12, "#..................#");
    rows.front() = rows.back() = std::string(20, '#');
    return rows;
}

std::string MoodOf(const EnemyClass& enemy)
{
    return std::string(enemy.GetHumanSM()->GetCurrentState()->GetName().c_str());
}

class EnemyTest : public PlayLevelFixture { };

TEST_F(EnemyTest, StartsHeadingAlongTheCompassDirectionNearestItsOwn)
{
    struct Case {
        float degrees;
        float headingX, headingY;
    };
    const Case cases[] = {
        {90.0f, std::cos(1.57075f), std::sin(1.57075f)}, // about (0.00005, 1)
        {180.0f, std::cos(3.1415f), std::sin(3.1415f)},  // about (-1, 0.00009)
        {53.13f, 1.0f, 0.0f},                            // (0.6, 0.8): x is tested first
        {-90.0f, std::cos(4.71225f), std::sin(4.71225f)},
    };
    std::vector<EnemyClass*> enemies;
    SetMap(EnemyFloor());
    OnBuild([&enemies, &cases](PlayLevelBuild& b) {
        int i = 0;
        for (const Case& c : cases) {
            const std::string name = "enemy" + std::to_string(i);
            enemies.push_back(
                b.Add(MakeEnemy(200.0f + 200.0f * static_cast<float>(i++), 400.0f, c.degrees, name.c_str())));
        }
    });
    Start(2);
    ASSERT_EQ(enemies.size(), 4u);
    for (size_t i = 0; i < enemies.size(); ++i) {
        const Math::Vector3D& heading = enemies[i]->GetMotion().steering.heading;
        EXPECT_NEAR(heading.x, cases[i].headingX, 1e-6f) << cases[i].degrees;
        EXPECT_NEAR(heading.y, cases[i].headingY, 1e-6f) << cases[i].degrees;
    }
}

TEST_F(EnemyTest, RunsWhileTheGameIsPausedWhereAGuardHolds)
{
    EnemyClass* enemy = nullptr;
    DestroyableGuard* guard = nullptr;
    SetMap(EnemyFloor());
    OnBuild([&](PlayLevelBuild& b) {
        enemy = b.Add(MakeEnemy(200.0f, 200.0f, 0.0f, "watchman"));
        guard = b.Add(MakeGuard(800.0f, 500.0f, 0.0f));
    });
    Start(5);
    ASSERT_NE(enemy, nullptr);
    // Both stand at their places, calm, counting towards their next patrol leg.
    const float enemyTimer = enemy->GetStateTimer();
    const float guardTimer = guard->GetStateTimer();
    EXPECT_GT(enemyTimer, 0.0f);
    EXPECT_GT(guardTimer, 0.0f);
    Game().paused = true;
    RunFrames(30);
    EXPECT_EQ(guard->GetStateTimer(), guardTimer);
    EXPECT_NEAR(enemy->GetStateTimer(), enemyTimer + 0.5f, 0.02f);
    Game().paused = false;
}

TEST_F(EnemyTest, KeepsAnUnreachableGoalAndSearchesForItOnce)
{
    std::vector<std::string> rows = EnemyFloor();
    rows[2].replace(11, 3, "###");
    rows[3].replace(11, 3, "#.#");
    rows[4].replace(11, 3, "###");
    SetMap(rows);
    EnemyClass* enemy = nullptr;
    OnBuild([&enemy](PlayLevelBuild& b) { enemy = b.Add(MakeEnemy(200.0f, 416.0f, 0.0f)); });
    Start(3);
    ASSERT_NE(enemy, nullptr);
    const Math::Vector2D walledIn(800.0f, 224.0f);
    enemy->SetDestination(walledIn);
    RunFrames(1);
    EXPECT_EQ(enemy->GetMotion().searchCount, 1);
    EXPECT_EQ(enemy->GetMotion().goal, walledIn);
    const float startX = enemy->GetMotion().steering.positionX;
    RunFrames(60);
    EXPECT_EQ(enemy->GetMotion().searchCount, 1);
    EXPECT_EQ(enemy->GetMotion().goal, walledIn);
    // It heads for the goal itself (right and down), not for the world origin.
    EXPECT_GT(enemy->GetMotion().steering.positionX, startX + 100.0f);
}

TEST_F(EnemyTest, AMasterEnemyDoesNothing)
{
    EnemyClass* master = nullptr;
    SetMap(EnemyFloor());
    OnBuild([&master](PlayLevelBuild& b) {
        AddGuardMasters(b);
        master = b.Add(MakeEnemy(300.0f, 300.0f, 0.0f, "MasterEnemy"));
    });
    Start(30);
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->GetSign(), nullptr);
    EXPECT_TRUE(Named("_Sign").empty());
    EXPECT_EQ(master->GetPosition(), Math::Vector2D(300.0f, 300.0f));
    EXPECT_TRUE(master->GetHumanSM()->IsEntering());
}

class EnemySightTest : public PlayLevelFixture {
protected:
    // An enemy and a guard at the same spot looking along +x (they never see each other),
    // and one bee hovering `distance` ahead of them.
    void StartWith(float distance)
    {
        SetMap(EnemyFloor());
        OnBuild([this, distance](PlayLevelBuild& b) {
            AddGuardMasters(b);
            enemy = b.Add(MakeEnemy(200.0f, 416.0f, 0.0f, "watchman"));
            bee = b.Add(new ("EnemyTest", __LINE__) BoidBee());
            bee->SetName(Core::String("bee"));
            bee->SetPosition(200.0f + distance, 416.0f);
        });
        Start(2);
        ASSERT_NE(bee, nullptr);
        bee->SendHome(200.0f + distance, 416.0f);
        bee->dispatched = true;
    }
    EnemyClass* enemy = nullptr;
    BoidBee* bee = nullptr;
};

TEST_F(EnemySightTest, DoesNotSeeABeeBeyondItsShorterRange)
{
    StartWith(300.0f); // within a guard's 545.6, beyond the enemy's 276.8
    RunFrames(60);
    EXPECT_EQ(MoodOf(*enemy), "Calm");
    EXPECT_FALSE(enemy->IsTargetSeen());
}

TEST_F(EnemySightTest, StrikesTheBeeItSeesAfterAimingWithoutThrowingAnything)
{
    StartWith(150.0f);
    ASSERT_TRUE(RunUntil([this] { return MoodOf(*enemy) == "Suspicious"; }, 10));
    // One bee: a rate of 2, alert after about half a second.
    ASSERT_TRUE(RunUntil([this] { return MoodOf(*enemy) == "Alert"; }, 40));
    const int32_t health = bee->GetHealth();
    ASSERT_TRUE(RunUntil([this, health] { return bee->GetHealth() < health; }, 10));
    EXPECT_EQ(bee->GetHealth(), health - 5);
    EXPECT_TRUE(Named("fireball").empty());
    // Another strike after more than 0.05 s of aiming again.
    EXPECT_TRUE(RunUntil([this, health] { return bee->GetHealth() < health - 5; }, 6));
}

} // namespace
