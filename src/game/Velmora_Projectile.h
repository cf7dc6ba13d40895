#pragma once
// Projectile: a sprite that flies in a straight line a fixed distance per update, is ended by
// a blocked cell of the level's grid (in the kinds that say so) and by the life time its
// shooter gives it. It does not look for victims: bees, hives and the queen test the
// projectiles they watch with HitTest and take GetDamage from their life, every update while
// they overlap (a hit does not end the projectile).
#include <cstdint>
#include <vector>

#include "framework/Orvane_Sprite.h"
#include "game/Velmora_LevelRelink.h"
#include "math/Math_Vector3D.h"

class GameLevel;

class Projectile : public Orvane::Sprite, public LevelRelinked {
    CORE_OBJECT_CLASS(Projectile, "Projectile")
public:
    void RelinkAfterLoad(GameLevel& level) override;
    Projectile() = default;
    explicit Projectile(const std::vector<Core::RefPtr<Orvane::SpriteAnimation>>& animations)
        : Orvane::Sprite(animations)
    {
    }
    // The sprite part; the flight starts from the constructor's values until Launch.
    Projectile(const Projectile& other) : Orvane::Sprite(other) { }
    Core::Object* Clone() override;
    // After its base's record: the state it keeps of its own (see SaveToFile).
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;

    void OnStart() override;
    void OnEnd() override { }
    void UpdateScript(float dt) override;

    virtual int32_t GetDamage() const { return 0; }
    virtual float GetRadius() const { return GetScaleX() * radiusScale; }
    virtual void OnHit(float x, float y)
    {
        (void)x;
        (void)y;
    }
    virtual void OnFlight(float dt) { (void)dt; }
    virtual void OnHitWall() { }

    // Called once the projectile is placed: flies from here towards (targetX, targetY).
    void Launch(float lifeTime, float radiusScale, float targetX, float targetY, float speed);
    // Whether a circle at (x, y) of radius r overlaps the projectile (strictly).
    bool HitTest(float x, float y, float r) const;

    float GetLaunchLifeTime() const { return lifeTime; }
    float GetRadiusScale() const { return radiusScale; }
    const Math::Vector3D& GetFlightDirection() const { return direction; }
    float GetSpeed() const { return speed; }
    GameLevel* GetLevel() const { return level; }

protected:
    float lifeTime = 0.0f;
    float radiusScale = 1.0f;
    Math::Vector3D direction;
    float speed = 0.0f;
    GameLevel* level = nullptr;
};
