// GameLevel's services for the opposition and the queen: guards on patrol routes and their
// respawn, generators' targets, dead guards, hives and the queen.
#include "game/Velmora_GameLevel.h"

void GameLevel::SetUpHive(HiveBlock*) {}

void GameLevel::OnHiveDestroyed(HiveBlock*) {}

void GameLevel::SetUpDestroyable(Destroyable*) {}

void GameLevel::SetUpQueen(QueenBoid*) {}

void GameLevel::RemoveQueen(QueenBoid*) {}

void GameLevel::SpawnHive(const Math::Vector2D&) {}

void GameLevel::SpawnQueen(float, float, const Core::String&, const Core::String&) {}

void GameLevel::SpawnPatrolGuards() {}

void GameLevel::AssignPatrolRoute(DestroyableGuard*, int32_t) {}

void GameLevel::RespawnGuard(float, float) {}

void GameLevel::LinkPowerTargets() {}

void GameLevel::UpdateEnemies() {}
