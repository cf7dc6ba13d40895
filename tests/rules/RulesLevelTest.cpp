// The level classes' rules on small levels with their own masters: a destination reached
// wins and asks for the next level after the banner; an empty swarm (or, in the tutorials, no
// bee object) loses; the queen's death loses; no site left wins, and the founded hives breed
// up to the level's capacity; Level06 is won once no guard and no standing turret is left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayLevelFixture.h"
#include "RulesTestSupport.h"
#include "game/Velmora_BoidBee.h"
#include "game/Velmora_Destroyable_Turret.h"
#include "game/Velmora_HiveBlock.h"
#include "game/Velmora_Levels.h"
#include "game/Velmora_ObjectLookup.h"
#include "game/Velmora_QueenBoid.h"

namespace {
using namespace rules_test;

// Fixture shared by every level test here; each test picks its level class, map and content before
// Start builds the level.
class RulesLevelTest : public PlayLevelFixture {
protected:
    // The masters every queen level's content has, outside the map, and the markers.
    void AddMasters(PlayLevelBuild& b)
    {
        b.Add(MakeSprite<BoidBee>("MasterBee", -100.0f, -100.0f, {"Bees", "Red_Bee", "BEEDMG", "DEAD_BEE"}));
        b.Add(MakeSprite<QueenBoid>("MasterQueen", -300.0f, -300.0f, {"Bees", "Red_Bee", "BEEDMG"}));
        b.Add(MakeSprite<HiveBlock>("MasterHive", -200.0f, -200.0f));
    }
    // Counts the objects currently carrying this name, cast to int32_t so it compares directly
    // with the int literals in the checks below.
    int32_t Count(const char* name) { return static_cast<int32_t>(Named(name).size()); }
};

TEST_F(RulesLevelTest, ReachingTheDestinationWinsAndTheNextLevelIsAskedForAfterTheBanner)
{
    // The level class is chosen before Start, which builds the level from it.
    UseLevelClass<GameLevel_Level01>();
    SetMap(OpenMap(20, 12));
    Orvane::Sprite* target = nullptr;
    OnBuild([&](PlayLevelBuild& b) {
        AddMasters(b);
        b.Add(MakeSprite<Orvane::Sprite>("beestartingpoint", 300.0f, 300.0f));
        target = b.Add(MakeSprite<Orvane::Sprite>("targetDestination", 340.0f, 340.0f));
    });
    Start(1);
    auto& level = dynamic_cast<GameLevel_Level01&>(Level());
    // A single bee starting point yields a swarm of 33, and each swarm bee also exists as an
    // object named "bee".
    EXPECT_EQ(level.swarm.count, 33);
    EXPECT_EQ(Count("bee"), 33);
    // The starting point (300, 300) and the destination (340, 340) lie about 57 pixels apart, so
    // the swarm reaches it well inside the 60-frame budget.
    ASSERT_TRUE(RunUntil([&] { return Game().levelCleared; }, 60));
    EXPECT_TRUE(level.IsGoalReached());
    EXPECT_FALSE(Game().gameOver);
    EXPECT_FALSE(target->GetVisible());
    // The win alone does not request the next level; that waits for the banner.
    EXPECT_FALSE(level.IsNextLevelRequested());
    const int64_t wonAt = Frame();
    ASSERT_TRUE(RunUntil([&] { return level.IsNextLevelRequested(); }, 300));
    // The banner holds the next-level request back for about 120 frames, allowing two frames
    // either way.
    EXPECT_NEAR(static_cast<double>(Frame() - wonAt), 120.0, 2.0);
    EXPECT_TRUE(Game().levelCleared);
}

// One lose scenario: a label for failure messages, the level class to use, whether a swarm
// starting point and a plain "bee" sprite are added, and whether the game should end.
struct LoseCase {
    const char* what;
    bool tutorial;
    bool swarmBees;
    bool beeObject;
    bool lost;
};

class RulesLoseTest : public RulesLevelTest, public ::testing::WithParamInterface<LoseCase> { };

// The destination levels count the swarm; the tutorials count the level's "bee" objects.
TEST_P(RulesLoseTest, AnEmptySwarmLosesADestinationLevel)
{
    const LoseCase c = GetParam();
    // Tutorial cases use Tutorial01, the rest Level01, so the same content is judged by either way
    // of counting bees.
    if (c.tutorial)
        UseLevelClass<GameLevel_Tutorial01>();
    else
        UseLevelClass<GameLevel_Level01>();
    SetMap(OpenMap(20, 12));
    OnBuild([&](PlayLevelBuild& b) {
        AddMasters(b);
        b.Add(MakeSprite<Orvane::Sprite>("targetDestination", 1000.0f, 600.0f));
        if (c.swarmBees)
            b.Add(MakeSprite<Orvane::Sprite>("beestartingpoint", 300.0f, 300.0f));
        if (c.beeObject)
            b.Add(MakeSprite<Orvane::Sprite>("bee", 200.0f, 200.0f));
    });
    Start(1);
    // Ten frames give the level's rule checks time to run.
    RunFrames(10);
    EXPECT_EQ(Game().gameOver, c.lost) << c.what;
    // The destination at (1000, 600) is too far for any bee to reach in ten frames, so no case is
    // ever cleared.
    EXPECT_FALSE(Game().levelCleared) << c.what;
}

// Traced: "tutorial, a bee object but no swarm" is not lost because Tutorial01 counts the "bee"
// object, while Level01 with that same content loses because its swarm is empty.
INSTANTIATE_TEST_SUITE_P(Cases, RulesLoseTest,
                         ::testing::Values(LoseCase {"level, no bees at all", false, false, false, true},
                                           LoseCase {"level, a bee object but no swarm", false, false, true, true},
                                           LoseCase {"level, a swarm", false, true, false, false},
                                           LoseCase {"tutorial, a bee object but no swarm", true, false, true, false},
                                           LoseCase {"tutorial, no bees at all", true, false, false, true}));

// One template scenario: whether a site and a queen exist, where the bee is placed, and the
// expected cleared and game-over flags.
struct TemplateCase {
    const char* what;
    bool site;
    bool queen;
    int bee; // 0 none, 1 away from the target, 2 at the target
    bool cleared;
    bool over;
};

class RulesTemplateTest : public RulesLevelTest, public ::testing::WithParamInterface<TemplateCase> { };

// The template's rules, in their order: no site wins, no queen loses, the goal wins, no bee loses.
TEST_P(RulesTemplateTest, TheTemplatesRulesComeInTheirOrder)
{
    const TemplateCase c = GetParam();
    UseLevelClass<GameLevel_Template>();
    SetMap(OpenMap(20, 12));
    OnBuild([&](PlayLevelBuild& b) {
        // No masters are added here: the queen is a plain sprite named "queen", and the only
        // BoidBee is the "bee" itself.
        b.Add(MakeSprite<Orvane::Sprite>("targetDestination", 600.0f, 400.0f));
        if (c.site)
            b.Add(MakeSprite<Orvane::Sprite>("spawn", 900.0f, 600.0f));
        if (c.queen)
            b.Add(MakeSprite<Orvane::Sprite>("queen", 200.0f, 600.0f));
        if (c.bee != 0)
            b.Add(MakeSprite<BoidBee>("bee", c.bee == 2 ? 620.0f : 200.0f, c.bee == 2 ? 400.0f : 200.0f, {"Bees"}));
    });
    Start(1);
    RunFrames(5);
    EXPECT_EQ(Game().levelCleared, c.cleared) << c.what;
    EXPECT_EQ(Game().gameOver, c.over) << c.what;
    EXPECT_TRUE(Named("targetDestination").front()->GetVisible()) << c.what; // never hidden here
}

// The order shows in the second case: its bee sits at the target, yet the missing queen ends the
// game first; in "no site" the win comes even with no queen and no bee.
INSTANTIATE_TEST_SUITE_P(Cases, RulesTemplateTest,
                         ::testing::Values(TemplateCase {"no site", false, false, 0, true, false},
                                           TemplateCase {"a site, no queen", true, false, 2, false, true},
                                           TemplateCase {"no bee", true, true, 0, false, true},
                                           TemplateCase {"a bee away from the target", true, true, 1, false, false},
                                           TemplateCase {"a bee at the target", true, true, 2, true, false}));

TEST_F(RulesLevelTest, TheQueensDeathLosesAQueenLevel)
{
    UseLevelClass<GameLevel_Level05>();
    SetMap(OpenMap(30, 20));
    OnBuild([&](PlayLevelBuild& b) {
        AddMasters(b);
        b.Add(MakeSprite<Orvane::Sprite>("queenSpawn", CellCentre(5), CellCentre(5)));
        b.Add(MakeSprite<Orvane::Sprite>("spawn", CellCentre(25), CellCentre(15)));
        b.Add(MakeSprite<Orvane::Sprite>("beestartingpoint", CellCentre(20), CellCentre(5)));
    });
    Start(2);
    QueenBoid* queen = FindObjectByName<QueenBoid>(Core::String("queen"));
    ASSERT_NE(queen, nullptr);
    // Holding a reference keeps the queen pointer valid after the level destroys her, so
    // IsDestroyed can still be read.
    Core::RefPtr<QueenBoid> held(queen);
    RunFrames(30);
    EXPECT_FALSE(Game().gameOver);
    queen->SetHealth(0);
    // The loss is not immediate: the level first shows the queen with the camera, so up to 600
    // frames are allowed.
    ASSERT_TRUE(RunUntil([&] { return Game().gameOver; }, 600));
    EXPECT_TRUE(queen->IsDestroyed()); // the level removed her once the camera showed her
    EXPECT_EQ(Count("queen"), 0);
    EXPECT_FALSE(Game().levelCleared);
    // The far site is left untouched, so this loss is not a site-based outcome.
    EXPECT_EQ(Named("spawn").size(), 1u);
}

TEST_F(RulesLevelTest, NoSiteLeftWinsAndTheFoundedHiveBreedsUpToTheLevelsCapacity)
{
    UseLevelClass<GameLevel_Level05>();
    SetMap(OpenMap(30, 20));
    OnBuild([&](PlayLevelBuild& b) {
        AddMasters(b);
        b.Add(MakeSprite<Orvane::Sprite>("queenSpawn", CellCentre(5), CellCentre(5)));
        // The site lies four cells from the queen's spawn, close enough for her to found it on her
        // own within the 2000-frame budget.
        b.Add(MakeSprite<Orvane::Sprite>("spawn", CellCentre(9), CellCentre(5)));
        b.Add(MakeSprite<Orvane::Sprite>("beestartingpoint", CellCentre(20), CellCentre(15)));
    });
    Start(2);
    ASSERT_TRUE(RunUntil([&] { return Game().levelCleared; }, 2000));
    EXPECT_FALSE(Game().gameOver);
    EXPECT_EQ(Count("spawn"), 0);
    // The founded site is renamed "done", which removes it from the "spawn" count that decides the
    // win.
    EXPECT_EQ(Count("done"), 1);
    HiveBlock* hive = FindObjectByName<HiveBlock>(Core::String("hive"));
    ASSERT_NE(hive, nullptr);
    EXPECT_TRUE(hive->IsBreeding());
    EXPECT_EQ(hive->GetCapacity(), 5);
    EXPECT_EQ(hive->GetSpawnInterval(), 1.0f);
    // One bee a second, held at the hive, never more than five.
    RunFrames(8 * 60);
    // 480 frames is more time than five one-second spawns need, so a count of exactly 5 shows the
    // cap holds.
    EXPECT_EQ(hive->GetGroup().count, 5);
    EXPECT_TRUE(Game().levelCleared);
}

TEST_F(RulesLevelTest, Level06IsWonOnceNoGuardAndNoStandingTurretIsLeft)
{
    UseLevelClass<GameLevel_Level06>();
    SetMap(OpenMap(30, 20));
    Destroyable_Turret* turret = nullptr;
    OnBuild([&](PlayLevelBuild& b) {
        AddMasters(b);
        b.Add(MakeSprite<Orvane::Sprite>("queenSpawn", CellCentre(5), CellCentre(5)));
        b.Add(MakeSprite<Orvane::Sprite>("spawn", CellCentre(25), CellCentre(15)));
        b.Add(MakeSprite<Orvane::Sprite>("beestartingpoint", CellCentre(20), CellCentre(5)));
        // The guard is a plain sprite; Level06 knows it only by the name "enemy".
        b.Add(MakeSprite<Orvane::Sprite>("enemy", CellCentre(15), CellCentre(15)));
        turret = b.Add(MakeSprite<Destroyable_Turret>("turret", CellCentre(25), CellCentre(3)));
    });
    Start(2);
    RunFrames(5);
    EXPECT_FALSE(Game().levelCleared);

    // Destroying the guards alone must not win while a turret stands.
    for (Orvane::GameObject* guard : Named("enemy"))
        guard->Destroy();
    RunFrames(5);
    EXPECT_FALSE(Game().levelCleared); // the turret still stands

    Core::RefPtr<BoidBee> bee(new ("RulesTest", __LINE__) BoidBee());
    // The 1000-sting cap keeps the loop finite should the turret never be destroyed.
    for (int i = 0; i < 1000 && !turret->IsDestroyedTurret(); ++i)
        turret->TakeSting(bee.Get());
    ASSERT_TRUE(turret->IsDestroyedTurret());
    EXPECT_EQ(turret->GetName(), Core::String("turret")); // destroyed turrets keep their name
    RunFrames(2);
    EXPECT_TRUE(Game().levelCleared);
    EXPECT_FALSE(Game().gameOver);
    // Unlike Level05, this win leaves the sites and the queen in place.
    EXPECT_EQ(Count("spawn"), 1); // sites remain
    EXPECT_EQ(Count("queen"), 1);
}

} // namespace
