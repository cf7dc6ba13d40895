// GameLevel's services for the opposition and the queen: guards on patrol routes and their
// respawn, generators' targets, dead guards, hives and the queen.
#include "game/Velmora_GameLevel.h"

#include <algorithm>
#include <vector>

#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Random.h"
#include "framework/Orvane_Sprite.h"
#include "game/Velmora_Destroyable.h"
#include "game/Velmora_DestroyableGuard.h"
#include "game/Velmora_DestroyablePower.h"
#include "game/Velmora_HiveBlock.h"
#include "game/Velmora_HudEffects.h"
#include "game/Velmora_ObjectLookup.h"
#include "game/Velmora_QueenBoid.h"

namespace {
// A copy of the master, or null when there is no master or it cannot be copied.
template <class T> Core::RefPtr<T> CopyOf(T* master)
{
    // Returns an empty pointer for a null master, and also when Clone's result is not a T, because
    // the dynamic_cast then yields null; every caller tests the result before use.
    if (master == nullptr)
        return Core::RefPtr<T>();
    return Core::RefPtr<T>(dynamic_cast<T*>(master->Clone()));
}

// Every object this file spawns goes to layer 1; when the level has no such layer, the object is
// added to no layer.
void AddToPlayLayer(GameLevel& level, Orvane::GameObject* object)
{
    if (Orvane::Layer* layer = level.GetLayer(1))
        layer->AddGameObject(object);
}

void DestroyIfAny(Orvane::GameObject* object)
{
    if (object != nullptr)
        object->Destroy();
}

void HideIfAny(Orvane::GameObject* object)
{
    if (object != nullptr)
        object->SetVisible(false);
}
} // namespace

void GameLevel::SetUpHive(HiveBlock* hive)
{
    if (hive == nullptr)
        return;
    // HiveBlock::TakeProjectileHits checks projectiles by these names. The names are appended, and
    // they must be added after copying, because a copied hive starts with an empty list.
    hive->AddTargetName(Core::String("fireball"));
    hive->AddTargetName(Core::String("bullet"));
}

void GameLevel::OnHiveDestroyed(HiveBlock* hive)
{
    if (hive == nullptr)
        return;
    QueenBoid* queen = FindObjectByName<QueenBoid>(Core::String("queen"));
    Orvane::Sprite* master = FindObjectByName<Orvane::Sprite>(Core::String("MasterSpawn"));
    // The dead hive stays (hidden) until its last bee has left its group: its bees still point
    // at that group. It removes itself then.
    const Math::Vector2D at = hive->GetPosition();
    // The new "spawn" site is a copy of "MasterSpawn" placed where the dead hive stood. It is in
    // the play layer before the queen is told to head for a spawn; with no master, only the
    // queen's order runs.
    if (Core::RefPtr<Orvane::Sprite> site = CopyOf(master)) {
        site->SetVisible(true);
        site->SetName(Core::String("spawn"));
        site->SetPositionX(at.x);
        site->SetPositionY(at.y);
        AddToPlayLayer(*this, site.Get());
    }
    if (queen != nullptr)
        queen->HeadForNearestSpawn();
}

void GameLevel::SetUpDestroyable(Destroyable* destroyable)
{
    if (destroyable != nullptr)
        destroyable->AddContactEntry(Core::String("bee"), 8.0f);
}

// Does nothing; SpawnQueen still calls it once the queen is in the play layer.
void GameLevel::SetUpQueen(QueenBoid*) { }

void GameLevel::RemoveQueen(QueenBoid* queen)
{
    if (queen != nullptr)
        queen->Destroy();
}

void GameLevel::SpawnHive(const Math::Vector2D& point)
{
    Core::RefPtr<HiveBlock> hive = CopyOf(FindObjectByName<HiveBlock>(Core::String("MasterHive")));
    if (hive.Get() == nullptr)
        return;
    hive->SetName(Core::String("hive"));
    hive->SetPosition(point);
    hive->SetVisible(true);
    // Needed because a copy starts with alive false, and HiveBlock::UpdateScript destroys a
    // non-alive hive whose group is empty, so the new hive would remove itself on its first
    // update.
    hive->SetAlive(true);
    SetUpHive(hive.Get());
    AddToPlayLayer(*this, hive.Get());
}

void GameLevel::SpawnQueen(float x, float y, const Core::String& newName, const Core::String& masterName)
{
    // masterName picks the object to clone; if no object has that name, nothing is spawned.
    Core::RefPtr<QueenBoid> queen = CopyOf(FindObjectByName<QueenBoid>(masterName));
    if (queen.Get() == nullptr)
        return;
    queen->SetName(newName);
    queen->SetPosition(x, y);
    queen->SetVisible(true);
    AddToPlayLayer(*this, queen.Get());
    SetUpQueen(queen.Get());
}

void GameLevel::SpawnPatrolGuards()
{
    DestroyableGuard* master = FindObjectByName<DestroyableGuard>(Core::String("MasterEnemy"));
    std::vector<Orvane::GameObject*> patrols;
    GetGameObjectsByName(Core::String("patrol"), patrols);
    // Guard i walks the route that begins at the i-th "patrol" object, whether or not the
    // guards before it could be made.
    for (size_t i = 0; i < patrols.size(); ++i) {
        Core::RefPtr<DestroyableGuard> guard = CopyOf(master);
        if (guard.Get() == nullptr)
            continue;
        guard->SetName(Core::String("enemy"));
        guard->SetPosition(patrols[i]->GetPosition());
        // Kept on the guard so that UpdateEnemies can put route i back in freePatrolRoutes once
        // the guard has faded out.
        guard->SetPatrolIndex(static_cast<int32_t>(i));
        AssignPatrolRoute(guard.Get(), static_cast<int32_t>(i));
        AddToPlayLayer(*this, guard.Get());
    }
}

void GameLevel::AssignPatrolRoute(DestroyableGuard* guard, int32_t route)
{
    if (guard == nullptr || patrolPoints.empty() || patrolPointRoutes.empty())
        return;
    // -1 means any route, drawn with RandomInt(0, patrolRouteCount - 1).
    if (route == -1)
        route = Orvane::RandomInt(0, patrolRouteCount - 1);
    // The two lists run in parallel: entry i of patrolPointRoutes is the route of point i, and the
    // shorter length bounds the scan. With routes {0, 1, 0} and route 0, points 0 and 2 are added
    // in that order; a route with no entry adds nothing.
    const size_t count = std::min(patrolPoints.size(), patrolPointRoutes.size());
    for (size_t i = 0; i < count; ++i)
        if (patrolPointRoutes[i] == route)
            guard->AddPatrolPoint(patrolPoints[i]);
}

void GameLevel::RespawnGuard(float dt, float interval)
{
    DestroyableGuard* master = FindObjectByName<DestroyableGuard>(Core::String("MasterEnemy"));
    if (respawnPoints.empty())
        return;
    // The timer must exceed the interval. With interval 5 and dt 1 it climbs from 0 to 6 over six
    // calls, and the seventh call spawns.
    if (respawnTimer <= interval) {
        respawnTimer += dt;
        return;
    }
    const int32_t point = Orvane::RandomInt(0, respawnPointCount - 1);
    int32_t route = -1;
    // Routes freed by faded guards are reused oldest first; when none are free, the guard gets a
    // random route.
    if (!freePatrolRoutes.empty()) {
        route = freePatrolRoutes.front();
        freePatrolRoutes.pop_front();
    }
    Core::RefPtr<DestroyableGuard> guard = CopyOf(master);
    // respawnPointCount may differ from the list's size, so the drawn index is checked before use.
    if (guard.Get() != nullptr && point >= 0 && static_cast<size_t>(point) < respawnPoints.size()) {
        guard->SetName(Core::String("enemy"));
        guard->SetPosition(respawnPoints[static_cast<size_t>(point)]);
        AssignPatrolRoute(guard.Get(), route);
        AddToPlayLayer(*this, guard.Get());
    }
    // The timer restarts whether or not a guard was made.
    respawnTimer = 0.0f;
}

void GameLevel::LinkPowerTargets()
{
    std::vector<Orvane::GameObject*> generators;
    GetGameObjectsByName(Core::String("power"), generators);
    for (Orvane::GameObject* object : generators) {
        DestroyablePower* generator = dynamic_cast<DestroyablePower*>(object);
        if (generator == nullptr)
            continue;
        // A child that has removed itself may still stand in the list for a frame.
        Orvane::GameObject* door = nullptr;
        uint32_t children = 0;
        for (uint32_t i = 0; i < generator->GetMountsCount(); ++i) {
            Orvane::GameObject* child = generator->GetMount(i);
            if (child == nullptr || child->IsDestroyed() || child->IsDestroyRequested())
                continue;
            door = child;
            ++children;
        }
        // A generator takes a target only when exactly one live mount remains; with none or
        // several, its target name stays as it was.
        if (children == 1)
            generator->SetTargetName(door->GetName());
    }
}

void GameLevel::UpdateEnemies()
{
    std::vector<Orvane::GameObject*> objects;
    GetGameObjectsByName(Core::String("enemy"), objects);
    // enemyCount is refreshed from the objects named "enemy" on every call, before the early
    // return.
    enemyCount = static_cast<int32_t>(objects.size());
    // Dead guards fade only while a live guard remains.
    if (enemyCount == 0)
        return;
    GetGameObjectsByName(Core::String("dead"), objects);
    for (Orvane::GameObject* object : objects) {
        DestroyableGuard* guard = dynamic_cast<DestroyableGuard*>(object);
        if (guard == nullptr || !guard->IsDead())
            continue;
        HideIfAny(guard->GetFieldOfView());
        HideIfAny(guard->GetSign());
        HideIfAny(guard->GetSpark());
        // Opacity drops 0.01 per call, so a guard at 1.0 takes about 100 calls to fade. Its view,
        // sign and spark are hidden from the first call.
        guard->SetOpacity(guard->GetOpacity() - 0.01f);
        // The destroy checks keep a guard whose removal is pending from being handled again, which
        // would push its route onto freePatrolRoutes twice.
        if (guard->GetOpacity() > 0.0f || guard->IsDestroyed() || guard->IsDestroyRequested())
            continue;
        DestroyIfAny(guard->GetFieldOfView());
        DestroyIfAny(guard->GetSign());
        DestroyIfAny(guard->GetSpark());
        if (LifeBarClass* bar = guard->GetLifeBar()) {
            DestroyIfAny(bar->GetBar());
            bar->Destroy();
        }
        freePatrolRoutes.push_back(guard->GetPatrolIndex());
        guard->Destroy();
    }
}
