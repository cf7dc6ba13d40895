/*
 * Drives a stationary turret that sweeps a vision cone, shows the cone's two edges as line objects
 * and shoots bullets at watched objects inside it. OnStart resets the turret and adds "bee" as a
 * target. Each unpaused update refills the fire timer, turns the cone, moves the lines and runs
 * Detect for each target entry; Detect calls Fire for every object in range, in the cone and in
 * sight. Stings lower life until the turret stops. Saving writes the lines as ids that
 * RelinkAfterLoad turns back into objects.
 */
#include "game/Velmora_Destroyable_Turret.h"

#include <vector>

#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_Layer.h"
#include "game/Velmora_GameLevel.h"
#include "game/Velmora_MyGame.h"
#include "game/Velmora_ObjectLookup.h"
#include "game/Velmora_Projectile_Bullet.h"
#include "game/Velmora_SavedState.h"

namespace {

const char* const kDestroyableTurretSource = "Velmora_Destroyable_Turret";
// The muzzle lies this far ahead of the turret's centre.
constexpr float kMuzzle = 55.0f;

// A shown copy of the edge-line master on layer 1, along edge; null when it cannot be made
// or the layer refuses it.
Core::RefPtr<Orvane::GameObject> MakeLine(Orvane::GameObject& master, const char* name, GameLevel& level,
                                          const Math::Vector2D& position, const Math::Vector3D& edge)
{
    // The clone may not be a GameObject; the cast then yields null, which is handed back.
    Core::RefPtr<Orvane::GameObject> line(dynamic_cast<Orvane::GameObject*>(master.Clone()));
    if (!line)
        return line;
    line->SetName(Core::String(name));
    line->SetVisible(true);
    line->SetPosition(position);
    line->SetDirection(edge.x, edge.y);
    Orvane::Layer* layer = level.GetLayer(1);
    // Returning an empty pointer here drops the only reference this function holds to the clone.
    if (layer == nullptr || !layer->AddGameObject(line.Get(), false, nullptr))
        return Core::RefPtr<Orvane::GameObject>();
    return line;
}

} // namespace

Core::Object* Destroyable_Turret::Clone()
{
    return new (kDestroyableTurretSource, __LINE__) Destroyable_Turret(*this);
}

void Destroyable_Turret::OnStart()
{
    Destroyable::OnStart();
    Orvane::GameObject* lineMaster = FindObjectByName<Orvane::GameObject>(Core::String("TestLine"));
    sweepDirection = -1.0f;
    sweepStep = 3.0f;
    life = 1000.0f;
    range = 500.0f;
    fireInterval = 0.1f;
    fireTimer = 0.1f;

    const Math::Vector2D position = GetPosition();
    const Math::Vector2D direction = GetDirection();
    cone = VisionCone(position.x, position.y, 16.0f, 128.0f, 50.0f, 6.0f);
    // Aims the cone at the point one unit along the turret's current direction.
    cone.LookAt(position.x + direction.x, position.y + direction.y);
    // A float flag: UpdateScript runs only while it is non-zero, and OnStung sets it to zero.
    active = 1.0f;

    if (lineMaster != nullptr && level != nullptr) {
        leftLine = MakeLine(*lineMaster, "left", *level, position, cone.edge1);
        rightLine = MakeLine(*lineMaster, "right", *level, position, cone.edge2);
    }
    destroyed = false;
    AddTargetEntry(Core::String("bee"), 8.0f);
}

void Destroyable_Turret::UpdateScript(float dt)
{
    if (level == nullptr || active == 0.0f || !GetVisible())
        return;
    const MyGame* game = MyGame::GetInstance();
    if ((game != nullptr && !game->IsNotPaused()) || level->cameraPanning)
        return;
    SetCurrentAnimationName(Core::String("TURRENT_DEFAULT"), false);
    // The timer climbs by dt but is clamped at fireInterval. Fire shoots only once the timer has
    // reached it.
    if (fireTimer < fireInterval) {
        fireTimer += dt;
        if (fireTimer > fireInterval)
            fireTimer = fireInterval;
    }
    // A fixed turn per update, never reversed: a full circle every 120 updates.
    cone.Rotate(sweepStep * sweepDirection);
    SetDirection(cone.facing.x, cone.facing.y);
    PlaceLines();
    // Iterates over a copy of targets, so the loop does not depend on the list staying unchanged
    // during Detect.
    for (const WatchEntry& target : std::vector<WatchEntry>(targets))
        Detect(target.name, target.radius);
}

void Destroyable_Turret::PlaceLines()
{
    const Math::Vector2D position = GetPosition();
    if (leftLine) {
        leftLine->SetPosition(position);
        leftLine->SetDirection(cone.edge1.x, cone.edge1.y);
    }
    if (rightLine) {
        rightLine->SetPosition(position);
        rightLine->SetDirection(cone.edge2.x, cone.edge2.y);
    }
}

void Destroyable_Turret::AddTargetEntry(const Core::String& name, float radius)
{
    targets.push_back(WatchEntry {name, radius});
}

void Destroyable_Turret::Detect(const Core::String& name, float radius)
{
    if (level == nullptr)
        return;
    // Compares squared distances to avoid a square root. With range 500 and radius 8, reach is 508
    // and the limit is 258064. An object 300 and 400 away gives 250000 and passes this test.
    const float reach = range + radius;
    const float limit = reach * reach;
    const Math::Vector2D position = GetPosition();
    std::vector<Orvane::GameObject*> objects;
    Orvane::FindGameObjectsByName(name, objects);
    for (Orvane::GameObject* object : objects) {
        const Math::Vector2D seen = object->GetPosition();
        const float dx = seen.x - position.x;
        const float dy = seen.y - position.y;
        if (dx * dx + dy * dy > limit)
            continue;
        if (!cone.ContainsCircle(seen.x, seen.y, radius))
            continue;
        if (!level->HasLineOfSight(seen, position))
            continue;
        SetCurrentAnimationName(Core::String("TURRENT_DETECTED"), false);
        // Called for every object that passes all three tests, but a shot resets the timer. Later
        // calls in the same update then return without firing.
        Fire(seen.x, seen.y);
    }
}

void Destroyable_Turret::Fire(float x, float y)
{
    const Math::Vector2D d = GetDirection();
    Projectile_Bullet* master = FindObjectByName<Projectile_Bullet>(Core::String("MasterBullet"));
    // The timer is reset only after a bullet is cloned. If the master is missing or cannot be
    // cloned, the turret stays ready to fire.
    if (fireTimer < fireInterval || master == nullptr)
        return;
    Core::RefPtr<Projectile_Bullet> shot(dynamic_cast<Projectile_Bullet*>(master->Clone()));
    if (!shot)
        return;
    const Math::Vector2D position = GetPosition();
    shot->SetVisible(true);
    shot->SetPosition(position.x + kMuzzle * d.x, position.y + kMuzzle * d.y);
    shot->SetLifeTime(1.5f);
    shot->SetName(Core::String("bullet"));
    shot->Launch(1.5f, 8.0f, x, y, 10.0f);
    Orvane::Layer* layer = level != nullptr ? level->GetLayer(1) : nullptr;
    if (layer != nullptr && layer->AddGameObject(shot.Get(), false, nullptr))
        ++shotCount;
    if (level != nullptr)
        level->PlaySound(Core::String("TurretAttack"), true);
    fireTimer = 0.0f;
}

void Destroyable_Turret::OnStung(Orvane::GameObject*)
{
    life -= 5.0f;
    if (life > 0.0f)
        return;
    active = 0.0f;
    // Life keeps falling with every further sting, but the sound and the destroyed animation
    // happen only once.
    if (destroyed)
        return;
    if (level != nullptr)
        level->PlaySound(Core::String("TurretSpoil"), true);
    SetCurrentAnimationName(Core::String("TURRET_DESTROYED"), false);
    SetLoop(false);
    destroyed = true;
}

void Destroyable_Turret::SaveToFile(Core::File& file)
{
    Destroyable::SaveToFile(file);
    // The target list goes first as a count and then name–radius pairs. LoadFromFile reads every
    // field back in this same order.
    file.WriteUInt32(static_cast<uint32_t>(targets.size()));
    for (const WatchEntry& entry : targets) {
        Core::WriteString(file, entry.name);
        file.WriteFloat(entry.radius);
    }
    file.WriteFloat(life);
    SavedState::WritePlain(file, cone);
    SavedState::WriteId(file, leftLine.Get());
    SavedState::WriteId(file, rightLine.Get());
    file.WriteFloat(sweepDirection);
    file.WriteFloat(sweepStep);
    file.WriteFloat(range);
    file.WriteFloat(fireInterval);
    file.WriteFloat(fireTimer);
    file.WriteFloat(active);
    file.WriteBool(destroyed);
    file.WriteInt32(shotCount);
}

void Destroyable_Turret::LoadFromFile(Core::File& file)
{
    Destroyable::LoadFromFile(file);
    const uint32_t count = file.ReadUInt32();
    // Rejects a count whose entries, at 8 bytes or more each, could not fit in the remaining
    // bytes. The multiplication is done in 64 bits so it cannot overflow. On failure the rest of
    // the record stays unread.
    if (file.Failed() || static_cast<uint64_t>(count) * 8u > file.GetBytesLeft()) {
        file.MarkFailed();
        return;
    }
    targets.assign(count, WatchEntry {Core::String(), 0.0f});
    for (WatchEntry& entry : targets) {
        Core::ReadString(file, entry.name);
        entry.radius = file.ReadFloat();
    }
    life = file.ReadFloat();
    SavedState::ReadPlain(file, cone);
    // Only ids are kept here. The line objects may not have been read yet, so RelinkAfterLoad
    // resolves them once the level is loaded.
    loadedLeftLine = SavedState::ReadId(file);
    loadedRightLine = SavedState::ReadId(file);
    sweepDirection = file.ReadFloat();
    sweepStep = file.ReadFloat();
    range = file.ReadFloat();
    fireInterval = file.ReadFloat();
    fireTimer = file.ReadFloat();
    active = file.ReadFloat();
    destroyed = file.ReadBool();
    shotCount = file.ReadInt32();
}

void Destroyable_Turret::RelinkAfterLoad(GameLevel& owner)
{
    Destroyable::RelinkAfterLoad(owner);
    leftLine = owner.FindLoadedObject(loadedLeftLine);
    rightLine = owner.FindLoadedObject(loadedRightLine);
}
