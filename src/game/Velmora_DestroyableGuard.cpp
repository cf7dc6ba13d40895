#include "game/Velmora_DestroyableGuard.h"

#include <cmath>
#include <vector>

#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_Layer.h"
#include "game/Internal_GuardParts.h"
#include "game/Velmora_CameraClass.h"
#include "game/Velmora_GameLevel.h"
#include "game/Velmora_MyGame.h"
#include "game/Velmora_ObjectLookup.h"
#include "game/Velmora_Projectile_FireBall.h"

namespace {

const char* const kSourceName = "Velmora_DestroyableGuard";
const Core::String kMasterName("MasterEnemy");
const Core::String kScream("GuardScream");

using GuardParts::Attach;
using GuardParts::CopyMaster;
using GuardParts::DuplicateMachine;

float SquaredDistance(const Math::Vector2D& a, float bx, float by)
{
    const float dx = a.x - bx;
    const float dy = a.y - by;
    return dx * dx + dy * dy;
}

} // namespace

DestroyableGuard::DestroyableGuard()
{
    stateSM = BuildGuardStateSM(this);
    humanSM = BuildGuardHumanSM(this);
}

DestroyableGuard::DestroyableGuard(const std::vector<Core::RefPtr<Orvane::SpriteAnimation>>& animations)
    : Destroyable(animations)
{
    stateSM = BuildGuardStateSM(this);
    humanSM = BuildGuardHumanSM(this);
}

DestroyableGuard::DestroyableGuard(const DestroyableGuard& other)
    : Destroyable(other), stateSM(DuplicateMachine(other.stateSM, this)), humanSM(DuplicateMachine(other.humanSM, this))
{
}

DestroyableGuard::~DestroyableGuard() = default;

Core::Object* DestroyableGuard::Clone()
{
    return new (kSourceName, __LINE__) DestroyableGuard(*this);
}

void DestroyableGuard::SaveToFile(Core::File& file)
{
    Destroyable::SaveToFile(file);
    stateSM->SaveToFile(file);
    humanSM->SaveToFile(file);
}

void DestroyableGuard::LoadFromFile(Core::File& file)
{
    Destroyable::LoadFromFile(file);
    stateSM->LoadFromFile(file);
    humanSM->LoadFromFile(file);
}

bool DestroyableGuard::IsMaster() const
{
    return GetName() == kMasterName;
}

void DestroyableGuard::OnStart()
{
    Destroyable::OnStart();
    if (IsMaster())
        return;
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

    lifeBar = CopyMaster<LifeBarClass>("MasterBar", "_Bar");
    Attach(lifeBar, layer);

    sparkOffset = Math::Vector2D(60.0f, -15.0f);
    spark = CopyMaster<Orvane::Sprite>("MasterSpark", "_Spark");
    if (spark) {
        spark->SetVisible(false);
        spark->SetPosition(position.x + sparkOffset.x, position.y + sparkOffset.y);
    }
    Attach(spark, layer);

    suspicion = 0.0f;
    stateTimer = 0.0f;
    awareness = kCalm;
    dead = false;
    targetSeen = false;
    life = kFullLife;
    lastLife = kFullLife;
    suspicionRate = 1;
    facing = Math::Vector2D(0.0f, 0.0f);
    lastSeen = Math::Vector2D(0.0f, 0.0f);
    fireTimer = 0.0f;
    canFire = false;

    motion.wallReach = 90.5097f;
    motion.Start(position.x, position.y);
    sightRange = 537.6f;

    cone = VisionCone(position.x, position.y, 32.0f, 90.0f, 0.0f, 6.0f);
    cone.LookAt(position.x + direction.x, position.y + direction.y);
    SetCurrentAnimationName(Core::String("GUARD_IDLE"), false);

    facing = GetDirection();
    motion.steering.heading = Math::Vector3D(facing.x, facing.y);
    fireInterval = 0.25f;
    chasing = false;

    AddContactEntry(Core::String("bee"), 8.0f);
    AddSenseEntry(Core::String("queen"), 16.0f);
    AddSenseEntry(Core::String("hive"), 32.0f);
}

void DestroyableGuard::UpdateScript(float dt)
{
    if (IsMaster() || level == nullptr)
        return;
    const MyGame* game = MyGame::GetInstance();
    if ((game != nullptr && !game->IsNotPaused()) || level->cameraPanning)
        return;
    if (fireTimer < fireInterval) {
        fireTimer += dt;
        if (fireTimer > fireInterval)
            fireTimer = fireInterval;
    }
    SyncSteering();
    if (sign)
        sign->SetPosition(GetPosition());
    Look(dt);
    stateSM->Run(dt);
    PlanPath();
    UpdateAttachments();
    if (awareness != kAlert)
        canFire = false;
    if (life < 1000 && life != lastLife) {
        awareness = kHurt;
        lastLife = life;
    }
    if (life <= 0) {
        dead = true;
        level->StopSound(kScream);
    }
    AvoidGuards();
}

void DestroyableGuard::SyncSteering()
{
    SetDirection(motion.steering.heading.x, motion.steering.heading.y);
    SetPosition(motion.steering.positionX, motion.steering.positionY);
}

void DestroyableGuard::Look(float)
{
    const Math::Vector2D position = GetPosition();
    const Math::Vector2D direction = GetDirection();
    cone.apexX = position.x;
    cone.apexY = position.y;
    cone.LookAt(position.x + direction.x, position.y + direction.y);
    suspicionRate = 1;
    targetSeen = false;
    for (const WatchEntry& entry : std::vector<WatchEntry>(senseList))
        ScanSense(entry.name, entry.radius);
    for (const WatchEntry& entry : std::vector<WatchEntry>(contactList))
        ScanContact(entry.name, entry.radius);
}

void DestroyableGuard::ScanSense(const Core::String& name, float radius)
{
    if (level == nullptr)
        return;
    std::vector<Orvane::GameObject*> objects;
    Orvane::FindGameObjectsByName(name, objects);
    const Math::Vector2D near(motion.steering.positionX, motion.steering.positionY);
    for (Orvane::GameObject* object : objects) {
        const Math::Vector2D seen = object->GetPosition();
        if (!GuardMotion::Sees(cone, seen, sightRange + radius, near, seen, *level, GetPosition()))
            continue;
        targetSeen = true;
        lastSeen = seen;
        if (awareness != kAlert)
            awareness = kSuspicious;
        if (canFire && !chasing)
            Fire(lastSeen.x, lastSeen.y);
    }
}

void DestroyableGuard::ScanContact(const Core::String& name, float radius)
{
    if (level == nullptr)
        return;
    std::vector<Orvane::GameObject*> objects;
    Orvane::FindGameObjectsByName(name, objects);
    const Math::Vector2D near(motion.steering.positionX, motion.steering.positionY);
    for (Orvane::GameObject* object : objects) {
        const Math::Vector2D seen = object->GetPosition();
        if (!GuardMotion::Sees(cone, seen, sightRange + radius, near, seen, *level, GetPosition()))
            continue;
        targetSeen = true;
        lastSeen = seen;
        suspicionRate += 1;
        if (awareness != kAlert)
            awareness = kSuspicious;
        if (canFire && !chasing) {
            // One shot at the swarm per look.
            Fire(lastSeen.x, lastSeen.y);
            return;
        }
    }
}

void DestroyableGuard::UpdateSuspicion(float dt)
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

void DestroyableGuard::LookAround(float angle, float rate, float dt)
{
    motion.LookAround(*this, angle, rate, dt);
}

void DestroyableGuard::PlaceSpark()
{
    if (!spark)
        return;
    const Math::Vector2D position = GetPosition();
    const Math::Vector2D& o = sparkOffset;
    const Math::Vector2D& f = facing;
    spark->SetPosition(position.x + (o.x * f.x - o.y * f.y), position.y + (o.x * f.y + o.y * f.x));
}

void DestroyableGuard::ShowSpark(bool visible)
{
    if (spark)
        spark->SetVisible(visible);
}

void DestroyableGuard::SetSignFrame(int32_t frame)
{
    if (sign)
        sign->SetCurrentFrameIndex(frame, false);
}

void DestroyableGuard::Aim(float)
{
    chasing = false;
    SetCurrentAnimationName(Core::String("GUARD_ALERT"), false);
    SetDirection(facing);
    PlaceSpark();
    if (fireTimer >= fireInterval) {
        canFire = true;
        ShowSpark(true);
    } else {
        canFire = false;
    }
}

void DestroyableGuard::Fire(float x, float y)
{
    Projectile_FireBall* master = FindObjectByName<Projectile_FireBall>(Core::String("masterFire"));
    fireTimer = 0.0f;
    if (master == nullptr)
        return;
    Core::RefPtr<Projectile_FireBall> shot(dynamic_cast<Projectile_FireBall*>(master->Clone()));
    if (!shot)
        return;
    shot->SetVisible(true);
    if (spark) {
        shot->SetPosition(spark->GetPosition());
    } else {
        // Without a spark the shot leaves from where the spark would be.
        const Math::Vector2D position = GetPosition();
        shot->SetPosition(position.x + (sparkOffset.x * facing.x - sparkOffset.y * facing.y),
                          position.y + (sparkOffset.x * facing.y + sparkOffset.y * facing.x));
    }
    shot->SetLifeTime(1.5f);
    shot->SetName(Core::String("fireball"));
    shot->Launch(1.5f, 8.0f, x, y, 6.0f);
    Orvane::Layer* layer = level != nullptr ? level->GetLayer(1) : nullptr;
    if (layer != nullptr)
        layer->AddGameObject(shot.Get(), false, nullptr);
    if (level != nullptr)
        level->PlaySound(Core::String("GuardFlameOn"), true);
}

void DestroyableGuard::OnStung(Orvane::GameObject* stinger)
{
    if (!dead) {
        life -= 10;
        if (life <= 0 && fieldOfView)
            fieldOfView->SetVisible(false);
    }
    if (stinger != nullptr)
        lastSeen = stinger->GetPosition();
}

void DestroyableGuard::PlanPath()
{
    // A destination A* cannot reach brings the old goal back and holds the mood's timer.
    if (motion.PlanPath(level, GuardMotion::OnFailure::kRestoreGoal) == GuardMotion::PlanResult::kFailed)
        stateTimer = 0.0f;
}

void DestroyableGuard::Walk()
{
    motion.Walk(level, *this, true);
}

void DestroyableGuard::Chase(const Math::Vector2D& point)
{
    chasing = true;
    motion.Chase(level, *this, point, true);
}

void DestroyableGuard::Search(float dt)
{
    motion.Wander(level, *this, "GUARD_WALK", 0.5f, dt, true);
}

void DestroyableGuard::Shock(float dt)
{
    motion.Wander(level, *this, "GUARD_SHOCK", 0.2f, dt, true);
}

void DestroyableGuard::AvoidGuards()
{
    motion.AvoidNamesakes(GetName());
}

void DestroyableGuard::AvoidWalls()
{
    motion.AvoidWalls(level);
}

void DestroyableGuard::UpdateAttachments()
{
    const CameraClass* camera = FindObjectByName<CameraClass>(Core::String("camera01"));
    facing = GetDirection();
    const Math::Vector2D position = GetPosition();
    if (fieldOfView) {
        fieldOfView->SetPosition(position);
        fieldOfView->SetDirection(facing);
    }
    if (sign)
        sign->SetVisible(!dead && awareness != kCalm);
    if (awareness != kAlert)
        ShowSpark(false);
    if (lifeBar && camera != nullptr) {
        lifeBar->SetPosition(position.x, position.y - 64.0f);
        lifeBar->SetFraction(static_cast<float>(life) / static_cast<float>(kFullLife));
    }
}

// ---- the moods ----------------------------------------------------------------------------

void DestroyableGuard::OnCalmEnter(float)
{
    stateTimer = 0.0f;
    motion.sweepAngle = 0.0f;
    chasing = false;
    if (level != nullptr)
        level->StopSound(kScream);
}

void DestroyableGuard::OnCalmUpdate(float dt)
{
    if (stateTimer > 5.0f) {
        if (!patrolPoints.empty()) {
            // The ring turns: the point set off to goes to the back.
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

void DestroyableGuard::OnCalmExit(float)
{
    stateTimer = 0.0f;
    motion.sweepAngle = 0.0f;
}

void DestroyableGuard::OnSuspiciousEnter(float)
{
    SetSignFrame(1);
    suspicion = 0.0f;
    // Above 5: the first update sets off towards the last seen point at once.
    stateTimer = 6.0f;
    chasing = false;
    motion.sweepAngle = 0.0f;
    if (level != nullptr) {
        level->StopSound(kScream);
        level->PlaySound(Core::String("GuardSuspect"), true);
    }
}

void DestroyableGuard::OnSuspiciousUpdate(float dt)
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

void DestroyableGuard::OnSuspiciousExit(float)
{
    suspicion = 0.0f;
    stateTimer = 0.0f;
    motion.sweepAngle = 0.0f;
}

void DestroyableGuard::OnAlertEnter(float)
{
    SetSignFrame(0);
    stateTimer = 0.0f;
    motion.strafeTimer = 0.0f;
    chasing = false;
    if (level != nullptr) {
        level->StopSound(kScream);
        level->PlaySound(Core::String("GuardSurprise"), true);
    }
}

void DestroyableGuard::OnAlertUpdate(float dt)
{
    ShowSpark(false);
    if (targetSeen) {
        const Math::Vector2D position = GetPosition();
        const float dx = lastSeen.x - position.x;
        const float dy = lastSeen.y - position.y;
        const float length = std::sqrt(dx * dx + dy * dy);
        // A target on the guard's own spot leaves the facing as it was.
        if (length > 0.0f)
            facing = Math::Vector2D(dx / length, dy / length);
        if (SquaredDistance(lastSeen, motion.steering.positionX, motion.steering.positionY) >
            0.75f * sightRange * sightRange) {
            ShowSpark(false);
            fireTimer = 0.0f;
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

void DestroyableGuard::OnMoodExit(float)
{
    stateTimer = 0.0f;
    motion.strafeTimer = 0.0f;
}

void DestroyableGuard::OnTramatizeEnter(float)
{
    SetSignFrame(2);
    stateTimer = 0.0f;
    motion.strafeTimer = 0.0f;
    chasing = false;
    if (level != nullptr)
        level->PlaySound(kScream, false);
}

void DestroyableGuard::OnTramatizeUpdate(float dt)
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

void DestroyableGuard::OnHumanAIUpdate(float dt)
{
    humanSM->Run(dt);
}

void DestroyableGuard::OnDeadEnter(float)
{
    SetCurrentAnimationName(Core::String("GUARD_DEAD"), false);
    SetName(Core::String("dead"));
    // The death plays once.
    SetLoop(false);
}

void DestroyableGuard::OnDeadUpdate(float)
{
    SetCurrentAnimationName(Core::String("GUARD_DEAD"), false);
}
