#pragma once
// Destroyable_Turret: a fixed gun. Its detection cone turns 3 degrees clockwise every update,
// full circles, with two copies of "TestLine" along the cone's edges showing where it looks.
// A bee inside the cone, within 500 + 8 and in line of sight switches it to its detection
// animation and draws a bullet (a copy of "MasterBullet") as often as its 0.1 s fire timer
// allows. 200 stings destroy it: it stops, plays its end once and is no longer a target.
#include <cstdint>
#include <vector>

#include "core/Core_RefPtr.h"
#include "game/Velmora_Destroyable.h"
#include "game/navigation/Game_VisionCone.h"

class Destroyable_Turret : public Destroyable {
    CORE_OBJECT_CLASS(Destroyable_Turret, "Destroyable_Turret")
public:
    Destroyable_Turret() = default;
    explicit Destroyable_Turret(const std::vector<Core::RefPtr<Orvane::SpriteAnimation>>& animations)
        : Destroyable(animations)
    {
    }
    // The sprite part; the turret's values are set at start.
    Destroyable_Turret(const Destroyable_Turret& other) : Destroyable(other) { }
    Core::Object* Clone() override;
    // After the destroyable's record: its sweep, weapon and damage, and its two sight lines
    // (by identifier).
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;
    void RelinkAfterLoad(GameLevel& level) override;

    void OnStart() override;
    void UpdateScript(float dt) override;
    float GetHitRadius() const override { return 32.0f; }
    bool IsTargetable() const override { return !destroyed; }
    void OnStung(Orvane::GameObject* stinger) override;

    void AddTargetEntry(const Core::String& name, float radius);
    // Every object of that name inside the cone, in range and in sight sets the detection
    // animation and is fired at (only the first in a frame gets a bullet).
    void Detect(const Core::String& name, float radius);
    void Fire(float x, float y);

    // ---- what tests and the levels read -------------------------------------------------
    bool IsDestroyedTurret() const { return destroyed; }
    float GetLife() const { return life; }
    float GetFireTimer() const { return fireTimer; }
    bool IsActive() const { return active != 0.0f; }
    const VisionCone& GetCone() const { return cone; }
    VisionCone& GetCone() { return cone; }
    Orvane::GameObject* GetLeftLine() const { return leftLine.Get(); }
    Orvane::GameObject* GetRightLine() const { return rightLine.Get(); }
    // Bullets fired since start.
    int32_t GetShotCount() const { return shotCount; }

private:
    void PlaceLines();

    std::vector<WatchEntry> targets;
    float life = 1000.0f;
    VisionCone cone;
    Core::RefPtr<Orvane::GameObject> leftLine;
    Core::RefPtr<Orvane::GameObject> rightLine;
    float sweepDirection = -1.0f;
    float sweepStep = 3.0f;
    float range = 500.0f;
    float fireInterval = 0.1f;
    float fireTimer = 0.1f;
    // Read as a flag: the update runs only while it is non-zero.
    float active = 1.0f;
    bool destroyed = false;
    int32_t shotCount = 0;
    uint32_t loadedLeftLine = 0xFFFFFFFFu;
    uint32_t loadedRightLine = 0xFFFFFFFFu;
};
