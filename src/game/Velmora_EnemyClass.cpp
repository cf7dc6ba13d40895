/*
 * Runs a guard-like watchman on two state machines, built in the constructor and duplicated for
 * each copy. Each update copies the steering position and heading onto the sprite, runs stateSM
 * (whose HumanAI state runs humanSM), plans a path, looks for the queen and bees, moves the marks
 * and steers away from namesakes. The mood callbacks turn GuardMood's verdicts into walking,
 * chasing, aiming and wandering. Saving writes the sprite, both machines and the remaining fields
 * in an order that loading mirrors; the three marks travel as identifiers that RelinkAfterLoad
 * resolves.
 */
#include "game/Velmora_EnemyClass.h"

#include <cmath>
#include <vector>

#include "framework/Orvane_Game.h"
#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_Layer.h"
#include "game/Internal_GuardParts.h"
#include "game/Velmora_BoidBee.h"
#include "game/Velmora_GameLevel.h"
#include "game/Velmora_ObjectLookup.h"
#include "game/Velmora_QueenBoid.h"
#include "game/Velmora_SavedState.h"

namespace {

const char* const kEnemyClassSource = "Velmora_EnemyClass";
// The template's name: an enemy called this skips both OnStart and UpdateScript.
const Core::String kMasterName("MasterEnemy");

using GuardParts::DuplicateMachine;

} // namespace

EnemyClass::EnemyClass()
{
    stateSM = BuildEnemyStateSM(this);
    humanSM = BuildEnemyHumanSM(this);
}

// Each machine is duplicated and bound to the copy, so the copy's callbacks act on the copy;
// motion, mood and the other fields start at their defaults until OnStart fills them.
EnemyClass::EnemyClass(const EnemyClass& other)
    : Orvane::Sprite(other), stateSM(DuplicateMachine(other.stateSM, this)),
      humanSM(DuplicateMachine(other.humanSM, this))
{
}

EnemyClass::~EnemyClass() = default;

Core::Object* EnemyClass::Clone()
{
    return new (kEnemyClassSource, __LINE__) EnemyClass(*this);
}

// LoadFromFile reads these fields in exactly this order, so a field added here must be added there
// at the same place.
void EnemyClass::SaveToFile(Core::File& file)
{
    Orvane::Sprite::SaveToFile(file);
    stateSM->SaveToFile(file);
    humanSM->SaveToFile(file);
    // Then what the machines' records do not hold: the walk, the mood, the sight and the marks.
    motion.Save(file);
    mood.Save(file);
    SavedState::WritePlain(file, cone);
    SavedState::WritePlain(file, facing);
    SavedState::WritePlain(file, sparkOffset);
    file.WriteFloat(sparkTimer);
    SavedState::WriteList<Math::Vector2D>(file, patrolPoints);
    file.WriteFloat(sightRange);
    file.WriteFloat(compassAngle);
    file.WriteBool(canStrike);
    // The marks are written as identifiers rather than pointers; LoadFromFile keeps them in the
    // loaded fields until RelinkAfterLoad looks them up.
    SavedState::WriteId(file, fieldOfView.Get());
    SavedState::WriteId(file, sign.Get());
    SavedState::WriteId(file, spark.Get());
}

void EnemyClass::LoadFromFile(Core::File& file)
{
    Orvane::Sprite::LoadFromFile(file);
    stateSM->LoadFromFile(file);
    humanSM->LoadFromFile(file);
    motion.Load(file);
    mood.Load(file);
    SavedState::ReadPlain(file, cone);
    SavedState::ReadPlain(file, facing);
    SavedState::ReadPlain(file, sparkOffset);
    sparkTimer = file.ReadFloat();
    SavedState::ReadList<Math::Vector2D>(file, patrolPoints);
    sightRange = file.ReadFloat();
    compassAngle = file.ReadFloat();
    canStrike = file.ReadBool();
    loadedFieldOfView = SavedState::ReadId(file);
    loadedSign = SavedState::ReadId(file);
    loadedSpark = SavedState::ReadId(file);
}

bool EnemyClass::IsMaster() const
{
    return GetName() == kMasterName;
}

void EnemyClass::OnStart()
{
    if (IsMaster())
        return;
    Orvane::Game* game = Orvane::GetGame();
    // A level that is not a GameLevel leaves level null, which makes Look return early and hands
    // null to every motion call.
    level = game != nullptr ? dynamic_cast<GameLevel*>(game->GetCurrentLevel()) : nullptr;
    const Math::Vector2D position = GetPosition();
    const Math::Vector2D direction = GetDirection();
    Orvane::Layer* layer = GetLayer();

    GuardParts::StartSightMarks(fieldOfView, sign, layer, position, direction);

    // MuzzlePoint turns this offset by facing in Aim to place the spark.
    sparkOffset = Math::Vector2D(60.0f, -15.0f);
    GuardParts::StartSpark(spark, sparkOffset, layer, position);

    mood.Start();

    // The enemy starts facing the compass direction nearest its own, x tested first.
    if (direction.x > 0.1f)
        compassAngle = 0.0f;
    else if (direction.x < -0.1f)
        compassAngle = 3.1415f;
    else if (direction.y > 0.1f)
        compassAngle = 1.57075f;
    else if (direction.y < -0.1f)
        compassAngle = 4.71225f;

    facing = Math::Vector2D(0.0f, 0.0f);
    sparkTimer = 0.0f;
    canStrike = false;

    motion.wallReach = 90.50967f;
    motion.Start(position.x, position.y);
    sightRange = 268.8f;

    cone = VisionCone(position.x, position.y, 32.0f, 90.0f, 0.0f, 6.0f);
    // Position plus direction is a point one direction step ahead, so the cone starts aimed along
    // the enemy's direction.
    cone.LookAt(position.x + direction.x, position.y + direction.y);
    SetCurrentAnimationName(Core::String("GUARD_IDLE"), false);
    // The heading comes from the snapped angle, so the first update's SetDirection uses it; angle
    // 0 gives (1, 0).
    motion.steering.heading = Math::Vector3D(std::cos(compassAngle), std::sin(compassAngle));
}

void EnemyClass::UpdateScript(float dt)
{
    // Unlike the guard, the enemy runs while the game is paused and the camera pans.
    if (IsMaster())
        return;
    // The sprite follows where the steering left it last frame, so everything later in this update
    // reads the moved position.
    SetDirection(motion.steering.heading.x, motion.steering.heading.y);
    SetPosition(motion.steering.positionX, motion.steering.positionY);
    if (sign)
        sign->SetPosition(GetPosition());
    // In the Dead state the machine only keeps the dead animation; in HumanAI it runs humanSM,
    // where Aim may arm canStrike before Look runs below.
    stateSM->Run(dt);
    PlanPath();
    Look();
    UpdateAttachments();
    // Clearing here stops a strike armed while alert from carrying into another mood.
    if (mood.awareness != kAlert)
        canStrike = false;
    mood.CheckLife();
    AvoidEnemies();
}

void EnemyClass::Look()
{
    const Math::Vector2D position = GetPosition();
    // BeginLook runs even without a level, so the look still starts when sight is skipped.
    mood.BeginLook(cone, position, GetDirection());
    // Without a playing level there is no grid to see across.
    if (level == nullptr)
        return;
    const Math::Vector2D self(motion.steering.positionX, motion.steering.positionY);

    QueenBoid* queen = FindObjectByName<QueenBoid>(Core::String("queen"));
    if (queen != nullptr) {
        const Math::Vector2D seen = queen->GetPosition();
        const Math::Vector2D body(queen->steering.positionX, queen->steering.positionY);
        // Reach is sightRange plus the target's radius; the steering position is passed alongside
        // the sprite position.
        if (GuardMotion::Sees(cone, seen, sightRange + queen->steering.radius, self, body, *level, position)) {
            mood.Sighted(seen);
            // The queen is checked before the bees, so with her and two bees in view the rate ends
            // this look at 50 + 1 + 1 = 52.
            mood.suspicionRate = 50;
            if (canStrike)
                queen->TakeSting(this);
        }
    }

    std::vector<Orvane::GameObject*> bees;
    Orvane::FindGameObjectsByName(Core::String("bee"), bees);
    for (Orvane::GameObject* object : bees) {
        // Objects named "bee" that are not BoidBee are skipped.
        BoidBee* bee = dynamic_cast<BoidBee*>(object);
        if (bee == nullptr)
            continue;
        const Math::Vector2D seen = bee->GetPosition();
        const Math::Vector2D body(bee->steering.positionX, bee->steering.positionY);
        if (!GuardMotion::Sees(cone, seen, sightRange + bee->steering.radius, self, body, *level, position))
            continue;
        mood.Sighted(seen);
        mood.suspicionRate += 1;
        // An armed strike reaches every target seen in this look.
        if (canStrike)
            bee->TakeSting();
    }
}

void EnemyClass::UpdateSuspicion(float dt)
{
    mood.UpdateSuspicion(dt);
}

void EnemyClass::UpdateAttachments()
{
    facing = GetDirection();
    // The marks show only while alive and not calm; the last flag is set only when alert.
    GuardParts::FollowMarks(fieldOfView.Get(), sign.Get(), spark.Get(), GetPosition(), facing,
                            !mood.dead && mood.awareness != kCalm, mood.awareness == kAlert);
}

void EnemyClass::LookAround(float angle, float rate, float dt)
{
    motion.LookAround(*this, angle, rate, dt);
}

void EnemyClass::ShowSpark(bool visible)
{
    if (spark)
        spark->SetVisible(visible);
}

void EnemyClass::SetSignFrame(int32_t frame)
{
    if (sign)
        sign->SetCurrentFrameIndex(frame, false);
}

void EnemyClass::Aim(float dt)
{
    SetCurrentAnimationName(Core::String("GUARD_ALERT"), false);
    SetDirection(facing);
    if (spark)
        spark->SetPosition(MuzzlePoint(GetPosition(), sparkOffset, facing));
    // With dt 0.02 from a reset timer, three calls raise it to 0.06 and the fourth arms the strike
    // and resets it, so each armed frame is followed by at least three unarmed ones.
    if (sparkTimer > 0.05f) {
        canStrike = true;
        ShowSpark(true);
        sparkTimer = 0.0f;
    } else {
        canStrike = false;
        sparkTimer += dt;
    }
}

void EnemyClass::PlanPath()
{
    // A failed search keeps the new goal: the enemy does not search for it again.
    motion.PlanPath(level, GuardMotion::OnFailure::kKeepGoal);
}

void EnemyClass::Walk()
{
    motion.Walk(level, *this, false);
}

void EnemyClass::Chase(const Math::Vector2D& point)
{
    motion.Chase(level, *this, point, false);
}

void EnemyClass::Search(float dt)
{
    // Search and Shock share the wander, differing in animation and in the number passed (0.5 or
    // 0.2).
    motion.Wander(level, *this, "GUARD_WALK", 0.5f, dt, false);
}

void EnemyClass::Shock(float dt)
{
    motion.Wander(level, *this, "GUARD_SHOCK", 0.2f, dt, false);
}

void EnemyClass::AvoidEnemies()
{
    // The name is compared, so after OnDeadEnter renames it "dead" it no longer avoids, or is
    // avoided by, living enemies.
    motion.AvoidNamesakes(GetName());
}

void EnemyClass::AvoidWalls()
{
    motion.AvoidWalls(level);
}

// ---- the moods ----------------------------------------------------------------------------

void EnemyClass::OnCalmEnterExit(float)
{
    mood.ResetWatch(motion);
}

void EnemyClass::OnCalmUpdate(float dt)
{
    // Patrol points form a ring: with A, B, C the enemy heads to A and the list becomes B, C, A.
    if (mood.Watch(motion, level, *this, dt, false) && !patrolPoints.empty()) {
        SetDestination(patrolPoints.front());
        patrolPoints.push_back(patrolPoints.front());
        patrolPoints.pop_front();
    }
}

void EnemyClass::OnSuspiciousEnter(float)
{
    SetSignFrame(1);
    mood.BeginSuspicion(motion);
}

void EnemyClass::OnSuspiciousUpdate(float dt)
{
    UpdateSuspicion(dt);
    if (mood.Watch(motion, level, *this, dt, false))
        SetDestination(mood.lastSeen);
}

void EnemyClass::OnSuspiciousExit(float)
{
    // Suspicion is zeroed on leaving so a later suspicious spell starts from nothing.
    mood.suspicion = 0.0f;
    mood.ResetWatch(motion);
}

void EnemyClass::OnAlertEnter(float)
{
    SetSignFrame(0);
    mood.ResetMoves(motion);
}

void EnemyClass::OnAlertUpdate(float dt)
{
    // The spark is hidden every alert update, so it shows only on frames where Aim arms a strike.
    ShowSpark(false);
    switch (mood.Alert(motion, GetPosition(), facing, sightRange, dt)) {
    case GuardMood::AlertStep::kChase:
        // Chasing resets the aim timer, so aiming after a chase starts from zero.
        sparkTimer = 0.0f;
        Chase(mood.lastSeen);
        break;
    case GuardMood::AlertStep::kAim:
        Aim(dt);
        break;
    case GuardMood::AlertStep::kSearch:
        Search(dt);
        break;
    case GuardMood::AlertStep::kGiveUp:
        break;
    }
}

void EnemyClass::OnMoodExit(float)
{
    // Shared as the exit of both Alert and Tramatize.
    mood.ResetMoves(motion);
}

void EnemyClass::OnTramatizeEnter(float)
{
    SetSignFrame(2);
    mood.ResetMoves(motion);
}

void EnemyClass::OnTramatizeUpdate(float dt)
{
    if (mood.Shaken(dt))
        Shock(dt);
}

void EnemyClass::OnHumanAIUpdate(float dt)
{
    humanSM->Run(dt);
}

void EnemyClass::OnDeadEnter(float)
{
    SetCurrentAnimationName(Core::String("GUARD_DEAD"), false);
    // The rename also takes the enemy out of lookups and namesake avoidance by its old name;
    // looping is turned off for the dead animation.
    SetName(Core::String("dead"));
    SetLoop(false);
}

void EnemyClass::OnDeadUpdate(float)
{
    SetCurrentAnimationName(Core::String("GUARD_DEAD"), false);
}

// No generator draw here: the loaded generator state must stay as it was read.
void EnemyClass::RelinkAfterLoad(GameLevel& owner)
{
    level = &owner;
    // An identifier that is not found, or not a Sprite, leaves the mark null, which ShowSpark,
    // SetSignFrame and UpdateScript check for.
    fieldOfView = dynamic_cast<Orvane::Sprite*>(owner.FindLoadedObject(loadedFieldOfView));
    sign = dynamic_cast<Orvane::Sprite*>(owner.FindLoadedObject(loadedSign));
    spark = dynamic_cast<Orvane::Sprite*>(owner.FindLoadedObject(loadedSpark));
}
