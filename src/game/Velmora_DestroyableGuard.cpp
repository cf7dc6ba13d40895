/*
 * Implements the guard. stateSM runs each frame and humanSM runs from OnHumanAIUpdate; the On
 * handlers below are the callbacks of their states. GuardMotion walks and plans paths, and
 * GuardMood keeps awareness, suspicion, life and the last sighting. Each running frame the guard
 * refills its fire timer, copies the steering into the sprite, looks for watched names through its
 * vision cone, runs stateSM, replans, moves its marks and keeps apart from guards of its name. The
 * object named "MasterEnemy" does nothing at start or update. Marks are saved as identifiers and
 * found again in RelinkAfterLoad.
 */
#include "game/Velmora_DestroyableGuard.h"

#include <vector>

#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_Layer.h"
#include "game/Internal_GuardParts.h"
#include "game/Velmora_CameraClass.h"
#include "game/Velmora_GameLevel.h"
#include "game/Velmora_MyGame.h"
#include "game/Velmora_ObjectLookup.h"
#include "game/Velmora_Projectile_FireBall.h"
#include "game/Velmora_SavedState.h"

namespace {

const char* const kDestroyableGuardSource = "Velmora_DestroyableGuard";
const Core::String kMasterName("MasterEnemy");
const Core::String kScream("GuardScream");

using GuardParts::Attach;
using GuardParts::CopyMaster;
using GuardParts::DuplicateMachine;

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

// Both machines are duplicated and bound to the new object, so the copy's states call back into
// the copy.
DestroyableGuard::DestroyableGuard(const DestroyableGuard& other)
    : Destroyable(other), stateSM(DuplicateMachine(other.stateSM, this)), humanSM(DuplicateMachine(other.humanSM, this))
{
}

DestroyableGuard::~DestroyableGuard() = default;

Core::Object* DestroyableGuard::Clone()
{
    return new (kDestroyableGuardSource, __LINE__) DestroyableGuard(*this);
}

void DestroyableGuard::SaveToFile(Core::File& file)
{
    // This is the sprite record, not Destroyable::SaveToFile: the watch lists come after the two
    // machines, and LoadFromFile must read in exactly this order.
    Orvane::Sprite::SaveToFile(file);
    stateSM->SaveToFile(file);
    humanSM->SaveToFile(file);
    // Then what the machines' records do not hold: what it watches, the walk, the mood, the
    // sight, the weapon and the marks.
    SaveWatchLists(file);
    motion.Save(file);
    mood.Save(file);
    SavedState::WritePlain(file, sparkOffset);
    file.WriteFloat(fireTimer);
    SavedState::WriteList<Math::Vector2D>(file, patrolPoints);
    file.WriteFloat(sightRange);
    file.WriteBool(canFire);
    file.WriteInt32(patrolIndex);
    SavedState::WritePlain(file, facing);
    SavedState::WritePlain(file, cone);
    file.WriteFloat(fireInterval);
    file.WriteBool(chasing);
    // Marks are written as identifiers; LoadFromFile holds them in the loaded fields until
    // RelinkAfterLoad resolves them.
    SavedState::WriteId(file, sign.Get());
    SavedState::WriteId(file, spark.Get());
    SavedState::WriteId(file, fieldOfView.Get());
    SavedState::WriteId(file, lifeBar.Get());
}

void DestroyableGuard::LoadFromFile(Core::File& file)
{
    Orvane::Sprite::LoadFromFile(file);
    stateSM->LoadFromFile(file);
    humanSM->LoadFromFile(file);
    LoadWatchLists(file);
    motion.Load(file);
    mood.Load(file);
    SavedState::ReadPlain(file, sparkOffset);
    fireTimer = file.ReadFloat();
    SavedState::ReadList<Math::Vector2D>(file, patrolPoints);
    sightRange = file.ReadFloat();
    canFire = file.ReadBool();
    patrolIndex = file.ReadInt32();
    SavedState::ReadPlain(file, facing);
    SavedState::ReadPlain(file, cone);
    fireInterval = file.ReadFloat();
    chasing = file.ReadBool();
    loadedSign = SavedState::ReadId(file);
    loadedSpark = SavedState::ReadId(file);
    loadedFieldOfView = SavedState::ReadId(file);
    loadedLifeBar = SavedState::ReadId(file);
}
bool DestroyableGuard::IsMaster() const
{
    return GetName() == kMasterName;
}

void DestroyableGuard::OnStart()
{
    Destroyable::OnStart();
    // The object named "MasterEnemy" gets no marks, walk, cone or watch entries.
    if (IsMaster())
        return;
    const Math::Vector2D position = GetPosition();
    const Math::Vector2D direction = GetDirection();
    Orvane::Layer* layer = GetLayer();

    GuardParts::StartSightMarks(fieldOfView, sign, layer, position, direction);

    lifeBar = CopyMaster<LifeBarClass>("MasterBar", "_Bar");
    Attach(lifeBar, layer);

    // The muzzle offset, saved with the guard, places the spark and also places shots fired
    // without a spark.
    sparkOffset = Math::Vector2D(60.0f, -15.0f);
    GuardParts::StartSpark(spark, sparkOffset, layer, position);

    mood.Start();
    facing = Math::Vector2D(0.0f, 0.0f);
    fireTimer = 0.0f;
    canFire = false;

    motion.wallReach = 90.5097f;
    motion.Start(position.x, position.y);
    sightRange = 537.6f;

    cone = VisionCone(position.x, position.y, 32.0f, 90.0f, 0.0f, 6.0f);
    cone.LookAt(position.x + direction.x, position.y + direction.y);
    SetCurrentAnimationName(Core::String("GUARD_IDLE"), false);

    // Seeding the steering heading from the sprite's direction keeps the first SyncSteering from
    // turning the guard.
    facing = GetDirection();
    motion.steering.heading = Math::Vector3D(facing.x, facing.y);
    fireInterval = 0.25f;
    chasing = false;

    // The entries are added, not replaced, so each start appends these three.
    AddContactEntry(Core::String("bee"), 8.0f);
    AddSenseEntry(Core::String("queen"), 16.0f);
    AddSenseEntry(Core::String("hive"), 32.0f);
}

void DestroyableGuard::UpdateScript(float dt)
{
    if (IsMaster() || level == nullptr)
        return;
    const MyGame* game = MyGame::GetInstance();
    // A pause or a camera pan freezes the guard entirely, its fire timer included.
    if ((game != nullptr && !game->IsNotPaused()) || level->cameraPanning)
        return;
    // The timer fills up to fireInterval and stops there, and Aim allows a shot only once it is
    // full. Example: with an interval of 0.25, a timer at 0.2 and dt 0.1, the timer becomes 0.25,
    // not 0.3.
    if (fireTimer < fireInterval) {
        fireTimer += dt;
        if (fireTimer > fireInterval)
            fireTimer = fireInterval;
    }
    // Steering holds the true position, so it is copied first and Look and the marks read this
    // frame's place.
    SyncSteering();
    if (sign)
        sign->SetPosition(GetPosition());
    Look(dt);
    stateSM->Run(dt);
    PlanPath();
    UpdateAttachments();
    // Outside alert, the permission Aim gave is taken back, so the next look cannot fire.
    if (mood.awareness != kAlert)
        canFire = false;
    if (mood.CheckLife())
        level->StopSound(kScream);
    AvoidGuards();
}

void DestroyableGuard::SyncSteering()
{
    SetDirection(motion.steering.heading.x, motion.steering.heading.y);
    SetPosition(motion.steering.positionX, motion.steering.positionY);
}

void DestroyableGuard::Look(float)
{
    mood.BeginLook(cone, GetPosition(), GetDirection());
    // The loops run over copies of the lists, so a scan that changes a list does not disturb them.
    for (const WatchEntry& entry : std::vector<WatchEntry>(senseList))
        ScanSense(entry.name, entry.radius);
    for (const WatchEntry& entry : std::vector<WatchEntry>(contactList))
        ScanContact(entry.name, entry.radius);
}

void DestroyableGuard::ScanSense(const Core::String& name, float radius)
{
    Scan(name, radius, false);
}

void DestroyableGuard::ScanContact(const Core::String& name, float radius)
{
    Scan(name, radius, true);
}

// Contacts (the swarm) raise the suspicion rate by one each, and an armed guard fires at most
// once at them per look; sensed objects (the queen, hives) draw a shot each.
void DestroyableGuard::Scan(const Core::String& name, float radius, bool contact)
{
    if (level == nullptr)
        return;
    std::vector<Orvane::GameObject*> objects;
    Orvane::FindGameObjectsByName(name, objects);
    const Math::Vector2D near(motion.steering.positionX, motion.steering.positionY);
    for (Orvane::GameObject* object : objects) {
        const Math::Vector2D seen = object->GetPosition();
        // The range is the sight range plus the entry's radius: for bees, 537.6 + 8 = 545.6.
        if (!GuardMotion::Sees(cone, seen, sightRange + radius, near, seen, *level, GetPosition()))
            continue;
        if (contact)
            mood.suspicionRate += 1;
        mood.Sighted(seen);
        // A shot needs Aim's permission and no chase. A contact returns after its shot, so the
        // remaining objects of that name add no suspicion in this look.
        if (canFire && !chasing) {
            Fire(mood.lastSeen.x, mood.lastSeen.y);
            if (contact)
                return;
        }
    }
}

void DestroyableGuard::UpdateSuspicion(float dt)
{
    mood.UpdateSuspicion(dt);
}

void DestroyableGuard::LookAround(float angle, float rate, float dt)
{
    motion.LookAround(*this, angle, rate, dt);
}

void DestroyableGuard::PlaceSpark()
{
    if (!spark)
        return;
    spark->SetPosition(MuzzlePoint(GetPosition(), sparkOffset, facing));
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
    // Aiming ends a chase, which lets Scan fire again.
    chasing = false;
    SetCurrentAnimationName(Core::String("GUARD_ALERT"), false);
    SetDirection(facing);
    PlaceSpark();
    // A shot is granted only when the timer is full, and the spark is shown with it.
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
    // The timer resets even without a master, so the cooldown applies either way.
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
        shot->SetPosition(MuzzlePoint(GetPosition(), sparkOffset, facing));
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
    // A living guard loses 10 life per sting, and at 0 or below its field-of-view mark is hidden.
    // The stinger's position becomes the last sighting even when the guard is already dead.
    if (!mood.dead) {
        mood.life -= 10;
        if (mood.life <= 0 && fieldOfView)
            fieldOfView->SetVisible(false);
    }
    if (stinger != nullptr)
        mood.lastSeen = stinger->GetPosition();
}

void DestroyableGuard::PlanPath()
{
    // A destination A* cannot reach brings the old goal back and holds the mood's timer.
    if (motion.PlanPath(level, GuardMotion::OnFailure::kRestoreGoal) == GuardMotion::PlanResult::kFailed)
        mood.stateTimer = 0.0f;
}

void DestroyableGuard::Walk()
{
    motion.Walk(level, *this, true);
}

void DestroyableGuard::Chase(const Math::Vector2D& point)
{
    // While chasing is set, Scan holds its fire; Aim and each mood's entry clear it.
    chasing = true;
    motion.Chase(level, *this, point, true);
}

void DestroyableGuard::Search(float dt)
{
    // Search and Shock both wander; they differ only in the animation and the factor passed (0.5
    // and 0.2).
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
    GuardParts::FollowMarks(fieldOfView.Get(), sign.Get(), spark.Get(), position, facing,
                            !mood.dead && mood.awareness != kCalm, mood.awareness == kAlert);
    // The life bar follows only while "camera01" exists. Its fraction is life over kFullLife, so
    // half of kFullLife draws 0.5.
    if (lifeBar && camera != nullptr) {
        lifeBar->SetPosition(position.x, position.y - 64.0f);
        lifeBar->SetFraction(static_cast<float>(mood.life) / static_cast<float>(kFullLife));
    }
}

// ---- the moods ----------------------------------------------------------------------------

void DestroyableGuard::OnCalmEnter(float)
{
    mood.ResetWatch(motion);
    chasing = false;
    if (level != nullptr)
        level->StopSound(kScream);
}

void DestroyableGuard::OnCalmUpdate(float dt)
{
    // When Watch reports true and there are patrol points, the front point becomes the destination
    // and moves to the back: with A, B, C the guard sets off to A and the ring becomes B, C, A.
    if (mood.Watch(motion, level, *this, dt, true) && !patrolPoints.empty()) {
        // The ring turns: the point set off to goes to the back.
        SetDestination(patrolPoints.front());
        patrolPoints.push_back(patrolPoints.front());
        patrolPoints.pop_front();
    }
}

void DestroyableGuard::OnCalmExit(float)
{
    mood.ResetWatch(motion);
}

void DestroyableGuard::OnSuspiciousEnter(float)
{
    SetSignFrame(1);
    mood.BeginSuspicion(motion);
    chasing = false;
    if (level != nullptr) {
        level->StopSound(kScream);
        level->PlaySound(Core::String("GuardSuspect"), true);
    }
}

void DestroyableGuard::OnSuspiciousUpdate(float dt)
{
    UpdateSuspicion(dt);
    if (mood.Watch(motion, level, *this, dt, true))
        SetDestination(mood.lastSeen);
}

void DestroyableGuard::OnSuspiciousExit(float)
{
    // Suspicion is cleared on leaving, so the next suspicious spell starts from zero.
    mood.suspicion = 0.0f;
    mood.ResetWatch(motion);
}

void DestroyableGuard::OnAlertEnter(float)
{
    // Sign frames: 0 in alert, 1 in suspicion, 2 in Tramatize.
    SetSignFrame(0);
    mood.ResetMoves(motion);
    chasing = false;
    if (level != nullptr) {
        level->StopSound(kScream);
        level->PlaySound(Core::String("GuardSurprise"), true);
    }
}

void DestroyableGuard::OnAlertUpdate(float dt)
{
    ShowSpark(false);
    // Alert picks one step per frame. A chase restarts the fire timer, so after a chase Aim waits
    // a full interval before it allows a shot.
    switch (mood.Alert(motion, GetPosition(), facing, sightRange, dt)) {
    case GuardMood::AlertStep::kChase:
        fireTimer = 0.0f;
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

void DestroyableGuard::OnMoodExit(float)
{
    mood.ResetMoves(motion);
}

void DestroyableGuard::OnTramatizeEnter(float)
{
    SetSignFrame(2);
    mood.ResetMoves(motion);
    chasing = false;
    // Every other mood's entry stops this scream, and so does UpdateScript when CheckLife reports
    // true.
    if (level != nullptr)
        level->PlaySound(kScream, false);
}

void DestroyableGuard::OnTramatizeUpdate(float dt)
{
    if (mood.Shaken(dt))
        Shock(dt);
}

void DestroyableGuard::OnHumanAIUpdate(float dt)
{
    humanSM->Run(dt);
}

void DestroyableGuard::OnDeadEnter(float)
{
    SetCurrentAnimationName(Core::String("GUARD_DEAD"), false);
    // Renamed to "dead", the guard is no longer matched by IsMaster or by other guards'
    // AvoidNamesakes under its old name.
    SetName(Core::String("dead"));
    // The death plays once.
    SetLoop(false);
}

void DestroyableGuard::OnDeadUpdate(float)
{
    SetCurrentAnimationName(Core::String("GUARD_DEAD"), false);
}

// Its marks are found again by the identifiers its record names; its walk, route and mood
// were read with it.
void DestroyableGuard::RelinkAfterLoad(GameLevel& owner)
{
    Destroyable::RelinkAfterLoad(owner);
    // A mark whose identifier is not found, or whose object is of another type, becomes null.
    sign = dynamic_cast<Orvane::Sprite*>(owner.FindLoadedObject(loadedSign));
    spark = dynamic_cast<Orvane::Sprite*>(owner.FindLoadedObject(loadedSpark));
    fieldOfView = dynamic_cast<Orvane::Sprite*>(owner.FindLoadedObject(loadedFieldOfView));
    lifeBar = dynamic_cast<LifeBarClass*>(owner.FindLoadedObject(loadedLifeBar));
}
