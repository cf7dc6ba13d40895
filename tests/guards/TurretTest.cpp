// The turret: it fires in its first update at a bee in its cone, its reach (500 + the bee's 8,
// and a bee whose circle only touches the cone), its rotation and edge lines, and its end
// after 200 stings.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GuardTestSupport.h"
#include "PlayLevelFixture.h"
#include "framework/Orvane_Sound.h"
#include "game/Velmora_Destroyable_Turret.h"
#include "game/Velmora_Projectile_Bullet.h"

namespace {

std::vector<std::string> TurretFloor()
{
    std::vector<std::string> rows(12, "#..................#");
    rows.front() = rows.back() = std::string(20, '#');
    return rows;
}

class TurretTest : public PlayLevelFixture {
protected:
    // A turret at (300, 400) looking along +x with its masters, and a bee at `bee` (none
    // when no bee). Returns after the turret's first update.
    void StartWithBee(bool withBee, const Math::Vector2D& bee, bool masters = true)
    {
        beeAt = bee;
        hasBee = withBee;
        if (!built) {
            built = true;
            SetMap(TurretFloor());
            OnBuild([this, masters](PlayLevelBuild& b) {
                if (masters)
                    AddTurretMasters(b);
                turret = b.Add(MakeTurret(300.0f, 400.0f, 0.0f));
                if (hasBee)
                    b.Add(MakeStill("bee", beeAt.x, beeAt.y));
            });
        }
        Start(1);
        LoopSounds(Level());
        RunFrames(1);
        ASSERT_NE(turret, nullptr);
    }
    // A point `distance` from the turret along its cone's facing after the first update
    // (3 degrees clockwise), turned further by `degrees`.
    static Math::Vector2D Ahead(float distance, float degrees = 0.0f)
    {
        const float a = (-3.0f + degrees) * 3.14159265f / 180.0f;
        return Math::Vector2D(300.0f + distance * std::cos(a), 400.0f + distance * std::sin(a));
    }
    int32_t Bullets() { return static_cast<int32_t>(Named("bullet").size()); }

    Destroyable_Turret* turret = nullptr;
    Math::Vector2D beeAt;
    bool hasBee = false;
    bool built = false;
};

TEST_F(TurretTest, FiresInItsFirstUpdateAtABeeInItsCone)
{
    StartWithBee(true, Ahead(200.0f));
    EXPECT_EQ(turret->GetShotCount(), 1);
    ASSERT_EQ(Bullets(), 1);
    EXPECT_EQ(turret->GetCurrentAnimationName(), "TURRENT_DETECTED");
    EXPECT_TRUE(Level().GetSound(Core::String("TurretAttack"))->IsPlaying());
    Projectile_Bullet* bullet = dynamic_cast<Projectile_Bullet*>(Named("bullet").front());
    ASSERT_NE(bullet, nullptr);
    EXPECT_FLOAT_EQ(bullet->GetSpeed(), 10.0f);
    // From the muzzle, 55 ahead along the turret's new facing.
    const Math::Vector2D muzzle = Ahead(55.0f);
    EXPECT_NEAR(bullet->GetPositionX(), muzzle.x, 1e-3f);
    EXPECT_NEAR(bullet->GetPositionY(), muzzle.y, 1e-3f);
    // Ten a second at most while the bee stays in the cone.
    RunFrames(5);
    EXPECT_EQ(turret->GetShotCount(), 1);
}

TEST_F(TurretTest, ReachesFiveHundredPlusTheBeesRadius)
{
    struct Case {
        Math::Vector2D bee;
        int32_t shots;
        const char* why;
    };
    const Case cases[] = {
        {Ahead(505.0f), 1, "505: within 500 + 8"},
        {Ahead(509.0f), 0, "509: out of reach"},
        {Ahead(200.0f, 180.0f), 0, "behind"},
    };
    for (const Case& c : cases) {
        StartWithBee(true, c.bee);
        EXPECT_EQ(turret->GetShotCount(), c.shots) << c.why;
    }
}

TEST_F(TurretTest, SeesABeeWhoseCircleOnlyReachesIntoTheCone)
{
    // The cone's edge after the first update, at 200 along the facing: half-width 112 per
    // 178 ahead. A bee centred 5 outside that edge still reaches in with its radius of 8.
    const float ahead = 200.0f;
    const float edge = ahead * 112.0f / 178.0f;
    const float a = -3.0f * 3.14159265f / 180.0f;
    const float along = std::sqrt(ahead * ahead + edge * edge);
    const float outside = 5.0f;
    // A point beside the edge line, measured across it.
    const float ex = (178.0f * std::cos(a) - 112.0f * std::sin(a)) / std::hypot(178.0f, 112.0f);
    const float ey = (178.0f * std::sin(a) + 112.0f * std::cos(a)) / std::hypot(178.0f, 112.0f);
    const Math::Vector2D bee(300.0f + along * ex - outside * ey, 400.0f + along * ey + outside * ex);
    StartWithBee(true, bee);
    EXPECT_EQ(turret->GetShotCount(), 1);
}

TEST_F(TurretTest, TurnsItsConeAndEdgeLinesThreeDegreesClockwiseEveryUpdate)
{
    StartWithBee(false, Math::Vector2D());
    ASSERT_NE(turret->GetLeftLine(), nullptr);
    ASSERT_NE(turret->GetRightLine(), nullptr);
    const float before = turret->GetRotationAngle();
    RunFrames(10);
    float turned = before - turret->GetRotationAngle();
    while (turned < 0.0f)
        turned += 360.0f;
    EXPECT_NEAR(turned, 30.0f, 0.01f);
    // The lines lie along the cone's edges, about 32 degrees either side of its facing.
    const float facing = turret->GetRotationAngle();
    auto gap = [facing](float line) {
        float d = line - facing;
        while (d > 180.0f)
            d -= 360.0f;
        while (d < -180.0f)
            d += 360.0f;
        return d;
    };
    const float left = gap(turret->GetLeftLine()->GetRotationAngle());
    const float right = gap(turret->GetRightLine()->GetRotationAngle());
    const float half = std::atan2(112.0f, 178.0f) * 180.0f / 3.14159265f;
    EXPECT_NEAR(std::fabs(left), half, 0.01f);
    EXPECT_NEAR(left, -right, 0.01f);
}

TEST_F(TurretTest, TwoHundredStingsDestroyItOnce)
{
    StartWithBee(false, Math::Vector2D());
    Orvane::GameObject* bee = Add(MakeStill("stinger", 100.0f, 100.0f));
    for (int i = 0; i < 199; ++i)
        turret->OnStung(bee);
    EXPECT_TRUE(turret->IsTargetable());
    turret->OnStung(bee);
    EXPECT_FALSE(turret->IsTargetable());
    EXPECT_TRUE(turret->IsNotTargetable());
    EXPECT_TRUE(Level().GetSound(Core::String("TurretSpoil"))->IsPlaying());
    EXPECT_EQ(turret->GetCurrentAnimationName(), "TURRET_DESTROYED");
    Level().GetSound(Core::String("TurretSpoil"))->Stop();
    turret->OnStung(bee);
    EXPECT_FALSE(Level().GetSound(Core::String("TurretSpoil"))->IsPlaying());
    // It stops turning.
    const float angle = turret->GetRotationAngle();
    RunFrames(10);
    EXPECT_EQ(turret->GetRotationAngle(), angle);
}

TEST_F(TurretTest, WithoutItsMastersItTurnsAndDetectsButNeverFires)
{
    StartWithBee(true, Ahead(200.0f), false);
    EXPECT_EQ(turret->GetLeftLine(), nullptr);
    EXPECT_EQ(turret->GetShotCount(), 0);
    EXPECT_EQ(turret->GetCurrentAnimationName(), "TURRENT_DETECTED");
    RunFrames(5);
    EXPECT_EQ(Bullets(), 0);
}

} // namespace
