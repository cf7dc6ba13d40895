/*
 * A projectile that swells during flight. OnFlight adds the same step to both its sprite scale and
 * its radiusScale, so GetRadius, their product, grows faster than the sprite. The growth timer is
 * saved after the base record.
 */
#include "game/Velmora_Projectile_FireBall.h"
#include "game/Velmora_SavedState.h"

namespace {
// The fireball grows one step per 0.01 s (every update at 60 per second) until its scale is 8.
constexpr float kGrowthInterval = 0.01f;
constexpr float kGrowthStep = 0.1f;
constexpr float kFullScale = 8.0f;
} // namespace

Core::Object* Projectile_FireBall::Clone()
{
    return new ("Velmora_Projectile_FireBall", __LINE__) Projectile_FireBall(*this);
}

void Projectile_FireBall::OnStart()
{
    Projectile::OnStart();
    growthTimer = 0.0f;
}

void Projectile_FireBall::OnFlight(float dt)
{
    growthTimer += dt;
    if (growthTimer >= kGrowthInterval) {
        if (GetScaleX() < kFullScale) {
            SetScale(GetScaleX() + kGrowthStep, GetScaleY() + kGrowthStep);
            radiusScale += kGrowthStep;
        }
        // Reset to zero rather than reduced by the interval, so at most one step is taken per
        // update however large dt is.
        growthTimer = 0.0f;
    }
}

void Projectile_FireBall::OnHitWall()
{
    Destroy();
}

void Projectile_FireBall::SaveToFile(Core::File& file)
{
    Projectile::SaveToFile(file);
    file.WriteFloat(growthTimer);
}

void Projectile_FireBall::LoadFromFile(Core::File& file)
{
    Projectile::LoadFromFile(file);
    growthTimer = file.ReadFloat();
}
