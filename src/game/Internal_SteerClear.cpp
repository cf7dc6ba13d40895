#include "game/Internal_SteerClear.h"

#include "game/Velmora_GameLevel.h"
#include "game/Velmora_ObjectLookup.h"
#include "game/Velmora_Projectile.h"
#include "game/navigation/Game_OrientedRect.h"
#include "game/navigation/Game_SteeringMotion.h"

namespace {
// The cells around a character are listed within one cell of it on each axis.
constexpr float kCellSize = 64.0f;
constexpr float kHalfCell = 32.0f;
// A hit throws the character off the projectile; the others are swerved around.
constexpr float kHitFleeWeight = 0.65f;
constexpr float kDodgeWeight = 0.35f;
} // namespace

void SteerClearOfWalls(const GameLevel& level, SteeringMotion& steering, const WallSteering& how)
{
    // Kept between calls: every bee asks every frame.
    static std::vector<Math::Vector2D> centres;
    centres.clear();
    level.cellQuery.ListCellsAround(steering.positionX, steering.positionY, kCellSize, centres);
    for (const Math::Vector2D& c : centres) {
        // Both tests only look; the distance is the cheaper one and turns most cells away.
        if (!steering.IsWithinDistance(c.x, c.y, how.reach))
            continue;
        if (level.GetCellAt(c) == 0)
            continue;
        if (OrientedRect(c.x, c.y, kHalfCell, kHalfCell)
                .OverlapsCircle(steering.positionX, steering.positionY, steering.radius))
            steering.FleeFrom(c.x, c.y, how.fleeWeight);
        else
            steering.AvoidCircle(c.x, c.y, how.reach, how.lookDistance, how.lookExtra, how.avoidWeight);
    }
}

void SteerAroundObjects(SteeringMotion& steering, const Core::String& name, float radius, float weight)
{
    for (const Orvane::GameObject* object : ObjectsByName<Orvane::GameObject>(name))
        steering.AvoidCircle(object->GetPositionX(), object->GetPositionY(), radius, steering.radius + 10.0f, 0.0f,
                             weight);
}

int32_t TakeProjectiles(SteeringMotion& steering, float x, float y, const std::vector<Core::String>& names,
                        int32_t& hits)
{
    int32_t damage = 0;
    hits = 0;
    // A hit may end the projectile, which changes the name's list: walk a copy.
    static std::vector<Projectile*> projectiles;
    for (const Core::String& name : names) {
        CollectObjectsByName<Projectile>(name, projectiles);
        for (Projectile* projectile : projectiles) {
            const float px = projectile->GetPositionX();
            const float py = projectile->GetPositionY();
            if (projectile->HitTest(x, y, steering.radius)) {
                damage += projectile->GetDamage();
                ++hits;
                projectile->OnHit(x, y);
                steering.FleeFrom(px, py, kHitFleeWeight);
            } else {
                steering.AvoidCircle(px, py, projectile->GetRadius(), steering.radius + 10.0f, 0.0f, kDodgeWeight);
            }
        }
    }
    return damage;
}
