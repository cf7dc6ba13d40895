/*
 * Steers one bee each update in one of four modes, chosen from its group and flags: held at a
 * spawn point, straying to where its holder left it, dispatched to hunt around a home spot, or
 * flying with the swarm by following, scattering or attacking. Each rule adds a weighted turn to
 * the SteeringMotion heading. MoveStep then moves the bee, copies its place to the sprite and
 * tells the level's BeeNeighbours, which Separate reads. Health falling below zero turns it into a
 * fading dead bee. Saving writes the targets and the group as identifiers, which RelinkAfterLoad
 * resolves against the loaded level.
 */
#include "game/Velmora_BoidBee.h"

#include <vector>

#include "game/Internal_SteerClear.h"
#include "game/Velmora_BoidBeeGroup.h"
#include "game/Velmora_Destroyable.h"
#include "game/Velmora_GameLevel.h"
#include "game/Velmora_MyGame.h"
#include "game/Velmora_ObjectLookup.h"
#include "game/Velmora_SavedState.h"

namespace {
const char* const kBoidBeeSource = "Velmora_BoidBee";

// Animations of the bee sprite.
const char* const kSwarmLook = "Bees";
const char* const kHeldLook = "Red_Bee";
const char* const kDamageLook = "BEEDMG";
const char* const kDeadLook = "DEAD_BEE";

// Steering weights: how far one rule turns the heading in one update.
constexpr float kSeekWeight = 0.12f;
constexpr float kAlignWeight = 0.12f;
constexpr float kSeparateWeight = 0.25f;
constexpr float kAttackSeekWeight = 0.25f;
constexpr float kStingRecoilWeight = 1.0f;
constexpr float kBeeDodgeWeight = 0.35f;
constexpr float kWallFleeWeight = 0.65f;
constexpr float kWallAvoidWeight = 0.22f;
// An attacking bee flies a quarter faster.
constexpr float kAttackSpeedFactor = 1.25f;
// Blocked cells are looked at within one cell diagonal (64 * sqrt 2).
constexpr float kCellDiagonal = 90.50967f;
constexpr float kFadeSeconds = 5.0f;
constexpr float kFadeStep = 0.01f;
constexpr int32_t kStingDamage = 5;

float BeeSquaredDistance(float ax, float ay, float bx, float by)
{
    const float dx = ax - bx;
    const float dy = ay - by;
    return dx * dx + dy * dy;
}
} // namespace

// Copies only the sprite, the level, the straying flag and the group pointer; OnStart sets the
// steering, health and timers again.
BoidBee::BoidBee(const BoidBee& other)
    : Orvane::Sprite(other), level(other.level), straying(other.straying), spawnGroup(other.spawnGroup)
{
}

Core::Object* BoidBee::Clone()
{
    return new (kBoidBeeSource, __LINE__) BoidBee(*this);
}

void BoidBee::OnStart()
{
    // Steering starts at the sprite's place and is turned toward (400, 300) with weight 0.09 until
    // a mode seeks its own target.
    steering = SteeringMotion(GetPositionX(), GetPositionY(), kRadius, kSlowingRadius);
    steering.SeekTo(400.0f, 300.0f, 0.09f);
    speed = 7.5f;
    health = 600;
    attackRange = 150.0f;
    dispatched = false;
    dead = false;
    flashDuration = 0.2f;
    flashTimer = 0.2f;
    deathTimer = 0.0f;
    homeX = GetPositionX();
    homeY = GetPositionY();
    // Its flock mates may already keep its place from before it started.
    if (level != nullptr)
        level->beeNeighbours.Moved(this);
}

void BoidBee::AddAvoidEntry(const Core::String& name, float radius)
{
    avoidList.push_back(AvoidEntry {name, radius});
}

void BoidBee::AddEnemyName(const Core::String& name)
{
    enemyNames.push_back(name);
}

void BoidBee::AddPowerName(const Core::String& name)
{
    powerNames.push_back(name);
}

void BoidBee::AddProjectileName(const Core::String& name)
{
    projectileNames.push_back(name);
}

void BoidBee::TakeSting(Orvane::GameObject*)
{
    // Each sting takes 5 health. From the starting 600, the 120th sting leaves exactly 0 and the
    // 121st leaves -5, which is the first value CheckDeath accepts.
    health -= kStingDamage;
    SetCurrentAnimationName(Core::String(kDamageLook));
}

void BoidBee::SendHome(float x, float y)
{
    // The dispatched mode hunts around (x, y) until TryRecall clears the flag.
    dispatched = true;
    homeX = x;
    homeY = y;
}

void BoidBee::UpdateScript(float dt)
{
    // A bee with no group or no level does nothing, not even fade once dead.
    if (spawnGroup == nullptr || level == nullptr)
        return;
    MyGame* game = MyGame::GetInstance();
    if (game == nullptr || !game->IsNotPaused() || level->cameraPanning)
        return;

    // The fade lowers opacity by 0.01 each update and destroys the bee after 5 seconds of update
    // time.
    if (dead) {
        deathTimer += dt;
        if (deathTimer >= kFadeSeconds)
            Destroy();
        else
            SetOpacity(GetOpacity() - kFadeStep);
        return;
    }

    // The modes are tried in this order, so a held bee ignores straying and dispatched, and a
    // straying bee ignores dispatched.
    if (spawnGroup->holding) {
        SetCurrentAnimationName(Core::String(kHeldLook));
        TrySwitchGroup();
        // The group may be the swarm now.
        Follow(spawnGroup->targetX, spawnGroup->targetY);
        CheckDeath();
        ShowFlight(dt, kHeldLook);
    } else if (straying) {
        SetCurrentAnimationName(Core::String(kHeldLook));
        TryRejoin();
        Follow(homeX, homeY);
        CheckDeath();
        ShowFlight(dt, kHeldLook);
    } else if (dispatched) {
        SetCurrentAnimationName(Core::String(kHeldLook));
        TryRecall();
        Hunt(homeX, homeY, true);
        CheckDeath();
        ShowFlight(dt, kHeldLook);
    } else {
        homeX = spawnGroup->targetX;
        homeY = spawnGroup->targetY;
        SetCurrentAnimationName(Core::String(kSwarmLook));
        if (spawnGroup->scatter) {
            Scatter(spawnGroup->targetX, spawnGroup->targetY);
            CheckDeath();
            ShowFlight(dt, kSwarmLook);
        } else if (!spawnGroup->follow && spawnGroup->attack) {
            // A swarm attack passes fullStep false, so its seek slows near the target, while a
            // dispatched hunt does not slow.
            Hunt(spawnGroup->targetX, spawnGroup->targetY, false);
            ShowFlight(dt, kSwarmLook);
            CheckDeath();
        } else {
            Follow(spawnGroup->targetX, spawnGroup->targetY);
            ShowFlight(dt, kSwarmLook);
            CheckDeath();
        }
    }
}

void BoidBee::ShowFlight(float dt, const char* animation)
{
    // A bee that died in this update keeps its dead look.
    if (dead)
        return;
    // A hit resets flashTimer to 0, so the damage look shows for flashDuration seconds (0.2 at
    // start) while the timer climbs back and is clamped to it.
    if (flashTimer < flashDuration) {
        flashTimer += dt;
        if (flashTimer > flashDuration)
            flashTimer = flashDuration;
        SetCurrentAnimationName(Core::String(kDamageLook));
    } else {
        SetCurrentAnimationName(Core::String(animation));
    }
}

void BoidBee::Follow(float x, float y)
{
    SeekAndFlock(x, y, true);
}

void BoidBee::SeekAndFlock(float x, float y, bool slowing)
{
    // Seek, align and separate weigh 0.12, 0.12 and 0.25, so one close neighbour turns the heading
    // about twice as much as the target does; the move comes last with the sum.
    steering.SeekTo(x, y, kSeekWeight);
    AlignWithGroup(kAlignWeight);
    Separate();
    DodgeProjectiles();
    AvoidListed();
    AvoidGrid();
    MoveStep(speed, slowing);
}

void BoidBee::Scatter(float x, float y)
{
    // Scatter flees the swarm's target instead of seeking it, adds no alignment, and never slows.
    steering.FleeFrom(x, y, kSeekWeight);
    Separate();
    DodgeProjectiles();
    AvoidListed();
    AvoidGrid();
    MoveStep(speed, false);
}

void BoidBee::Hunt(float x, float y, bool fullStep)
{
    ChooseTargets();
    if (powerTarget != nullptr) {
        // A generator is attacked only while the pointer lies on it.
        const float r = powerTarget->GetHitRadius();
        // The test uses the group's target, the pointer, and not the bee's place; the generator
        // was already chosen within attack range of the bee.
        const float d2 = BeeSquaredDistance(spawnGroup->targetX, spawnGroup->targetY, powerTarget->GetPositionX(),
                                            powerTarget->GetPositionY());
        // The test is strict: with hit radius 20 and the pointer 20 away, 400 > 400 fails and the
        // generator is not attacked.
        if (r * r > d2) {
            Attack(powerTarget);
            return;
        }
    }
    // A generator in reach without the pointer on it falls through to the nearest enemy.
    if (enemyTarget != nullptr) {
        Attack(enemyTarget);
        return;
    }
    // Nothing to attack: fly to (x, y) with the flock, slowing only when fullStep is false.
    SeekAndFlock(x, y, !fullStep);
}

void BoidBee::Attack(Destroyable* target)
{
    const float tx = target->GetPositionX();
    const float ty = target->GetPositionY();
    const float reach = target->GetHitRadius() + steering.radius;
    // The bee touches when the centres lie within the target's hit radius plus the bee's radius,
    // with equality counting.
    if (reach * reach >= BeeSquaredDistance(steering.positionX, steering.positionY, tx, ty)) {
        AlignWithGroup(kAlignWeight);
        Separate();
        DodgeProjectiles();
        // Sting and bounce off, to come back for the next sting.
        steering.FleeFrom(tx, ty, kStingRecoilWeight);
        AvoidGrid();
        // A sting lands in every update in which the bee touches.
        target->TakeSting(this);
    } else {
        steering.SeekTo(tx, ty, kAttackSeekWeight);
        Separate();
        DodgeProjectiles();
        AvoidGrid();
    }
    // An attack always moves without slowing, at 9.375 with the starting speed of 7.5.
    MoveStep(speed * kAttackSpeedFactor, false);
}

namespace {
// The nearest destroyable of these names that may be targeted and lies within its hit radius
// plus `range` of (x, y); null when none.
Destroyable* NearestInReach(const std::vector<Core::String>& names, float x, float y, float range)
{
    Destroyable* nearest = nullptr;
    float nearestSquared = 0.0f;
    for (const Core::String& name : names) {
        for (Destroyable* candidate : ObjectsByName<Destroyable>(name)) {
            if (candidate->IsNotTargetable())
                continue;
            const float reach = candidate->GetHitRadius() + range;
            const float d2 = BeeSquaredDistance(x, y, candidate->GetPositionX(), candidate->GetPositionY());
            // Reach includes the candidate's hit radius, so a hit radius of 50 and a range of 150
            // find a target up to 200 away.
            if (d2 > reach * reach)
                continue;
            // The comparison is strict, so on a tie the first one found stays, in the order of the
            // names and then the look-up's list.
            if (nearest == nullptr || d2 < nearestSquared) {
                nearest = candidate;
                nearestSquared = d2;
            }
        }
    }
    return nearest;
}
} // namespace

void BoidBee::ChooseTargets()
{
    // Both targets are chosen afresh in each hunt from the bee's own place, so one that left reach
    // becomes null again.
    enemyTarget = NearestInReach(enemyNames, steering.positionX, steering.positionY, attackRange);
    powerTarget = NearestInReach(powerNames, steering.positionX, steering.positionY, attackRange);
}

void BoidBee::AlignWithGroup(float factor)
{
    if (spawnGroup != nullptr)
        steering.AddForce(spawnGroup->meanHeading.x, spawnGroup->meanHeading.y, factor);
}

void BoidBee::Separate()
{
    // Bees are listed by name, so a dead bee, renamed DeadBee, no longer pushes its former mates.
    const std::vector<BoidBee*>& bees = ObjectsByName<BoidBee>(GetName());
    // A lone bee has nothing to part from.
    if (bees.size() < 2)
        return;
    // Only the bees that push, in the list's order: a push turns the heading and moves no
    // bee, so the pushes add up exactly as a walk over the whole list adds them.
    static std::vector<float> places;
    // The level's buckets give the same places as the loop below; the loop serves a bee that has
    // no level.
    if (level != nullptr) {
        level->beeNeighbours.PushingPlaces(*this, bees, places);
    } else {
        places.clear();
        // The reach is uneven: a bee of radius 10 is pushed by one of radius 4 within 24, while
        // that one is pushed back only within 18.
        for (const BoidBee* other : bees) {
            const float ox = other->steering.positionX;
            const float oy = other->steering.positionY;
            // Two bees on the very same spot have no direction to part in.
            if (other != this && !(ox == steering.positionX && oy == steering.positionY) &&
                steering.IsWithinDistance(ox, oy, 2.0f * steering.radius + other->steering.radius)) {
                places.push_back(ox);
                places.push_back(oy);
            }
        }
    }
    // Places come in (x, y) pairs; the i + 1 bound skips a trailing odd value.
    for (size_t i = 0; i + 1 < places.size(); i += 2)
        steering.FleeFrom(places[i], places[i + 1], kSeparateWeight);
}

void BoidBee::DodgeProjectiles()
{
    int32_t hits = 0;
    // TakeProjectiles returns the damage taken and counts the hits, and any hit restarts the
    // damage flash.
    health -= TakeProjectiles(steering, steering.positionX, steering.positionY, projectileNames, hits);
    if (hits > 0)
        flashTimer = 0.0f;
}

void BoidBee::AvoidListed()
{
    // Each listed name is steered around within its own radius, all with the same weight of 0.35.
    for (const AvoidEntry& entry : avoidList)
        SteerAroundObjects(steering, entry.name, entry.radius, kBeeDodgeWeight);
}

void BoidBee::AvoidGrid()
{
    // Blocked cells are fled within one cell diagonal; without a level there are no walls.
    if (level != nullptr)
        SteerClearOfWalls(*level, steering,
                          WallSteering {kCellDiagonal, kWallFleeWeight, 12.0f, 2.0f, kWallAvoidWeight});
}

void BoidBee::MoveStep(float step, bool slowing)
{
    if (slowing)
        steering.MoveSlowing(step);
    else
        steering.Move(step);
    // The turn's matrix would be overwritten at once by the move's, and nothing in between
    // reads it: build the node's matrix once, from the new angle and position together.
    const bool transform = IsTransformEnabled();
    SetTransformEnabled(false);
    // The heading is taken from the old sprite place to the new steering place, so this must come
    // before SetPosition.
    SetDirection(steering.positionX - GetPositionX(), steering.positionY - GetPositionY());
    SetTransformEnabled(transform);
    SetPosition(steering.positionX, steering.positionY);
    // The move must reach the neighbour buckets, or mates would separate from a stale place.
    if (level != nullptr)
        level->beeNeighbours.Moved(this);
}

void BoidBee::CheckDeath()
{
    // Health must be below zero, so exactly 0 still lives, and a bee already dead is not killed
    // twice.
    if (!(health < 0) || dead)
        return;
    // Only the group that counted the bee loses it: a straying bee was never counted.
    if (counted && spawnGroup != nullptr)
        spawnGroup->RemoveBee(this);
    counted = false;
    // The new name takes the body out of its flock's list, so no mate separates from it and no
    // group look-up finds it.
    SetName(Core::String("DeadBee"));
    SetCurrentAnimationName(Core::String(kDeadLook));
    SetLoop(false);
    // The level is never null here, because UpdateScript returns early without one.
    level->OnBeeDied(this);
    dead = true;
}

void BoidBee::JoinSwarm()
{
    // The bee leaves the group that counted it before it joins, so it is never counted twice.
    if (counted && spawnGroup != nullptr)
        spawnGroup->RemoveBee(this);
    spawnGroup = swarm;
    // Every caller checks first that there is a swarm.
    swarm->AddBee(this);
    counted = true;
    straying = false;
}

void BoidBee::TrySwitchGroup()
{
    BoidBeeGroup* holder = spawnGroup;
    // Until the holder releases its bees, or while there is no swarm, a bee joins only from a
    // gatherable holder when the swarm is gathering, has room and lies within pick-up reach.
    if (!holder->released || swarm == nullptr) {
        if (holder->gatherable && swarm != nullptr && swarm->count < swarm->maximum && swarm->gathering &&
            steering.IsWithinDistance(swarm->targetX, swarm->targetY, kPickUpRadius))
            JoinSwarm();
        return;
    }
    // Once released, a bee strays if its holder is gatherable or the swarm is full.
    if (holder->gatherable || swarm->count >= swarm->maximum) {
        // Left without a hive: hover where the hive held it until the pointer collects it.
        straying = true;
        if (counted)
            holder->RemoveBee(this);
        counted = false;
        homeX = holder->targetX;
        homeY = holder->targetY;
        // The group becomes the swarm although the swarm does not count the bee; it is counted
        // only through JoinSwarm.
        spawnGroup = swarm;
        return;
    }
    // Released from a holder that is not gatherable, into a swarm with room: the bee joins at
    // once.
    JoinSwarm();
}

void BoidBee::TryRejoin()
{
    // A straying bee rejoins only when the swarm's target is within pick-up reach and the swarm
    // has room.
    if (swarm != nullptr && steering.IsWithinDistance(swarm->targetX, swarm->targetY, kPickUpRadius) &&
        swarm->count < swarm->maximum)
        JoinSwarm();
}

void BoidBee::TryRecall()
{
    if (swarm == nullptr)
        return;
    // A recall ends every dispatch, while a gathering swarm ends only those of bees within pick-up
    // reach.
    if (swarm->recall || (swarm->gathering && steering.IsWithinDistance(swarm->targetX, swarm->targetY, kPickUpRadius)))
        dispatched = false;
}

void BoidBee::SaveToFile(Core::File& file)
{
    Orvane::Sprite::SaveToFile(file);
    SavedState::WritePlain(file, steering);
    file.WriteFloat(speed);
    file.WriteFloat(attackRange);
    file.WriteBool(dispatched);
    file.WriteFloat(homeX);
    file.WriteFloat(homeY);
    file.WriteInt32(health);
    // The targets of the last hunt; one the level has destroyed since is no target.
    const bool enemyHeld = level != nullptr && level->HoldsObject(enemyTarget);
    const bool powerHeld = level != nullptr && level->HoldsObject(powerTarget);
    SavedState::WriteId(file, enemyHeld ? enemyTarget : nullptr);
    SavedState::WriteId(file, powerHeld ? powerTarget : nullptr);
    file.WriteBool(straying);
    file.WriteFloat(deathTimer);
    file.WriteFloat(flashDuration);
    file.WriteFloat(flashTimer);
    // The count comes before the entries, so LoadFromFile can check it against the bytes left.
    file.WriteUInt32(static_cast<uint32_t>(avoidList.size()));
    for (const AvoidEntry& entry : avoidList) {
        Core::WriteString(file, entry.name);
        file.WriteFloat(entry.radius);
    }
    SavedState::WriteNames(file, enemyNames);
    SavedState::WriteNames(file, powerNames);
    SavedState::WriteNames(file, projectileNames);
    // The group: none, the level's swarm, or the holding group of the object named.
    uint32_t owner = SavedState::kNoObject;
    // With no level the kind is 0, and LoadFromFile rejects kinds outside 0 to 2.
    const int32_t kind = level != nullptr ? level->DescribeGroup(spawnGroup, owner) : 0;
    file.WriteInt32(kind);
    file.WriteUInt32(owner);
    file.WriteBool(swarm != nullptr);
    file.WriteBool(dead);
    file.WriteBool(counted);
}

void BoidBee::LoadFromFile(Core::File& file)
{
    Orvane::Sprite::LoadFromFile(file);
    SavedState::ReadPlain(file, steering);
    speed = file.ReadFloat();
    attackRange = file.ReadFloat();
    dispatched = file.ReadBool();
    homeX = file.ReadFloat();
    homeY = file.ReadFloat();
    health = file.ReadInt32();
    // Targets stay as identifiers until RelinkAfterLoad finds them in the loaded level.
    loadedEnemyTarget = SavedState::ReadId(file);
    loadedPowerTarget = SavedState::ReadId(file);
    straying = file.ReadBool();
    deathTimer = file.ReadFloat();
    flashDuration = file.ReadFloat();
    flashTimer = file.ReadFloat();
    const uint32_t avoidCount = file.ReadUInt32();
    // Counting 8 bytes for each entry, a count of 1000 needs 8000 bytes left; a larger count marks
    // the file failed before anything is allocated.
    if (file.Failed() || static_cast<uint64_t>(avoidCount) * 8u > file.GetBytesLeft()) {
        file.MarkFailed();
        return;
    }
    avoidList.assign(avoidCount, AvoidEntry {Core::String(), 0.0f});
    for (AvoidEntry& entry : avoidList) {
        Core::ReadString(file, entry.name);
        entry.radius = file.ReadFloat();
    }
    SavedState::ReadNames(file, enemyNames);
    SavedState::ReadNames(file, powerNames);
    SavedState::ReadNames(file, projectileNames);
    loadedGroupKind = file.ReadInt32();
    loadedGroupOwner = file.ReadUInt32();
    loadedInSwarm = file.ReadBool();
    dead = file.ReadBool();
    counted = file.ReadBool();
    // The kind is checked only after the whole record is read, and only when no earlier read
    // failed.
    if (!file.Failed() && (loadedGroupKind < 0 || loadedGroupKind > 2))
        file.MarkFailed();
}

// Every link the record named by identifier is found again in the level read back.
void BoidBee::RelinkAfterLoad(GameLevel& owner)
{
    level = &owner;
    swarm = loadedInSwarm ? &owner.swarm : nullptr;
    // The saved kind and owner pick the group, either the swarm or a holder, again.
    spawnGroup = owner.FindGroup(loadedGroupKind, loadedGroupOwner);
    // The cast gives null when the object found is not a Destroyable, so a wrong identifier leaves
    // no target.
    enemyTarget = dynamic_cast<Destroyable*>(owner.FindLoadedObject(loadedEnemyTarget));
    powerTarget = dynamic_cast<Destroyable*>(owner.FindLoadedObject(loadedPowerTarget));
}
