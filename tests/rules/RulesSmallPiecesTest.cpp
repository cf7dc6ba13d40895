// The small pieces: spawn points fill their own holding group when the level starts; the
// practice dummy dies at its 50th sting; the queen's ring lays a fading trail of markers over
// her remaining route.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PlayLevelFixture.h"
#include "RulesTestSupport.h"
#include "game/Velmora_BeeSpawnPoint.h"
#include "game/Velmora_BeeSpawnPoint_5.h"
#include "game/Velmora_BoidBee.h"
#include "game/Velmora_Destroyable_Dummy.h"
#include "game/Velmora_ObjectLookup.h"
#include "game/Velmora_QueenBoid.h"
#include "game/Velmora_RingClass.h"

namespace {
using namespace rules_test;

class RulesSmallPiecesTest : public PlayLevelFixture { };

TEST_F(RulesSmallPiecesTest, SpawnPointsHoldTheirBeesWhereTheyStand)
{
    SetMap(OpenMap(24, 14));
    BeeSpawnPoint_5* ten = nullptr;
    BeeSpawnPoint* none = nullptr;
    OnBuild([&](PlayLevelBuild& b) {
        // The bee the spawn points copy: a bee named "bee" that belongs to no group.
        b.Add(MakeSprite<BoidBee>("bee", -100.0f, -100.0f, {"Bees", "Red_Bee"}));
        ten = b.Add(MakeSprite<BeeSpawnPoint_5>("hold", CellCentre(5), CellCentre(5)));
        none = b.Add(MakeSprite<BeeSpawnPoint>("empty", CellCentre(15), CellCentre(5)));
    });
    Start(2);
    EXPECT_EQ(ten->GetGroup().count, 10);
    EXPECT_TRUE(ten->GetGroup().holding);
    EXPECT_FALSE(ten->GetGroup().gatherable);
    EXPECT_EQ(none->GetGroup().count, 0);
    EXPECT_EQ(Named("bee").size(), 11u);
    EXPECT_FALSE(ten->IsActive());

    // Held by their group they hover at the spawn point; the swarm's pointer does not take them.
    Hold("MouseLeft");
    RunFrames(180);
    int near = 0;
    std::vector<BoidBee*> bees;
    CollectObjectsByName<BoidBee>(Core::String("bee"), bees);
    for (BoidBee* bee : bees)
        if (std::hypot(bee->GetPositionX() - ten->GetPositionX(), bee->GetPositionY() - ten->GetPositionY()) < 100.0f)
            ++near;
    EXPECT_EQ(near, 10);
    EXPECT_EQ(ten->GetGroup().count, 10);
    EXPECT_EQ(Level().swarm.count, 0);
    // An inactive spawn point stays, a plain one with no bee at all included.
    EXPECT_FALSE(none->IsDestroyRequested());
}

TEST_F(RulesSmallPiecesTest, TheDummyDiesAtItsFiftiethSting)
{
    SetMap(OpenMap(12, 8));
    Destroyable_Dummy* dummy = nullptr;
    OnBuild([&](PlayLevelBuild& b) {
        dummy = b.Add(new ("RulesTest", __LINE__) Destroyable_Dummy());
        dummy->SetName(Core::String("dummy"));
        dummy->SetPosition(CellCentre(4), CellCentre(4));
    });
    Start(2);
    Core::RefPtr<Destroyable_Dummy> held(dummy);
    Core::RefPtr<BoidBee> bee(new ("RulesTest", __LINE__) BoidBee());
    for (int i = 0; i < 49; ++i)
        dummy->TakeSting(bee.Get());
    EXPECT_EQ(dummy->GetLife(), 5);
    EXPECT_EQ(dummy->GetName(), Core::String("dummy"));
    dummy->TakeSting(bee.Get());
    EXPECT_EQ(dummy->GetName(), Core::String("deadDummy"));
    RunFrames(1);
    EXPECT_TRUE(dummy->IsDestroyed());
}

TEST_F(RulesSmallPiecesTest, TheRingTrailsTheQueensRemainingRouteFadingByATenth)
{
    // A long way round a wall: more than ten waypoints.
    SetMap({
        "####################",
        "#.......#..........#",
        "#.......#..........#",
        "#.......#..........#",
        "#.......#..........#",
        "#.......#..........#",
        "#.......#..........#",
        "#.......#..........#",
        "#.......#..........#",
        "#..................#",
        "#..................#",
        "####################",
    });
    QueenBoid* queen = nullptr;
    RingClass* ring = nullptr;
    OnBuild([&](PlayLevelBuild& b) {
        b.Add(MakeSprite<Orvane::Sprite>("QueenPath", -200.0f, -200.0f));
        queen = b.Add(MakeSprite<QueenBoid>("queen", CellCentre(3), CellCentre(3), {"Bees", "Red_Bee", "BEEDMG"}));
        b.Add(MakeSprite<Orvane::Sprite>("spawn", CellCentre(14), CellCentre(3)));
        ring = b.Add(MakeSprite<RingClass>("QueenRing", 0.0f, 0.0f, {"BLUE_INDICATE", "RED_INDICATE"}));
    });
    Start(3);
    RunFrames(1); // the markers of the last update have joined
    std::vector<Orvane::GameObject*> markers = Named("_Path");
    const PathWaypointList& path = queen->GetPath();
    ASSERT_GT(path.size(), 11u);
    const size_t remaining = path.size() - queen->GetCurrentWaypoint();
    ASSERT_EQ(markers.size(), remaining);
    // In route order, each a tenth fainter (past the tenth below zero, left as it is).
    for (size_t i = 0; i < markers.size(); ++i) {
        const PathWaypoint& waypoint = path[queen->GetCurrentWaypoint() + i];
        EXPECT_EQ(markers[i]->GetPositionX(), waypoint.x) << i;
        EXPECT_EQ(markers[i]->GetPositionY(), waypoint.y) << i;
        EXPECT_NEAR(markers[i]->GetOpacity(), 1.0f - 0.1f * static_cast<float>(i), 1e-5f) << i;
    }
    EXPECT_EQ(ring->GetPosition(), queen->GetPosition());
    EXPECT_EQ(ring->GetCurrentAnimationName(), Core::String("BLUE_INDICATE"));
}

} // namespace
