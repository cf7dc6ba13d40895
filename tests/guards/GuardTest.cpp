// The guard on small levels: sighting and the moods it leads to, with their sounds; its sight
// range, cone and walls; stings, hurt and death; fireballs; and its plans (an unreachable
// destination costs one search, a blocked one is walked to directly).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GuardTestSupport.h"
#include "PlayLevelFixture.h"
#include "core/Core_MemoryFile.h"
#include "framework/Orvane_Sound.h"
#include "game/Velmora_DestroyableGuard.h"
#include "game/Velmora_Projectile_FireBall.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// An open floor of 20 x 12 cells (1280 x 768 world units) inside a wall.
std::vector<std::string> OpenFloor()
{
    std::vector<std::string> rows(12, "#..................#");
    rows.front() = rows.back() = std::string(20, '#');
    return rows;
}

std::string MoodOf(const DestroyableGuard& guard)
{
    return std::string(guard.GetHumanSM()->GetCurrentState()->GetName().c_str());
}

class GuardTest : public PlayLevelFixture {
protected:
    // A guard at (200, 416) looking along +x, with the masters it copies.
    void StartWithGuard(bool masters = true, float x = 200.0f, float y = 416.0f)
    {
        SetMap(OpenFloor());
        OnBuild([this, masters, x, y](PlayLevelBuild& b) {
            if (masters)
                AddGuardMasters(b);
            guard = b.Add(MakeGuard(x, y, 0.0f));
        });
        Start();
        LoopSounds(Level());
        RunFrames(10);
        ASSERT_NE(guard, nullptr);
    }
    bool Playing(const char* sound) { return Level().GetSound(Core::String(sound))->IsPlaying(); }
    int32_t Count(const char* name) { return static_cast<int32_t>(Named(name).size()); }

    DestroyableGuard* guard = nullptr;
};

TEST_F(GuardTest, TwoBeesInViewMakeItSuspiciousAtOnceAndAlertAboutTwentyFramesLater)
{
    StartWithGuard();
    EXPECT_EQ(MoodOf(*guard), "Calm");
    EXPECT_FALSE(guard->GetSign()->GetVisible());
    EXPECT_FALSE(Playing("GuardSuspect"));

    Add(MakeStill("bee", 500.0f, 396.0f));
    Add(MakeStill("bee", 500.0f, 436.0f));
    RunFrames(1);
    // The look of this very update saw them and the mood machine acted on it.
    EXPECT_EQ(MoodOf(*guard), "Suspicious");
    EXPECT_TRUE(Playing("GuardSuspect"));
    EXPECT_TRUE(guard->GetSign()->GetVisible());
    EXPECT_EQ(guard->GetSign()->GetCurrentFrameIndex(), 1);
    // It sets off for the last bee it saw at once.
    EXPECT_EQ(guard->GetMotion().destination, Math::Vector2D(500.0f, 436.0f));

    EXPECT_FALSE(Playing("GuardSurprise"));
    // Three per second (one plus two bees) passes 1 after a third of a second.
    int frames = 0;
    while (MoodOf(*guard) != "Alert" && frames < 60) {
        RunFrames(1);
        ++frames;
    }
    EXPECT_GE(frames, 19);
    EXPECT_LE(frames, 22);
    EXPECT_EQ(MoodOf(*guard), "Alert");
    EXPECT_TRUE(Playing("GuardSurprise"));
    EXPECT_EQ(guard->GetSign()->GetCurrentFrameIndex(), 0);
}

TEST_F(GuardTest, SeesWithinRangeInsideItsConeAndNotThroughWalls)
{
    std::vector<std::string> rows = OpenFloor();
    // A wall from (320, 192) to (384, 384), left of the guard's line of sight along y = 416.
    rows[3][5] = rows[4][5] = rows[5][5] = '#';
    SetMap(rows);
    OnBuild([this](PlayLevelBuild& b) { guard = b.Add(MakeGuard(200.0f, 416.0f, 0.0f)); });
    Start();
    RunFrames(2);
    ASSERT_NE(guard, nullptr);
    Orvane::Sprite* bee = Add(MakeStill("bee", 0.0f, 0.0f));
    struct Case {
        float x, y;
        bool seen;
        const char* why;
    };
    const Case cases[] = {
        {700.0f, 416.0f, true, "500 ahead: within 537.6 + 8"},
        {745.0f, 416.0f, true, "545 ahead"},
        {746.5f, 416.0f, false, "546.5 ahead: out of range"},
        {100.0f, 416.0f, false, "behind"},
        {260.0f, 560.0f, false, "beside, outside the cone"},
        {520.0f, 280.0f, false, "ahead and within range, behind the wall"},
        {520.0f, 560.0f, true, "ahead and within range, on the open side"},
    };
    for (const Case& c : cases) {
        bee->SetPosition(c.x, c.y);
        guard->Look(kFrame);
        EXPECT_EQ(guard->IsTargetSeen(), c.seen) << c.why;
        if (c.seen) {
            EXPECT_EQ(guard->GetLastSeen(), Math::Vector2D(c.x, c.y)) << c.why;
        }
    }
}

TEST_F(GuardTest, FiftyOneStingsHurtItAndOneHundredFiftyKillIt)
{
    StartWithGuard();
    Orvane::Sprite* bee = Add(MakeStill("stinger", 100.0f, 100.0f));
    RunFrames(1);
    for (int i = 0; i < 50; ++i)
        guard->OnStung(bee);
    RunFrames(1);
    EXPECT_EQ(guard->GetLife(), 1000);
    EXPECT_EQ(MoodOf(*guard), "Calm");

    guard->OnStung(bee); // 990: under 1000
    RunFrames(2);
    EXPECT_EQ(MoodOf(*guard), "Tramatize");
    EXPECT_TRUE(Playing("GuardScream"));
    EXPECT_EQ(guard->GetSign()->GetCurrentFrameIndex(), 2);
    EXPECT_EQ(guard->GetLastSeen(), Math::Vector2D(100.0f, 100.0f));
    // The life bar shows what is left, 64 below the guard.
    EXPECT_FLOAT_EQ(guard->GetLifeBar()->GetFraction(), 990.0f / 1500.0f);
    EXPECT_EQ(guard->GetLifeBar()->GetPosition(), guard->GetPosition() + Math::Vector2D(0.0f, -64.0f));

    for (int i = 51; i < 150; ++i)
        guard->OnStung(bee);
    EXPECT_EQ(guard->GetLife(), 0);
    EXPECT_FALSE(guard->GetFieldOfView()->GetVisible());
    RunFrames(1);
    // The dead flag comes up at the end of this update; the next one switches to Dead.
    EXPECT_TRUE(guard->IsDead());
    EXPECT_EQ(guard->GetName(), "enemy");
    EXPECT_FALSE(Playing("GuardScream"));
    RunFrames(1);
    EXPECT_EQ(guard->GetName(), "dead");
    EXPECT_EQ(std::string(guard->GetStateSM()->GetCurrentState()->GetName().c_str()), "Dead");
    EXPECT_EQ(guard->GetCurrentAnimationName(), "GUARD_DEAD");
    EXPECT_FALSE(guard->GetSign()->GetVisible());

    // Stings on the dead only move the last seen point.
    bee->SetPosition(300.0f, 50.0f);
    guard->OnStung(bee);
    EXPECT_EQ(guard->GetLife(), 0);
    EXPECT_EQ(guard->GetLastSeen(), Math::Vector2D(300.0f, 50.0f));
}

TEST_F(GuardTest, AnAlertGuardInRangeAimsAndThrowsFireballsAtTheSwarm)
{
    StartWithGuard();
    Add(MakeStill("bee", 500.0f, 416.0f));
    ASSERT_TRUE(RunUntil([this] { return MoodOf(*guard) == "Alert"; }, 60));
    EXPECT_EQ(Count("fireball"), 0);
    EXPECT_FALSE(Playing("GuardFlameOn"));
    ASSERT_TRUE(RunUntil([this] { return Count("fireball") > 0; }, 30));
    EXPECT_TRUE(Playing("GuardFlameOn"));
    EXPECT_EQ(guard->GetCurrentAnimationName(), "GUARD_ALERT");
    Projectile_FireBall* ball = dynamic_cast<Projectile_FireBall*>(Named("fireball").front());
    ASSERT_NE(ball, nullptr);
    EXPECT_TRUE(ball->GetVisible());
    EXPECT_FLOAT_EQ(ball->GetSpeed(), 6.0f);
    EXPECT_GT(ball->GetFlightDirection().x, 0.99f); // towards the bee
    // One shot a quarter second at most.
    const int32_t first = Count("fireball");
    RunFrames(14);
    EXPECT_EQ(Count("fireball"), first);
    RunFrames(3);
    EXPECT_GT(Count("fireball"), first);
}

TEST_F(GuardTest, AnAlertGuardChasesATargetOutsideThreeQuartersOfItsRangeWithoutFiring)
{
    StartWithGuard();
    // Always 520 ahead of the guard: seen (within 545.6) but beyond 465.6.
    Orvane::Sprite* bee = Add(MakeStill("bee", 720.0f, 416.0f));
    auto keepAhead = [this, bee] { bee->SetPosition(guard->GetMotion().steering.positionX + 520.0f, 416.0f); };
    ASSERT_TRUE(RunUntil(
        [this, &keepAhead] {
            keepAhead();
            return MoodOf(*guard) == "Alert";
        },
        60));
    for (int i = 0; i < 20; ++i) {
        const float before = guard->GetMotion().steering.positionX;
        keepAhead();
        RunFrames(1);
        EXPECT_TRUE(guard->IsChasing());
        EXPECT_GT(guard->GetMotion().steering.positionX, before + 2.5f);
    }
    EXPECT_EQ(Count("fireball"), 0);
}

TEST_F(GuardTest, GoesOnWithoutItsMasters)
{
    StartWithGuard(false);
    EXPECT_EQ(guard->GetSign(), nullptr);
    EXPECT_EQ(guard->GetSpark(), nullptr);
    EXPECT_EQ(guard->GetFieldOfView(), nullptr);
    EXPECT_EQ(guard->GetLifeBar(), nullptr);
    Orvane::Sprite* bee = Add(MakeStill("bee", 500.0f, 416.0f));
    ASSERT_TRUE(RunUntil([this] { return MoodOf(*guard) == "Alert"; }, 60));
    // It aims and "fires" (no fireball master: nothing flies, the timer still empties).
    ASSERT_TRUE(RunUntil([this] { return guard->CanFire(); }, 30));
    RunFrames(1);
    EXPECT_LT(guard->GetFireTimer(), 0.25f);
    EXPECT_EQ(Count("fireball"), 0);
    for (int i = 0; i < 150; ++i)
        guard->OnStung(bee);
    RunFrames(3);
    EXPECT_EQ(guard->GetName(), "dead");
}

TEST_F(GuardTest, AnUnreachableDestinationCostsOneSearchAndHoldsTheMoodTimer)
{
    std::vector<std::string> rows = OpenFloor();
    // A free cell (12, 3) walled in on every side: centre (800, 224).
    rows[2].replace(11, 3, "###");
    rows[3].replace(11, 3, "#.#");
    rows[4].replace(11, 3, "###");
    SetMap(rows);
    OnBuild([this](PlayLevelBuild& b) {
        guard = b.Add(MakeGuard(200.0f, 416.0f, 0.0f));
        guard->AddPatrolPoint(Math::Vector2D(800.0f, 224.0f));
    });
    Start();
    ASSERT_NE(guard, nullptr);
    // Calm at its place for 5 s, then off to its patrol point, which A* cannot reach.
    ASSERT_TRUE(RunUntil([this] { return guard->GetMotion().searchCount > 0; }, 400));
    EXPECT_EQ(guard->GetMotion().searchCount, 1);
    const Math::Vector2D home(200.0f, 416.0f);
    for (int i = 0; i < 240; ++i) {
        RunFrames(1);
        ASSERT_EQ(guard->GetStateTimer(), 0.0f) << "frame " << i;
        ASSERT_EQ(guard->GetMotion().goal, home) << "frame " << i;
    }
    EXPECT_EQ(guard->GetMotion().searchCount, 1);
    EXPECT_EQ(guard->GetMotion().destination, Math::Vector2D(800.0f, 224.0f));

    // A door opens (the grid changes): the same destination is searched again, and found.
    Level().grid.SetCell(12, 2, 0);
    RunFrames(1);
    EXPECT_EQ(guard->GetMotion().searchCount, 2);
    EXPECT_EQ(guard->GetMotion().goal, Math::Vector2D(800.0f, 224.0f));
    EXPECT_TRUE(RunUntil([this] { return guard->GetMotion().IsAtGoal(); }, 600));
}

TEST_F(GuardTest, ABlockedDestinationIsWalkedToDirectlyNotByWayOfTheWorldOrigin)
{
    std::vector<std::string> rows = OpenFloor();
    rows[6][15] = '#'; // the cell at (960..1024, 384..448)
    SetMap(rows);
    OnBuild([this](PlayLevelBuild& b) { guard = b.Add(MakeGuard(640.0f, 416.0f, 180.0f)); });
    Start();
    RunFrames(2);
    ASSERT_NE(guard, nullptr);
    guard->SetDestination(Math::Vector2D(992.0f, 416.0f));
    RunFrames(1);
    EXPECT_EQ(guard->GetMotion().searchCount, 0); // no search for a blocked cell
    EXPECT_EQ(guard->GetMotion().goal, Math::Vector2D(992.0f, 416.0f));
    float lowestX = guard->GetMotion().steering.positionX;
    for (int i = 0; i < 60; ++i) {
        RunFrames(1);
        lowestX = std::min(lowestX, guard->GetMotion().steering.positionX);
    }
    // It turned round (it faced the origin) and went right, towards its goal.
    EXPECT_GT(lowestX, 600.0f);
    EXPECT_GT(guard->GetMotion().steering.positionX, 750.0f);
}

TEST_F(GuardTest, ACopyOfTheMasterWalksItsPatrolRingInOrderWhileTheMasterStaysInert)
{
    SetMap(OpenFloor());
    DestroyableGuard* master = nullptr;
    DestroyableGuard* placed = nullptr;
    const Math::Vector2D p0(200.0f, 200.0f), p1(600.0f, 200.0f), p2(600.0f, 500.0f);
    OnBuild([&](PlayLevelBuild& b) {
        AddGuardMasters(b);
        master = b.Add(MakeGuard(-500.0f, -500.0f, 0.0f, "MasterEnemy"));
        placed = b.Add(MakeGuard(1000.0f, 600.0f, 90.0f));
        // A route whose chain of mounts leads back to its start.
        Orvane::GameObject* start = b.Add(MakeMarker("patrol", p0.x, p0.y));
        Orvane::GameObject* second = b.Add(MakeMarker("waypoint", p1.x, p1.y));
        Orvane::GameObject* third = b.Add(MakeMarker("waypoint", p2.x, p2.y));
        start->Mount(second);
        second->Mount(third);
        third->Mount(start);
    });
    Start(3);
    DestroyableGuard* spawned = nullptr;
    for (Orvane::GameObject* object : Named("enemy"))
        if (object != placed)
            spawned = dynamic_cast<DestroyableGuard*>(object);
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->GetPatrolIndex(), 0);
    EXPECT_EQ(placed->GetPatrolIndex(), -1); // not numbered by the level: a random route
    ASSERT_EQ(spawned->GetPatrolPoints().size(), 3u);
    EXPECT_NE(spawned->GetSign(), nullptr);

    std::vector<Math::Vector2D> reached;
    RunUntil(
        [&] {
            const GuardMotion& m = spawned->GetMotion();
            if (m.IsAtGoal() && (reached.empty() || !(reached.back() == m.goal)))
                reached.push_back(m.goal);
            return reached.size() >= 4;
        },
        3000);
    const std::vector<Math::Vector2D> want = {p0, p1, p2, p0};
    EXPECT_EQ(reached, want);
    // The copy's machines ran on the copy; the master's never started.
    EXPECT_TRUE(master->GetHumanSM()->IsEntering());
    EXPECT_TRUE(master->GetStateSM()->IsEntering());
    EXPECT_EQ(master->GetSign(), nullptr);
    EXPECT_EQ(master->GetPosition(), Math::Vector2D(-500.0f, -500.0f));
}

TEST_F(GuardTest, ItsRecordHoldsItsTwoMachinesAfterItsOwnWhichLoadIntoAFreshGuard)
{
    StartWithGuard();
    Add(MakeStill("bee", 500.0f, 416.0f));
    RunFrames(5);
    ASSERT_EQ(MoodOf(*guard), "Suspicious");
    Core::MemoryFile whole, objectPart, machines;
    guard->SaveToFile(whole);
    guard->Orvane::Sprite::SaveToFile(objectPart);
    guard->GetStateSM()->SaveToFile(machines);
    guard->GetHumanSM()->SaveToFile(machines);
    // The sprite's record, then stateSM, then humanSM; what the machines do not hold (what it
    // watches, the walk, the mood, the sight) follows them, so a loaded guard goes on where it was.
    std::vector<uint8_t> expected(objectPart.GetData(), objectPart.GetData() + objectPart.GetSize());
    expected.insert(expected.end(), machines.GetData(), machines.GetData() + machines.GetSize());
    const std::vector<uint8_t> saved(whole.GetData(), whole.GetData() + whole.GetSize());
    ASSERT_GT(saved.size(), expected.size());
    EXPECT_EQ(std::vector<uint8_t>(saved.begin(), saved.begin() + static_cast<long>(expected.size())), expected);

    // A guard built by the same builders takes the machines back where they were.
    Core::RefPtr<DestroyableGuard> loaded(new ("GuardTest", __LINE__) DestroyableGuard());
    loaded->GetStateSM()->LoadFromFile(machines);
    loaded->GetHumanSM()->LoadFromFile(machines);
    ASSERT_FALSE(machines.Failed());
    EXPECT_EQ(machines.GetBytesLeft(), 0u);
    EXPECT_EQ(MoodOf(*loaded), "Suspicious");
    EXPECT_FALSE(loaded->GetHumanSM()->IsEntering());
    EXPECT_EQ(loaded->GetHumanSM()->GetTimeInState(), guard->GetHumanSM()->GetTimeInState());
    EXPECT_EQ(std::string(loaded->GetStateSM()->GetCurrentState()->GetName().c_str()), "HumanAI");
}

} // namespace
