/*
 * Runs each hive copy once per frame. While alive, the hive counts towards its spawn interval, has
 * the level breed bees into its own group when breeding is on, and takes damage from the
 * projectiles whose names it watches. At zero health it reports to the level, hides, renames
 * itself "DeadHively" and releases its group. From then on it only waits for that group to empty
 * and then destroys itself. OnStart and RelinkAfterLoad reattach it to a level, and SaveToFile and
 * LoadFromFile share one field order.
 */
#include "game/Velmora_HiveBlock.h"

#include "game/Velmora_GameLevel.h"
#include "game/Velmora_ObjectLookup.h"
#include "game/Velmora_Projectile.h"
#include "game/Velmora_SavedState.h"

HiveBlock::HiveBlock(const HiveBlock& other)
    : Orvane::Sprite(other), guardedName(other.guardedName), running(true), level(GameLevel::GetCurrent())
{
}

Core::Object* HiveBlock::Clone()
{
    return new ("Velmora_HiveBlock", __LINE__) HiveBlock(*this);
}

// The group's maximum follows the capacity here, and OnStart sets it from capacity again.
void HiveBlock::SetSpawnCounts(int32_t amount, int32_t newCapacity)
{
    spawnAmount = amount;
    capacity = newCapacity;
    group.maximum = newCapacity;
}

void HiveBlock::OnStart()
{
    radius = kRadius;
    health = kHealth;
    level = GameLevel::GetCurrent();
    spawnTimer = 0.0f;
    group.maximum = capacity;
    group.holding = true;
    group.released = false;
    group.gatherable = true;
    // Held bees gather on the hive's own position.
    group.SetTarget(GetPositionX(), GetPositionY());
}

void HiveBlock::UpdateScript(float dt)
{
    if (!running)
        return;
    if (!alive) {
        // Dead (or never founded): gone once its last bee has strayed or died.
        if (group.count <= 0)
            Destroy();
        return;
    }
    spawnTimer += dt;
    // With the default 10-second interval and dt 0.5, the 20th update spawns. The timer then
    // restarts at 0, even when breeding is off, and any time past the interval is dropped.
    if (spawnTimer >= spawnInterval) {
        // The breeding always clones "MasterBee", whatever master name the level set; the
        // group's maximum caps the hive.
        if (breeding && level != nullptr)
            level->SpawnBees(&group, spawnAmount, Core::String("MasterBee"), GetPositionX(), GetPositionY());
        spawnTimer = 0.0f;
    }
    if (!projectileNames.empty())
        TakeProjectileHits();
}

void HiveBlock::TakeProjectileHits()
{
    std::vector<Projectile*> projectiles;
    for (const Core::String& name : projectileNames) {
        CollectObjectsByName<Projectile>(name, projectiles);
        for (Projectile* projectile : projectiles) {
            // The hit test uses the constant kRadius, not the saved radius field.
            if (!projectile->HitTest(GetPositionX(), GetPositionY(), kRadius))
                continue;
            health -= projectile->GetDamage();
            projectile->OnHit(GetPositionX(), GetPositionY());
        }
    }
    if (health > 0)
        return;
    level = GameLevel::GetCurrent();
    if (level != nullptr)
        level->OnHiveDestroyed(this);
    // Once alive is false, UpdateScript returns before reaching this method, so OnHiveDestroyed
    // runs once per hive.
    alive = false;
    SetVisible(false);
    SetName(Core::String("DeadHively"));
    group.released = true;
}

// The group's setting is the hive's start's; its count is the level's (it counts the bees).
void HiveBlock::SaveToFile(Core::File& file)
{
    Orvane::Sprite::SaveToFile(file);
    Core::WriteString(file, guardedName);
    file.WriteInt32(health);
    file.WriteFloat(radius);
    file.WriteInt32(spawnAmount);
    file.WriteFloat(spawnInterval);
    Core::WriteString(file, masterName);
    file.WriteBool(breeding);
    file.WriteFloat(spawnTimer);
    file.WriteBool(alive);
    SavedState::WriteGroup(file, group);
    file.WriteInt32(capacity);
    file.WriteBool(running);
    SavedState::WriteNames(file, projectileNames);
}

void HiveBlock::LoadFromFile(Core::File& file)
{
    // Fields are read in exactly the order SaveToFile writes them; changing one side alone
    // misreads every later field.
    Orvane::Sprite::LoadFromFile(file);
    Core::ReadString(file, guardedName);
    health = file.ReadInt32();
    radius = file.ReadFloat();
    spawnAmount = file.ReadInt32();
    spawnInterval = file.ReadFloat();
    Core::ReadString(file, masterName);
    breeding = file.ReadBool();
    spawnTimer = file.ReadFloat();
    alive = file.ReadBool();
    SavedState::ReadGroup(file, group);
    capacity = file.ReadInt32();
    running = file.ReadBool();
    SavedState::ReadNames(file, projectileNames);
}

void HiveBlock::RelinkAfterLoad(GameLevel& owner)
{
    // level is not saved, so a loaded hive gets it back here.
    level = &owner;
}
