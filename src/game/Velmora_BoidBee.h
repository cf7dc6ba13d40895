#pragma once
// BoidBee: one bee. It flies as a boid (seeks a point, aligns with its group, keeps apart from
// its neighbours), dodges projectiles, listed obstacles and blocked grid cells, stings the
// level's destroyables, takes damage and dies. Speeds are per update, not per second.
//
// A bee belongs to one group at a time: the level's swarm, or the holding group of a spawn
// point or hive until the swarm picks it up. Its states:
//   held       member of a holding group: follows that group's target, red
//   swarm      member of the swarm: follows, scatters from or hunts towards the pointer
//   dispatched sent by the level to its home point; comes back on recall or when gathered
//   straying   left a destroyed hive; hovers at its home point until the pointer collects it
//   dead       fades for 5 s and removes itself
// A straying bee points at the swarm without being counted there, so its death leaves the
// swarm's count alone: a bee lowers a group's count only if that group counted it.
#include <cstdint>
#include <vector>

#include "core/Core_String.h"
#include "framework/Orvane_Sprite.h"
#include "game/Velmora_LevelRelink.h"
#include "game/navigation/Game_SteeringMotion.h"

class BoidBeeGroup;
class Destroyable;
class GameLevel;

class BoidBee : public Orvane::Sprite, public LevelRelinked {
    CORE_OBJECT_CLASS(BoidBee, "BoidBee")
public:
    void RelinkAfterLoad(GameLevel& level) override;
    BoidBee() = default;
    explicit BoidBee(const std::vector<Core::RefPtr<Orvane::SpriteAnimation>>& animations) : Orvane::Sprite(animations)
    {
    }
    // Copies the sprite, the spawn group, the level and the straying flag; the name lists
    // start empty and the copy is not counted in any group until one counts it.
    BoidBee(const BoidBee& other);
    Core::Object* Clone() override;

    // After the sprite's record: the true position and heading, the errand, health, timers,
    // the name lists, the group that holds it and its targets (as identifiers).
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;

    void OnStart() override;
    void OnEnd() override { }
    void UpdateScript(float dt) override;

    void SetLevel(GameLevel* value) { level = value; }
    void SetSpawnGroup(BoidBeeGroup* group) { spawnGroup = group; }
    void SetSwarm(BoidBeeGroup* group)
    {
        if (group != nullptr)
            swarm = group;
    }
    GameLevel* GetLevel() const { return level; }
    BoidBeeGroup* GetSpawnGroup() const { return spawnGroup; }
    BoidBeeGroup* GetSwarm() const { return swarm; }
    // Whether the spawn group counts this bee (SpawnBee and joining set it).
    bool IsCounted() const { return counted; }
    void SetCounted(bool on) { counted = on; }

    void AddAvoidEntry(const Core::String& name, float radius);
    void AddEnemyName(const Core::String& name);
    void AddPowerName(const Core::String& name);
    void AddProjectileName(const Core::String& name);

    // An enemy stings the bee: 5 health and the damage look until the next update. Who
    // stings does not matter.
    void TakeSting(Orvane::GameObject* striker = nullptr);
    // The level's errand: fly to (x, y) and wait there.
    void SendHome(float x, float y);

    // Group changes (Update calls them; public for the level and tests).
    void TrySwitchGroup();
    void TryRejoin();
    void TryRecall();

    bool IsDead() const { return dead; }
    bool IsStraying() const { return straying; }
    int32_t GetHealth() const { return health; }
    void SetHealth(int32_t value) { health = value; }
    Destroyable* GetEnemyTarget() const { return enemyTarget; }
    Destroyable* GetPowerTarget() const { return powerTarget; }
    float GetFlashTimer() const { return flashTimer; }

    struct AvoidEntry {
        Core::String name;
        float radius;
    };

    SteeringMotion steering; // the bee's true position and heading
    float speed = 7.5f;
    float attackRange = 150.0f;
    bool dispatched = false;
    float homeX = 0.0f;
    float homeY = 0.0f;

    static constexpr float kRadius = 8.0f;
    static constexpr float kSlowingRadius = 3.0f;
    static constexpr float kPickUpRadius = 48.0f;

private:
    void Follow(float x, float y);
    // Seek the point, align, keep apart, dodge, steer clear, one step (slowing near the point).
    void SeekAndFlock(float x, float y, bool slowing);
    void Scatter(float x, float y);
    void Hunt(float x, float y, bool fullStep);
    void Attack(Destroyable* target);
    void ChooseTargets();
    void AlignWithGroup(float factor);
    void Separate();
    void DodgeProjectiles();
    void AvoidListed();
    void AvoidGrid();
    void MoveStep(float step, bool slowing);
    void CheckDeath();
    void ShowFlight(float dt, const char* animation);
    void JoinSwarm();

    int32_t health = 600;
    GameLevel* level = nullptr;
    Destroyable* enemyTarget = nullptr;
    Destroyable* powerTarget = nullptr;
    bool straying = false;
    float deathTimer = 0.0f;
    float flashDuration = 0.2f;
    float flashTimer = 0.2f;
    std::vector<AvoidEntry> avoidList;
    BoidBeeGroup* spawnGroup = nullptr;
    std::vector<Core::String> enemyNames;
    std::vector<Core::String> powerNames;
    std::vector<Core::String> projectileNames;
    BoidBeeGroup* swarm = nullptr;
    bool dead = false;
    bool counted = false;
    // This bee's place in the neighbour buckets of its name (BeeNeighbours keeps it).
    int32_t neighbourSlot = -1;
    // Read from a saved game, linked once the whole level is there (RelinkAfterLoad).
    uint32_t loadedEnemyTarget = 0xFFFFFFFFu;
    uint32_t loadedPowerTarget = 0xFFFFFFFFu;
    int32_t loadedGroupKind = 0;
    uint32_t loadedGroupOwner = 0xFFFFFFFFu;
    bool loadedInSwarm = false;
    friend class BeeNeighbours;
};
