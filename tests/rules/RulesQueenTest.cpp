// The queen travels to the nearest spawn site along an A* route around walls, waits there,
// has the level found a hive on the site and marks it "done"; a site she cannot reach is
// flown at straight; the template queen kept outside the map does nothing. A founded hive
// dies to projectiles and turns back into a site.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayLevelFixture.h"
#include "RulesTestSupport.h"
#include "game/Velmora_HiveBlock.h"
#include "game/Velmora_ObjectLookup.h"
#include "game/Velmora_Projectile_Bullet.h"
#include "game/Velmora_QueenBoid.h"

namespace {
using namespace rules_test;

class RulesQueenTest : public PlayLevelFixture { };

// A wall down column 8 with one gap at the bottom: the straight line from the queen (3, 3) to
// the site (14, 3) crosses it. Rows are listed from y = 0 upwards.
const std::vector<std::string> kWalledMap = {
    "####################", "#.......#..........#", "#.......#..........#", "#.......#..........#",
    "#.......#..........#", "#.......#..........#", "#.......#..........#", "#.......#..........#",
    "#.......#..........#", "#..................#", "#..................#", "####################",
};

QueenBoid* AddQueen(PlayLevelBuild& b, const char* name, float x, float y)
{
    return b.Add(MakeSprite<QueenBoid>(name, x, y, {"Bees", "Red_Bee", "BEEDMG"}));
}

TEST_F(RulesQueenTest, ReachesASiteAroundAWallFoundsAHiveAndMarksTheSite)
{
    SetMap(kWalledMap);
    QueenBoid* queen = nullptr;
    QueenBoid* master = nullptr;
    Orvane::Sprite* site = nullptr;
    OnBuild([&](PlayLevelBuild& b) {
        b.Add(MakeSprite<HiveBlock>("MasterHive", -200.0f, 200.0f));
        master = AddQueen(b, "MasterQueen", -300.0f, 300.0f);
        queen = AddQueen(b, "queen", CellCentre(3), CellCentre(3));
        site = b.Add(MakeSprite<Orvane::Sprite>("spawn", CellCentre(14), CellCentre(3)));
    });
    Start(2);
    GameLevel& level = Level();

    // The route runs from her cell to the site's cell through the gap in the wall.
    const PathWaypointList path = queen->GetPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front().x, CellCentre(3));
    EXPECT_EQ(path.front().y, CellCentre(3));
    EXPECT_EQ(path.back().x, CellCentre(14));
    EXPECT_EQ(path.back().y, CellCentre(3));
    bool throughGap = false;
    for (const PathWaypoint& waypoint : path)
        throughGap = throughGap || (waypoint.x == CellCentre(8) && waypoint.y >= CellCentre(9));
    EXPECT_TRUE(throughGap);
    EXPECT_EQ(queen->GetTargetSite(), site);

    // She never stands in a wall on the way, and founds the hive in one frame.
    int frames = 0;
    while (!queen->HasArrived() && frames < 4000) {
        RunFrames(1);
        ++frames;
        ASSERT_EQ(level.GetCellAt(queen->GetPosition()), 0) << "frame " << frames;
    }
    ASSERT_TRUE(queen->HasArrived());
    EXPECT_EQ(site->GetName(), Core::String("done"));
    EXPECT_FALSE(site->GetVisible());
    HiveBlock* hive = FindObjectByName<HiveBlock>(Core::String("hive"));
    ASSERT_NE(hive, nullptr);
    EXPECT_EQ(hive->GetPosition().x, site->GetPositionX());
    EXPECT_EQ(hive->GetPosition().y, site->GetPositionY());
    EXPECT_TRUE(hive->IsAlive());
    EXPECT_TRUE(hive->IsRunning());
    EXPECT_EQ(hive->GetTargetNames().size(), 2u); // fireball and bullet, from the level
    EXPECT_FALSE(hive->IsBreeding());             // a plain level lets no hive breed

    // No site is left: she stays where she is. The template queen never moved or chose one.
    const Math::Vector2D rest = queen->GetPosition();
    RunFrames(120);
    EXPECT_FALSE(queen->HasArrived());
    EXPECT_EQ(queen->GetPosition().x, rest.x);
    EXPECT_EQ(queen->GetPosition().y, rest.y);
    EXPECT_EQ(master->GetTargetSite(), nullptr);
    EXPECT_EQ(master->GetPositionX(), -300.0f);
    EXPECT_EQ(FindObjectByName<HiveBlock>(Core::String("hive")), hive);
}

TEST_F(RulesQueenTest, FliesStraightAtASiteTheRouteCannotReach)
{
    // The site sits in a walled pocket: A* fails, the route stays empty.
    SetMap({
        "##########",
        "#........#",
        "#.....###.",
        "#.....#.#.",
        "#.....###.",
        "##########",
    });
    QueenBoid* queen = nullptr;
    OnBuild([&](PlayLevelBuild& b) {
        queen = AddQueen(b, "queen", CellCentre(2), CellCentre(3));
        b.Add(MakeSprite<Orvane::Sprite>("spawn", CellCentre(7), CellCentre(3)));
    });
    Start(3);
    EXPECT_TRUE(queen->GetPath().empty());
    EXPECT_FALSE(queen->IsOnPath()); // the straight approach
    const float before = queen->GetPositionX();
    RunFrames(20);
    EXPECT_GT(queen->GetPositionX(), before);
}

TEST_F(RulesQueenTest, AHiveShotToPiecesHidesReleasesItsBeesAndBecomesASiteAgain)
{
    SetMap(OpenMap(20, 12));
    OnBuild([&](PlayLevelBuild& b) {
        b.Add(MakeSprite<HiveBlock>("MasterHive", -200.0f, 200.0f));
        b.Add(MakeSprite<Orvane::Sprite>("MasterSpawn", -200.0f, 300.0f));
    });
    Start(2);
    GameLevel& level = Level();
    level.SpawnHive(Math::Vector2D(CellCentre(10), CellCentre(5)));
    RunFrames(1);
    HiveBlock* hive = FindObjectByName<HiveBlock>(Core::String("hive"));
    ASSERT_NE(hive, nullptr);
    Core::RefPtr<HiveBlock> held(hive);
    EXPECT_EQ(hive->GetHealth(), HiveBlock::kHealth);

    // A bullet resting on the hive: 100 damage per update, so the fifth update ends it.
    Projectile_Bullet* bullet = Add(MakeSprite<Projectile_Bullet>("bullet", CellCentre(10), CellCentre(5)));
    bullet->Launch(10.0f, 1.0f, CellCentre(10), CellCentre(5), 0.0f);
    ASSERT_TRUE(RunUntil([&] { return hive->GetHealth() <= 100; }, 10));
    EXPECT_EQ(hive->GetHealth(), 100);
    EXPECT_TRUE(hive->IsAlive());
    EXPECT_EQ(FindObjectByName<Orvane::Sprite>(Core::String("spawn")), nullptr);
    RunFrames(1);
    EXPECT_EQ(hive->GetHealth(), 0); // exactly 0 is the end of a hive
    EXPECT_FALSE(hive->IsAlive());
    EXPECT_FALSE(hive->GetVisible());
    EXPECT_EQ(hive->GetName(), Core::String("DeadHively"));
    EXPECT_TRUE(hive->GetGroup().released);
    Orvane::Sprite* site = FindObjectByName<Orvane::Sprite>(Core::String("spawn"));
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->GetPositionX(), CellCentre(10));
    EXPECT_TRUE(site->GetVisible());

    // With no bee counted in its group the dead hive leaves the level.
    RunFrames(2);
    EXPECT_TRUE(hive->IsDestroyed());
}

} // namespace
