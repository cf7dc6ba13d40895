// The swarm in flight on a small playing level: the orders the player gives with the mouse
// and the keys, following and scattering, walls, and the group changes of bees held by a spawn
// point or a destroyed hive.
#include <cmath>
#include <cstdio>
#include <deque>
#include <vector>

#include "SwarmTestSupport.h"
#include "game/Velmora_Destroyable.h"

namespace {

class SwarmFlight : public SwarmLevelTest {
protected:
    // An open field with `count` swarm bees near (x, y), started.
    void StartWithSwarm(int32_t count, float x, float y)
    {
        SetOpenField(30, 20);
        Start(2);
        Spawn(count, x, y);
        ASSERT_EQ(Level().swarm.count, count);
        RunFrames(1);
        ASSERT_EQ(static_cast<int32_t>(Bees().size()), count);
    }
};

// Holding the left button at a point of the window's inner area (where the camera does not
// scroll) leads the swarm there and keeps it there; left Shift then scatters it.
TEST_F(SwarmFlight, FollowsTheHeldPointerAndScattersFromIt)
{
    struct Case {
        int32_t x, y;         // the pointer, window pixels from the centre
        float startX, startY; // where the bees are spawned
    };
    const Case cases[] = {{200, 100, -300.0f, -200.0f}, {-312, 184, 250.0f, -150.0f}, {0, -184, 0.0f, 150.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pointer " << c.x << "," << c.y);
        StartWithSwarm(30, c.startX, c.startY);
        PointAt(c.x, c.y);
        Hold("MouseLeft");
        RunFrames(300);
        const Math::Vector2D point = WorldAt(c.x, c.y);
        Math::Vector2D centre;
        ASSERT_TRUE(MeanPosition("bee", centre));
        EXPECT_EQ(Level().swarm.count, 30);
        EXPECT_EQ(Bees().size(), 30u);
        EXPECT_LT(Distance(centre, point), 100.0f) << centre.x << "," << centre.y;
        EXPECT_FALSE(AnyPositionNotFinite());
        // The runner's closing line tells the same.
        float lineX = 0.0f, lineY = 0.0f;
        int count = 0, nan = 1;
        const std::string line = EndLine();
        const size_t at = line.find(" swarm=");
        ASSERT_NE(at, std::string::npos) << line;
        ASSERT_EQ(std::sscanf(line.c_str() + at, " swarm=%d centre=%f,%f nan=%d", &count, &lineX, &lineY, &nan), 4)
            << line;
        EXPECT_EQ(count, 30);
        EXPECT_EQ(nan, 0);
        EXPECT_LT(Distance(Math::Vector2D(lineX, lineY), point), 100.0f) << line;
        // The pointer stays where the button left it. With Shift the bees flee it in every
        // direction: each goes far, and their centre drifts off.
        Release("MouseLeft");
        Hold("LShift");
        const float before = Distance(centre, point);
        RunFrames(40);
        ASSERT_TRUE(MeanPosition("bee", centre));
        EXPECT_GT(Distance(centre, point), before);
        float spread = 0.0f;
        for (const BoidBee* bee : Bees())
            spread += Distance(bee->GetPosition(), point) / 30.0f;
        EXPECT_GT(spread, 200.0f);
        EXPECT_EQ(Level().swarm.count, 30);
        EXPECT_FALSE(AnyPositionNotFinite());
        Release("LShift");
    }
}

// Every bee holds still while the game is paused and while the camera pans to a focus point.
TEST_F(SwarmFlight, BeesHoldStillWhilePausedOrWhileTheCameraPans)
{
    SetOpenField(30, 20);
    UsePlainCamera(); // the game camera owns the panning flag; here the test sets it
    Start(2);
    Spawn(8, 0.0f, 0.0f);
    RunFrames(1);
    PointAt(250, 120);
    Hold("MouseLeft");
    for (int stop = 0; stop < 2; ++stop) {
        SCOPED_TRACE(stop == 0 ? "paused" : "panning");
        Game().paused = stop == 0;
        Level().cameraPanning = stop == 1;
        std::vector<Math::Vector2D> before;
        for (const BoidBee* bee : Bees())
            before.push_back(bee->GetPosition());
        RunFrames(30);
        std::vector<BoidBee*> bees = Bees();
        ASSERT_EQ(bees.size(), before.size());
        for (size_t i = 0; i < bees.size(); ++i) {
            EXPECT_EQ(bees[i]->GetPositionX(), before[i].x);
            EXPECT_EQ(bees[i]->GetPositionY(), before[i].y);
        }
        // Released, they fly on.
        Game().paused = false;
        Level().cameraPanning = false;
        RunFrames(2);
        EXPECT_NE(Bees().front()->GetPositionX(), before.front().x);
    }
}

// Bees led to a point behind a wall press against the wall but never enter it.
TEST_F(SwarmFlight, BeesDoNotFlyThroughWalls)
{
    SetMap({"##########", "#........#", "#....#...#", "#....#...#", "#....#...#", "#....#...#", "#........#",
            "##########"},
           Math::Vector2D(-320.0f, -256.0f));
    SetCameraStart(Math::Vector2D(0.0f, 0.0f));
    Start(2);
    // The wall is the column of cells x 0..64; the bees start left of it, the pointer right.
    Spawn(12, -200.0f, -40.0f);
    RunFrames(1);
    PointAt(150, 0);
    Hold("MouseLeft");
    int inside = 0;
    for (int frame = 0; frame < 240; ++frame) {
        RunFrames(1);
        for (const BoidBee* bee : Bees())
            inside += Level().GetCellAt(bee->GetPosition()) != 0;
    }
    EXPECT_EQ(inside, 0);
    EXPECT_EQ(Level().swarm.count, 12);
    EXPECT_FALSE(AnyPositionNotFinite());
}

// A destroyable of a guard's size that counts its stings.
class CountingTarget : public Destroyable {
public:
    using Destroyable::Destroyable;
    float GetHitRadius() const override { return 32.0f; }
    void OnStung(Orvane::GameObject*) override { ++stings; }
    int stings = 0;
};

// The held controls decide what the bees do with a target in reach: the right button sends
// them to sting, unless the left button or Shift is held too.
TEST_F(SwarmFlight, TheHeldControlsDecideWhetherBeesSting)
{
    struct Case {
        std::vector<const char*> held;
        bool stings;
    };
    const Case cases[] = {
        {{}, false},
        {{"MouseLeft"}, false},
        {{"MouseRight"}, true},
        {{"LShift", "MouseRight"}, false},    // scatter wins over attack
        {{"MouseLeft", "MouseRight"}, false}, // follow wins over attack
    };
    for (const Case& c : cases) {
        std::string held;
        for (const char* key : c.held)
            held += std::string(key) + " ";
        SCOPED_TRACE("held: " + held);
        StartWithSwarm(10, 0.0f, 0.0f);
        Core::RefPtr<CountingTarget> target = Place<CountingTarget>("enemy", 140.0f, 40.0f);
        for (BoidBee* bee : Bees())
            bee->AddEnemyName(Core::String("enemy"));
        PointAt(0, 0);
        for (const char* key : c.held)
            Hold(key);
        RunFrames(90);
        EXPECT_EQ(target->stings > 0, c.stings) << target->stings << " stings";
        for (const char* key : c.held)
            Release(key);
    }
}

// Left Ctrl sends the bee nearest the pointer (strictly within 22) to the pointer's world
// position; Space calls it back into the swarm.
TEST_F(SwarmFlight, ControlSendsTheNearestBeeAndSpaceCallsItBack)
{
    StartWithSwarm(1, 0.0f, 0.0f);
    BoidBee* bee = Bees().front();
    // A lone bee circles its target, so the pointer is put down right on it.
    const Math::Vector2D origin = WorldAt(0, 0);
    const int32_t x = static_cast<int32_t>(bee->GetPositionX() - origin.x);
    const int32_t y = static_cast<int32_t>(bee->GetPositionY() - origin.y);
    PointAt(x, y);
    Tap("MouseLeft");
    EXPECT_FALSE(bee->dispatched);
    Hold("LCtrl");
    RunFrames(1);
    Release("LCtrl");
    ASSERT_TRUE(bee->dispatched);
    const Math::Vector2D errand = WorldAt(x, y);
    EXPECT_FLOAT_EQ(bee->homeX, errand.x);
    EXPECT_FLOAT_EQ(bee->homeY, errand.y);
    // The errand lasts without a recall, even with the pointer moved off.
    PointAt(x + 200, y);
    RunFrames(30);
    EXPECT_TRUE(bee->dispatched);
    Tap("Space");
    EXPECT_FALSE(bee->dispatched);
}

// Nothing within 22 of the pointer: Control sends nobody.
TEST_F(SwarmFlight, ControlSendsNobodyFromAnEmptySpot)
{
    StartWithSwarm(3, 0.0f, 0.0f);
    PointAt(-300, 150);
    Tap("MouseLeft");
    Hold("LCtrl");
    RunFrames(5);
    for (const BoidBee* bee : Bees())
        EXPECT_FALSE(bee->dispatched);
}

class BeeGroups : public SwarmFlight {
protected:
    // A spawn point's or hive's group at (x, y) holding `count` bees; it outlives the game.
    BoidBeeGroup& HeldGroup(int32_t count, float x, float y)
    {
        groups.emplace_back();
        BoidBeeGroup& group = groups.back();
        group.holding = true;
        group.SetTarget(x, y);
        Spawn(count, x, y, &group);
        RunFrames(1);
        return group;
    }
    std::deque<BoidBeeGroup> groups;
};

// Spawning stops at the group's maximum and needs a master; every bee lands 16 to 64 units
// from the point on each axis. The nearest-bee lookup wants a bee strictly inside its radius;
// the centre needs two bees to move; the count never goes below 0.
TEST_F(BeeGroups, SpawningAndLookupsAtTheirEdges)
{
    StartWithSwarm(0, 0.0f, 0.0f);
    BoidBeeGroup& group = groups.emplace_back();
    group.maximum = 3;
    EXPECT_EQ(group.SpawnBee(&Level(), Core::String("NoSuchMaster"), 0.0f, 0.0f), nullptr);
    EXPECT_EQ(group.SpawnBee(nullptr, Core::String("MasterBee"), 0.0f, 0.0f), nullptr);
    EXPECT_EQ(group.count, 0);
    std::vector<BoidBee*> spawned;
    for (int i = 0; i < 4; ++i)
        spawned.push_back(group.SpawnBee(&Level(), Core::String("MasterBee"), 100.0f, -50.0f));
    EXPECT_EQ(spawned[3], nullptr); // the fourth meets the maximum of 3
    EXPECT_EQ(group.count, 3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(spawned[i], nullptr);
        EXPECT_EQ(spawned[i]->GetName(), Core::String("bee"));
        EXPECT_EQ(spawned[i]->GetSpawnGroup(), &group);
        EXPECT_TRUE(spawned[i]->IsCounted());
        EXPECT_GE(spawned[i]->GetPositionX(), 116.0f);
        EXPECT_LE(spawned[i]->GetPositionX(), 164.0f);
        EXPECT_GE(spawned[i]->GetPositionY(), -34.0f);
        EXPECT_LE(spawned[i]->GetPositionY(), 14.0f);
    }
    RunFrames(1); // they join the layer and start (no level of their own: they stay put)

    // One bee: the centre does not move.
    BoidBeeGroup& lone = groups.emplace_back();
    lone.beeName = Core::String("lonely");
    spawned[0]->SetName(Core::String("lonely"));
    lone.centre = Math::Vector2D(7.0f, 7.0f);
    lone.UpdateCentre();
    EXPECT_FLOAT_EQ(lone.centre.x, 7.0f);
    EXPECT_FLOAT_EQ(lone.centre.y, 7.0f);
    // Two: the mean of their steering positions.
    lone.beeName = Core::String("bee");
    lone.UpdateCentre();
    EXPECT_FLOAT_EQ(lone.centre.x, (spawned[1]->steering.positionX + spawned[2]->steering.positionX) / 2.0f);

    // Nearest bee: exactly 22 away is outside; just inside is found.
    const BoidBee* bee = spawned[1];
    group.SetTarget(bee->GetPositionX() + 22.0f, bee->GetPositionY());
    spawned[2]->SetPosition(1000.0f, 1000.0f);
    EXPECT_EQ(group.FindNearestBee(22.0f), nullptr);
    group.SetTarget(bee->GetPositionX() + 21.9f, bee->GetPositionY());
    EXPECT_EQ(group.FindNearestBee(22.0f), bee);

    BoidBeeGroup& empty = groups.emplace_back();
    empty.RemoveBee(spawned[1]);
    EXPECT_EQ(empty.count, 0);
    empty.AddBee(nullptr);
    EXPECT_EQ(empty.count, 0);
}

// A bee lowers the count only of a group that counted it. A bee that strayed from a destroyed
// hive points at the swarm without being counted there, so its death leaves the swarm alone.
TEST_F(BeeGroups, ABeeDyingLowersOnlyTheCountOfTheGroupThatCountedIt)
{
    enum class Kind { kSwarm, kHeld, kStraying };
    struct Case {
        const char* what;
        Kind kind;
        int32_t swarmAfter, hiveAfter;
    };
    const Case cases[] = {
        {"swarm member", Kind::kSwarm, 4, 3}, {"held bee", Kind::kHeld, 5, 2}, {"straying bee", Kind::kStraying, 5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartWithSwarm(5, 0.0f, 0.0f);
        BoidBeeGroup& hive = HeldGroup(3, 400.0f, 200.0f);
        ASSERT_EQ(hive.count, 3);
        BoidBee* victim = nullptr;
        if (c.kind == Kind::kStraying) {
            // The hive is destroyed; its group is gatherable, so its bees stray.
            hive.released = true;
            hive.gatherable = true;
            RunFrames(1);
            ASSERT_EQ(hive.count, 0);
            ASSERT_EQ(Level().swarm.count, 5);
            for (BoidBee* bee : Bees())
                if (bee->IsStraying())
                    victim = bee;
        } else {
            victim = FirstBeeOf(c.kind == Kind::kHeld ? hive : Level().swarm);
        }
        ASSERT_NE(victim, nullptr);
        victim->SetHealth(-1);
        RunFrames(1);
        EXPECT_TRUE(victim->IsDead());
        EXPECT_EQ(victim->GetName(), Core::String("DeadBee"));
        EXPECT_EQ(Level().swarm.count, c.swarmAfter);
        EXPECT_EQ(hive.count, c.hiveAfter);
    }
}

// Health exactly 0 is still alive; below 0 the bee dies, fades and is gone 5 s later.
TEST_F(BeeGroups, ADeadBeeFadesAndIsRemovedFiveSecondsLater)
{
    StartWithSwarm(2, 0.0f, 0.0f);
    Core::RefPtr<BoidBee> bee(Bees().front());
    bee->SetHealth(0);
    RunFrames(1);
    EXPECT_FALSE(bee->IsDead());
    bee->SetHealth(-1);
    RunFrames(1);
    ASSERT_TRUE(bee->IsDead());
    EXPECT_EQ(bee->GetCurrentAnimationName(), Core::String("DEAD_BEE"));
    EXPECT_EQ(Level().swarm.count, 1);
    const float opacity = bee->GetOpacity();
    RunFrames(60);
    EXPECT_LT(bee->GetOpacity(), opacity);
    RunFrames(4 * 60 - 5);
    EXPECT_FALSE(bee->IsDestroyRequested());
    RunFrames(10);
    EXPECT_TRUE(bee->IsDestroyRequested());
    EXPECT_EQ(Level().swarm.count, 1);
}

// Held bees join the swarm when the pointer gathers them (gatherable groups only) and the
// swarm has room; a released group's bees stray when the swarm is full, and a straying bee
// rejoins under the pointer once there is room.
TEST_F(BeeGroups, HeldBeesJoinTheSwarmWhenGatheredOrReleased)
{
    StartWithSwarm(2, 0.0f, 0.0f);
    const Math::Vector2D spot = WorldAt(300, 0);
    BoidBeeGroup& hive = HeldGroup(2, spot.x, spot.y);
    RunFrames(120);
    // Not gatherable: the pointer over the held bees picks up nothing.
    PointAt(300, 0);
    Hold("MouseLeft");
    RunFrames(30);
    EXPECT_EQ(hive.count, 2);
    // Gatherable, but the swarm is full.
    hive.gatherable = true;
    Level().swarm.maximum = 2;
    RunFrames(30);
    EXPECT_EQ(hive.count, 2);
    // Room again: the bees under the pointer join.
    Level().swarm.maximum = 100;
    RunFrames(30);
    EXPECT_EQ(hive.count, 0);
    EXPECT_EQ(Level().swarm.count, 4);
    Release("MouseLeft");

    // A second hive is destroyed with the swarm full: its bee strays, then rejoins under the
    // pointer once there is room.
    const Math::Vector2D other = WorldAt(-300, 0);
    BoidBeeGroup& second = HeldGroup(1, other.x, other.y);
    Level().swarm.maximum = 4;
    second.released = true;
    RunFrames(1);
    BoidBee* stray = nullptr;
    for (BoidBee* bee : Bees())
        if (bee->IsStraying())
            stray = bee;
    ASSERT_NE(stray, nullptr);
    EXPECT_EQ(second.count, 0);
    // The player keeps the pointer on the hovering bee.
    auto chase = [&](int frames) {
        const Math::Vector2D origin = WorldAt(0, 0);
        for (int i = 0; i < frames; ++i) {
            PointAt(static_cast<int32_t>(stray->GetPositionX() - origin.x),
                    static_cast<int32_t>(stray->GetPositionY() - origin.y));
            RunFrames(1);
        }
    };
    Hold("MouseLeft");
    chase(20);
    EXPECT_TRUE(stray->IsStraying());
    EXPECT_EQ(Level().swarm.count, 4);
    Level().swarm.maximum = 100;
    chase(5);
    EXPECT_FALSE(stray->IsStraying());
    EXPECT_EQ(Level().swarm.count, 5);
}

} // namespace
