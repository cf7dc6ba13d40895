#pragma once
// BeeSpawnPoint: a marker that fills its own holding group with a fixed number of red bees when
// its level starts; they hover at the point and stay there (the group is neither gatherable nor
// ever released). The kinds differ only in their bee count: BeeSpawnPoint 0,
// BeeSpawnPoint_5 10, BeeSpawnPoint_30 30, BeeSpawnPoint_40 40.
//
// A spawn point starts inactive and nothing in the game activates it, so it keeps its group's
// target and never removes itself; SetActive turns on the per-frame part (follow the point,
// remove itself once its group is empty).
#include <cstdint>
#include <vector>

#include "framework/Orvane_Sprite.h"
#include "game/Velmora_BoidBeeGroup.h"
#include "game/Velmora_LevelRelink.h"

class GameLevel;

class BeeSpawnPoint : public Orvane::Sprite, public LevelRelinked {
    CORE_OBJECT_CLASS(BeeSpawnPoint, "BeeSpawnPoint")
public:
    void RelinkAfterLoad(GameLevel& level) override;
    BeeSpawnPoint() = default;
    explicit BeeSpawnPoint(const std::vector<Core::RefPtr<Orvane::SpriteAnimation>>& animations)
        : Orvane::Sprite(animations)
    {
    }
    // The sprite part and a fresh group: a copy spawns its own bees.
    BeeSpawnPoint(const BeeSpawnPoint& other) : Orvane::Sprite(other) { }
    Core::Object* Clone() override;

    // After the sprite's record: the holding group (its orders and count) and whether the
    // point is active.
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;

    void OnStart() override;
    void OnEnd() override { }
    void UpdateScript(float dt) override;

    virtual int32_t GetBeeCount() const { return 0; }
    virtual void OnFrame(float dt) { (void)dt; }
    // The group has no counted bee left: the spawn point removes itself.
    virtual void OnEmpty() { Destroy(); }

    BoidBeeGroup& GetGroup() { return group; }
    bool IsActive() const { return active; }
    void SetActive(bool value) { active = value; }

protected:
    BoidBeeGroup group;
    GameLevel* level = nullptr;
    bool active = false;
};
