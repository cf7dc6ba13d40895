#pragma once
// HiveBlock: a hive the player frees. The level content places one inert master ("MasterHive");
// the queen founds a hive by having the level copy it (GameLevel::SpawnHive). A live copy breeds
// bees into its own holding group at a fixed interval (when the level lets it), takes damage
// from the projectiles it watches, and at no health left turns invisible, takes the name
// "DeadHively" and releases its bees, which stray until the pointer gathers them; once its
// group is empty the dead hive removes itself.
#include <cstdint>
#include <vector>

#include "core/Core_String.h"
#include "framework/Orvane_Sprite.h"
#include "game/Velmora_BoidBeeGroup.h"
#include "game/Velmora_LevelRelink.h"

class GameLevel;

class HiveBlock : public Orvane::Sprite, public LevelRelinked {
    CORE_OBJECT_CLASS(HiveBlock, "HiveBlock")
public:
    void RelinkAfterLoad(GameLevel& level) override;
    static constexpr int32_t kHealth = 500;
    static constexpr float kRadius = 32.0f;

    // The registry's object carries the same settings as a master built from animations.
    HiveBlock() = default;
    explicit HiveBlock(const std::vector<Core::RefPtr<Orvane::SpriteAnimation>>& animations)
        : Orvane::Sprite(animations)
    {
    }
    // A copy is a live hive (running) with the default breeding settings; only the guarded
    // name comes from the source.
    HiveBlock(const HiveBlock& other);
    Core::Object* Clone() override;
    // After the sprite's record: health, breeding and its timer, the holding group and the
    // settings the level gave the hive.
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;

    void OnStart() override;
    void OnEnd() override { }
    void UpdateScript(float dt) override;

    void SetSpawnCounts(int32_t amount, int32_t capacity);
    void SetSpawnInterval(float seconds) { spawnInterval = seconds; }
    void SetSpawnFlag(bool value) { breeding = value; }
    void SetMasterName(const Core::String& name) { masterName = name; }
    void AddTargetName(const Core::String& name) { projectileNames.push_back(name); }

    void SetAlive(bool value) { alive = value; }
    bool IsAlive() const { return alive; }
    bool IsRunning() const { return running; }
    bool IsBreeding() const { return breeding; }
    int32_t GetHealth() const { return health; }
    int32_t GetSpawnAmount() const { return spawnAmount; }
    int32_t GetCapacity() const { return capacity; }
    float GetSpawnInterval() const { return spawnInterval; }
    const std::vector<Core::String>& GetTargetNames() const { return projectileNames; }
    BoidBeeGroup& GetGroup() { return group; }

private:
    void TakeProjectileHits();

    Core::String guardedName = "queen";
    int32_t health = kHealth;
    float radius = kRadius;
    int32_t spawnAmount = 1;
    float spawnInterval = 10.0f;
    Core::String masterName = "MasterBee";
    bool breeding = false;
    float spawnTimer = 0.0f;
    bool alive = false;
    BoidBeeGroup group;
    int32_t capacity = 3;
    bool running = false; // only copies act: the master stays inert
    std::vector<Core::String> projectileNames;
    GameLevel* level = nullptr;
};
