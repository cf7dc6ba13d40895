#pragma once
// Projectile_FireBall: the guard's shot. 10 damage; it grows while it flies (up to a scale of
// about 8) and ends at the first blocked cell it touches.
#include "game/Velmora_Projectile.h"

class Projectile_FireBall : public Projectile {
    CORE_OBJECT_CLASS(Projectile_FireBall, "Projectile_FireBall")
public:
    Projectile_FireBall() = default;
    explicit Projectile_FireBall(const std::vector<Core::RefPtr<Orvane::SpriteAnimation>>& animations)
        : Projectile(animations)
    {
    }
    Projectile_FireBall(const Projectile_FireBall& other) : Projectile(other) { }
    Core::Object* Clone() override;
    // After its base's record: the state it keeps of its own (see SaveToFile).
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;

    void OnStart() override;
    int32_t GetDamage() const override { return 10; }
    void OnFlight(float dt) override;
    void OnHitWall() override;

    float GetGrowthTimer() const { return growthTimer; }

private:
    float growthTimer = 0.0f;
};
