#include "game/Velmora_BeeSpawnPoint.h"

#include "game/Velmora_GameLevel.h"
#include "game/Velmora_MyGame.h"

namespace {
// The running game's level, when it is a playing level.
GameLevel* CurrentGameLevel()
{
    MyGame* game = MyGame::GetInstance();
    return game != nullptr ? dynamic_cast<GameLevel*>(game->GetCurrentLevel()) : nullptr;
}
} // namespace

Core::Object* BeeSpawnPoint::Clone() { return new ("Velmora_BeeSpawnPoint", __LINE__) BeeSpawnPoint(*this); }

void BeeSpawnPoint::OnStart()
{
    group.holding = true;
    group.SetTarget(GetPositionX(), GetPositionY());
    level = CurrentGameLevel();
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
