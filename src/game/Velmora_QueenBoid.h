#pragma once
// QueenBoid: the queen bee of the "Protect the Queen" levels. She travels on her own from one
// spawn site (an object named "spawn") to the next: she plans a route to the nearest site with
// the path finder, follows its waypoints, flies the last stretch straight, waits a second,
// has the level found a hive there and marks the site "done". Projectiles of the names she
// watches hurt her; guards and enemies sting her. At no health left the camera pans to her
// and the level takes her over (GameLevel::HandleQueen).
//
// The template the level copies her from ("MasterQueen", kept outside the map) is inert: it
// plans nothing, takes no site and founds no hive.
#include <cstdint>
#include <utility>
#include <vector>

#include "core/Core_String.h"
#include "framework/Orvane_Sprite.h"
#include "game/Velmora_HudEffects.h"
#include "game/Velmora_LevelRelink.h"
#include "game/navigation/Game_PathLeg.h"
#include "game/navigation/Game_PathWaypoint.h"
#include "game/navigation/Game_SteeringMotion.h"

class GameLevel;

class QueenBoid : public Orvane::Sprite, public LifeHolder, public LevelRelinked {
    CORE_OBJECT_CLASS(QueenBoid, "QueenBoid")
public:
    void RelinkAfterLoad(GameLevel& level) override;
    static constexpr int32_t kHealth = 1500;
    static constexpr float kRadius = 16.0f;
    static constexpr float kSpeed = 1.5f;

    QueenBoid() = default;
    explicit QueenBoid(const std::vector<Core::RefPtr<Orvane::SpriteAnimation>>& animations)
        : Orvane::Sprite(animations)
    {
    }
    // The sprite part; the lists start empty and the rest is set at start.
    QueenBoid(const QueenBoid& other) : Orvane::Sprite(other) { }
    Core::Object* Clone() override;
    // After its base's record: the state it keeps of its own (see SaveToFile).
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;

    void OnStart() override;
    void OnEnd() override { }
    void UpdateScript(float dt) override;

    void AddAvoidEntry(const Core::String& name, float radius) { avoidList.emplace_back(name, radius); }
    void AddProjectileName(const Core::String& name) { projectileNames.push_back(name); }
    // An enemy stings her (the striker is not used).
    void TakeSting(Orvane::GameObject* striker = nullptr);

    void HeadForNearestSpawn();
    void PlanPathTo(float x, float y);
    void FollowPath(float dt);
    void UpdateDying();

    // LifeHolder: what the arrow shows.
    int32_t GetLife() const override { return health; }
    int32_t GetHealth() const { return health; }
    void SetHealth(int32_t value) { health = value; }
    bool IsDying() const { return dying; }
    bool HasArrived() const { return arrived; }
    bool IsOnPath() const { return onPath; }
    const PathWaypointList& GetPath() const { return path; }
    size_t GetCurrentWaypoint() const { return currentWaypoint; }
    Orvane::GameObject* GetTargetSite() const { return targetSite.Get(); }
    bool IsTemplate() const;

    SteeringMotion steering; // her true position and heading (radius 16)

private:
    void Separate();
    void DodgeProjectiles();
    void AvoidObstacles();
    void AvoidWalls();
    void MoveStep();

    GameLevel* level = nullptr;
    float speed = kSpeed;
    PathLeg approach;
    PathWaypointList path;
    size_t currentWaypoint = 0;
    // Held, so a site that leaves the level cannot leave the queen pointing at freed memory.
    Core::RefPtr<Orvane::GameObject> targetSite;
    float waitTimer = 0.0f;
    int32_t health = kHealth;
    bool arrived = false;
    bool onPath = false;
    bool dying = false;
    float flashDuration = 0.2f;
    float flashTimer = 0.2f;
    std::vector<std::pair<Core::String, float>> avoidList;
    std::vector<Core::String> projectileNames;
    uint32_t loadedTargetSite = 0xFFFFFFFFu;
};
