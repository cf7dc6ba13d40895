#pragma once
// EnemyClass: a watchman built from the guard's parts, but a plain sprite: bees cannot sting
// it, it has no life bar and throws nothing. It sees the queen and the bees through its cone
// at half the guard's range, turns suspicious and alert as the guard does, follows what it
// saw along A* paths, and when it has aimed for more than 0.05 s strikes every target it
// sees directly. It runs even while the game is paused or the camera pans, and plays no
// sound. No level builds one; it is made by name or as a copy.
//
// Its machines have the guard's states and transitions in another list order; it copies
// "MasterFov", "MasterSign" and "MasterSpark" at start and goes on without any of them.
#include <cstdint>
#include <deque>
#include <vector>

#include "core/Core_RefPtr.h"
#include "framework/Orvane_Sprite.h"
#include "framework/Orvane_StateMachine.h"
#include "game/Internal_GuardMotion.h"
#include "game/Velmora_LevelRelink.h"
#include "game/navigation/Game_VisionCone.h"
#include "math/Math_Vector2D.h"

class GameLevel;

class EnemyClass : public Orvane::Sprite, public LevelRelinked {
    CORE_OBJECT_CLASS(EnemyClass, "EnemyClass")
public:
    void RelinkAfterLoad(GameLevel& level) override;
    enum Awareness : int32_t {
        kCalm = GuardMood::kCalm,
        kSuspicious = GuardMood::kSuspicious,
        kAlert = GuardMood::kAlert,
        kHurt = GuardMood::kHurt
    };
    static constexpr int32_t kFullLife = GuardMood::kFullLife;

    EnemyClass();
    // The sprite part and duplicates of the source's machines bound to the copy.
    EnemyClass(const EnemyClass& other);
    ~EnemyClass() override;
    Core::Object* Clone() override;

    // The sprite's record, then stateSM, then humanSM.
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;

    void OnStart() override;
    void OnEnd() override { }
    void UpdateScript(float dt) override;

    // ---- building blocks ----------------------------------------------------------------
    void SetDestination(const Math::Vector2D& point) { motion.destination = point; }
    void LookAround(float angle, float rate, float dt);
    void UpdateSuspicion(float dt);
    void Aim(float dt);
    void Walk();
    void Chase(const Math::Vector2D& point);
    void Search(float dt);
    void Shock(float dt);
    void Look();
    void PlanPath();
    void UpdateAttachments();
    void AvoidEnemies();
    void AvoidWalls();

    // ---- machine callbacks and conditions ------------------------------------------------
    void OnCalmEnterExit(float dt);
    void OnCalmUpdate(float dt);
    void OnSuspiciousEnter(float dt);
    void OnSuspiciousUpdate(float dt);
    void OnSuspiciousExit(float dt);
    void OnAlertEnter(float dt);
    void OnAlertUpdate(float dt);
    void OnMoodExit(float dt);
    void OnTramatizeEnter(float dt);
    void OnTramatizeUpdate(float dt);
    void OnHumanAIUpdate(float dt);
    void OnDeadEnter(float dt);
    void OnDeadUpdate(float dt);
    bool IsCalm(float) { return mood.awareness == kCalm; }
    bool IsSuspicious(float) { return mood.awareness == kSuspicious; }
    bool IsAlert(float) { return mood.awareness == kAlert; }
    bool IsHurt(float) { return mood.awareness == kHurt; }
    bool IsDead(float) { return mood.dead; }

    // ---- what tests read ------------------------------------------------------------------
    bool IsDead() const { return mood.dead; }
    int32_t GetAwareness() const { return mood.awareness; }
    void SetAwareness(int32_t value) { mood.awareness = value; }
    int32_t GetLife() const { return mood.life; }
    // Nothing in the game lowers an enemy's life; the hurt and dead reactions follow from it.
    void SetLife(int32_t value) { mood.life = value; }
    float GetSuspicion() const { return mood.suspicion; }
    float GetStateTimer() const { return mood.stateTimer; }
    bool CanStrike() const { return canStrike; }
    bool IsTargetSeen() const { return mood.targetSeen; }
    const Math::Vector2D& GetLastSeen() const { return mood.lastSeen; }
    float GetCompassAngle() const { return compassAngle; }
    void AddPatrolPoint(const Math::Vector2D& point) { patrolPoints.push_back(point); }
    const GuardMotion& GetMotion() const { return motion; }
    GuardMotion& GetMotion() { return motion; }
    Orvane::Sprite* GetFieldOfView() const { return fieldOfView.Get(); }
    Orvane::Sprite* GetSign() const { return sign.Get(); }
    Orvane::Sprite* GetSpark() const { return spark.Get(); }
    Orvane::StateMachine<EnemyClass>* GetStateSM() const { return stateSM.Get(); }
    Orvane::StateMachine<EnemyClass>* GetHumanSM() const { return humanSM.Get(); }

private:
    bool IsMaster() const;
    void SetSignFrame(int32_t frame);
    void ShowSpark(bool visible);

    GuardMotion motion;
    GuardMood mood;
    Core::RefPtr<Orvane::Sprite> fieldOfView;
    VisionCone cone;
    Core::RefPtr<Orvane::Sprite> sign;
    Math::Vector2D facing;
    Core::RefPtr<Orvane::Sprite> spark;
    Math::Vector2D sparkOffset {60.0f, -15.0f};
    float sparkTimer = 0.0f;
    std::deque<Math::Vector2D> patrolPoints;
    float sightRange = 268.8f;
    float compassAngle = 0.0f;
    GameLevel* level = nullptr;
    bool canStrike = false;
    Core::RefPtr<Orvane::StateMachine<EnemyClass>> stateSM;
    Core::RefPtr<Orvane::StateMachine<EnemyClass>> humanSM;
    // The marks' identifiers read from a saved game, linked once the level is read.
    uint32_t loadedFieldOfView = 0xFFFFFFFFu;
    uint32_t loadedSign = 0xFFFFFFFFu;
    uint32_t loadedSpark = 0xFFFFFFFFu;
};

Core::RefPtr<Orvane::StateMachine<EnemyClass>> BuildEnemyHumanSM(EnemyClass* owner);
Core::RefPtr<Orvane::StateMachine<EnemyClass>> BuildEnemyStateSM(EnemyClass* owner);
