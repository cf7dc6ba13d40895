#pragma once
// DestroyableGuard: the game's guard. It walks its patrol ring, watches for the swarm through
// a vision cone, grows suspicious, investigates the last place it saw something, chases and
// shoots fireballs when alert, staggers when badly stung, and dies after 150 stings. Which
// of its building blocks runs when is decided by two machines: stateSM (alive or dead) and
// humanSM (Calm, Suspicious, Alert, Tramatize), which follows the guard's awareness.
//
// A guard copies four masters of its level at start ("MasterFov", "MasterSign", "MasterBar",
// "MasterSpark") and "masterFire" at every shot; any of them may be missing, and the guard
// goes on without it. The master guard itself ("MasterEnemy") stays inert.
#include <cstdint>
#include <deque>
#include <vector>

#include "core/Core_RefPtr.h"
#include "framework/Orvane_StateMachine.h"
#include "game/Internal_GuardMotion.h"
#include "game/Velmora_Destroyable.h"
#include "game/Velmora_HudEffects.h"
#include "game/navigation/Game_VisionCone.h"
#include "math/Math_Vector2D.h"

class DestroyableGuard : public Destroyable {
    CORE_OBJECT_CLASS(DestroyableGuard, "DestroyableGuard")
public:
    // The level, then the walk from where the guard stands on its patrol ring.
    void RelinkAfterLoad(GameLevel& level) override;
    enum Awareness : int32_t {
        kCalm = GuardMood::kCalm,
        kSuspicious = GuardMood::kSuspicious,
        kAlert = GuardMood::kAlert,
        kHurt = GuardMood::kHurt
    };
    static constexpr int32_t kFullLife = GuardMood::kFullLife;

    DestroyableGuard();
    explicit DestroyableGuard(const std::vector<Core::RefPtr<Orvane::SpriteAnimation>>& animations);
    // The sprite part and duplicates of the source's two machines, bound to the copy; the
    // copy's own state, plan and patrol ring start empty and are set at its start.
    DestroyableGuard(const DestroyableGuard& other);
    ~DestroyableGuard() override;
    Core::Object* Clone() override;

    // The sprite's record, then stateSM, then humanSM.
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;

    void OnStart() override;
    void UpdateScript(float dt) override;
    float GetHitRadius() const override { return 32.0f * GetScaleX(); }
    // Ten life per sting while alive; the stinger's place becomes the last seen point.
    void OnStung(Orvane::GameObject* stinger) override;
    // Throws a copy of "masterFire" from the muzzle towards (x, y); the fire timer empties
    // whether or not the master exists.
    virtual void Fire(float x, float y);

    // ---- the level's services ---------------------------------------------------------
    void SetPatrolIndex(int32_t index) { patrolIndex = index; }
    int32_t GetPatrolIndex() const { return patrolIndex; }
    void AddPatrolPoint(const Math::Vector2D& point) { patrolPoints.push_back(point); }
    const std::deque<Math::Vector2D>& GetPatrolPoints() const { return patrolPoints; }
    bool IsDead() const { return mood.dead; }
    Orvane::Sprite* GetFieldOfView() const { return fieldOfView.Get(); }
    Orvane::Sprite* GetSign() const { return sign.Get(); }
    Orvane::Sprite* GetSpark() const { return spark.Get(); }
    LifeBarClass* GetLifeBar() const { return lifeBar.Get(); }

    // ---- building blocks (the mood callbacks combine them) ------------------------------
    void SetDestination(const Math::Vector2D& point) { motion.destination = point; }
    void LookAround(float angle, float rate, float dt);
    void UpdateSuspicion(float dt);
    void Aim(float dt);
    void Walk();
    void Chase(const Math::Vector2D& point);
    void Search(float dt);
    void Shock(float dt);
    void Look(float dt);
    void ScanSense(const Core::String& name, float radius);
    void ScanContact(const Core::String& name, float radius);
    void PlanPath();
    void UpdateAttachments();
    void AvoidGuards();
    void AvoidWalls();
    void SyncSteering();

    // ---- machine callbacks and conditions (the builders bind them) ----------------------
    void OnCalmEnter(float dt);
    void OnCalmUpdate(float dt);
    void OnCalmExit(float dt);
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

    // ---- what tests and the level read --------------------------------------------------
    int32_t GetAwareness() const { return mood.awareness; }
    void SetAwareness(int32_t value) { mood.awareness = value; }
    int32_t GetLife() const { return mood.life; }
    float GetSuspicion() const { return mood.suspicion; }
    float GetStateTimer() const { return mood.stateTimer; }
    float GetFireTimer() const { return fireTimer; }
    bool CanFire() const { return canFire; }
    bool IsTargetSeen() const { return mood.targetSeen; }
    bool IsChasing() const { return chasing; }
    const Math::Vector2D& GetLastSeen() const { return mood.lastSeen; }
    const GuardMotion& GetMotion() const { return motion; }
    GuardMotion& GetMotion() { return motion; }
    const VisionCone& GetCone() const { return cone; }
    Orvane::StateMachine<DestroyableGuard>* GetStateSM() const { return stateSM.Get(); }
    Orvane::StateMachine<DestroyableGuard>* GetHumanSM() const { return humanSM.Get(); }

private:
    bool IsMaster() const;
    void Scan(const Core::String& name, float radius, bool contact);
    void SetSignFrame(int32_t frame);
    void ShowSpark(bool visible);
    void PlaceSpark();

    GuardMotion motion;
    GuardMood mood;
    Core::RefPtr<Orvane::Sprite> sign;
    Math::Vector2D sparkOffset {60.0f, -15.0f};
    float fireTimer = 0.0f;
    std::deque<Math::Vector2D> patrolPoints;
    float sightRange = 537.6f;
    bool canFire = false;
    // The level numbers only the guards it spawns on a patrol route; any other guard hands
    // back -1, which the level reads as "a random route" when it respawns one.
    int32_t patrolIndex = -1;
    Math::Vector2D facing;
    Core::RefPtr<Orvane::Sprite> spark;
    Core::RefPtr<Orvane::Sprite> fieldOfView;
    VisionCone cone;
    Core::RefPtr<LifeBarClass> lifeBar;
    Core::RefPtr<Orvane::StateMachine<DestroyableGuard>> stateSM;
    Core::RefPtr<Orvane::StateMachine<DestroyableGuard>> humanSM;
    float fireInterval = 0.25f;
    bool chasing = false;
    // The marks' identifiers read from a saved game, linked once the level is read.
    uint32_t loadedSign = 0xFFFFFFFFu;
    uint32_t loadedSpark = 0xFFFFFFFFu;
    uint32_t loadedFieldOfView = 0xFFFFFFFFu;
    uint32_t loadedLifeBar = 0xFFFFFFFFu;
};

// The guard's two machines, the guard as owner.
Core::RefPtr<Orvane::StateMachine<DestroyableGuard>> BuildGuardHumanSM(DestroyableGuard* owner);
Core::RefPtr<Orvane::StateMachine<DestroyableGuard>> BuildGuardStateSM(DestroyableGuard* owner);
