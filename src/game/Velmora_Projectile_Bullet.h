#pragma once
// Projectile_Bullet: the turret's shot. 100 damage, a contact radius of 8 whatever its
// scale, ends at the first blocked cell it touches.
#include "game/Velmora_Projectile.h"

class Projectile_Bullet : public Projectile {
    CORE_OBJECT_CLASS(Projectile_Bullet, "Projectile_Bullet")
public:
    Projectile_Bullet() = default;
    explicit Projectile_Bullet(const std::vector<Core::RefPtr<Orvane::SpriteAnimation>>& animations)
        : Projectile(animations)
    {
    }
    Projectile_Bullet(const Projectile_Bullet& other) : Projectile(other) { }
    Core::Object* Clone() override;

    void UpdateScript(float dt) override;
    int32_t GetDamage() const override { return 100; }
    float GetRadius() const override { return 8.0f; }
    void OnHitWall() override;
};
