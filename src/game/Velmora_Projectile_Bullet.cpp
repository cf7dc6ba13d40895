/*
 * The turret's shot flies as the base Projectile does and destroys itself when it touches a
 * blocked cell.
 */
#include "game/Velmora_Projectile_Bullet.h"

Core::Object* Projectile_Bullet::Clone()
{
    return new ("Velmora_Projectile_Bullet", __LINE__) Projectile_Bullet(*this);
}

void Projectile_Bullet::UpdateScript(float dt)
{
    Projectile::UpdateScript(dt);
    SetDirection(direction.x, direction.y);
}

void Projectile_Bullet::OnHitWall()
{
    Destroy();
}
