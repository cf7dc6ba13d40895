/*
 * Fills the point's holding group with the subclass's bee count when it starts, and once active
 * keeps the group's target on the point each frame. The group and the active flag follow the
 * sprite record in a save, and RelinkAfterLoad sets the level pointer again.
 */
#include "game/Velmora_BeeSpawnPoint.h"

#include "game/Velmora_GameLevel.h"
#include "game/Velmora_SavedState.h"

Core::Object* BeeSpawnPoint::Clone()
{
    return new ("Velmora_BeeSpawnPoint", __LINE__) BeeSpawnPoint(*this);
}

void BeeSpawnPoint::OnStart()
{
    group.holding = true;
    group.SetTarget(GetPositionX(), GetPositionY());
    level = GameLevel::GetCurrent();
    // Without a current level no bees are spawned, though the group still holds at the point.
    if (level != nullptr)
        level->SpawnBees(&group, GetBeeCount(), Core::String("bee"), GetPositionX(), GetPositionY());
}

void BeeSpawnPoint::UpdateScript(float dt)
{
    if (!active)
        return;
    if (group.count < 1)
        OnEmpty();
    group.SetTarget(GetPositionX(), GetPositionY());
    OnFrame(dt);
}

void BeeSpawnPoint::SaveToFile(Core::File& file)
{
    Orvane::Sprite::SaveToFile(file);
    SavedState::WriteGroup(file, group);
    file.WriteBool(active);
}

void BeeSpawnPoint::LoadFromFile(Core::File& file)
{
    Orvane::Sprite::LoadFromFile(file);
    SavedState::ReadGroup(file, group);
    active = file.ReadBool();
}

void BeeSpawnPoint::RelinkAfterLoad(GameLevel& owner)
{
    level = &owner;
}
