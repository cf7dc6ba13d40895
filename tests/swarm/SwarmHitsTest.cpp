// What bees do to destroyables and projectiles do to bees: the sting reaction every
// destroyable shares (the hit puff, the sound, the kind's reaction), and projectiles that fly,
// grow, end at walls and hurt the bees they overlap.
#include <cmath>
#include <vector>

#include "SwarmTestSupport.h"
#include "framework/Orvane_Sound.h"
#include "game/Velmora_Destroyable.h"
#include "game/Velmora_ObjectLookup.h"
#include "game/Velmora_Projectile_Bullet.h"
#include "game/Velmora_Projectile_FireBall.h"

namespace {

// A destroyable of a guard's size that keeps who stung it.
class StingRecorder : public Destroyable {
public:
    using Destroyable::Destroyable;
    float GetHitRadius() const override { return 32.0f; }
    void OnStung(Orvane::GameObject* stinger) override { stingers.push_back(stinger); }
    std::vector<Orvane::GameObject*> stingers;
};

class SwarmHits : public SwarmLevelTest {
protected:
    void StartPlaying()
    {
        SetOpenField(20, 14);
        Start(2);
    }
    BoidBee* SpawnOne(float x, float y)
    {
        Spawn(1, x, y);
        RunFrames(1);
        std::vector<BoidBee*> bees = Bees();
        return bees.empty() ? nullptr : bees.back();
    }
};

// A sting puts a hit puff 10 units ahead of the bee, a tenth above it, on layer 1; plays the
// sting sound; and then hands the sting to the kind. Without a "MasterHit" there is no puff,
// and the rest still happens.
TEST_F(SwarmHits, AStingShowsAPuffAheadOfTheBeePlaysTheSoundAndReachesTheKind)
{
    StartPlaying();
    BoidBee* bee = SpawnOne(0.0f, 0.0f);
    ASSERT_NE(bee, nullptr);
    Core::RefPtr<StingRecorder> target = Place<StingRecorder>("target", 500.0f, 500.0f);
    RunFrames(1);
    // Stopped by the pause, the bee keeps the pose the test gives it.
    Game().paused = true;
    bee->steering.positionX = 100.0f;
    bee->steering.positionY = 50.0f;
    bee->steering.heading = Math::Vector3D(1.0f, 0.0f);
    bee->SetZOrder(0.2f);

    // Without a master puff: the sound and the kind's reaction only.
    Core::RefPtr<Orvane::GameObject> master(Named("MasterHit").front());
    master->Destroy();
    RunFrames(1);
    target->TakeSting(bee);
    ASSERT_EQ(target->stingers.size(), 1u);
    EXPECT_TRUE(Named("hitEffect").empty());
    EXPECT_EQ(target->stingers[0], bee);
    Orvane::Sound* sting = Level().GetSound(Core::String("BeeSting"));
    ASSERT_NE(sting, nullptr);
    EXPECT_TRUE(sting->IsPlaying());
    ASSERT_TRUE(Layer(1).AddGameObject(MakeMasterHit()));
    RunFrames(1);
    target->TakeSting(bee);
    target->TakeSting(bee);
    RunFrames(1);
    EXPECT_EQ(target->stingers.size(), 3u);
    const std::vector<Orvane::GameObject*> puffs = Named("hitEffect");
    ASSERT_EQ(puffs.size(), 2u);
    for (const Orvane::GameObject* puff : puffs) {
        EXPECT_EQ(puff->GetLayer(), &Layer(1));
        EXPECT_TRUE(puff->GetVisible());
        EXPECT_FLOAT_EQ(puff->GetPositionX(), 110.0f);
        EXPECT_FLOAT_EQ(puff->GetPositionY(), 50.0f);
        EXPECT_FLOAT_EQ(puff->GetZOrder(), 0.3f);
    }
    // The puff grows, fades and removes itself once the game runs.
    Game().paused = false;
    RunFrames(30);
    EXPECT_TRUE(Named("hitEffect").empty());
}

// In attack mode a bee stings an enemy in reach without being pointed at it, but a generator
// only while the pointer lies strictly inside its hit radius; a target that may not be
// targeted is left alone.
TEST_F(SwarmHits, AttackingBeesChooseTheirTargets)
{
    class Generator : public StingRecorder {
    public:
        using StingRecorder::StingRecorder;
        float GetHitRadius() const override { return 64.0f; }
    };
    class Wreck : public StingRecorder {
    public:
        using StingRecorder::StingRecorder;
        float GetHitRadius() const override { return 32.0f; }
        bool IsTargetable() const override { return false; }
    };
    struct Case {
        const char* what;
        bool enemy, power, wreck;
        int32_t pointerX; // window pixels from the centre
        bool enemyStung, powerStung;
    };
    // The enemy stands 100 right of the bees, the generator 120 left of them.
    const Case cases[] = {
        {"enemy in reach", true, false, false, 0, true, false},
        {"generator, pointer off it", false, true, false, 0, false, false},
        {"generator, pointer on it", false, true, false, -120, false, true},
        {"untargetable only", false, false, true, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartPlaying();
        const Math::Vector2D origin = WorldAt(0, 0);
        Level().SpawnBees(&Level().swarm, 3, Core::String("MasterBee"), origin.x - 40.0f, origin.y - 40.0f);
        RunFrames(1);
        Core::RefPtr<StingRecorder> enemy, power, wreck;
        if (c.enemy)
            enemy = Place<StingRecorder>("enemy", origin.x + 100.0f, origin.y);
        if (c.power)
            power = Place<Generator>("power", origin.x - 120.0f, origin.y);
        if (c.wreck)
            wreck = Place<Wreck>("enemy", origin.x + 100.0f, origin.y);
        for (BoidBee* bee : Bees()) {
            bee->AddEnemyName(Core::String("enemy"));
            bee->AddPowerName(Core::String("power"));
        }
        PointAt(c.pointerX, 0);
        Hold("MouseRight");
        RunFrames(120);
        if (enemy) {
            EXPECT_EQ(!enemy->stingers.empty(), c.enemyStung) << enemy->stingers.size();
        }
        if (power) {
            EXPECT_EQ(!power->stingers.empty(), c.powerStung) << power->stingers.size();
        }
        if (wreck) {
            EXPECT_TRUE(wreck->stingers.empty());
        }
        Release("MouseRight");
    }
}

// A bullet flies 10 units per update towards its target and faces it; a hidden one does not
// move; a bullet whose circle reaches a blocked cell ends in that update.
TEST_F(SwarmHits, BulletsFlyStraightAndEndAtWalls)
{
    StartPlaying();
    const Math::Vector2D origin = Level().GetGridOrigin();
    Core::RefPtr<Projectile_Bullet> bullet = Place<Projectile_Bullet>("bullet", origin.x + 96.0f, origin.y + 96.0f);
    Core::RefPtr<Projectile_Bullet> hidden =
        Place<Projectile_Bullet>("MasterBullet", origin.x + 96.0f, origin.y + 160.0f);
    hidden->SetVisible(false);
    bullet->Launch(1.5f, 8.0f, origin.x + 196.0f, origin.y + 96.0f, 10.0f);
    hidden->Launch(1.5f, 8.0f, origin.x + 196.0f, origin.y + 160.0f, 10.0f);
    // A wall in cell (6, 1): its square starts 384 units right of the map's origin.
    Level().grid.SetCell(6, 1, 1);
    RunFrames(1);
    EXPECT_FLOAT_EQ(bullet->GetPositionX(), origin.x + 106.0f);
    EXPECT_NEAR(bullet->GetRotationAngle(), 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(hidden->GetPositionX(), origin.x + 96.0f);
    EXPECT_FLOAT_EQ(bullet->GetRadius(), 8.0f);
    EXPECT_TRUE(bullet->HitTest(origin.x + 106.0f + 15.9f, origin.y + 96.0f, 8.0f));
    EXPECT_FALSE(bullet->HitTest(origin.x + 106.0f + 16.0f, origin.y + 96.0f, 8.0f));
    // x = 96 + 10 n; the circle of radius 8 touches the wall's square (x >= 384) at 376.
    int updates = 1;
    while (!bullet->IsDestroyRequested() && updates < 60) {
        RunFrames(1);
        ++updates;
    }
    EXPECT_TRUE(bullet->IsDestroyRequested());
    EXPECT_EQ(updates, 28);
    EXPECT_FLOAT_EQ(bullet->GetPositionX(), origin.x + 376.0f);
    EXPECT_FALSE(hidden->IsDestroyRequested());
}

// A fireball grows every update until its X scale reaches 8, its radius scale with it.
TEST_F(SwarmHits, FireballsGrowUntilTheirScaleReachesEight)
{
    StartPlaying();
    const Math::Vector2D origin = WorldAt(0, 0);
    Core::RefPtr<Projectile_FireBall> fire = Place<Projectile_FireBall>("fireball", origin.x, origin.y);
    fire->Launch(1.5f, 8.0f, origin.x + 1.0f, origin.y, 0.0f);
    int steps = 0;
    float last = fire->GetScaleX();
    for (int i = 0; i < 100; ++i) {
        RunFrames(1);
        steps += fire->GetScaleX() != last;
        last = fire->GetScaleX();
    }
    EXPECT_EQ(steps, 71);
    EXPECT_NEAR(fire->GetScaleX(), 8.1f, 1e-3f);
    EXPECT_NEAR(fire->GetRadiusScale(), 15.1f, 1e-3f);
    EXPECT_NEAR(fire->GetRadius(), 8.1f * 15.1f, 0.05f);
    EXPECT_EQ(fire->GetDamage(), 10);
}

// A projectile hurts a bee it overlaps by its damage, every update while it overlaps; the bee
// shows its damage look for 0.2 s of updates, flees, and dies once its health is below 0.
TEST_F(SwarmHits, ProjectilesHurtTheBeesTheyOverlap)
{
    StartPlaying();
    BoidBee* bee = SpawnOne(0.0f, 0.0f);
    ASSERT_NE(bee, nullptr);
    bee->AddProjectileName(Core::String("bullet"));
    const float x = bee->GetPositionX(), y = bee->GetPositionY();
    // A still bullet under the bee (speed 0), with a large contact circle.
    Core::RefPtr<Projectile_Bullet> bullet = Place<Projectile_Bullet>("bullet", x, y);
    bullet->Launch(10.0f, 40.0f, x + 1.0f, y, 0.0f);
    RunFrames(1); // the bullet joins its layer; the bee is hit in this update
    EXPECT_EQ(bee->GetHealth(), 500);
    EXPECT_EQ(bee->GetCurrentAnimationName(), Core::String("BEEDMG"));
    EXPECT_LT(bee->GetFlashTimer(), 0.2f);
    int frames = 1;
    while (!bee->IsDead() && frames < 20) {
        RunFrames(1);
        ++frames;
    }
    // 600 health, 100 a hit: alive at 0, dead at -100, on the 7th overlapping update.
    EXPECT_TRUE(bee->IsDead());
    EXPECT_EQ(frames, 7);
    EXPECT_EQ(bee->GetHealth(), -100);
    EXPECT_EQ(Level().swarm.count, 0);
}

// The damage look lasts 0.2 s of updates after the last hit, then the flight look returns.
TEST_F(SwarmHits, TheDamageLookLastsAFifthOfASecond)
{
    StartPlaying();
    BoidBee* bee = SpawnOne(0.0f, 0.0f);
    ASSERT_NE(bee, nullptr);
    bee->AddProjectileName(Core::String("bullet"));
    Core::RefPtr<Projectile_Bullet> bullet =
        Place<Projectile_Bullet>("bullet", bee->GetPositionX(), bee->GetPositionY());
    bullet->Launch(10.0f, 1.0f, bee->GetPositionX() + 1.0f, bee->GetPositionY(), 0.0f);
    RunFrames(1);
    EXPECT_EQ(bee->GetHealth(), 500);
    bullet->Destroy();
    int damaged = 1;
    for (int i = 0; i < 30; ++i) {
        RunFrames(1);
        damaged += bee->GetCurrentAnimationName() == Core::String("BEEDMG");
    }
    EXPECT_EQ(bee->GetHealth(), 500);
    EXPECT_GE(damaged, 12);
    EXPECT_LE(damaged, 13);
    EXPECT_EQ(bee->GetCurrentAnimationName(), Core::String("Bees"));
}

} // namespace
