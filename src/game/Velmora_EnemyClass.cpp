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

namespace {

const char* const kSourceName = "Velmora_EnemyClass";
const Core::String kMasterName("MasterEnemy");

using GuardParts::Attach;
using GuardParts::CopyMaster;
using GuardParts::DuplicateMachine;

} // namespace

EnemyClass::EnemyClass()
{
    stateSM = BuildEnemyStateSM(this);
    humanSM = BuildEnemyHumanSM(this);
}

EnemyClass::EnemyClass(const EnemyClass& other)
    : Orvane::Sprite(other), stateSM(DuplicateMachine(other.stateSM, this)),
      humanSM(DuplicateMachine(other.humanSM, this))
{
}

EnemyClass::~EnemyClass() = default;

Core::Object* EnemyClass::Clone()
{
    return new (kSourceName, __LINE__) EnemyClass(*this);
}

void EnemyClass::SaveToFile(Core::File& file)
{
    Orvane::Sprite::SaveToFile(file);
    stateSM->SaveToFile(file);
    humanSM->SaveToFile(file);
}

void EnemyClass::LoadFromFile(Core::File& file)
{
    Orvane::Sprite::LoadFromFile(file);
    stateSM->LoadFromFile(file);
    humanSM->LoadFromFile(file);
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
    level = game != nullptr ? dynamic_cast<GameLevel*>(game->GetCurrentLevel()) : nullptr;
    const Math::Vector2D position = GetPosition();
    const Math::Vector2D direction = GetDirection();
    Orvane::Layer* layer = GetLayer();

    fieldOfView = CopyMaster<Orvane::Sprite>("MasterFov", "objectFov");
    if (fieldOfView) {
        fieldOfView->SetPosition(position);
        fieldOfView->SetDirection(direction);
    }
    Attach(fieldOfView, layer);

    sign = CopyMaster<Orvane::Sprite>("MasterSign", "_Sign");
    if (sign) {
        sign->SetVisible(false);
        sign->SetPosition(position);
        sign->Stop();
        sign->SetCurrentFrameIndex(0, false);
    }
    Attach(sign, layer);

    sparkOffset = Math::Vector2D(60.0f, -15.0f);
    spark = CopyMaster<Orvane::Sprite>("MasterSpark", "_Spark");
    if (spark) {
        spark->SetVisible(false);
        spark->SetPosition(position.x + sparkOffset.x, position.y + sparkOffset.y);
    }
    Attach(spark, layer);

    life = kFullLife;
    lastLife = kFullLife;
    suspicion = 0.0f;
    stateTimer = 0.0f;
    awareness = kCalm;
    dead = false;
    targetSeen = false;
    suspicionRate = 1;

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
    lastSeen = Math::Vector2D(0.0f, 0.0f);
    sparkTimer = 0.0f;
    canStrike = false;

    motion.wallReach = 90.50967f;
    motion.Start(position.x, position.y);
    sightRange = 268.8f;

    cone = VisionCone(position.x, position.y, 32.0f, 90.0f, 0.0f, 6.0f);
    cone.LookAt(position.x + direction.x, position.y + direction.y);
    SetCurrentAnimationName(Core::String("GUARD_IDLE"), false);
    motion.steering.heading = Math::Vector3D(std::cos(compassAngle), std::sin(compassAngle));
}

void EnemyClass::UpdateScript(float dt)
{
    // Unlike the guard, the enemy runs while the game is paused and the camera pans.
    if (IsMaster())
        return;
    SetDirection(motion.steering.heading.x, motion.steering.heading.y);
    SetPosition(motion.steering.positionX, motion.steering.positionY);
    if (sign)
        sign->SetPosition(GetPosition());
    stateSM->Run(dt);
    PlanPath();
    Look();
    UpdateAttachments();
    if (awareness != kAlert)
        canStrike = false;
    if (life < 1000 && life != lastLife) {
        awareness = kHurt;
        lastLife = life;
    }
    if (life <= 0)
        dead = true;
    AvoidEnemies();
}

void EnemyClass::Look()
{
    const Math::Vector2D position = GetPosition();
    const Math::Vector2D direction = GetDirection();
    cone.apexX = position.x;
    cone.apexY = position.y;
    cone.LookAt(position.x + direction.x, position.y + direction.y);
    suspicionRate = 1;
    targetSeen = false;
    // Without a playing level there is no grid to see across.
    if (level == nullptr)
        return;
    const Math::Vector2D self(motion.steering.positionX, motion.steering.positionY);

    QueenBoid* queen = FindObjectByName<QueenBoid>(Core::String("queen"));
    if (queen != nullptr) {
        const Math::Vector2D seen = queen->GetPosition();
        const Math::Vector2D body(queen->steering.positionX, queen->steering.positionY);
        if (GuardMotion::Sees(cone, seen, sightRange + queen->steering.radius, self, body, *level, position)) {
            targetSeen = true;
            lastSeen = seen;
            suspicionRate = 50;
            if (awareness != kAlert)
                awareness = kSuspicious;
            if (canStrike)
                queen->TakeSting(this);
        }
    }

    std::vector<Orvane::GameObject*> bees;
    Orvane::FindGameObjectsByName(Core::String("bee"), bees);
    for (Orvane::GameObject* object : bees) {
        BoidBee* bee = dynamic_cast<BoidBee*>(object);
        if (bee == nullptr)
            continue;
        const Math::Vector2D seen = bee->GetPosition();
        const Math::Vector2D body(bee->steering.positionX, bee->steering.positionY);
        if (!GuardMotion::Sees(cone, seen, sightRange + bee->steering.radius, self, body, *level, position))
            continue;
        targetSeen = true;
        lastSeen = seen;
        suspicionRate += 1;
        if (awareness != kAlert)
            awareness = kSuspicious;
        // An armed strike reaches every target seen in this look.
        if (canStrike)
            bee->TakeSting();
    }
}

void EnemyClass::UpdateSuspicion(float dt)
{
    if (targetSeen)
        suspicion += static_cast<float>(suspicionRate) * dt;
    else
        suspicion -= dt;
    if (suspicion > 1.0f)
        awareness = kAlert;
    else if (suspicion < -1.0f)
        awareness = kCalm;
}

void EnemyClass::UpdateAttachments()
{
    facing = GetDirection();
    if (fieldOfView) {
        fieldOfView->SetPosition(GetPosition());
        fieldOfView->SetDirection(facing);
    }
    if (sign)
        sign->SetVisible(!dead && awareness != kCalm);
    if (awareness != kAlert)
        ShowSpark(false);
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
    if (spark) {
        const Math::Vector2D position = GetPosition();
        const Math::Vector2D& o = sparkOffset;
        const Math::Vector2D& f = facing;
        spark->SetPosition(position.x + (o.x * f.x - o.y * f.y), position.y + (o.y * f.x + o.x * f.y));
    }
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
    motion.Wander(level, *this, "GUARD_WALK", 0.5f, dt, false);
}

void EnemyClass::Shock(float dt)
{
    motion.Wander(level, *this, "GUARD_SHOCK", 0.2f, dt, false);
}

void EnemyClass::AvoidEnemies()
{
    motion.AvoidNamesakes(GetName());
}

void EnemyClass::AvoidWalls()
{
    motion.AvoidWalls(level);
}

// ---- the moods ----------------------------------------------------------------------------

void EnemyClass::OnCalmEnterExit(float)
{
    stateTimer = 0.0f;
    motion.sweepAngle = 0.0f;
}

void EnemyClass::OnCalmUpdate(float dt)
{
    if (stateTimer > 5.0f) {
        if (!patrolPoints.empty()) {
            SetDestination(patrolPoints.front());
            patrolPoints.push_back(patrolPoints.front());
            patrolPoints.pop_front();
        }
        stateTimer = 0.0f;
        motion.sweepAngle = 0.0f;
    } else if (motion.IsAtGoal()) {
        LookAround(30.0f, 0.25f, dt);
        stateTimer += dt;
    } else {
        Walk();
    }
}

void EnemyClass::OnSuspiciousEnter(float)
{
    SetSignFrame(1);
    suspicion = 0.0f;
    stateTimer = 6.0f;
    motion.sweepAngle = 0.0f;
}

void EnemyClass::OnSuspiciousUpdate(float dt)
{
    UpdateSuspicion(dt);
    if (stateTimer > 5.0f) {
        SetDestination(lastSeen);
        stateTimer = 0.0f;
        motion.sweepAngle = 0.0f;
    } else if (motion.IsAtGoal()) {
        LookAround(30.0f, 0.25f, dt);
        stateTimer += dt;
    } else {
        Walk();
    }
}

void EnemyClass::OnSuspiciousExit(float)
{
    suspicion = 0.0f;
    stateTimer = 0.0f;
    motion.sweepAngle = 0.0f;
}

void EnemyClass::OnAlertEnter(float)
{
    SetSignFrame(0);
    stateTimer = 0.0f;
    motion.strafeTimer = 0.0f;
}

void EnemyClass::OnAlertUpdate(float dt)
{
    ShowSpark(false);
    if (targetSeen) {
        const Math::Vector2D position = GetPosition();
        const float dx = lastSeen.x - position.x;
        const float dy = lastSeen.y - position.y;
        const float length = std::sqrt(dx * dx + dy * dy);
        if (length > 0.0f)
            facing = Math::Vector2D(dx / length, dy / length);
        const float sx = lastSeen.x - motion.steering.positionX;
        const float sy = lastSeen.y - motion.steering.positionY;
        if (sx * sx + sy * sy > 0.75f * sightRange * sightRange) {
            ShowSpark(false);
            sparkTimer = 0.0f;
            Chase(lastSeen);
        } else {
            Aim(dt);
        }
        return;
    }
    if (stateTimer > 10.0f) {
        awareness = kSuspicious;
        stateTimer = 0.0f;
    } else {
        Search(dt);
        stateTimer += dt;
    }
}

void EnemyClass::OnMoodExit(float)
{
    stateTimer = 0.0f;
    motion.strafeTimer = 0.0f;
}

void EnemyClass::OnTramatizeEnter(float)
{
    SetSignFrame(2);
    stateTimer = 0.0f;
    motion.strafeTimer = 0.0f;
}

void EnemyClass::OnTramatizeUpdate(float dt)
{
    if (stateTimer > 10.0f) {
        stateTimer = 0.0f;
        if (!targetSeen)
            awareness = kAlert;
    } else {
        Shock(dt);
        stateTimer += dt;
    }
}

void EnemyClass::OnHumanAIUpdate(float dt)
{
    humanSM->Run(dt);
}

void EnemyClass::OnDeadEnter(float)
{
    SetCurrentAnimationName(Core::String("GUARD_DEAD"), false);
    SetName(Core::String("dead"));
    SetLoop(false);
}

void EnemyClass::OnDeadUpdate(float)
{
    SetCurrentAnimationName(Core::String("GUARD_DEAD"), false);
}
