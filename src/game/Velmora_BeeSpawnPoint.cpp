#include "game/Velmora_BeeSpawnPoint.h"

#include "game/Velmora_GameLevel.h"

Core::Object* BeeSpawnPoint::Clone()
{
    return new ("Velmora_BeeSpawnPoint", __LINE__) BeeSpawnPoint(*this);
}

void BeeSpawnPoint::OnStart()
{
    group.holding = true;
    group.SetTarget(GetPositionX(), GetPositionY());
    level = GameLevel::GetCurrent();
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

void BeeSpawnPoint::RelinkAfterLoad(GameLevel& owner)
{
    level = &owner;
    group.holding = true;
    group.SetTarget(GetPositionX(), GetPositionY());
}
