#include "game/Velmora_GameLevel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "framework/Orvane_Game.h"
#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Sprite.h"
#include "framework/Orvane_Text.h"
#include "framework/Orvane_TileMap.h"
#include "game/Velmora_BeeSpawnPoint.h"
#include "game/Velmora_BoidBee.h"
#include "game/Velmora_HiveBlock.h"
#include "game/Velmora_LevelRelink.h"
#include "game/Velmora_MyGame.h"
#include "game/Velmora_ObjectLookup.h"
#include "game/Velmora_SavedState.h"

namespace {

constexpr float kInverseCell = GameLevel::kInverseCellSize;

// The bee group a spawn point or hive holds (null for any other object).
const BoidBeeGroup* HeldGroup(Orvane::GameObject* object)
{
    if (BeeSpawnPoint* point = dynamic_cast<BeeSpawnPoint*>(object))
        return &point->GetGroup();
    if (HiveBlock* hive = dynamic_cast<HiveBlock*>(object))
        return &hive->GetGroup();
    return nullptr;
}

} // namespace

GameLevel::GameLevel() = default;

GameLevel::~GameLevel() = default;

GameLevel* GameLevel::GetCurrent()
{
    Orvane::Game* game = Orvane::GetGame();
    return game != nullptr ? dynamic_cast<GameLevel*>(game->GetCurrentLevel()) : nullptr;
}

void GameLevel::OnStart()
{
    pointer = FindObjectByName<Orvane::GameObject>(Core::String("pointer"));
    cameraPanning = false;
    tileMap = FindObjectByName<Orvane::TileMap>(Core::String("map"));
    const Math::Vector2D origin = GetGridOrigin();
    cellQuery = GridCellQuery(&grid, kCellSize, origin.x, origin.y);
    missionText = FindObjectByName<Orvane::Text>(Core::String("missionText"));
    if (missionText != nullptr)
        missionText->SetText(GetMissionText());
    FillGrid();
    CollectRespawnPoints();
    CollectPatrolRoutes();
    respawnTimer = 0.0f;
    enemyCount = 0;
    PopulateLevel();
    if (MyGame* game = MyGame::GetInstance()) {
        game->levelCleared = false;
        game->gameOver = false;
    }
    LoadSounds();
}

void GameLevel::SaveToFile(Core::File& file)
{
    // The objects as they are before any object's "Save" hook runs: the layers write these,
    // and the clocks below are theirs.
    std::vector<Orvane::GameObject*> objects;
    GetObjectsAndAdditions(objects);
    const std::vector<Core::RefPtr<Orvane::GameObject>> kept(objects.begin(), objects.end());
    {
        const std::vector<Orvane::GameObject*>& held = objects;
        savedObjects.clear();
        savedObjects.insert(held.begin(), held.end());
        savedGroupOwners.clear();
        for (Orvane::GameObject* object : held)
            if (const BoidBeeGroup* group = HeldGroup(object))
                savedGroupOwners.emplace(group, object->GetID());
        saving = true;
    }
    Orvane::Level::SaveToFile(file);
    saving = false;
    savedObjects.clear();
    savedGroupOwners.clear();
    SavedState::WriteGroup(file, swarm);
    file.WriteFloat(respawnTimer);
    file.WriteInt32(enemyCount);
    file.WriteUInt32(static_cast<uint32_t>(freePatrolRoutes.size()));
    for (int32_t route : freePatrolRoutes)
        file.WriteInt32(route);
    file.WriteBool(cameraPanning);
    file.WriteUInt32(grid.GetRevision());
    // Every sprite's animation clock (the time in its frame, whether it ended): the sprite's
    // own record keeps the frame but not how far into it the animation is. A sprite read back
    // always has a picture, so one made without any gives a clock at its start.
    std::vector<std::pair<float, bool>> clocks;
    for (Orvane::GameObject* object : objects)
        if (Orvane::Sprite* sprite = dynamic_cast<Orvane::Sprite*>(object)) {
            std::pair<float, bool> clock(0.0f, false);
            sprite->GetAnimationClock(clock.first, clock.second);
            clocks.push_back(clock);
        }
    file.WriteUInt32(static_cast<uint32_t>(clocks.size()));
    for (const std::pair<float, bool>& clock : clocks) {
        file.WriteFloat(clock.first);
        file.WriteBool(clock.second);
    }
}

void GameLevel::LoadFromFile(Core::File& file)
{
    Orvane::Level::LoadFromFile(file);
    if (file.Failed())
        return;
    SavedState::ReadGroup(file, swarm);
    respawnTimer = file.ReadFloat();
    enemyCount = file.ReadInt32();
    const uint32_t routes = file.ReadUInt32();
    if (file.Failed() || static_cast<uint64_t>(routes) * 4u > file.GetBytesLeft()) {
        file.MarkFailed();
        return;
    }
    freePatrolRoutes.clear();
    for (uint32_t i = 0; i < routes; ++i)
        freePatrolRoutes.push_back(file.ReadInt32());
    cameraPanning = file.ReadBool();
    loadedGridRevision = file.ReadUInt32();
    std::vector<Orvane::GameObject*> objects;
    GetObjectsAndAdditions(objects);
    std::vector<Orvane::Sprite*> clocks;
    for (Orvane::GameObject* object : objects)
        if (Orvane::Sprite* sprite = dynamic_cast<Orvane::Sprite*>(object))
            if (sprite->GetSceneSprite() != nullptr)
                clocks.push_back(sprite);
    const uint32_t count = file.ReadUInt32();
    if (file.Failed() || count != clocks.size()) {
        file.MarkFailed();
        return;
    }
    for (Orvane::Sprite* sprite : clocks) {
        const float time = file.ReadFloat();
        const bool ended = file.ReadBool();
        if (file.Failed() || !std::isfinite(time)) {
            file.MarkFailed();
            return;
        }
        sprite->RestoreAnimationClock(time, ended);
    }
}

int32_t GameLevel::DescribeGroup(const BoidBeeGroup* group, uint32_t& owner) const
{
    owner = SavedState::kNoObject;
    if (group == nullptr)
        return 0;
    if (group == &swarm)
        return 1;
    if (saving) {
        const auto found = savedGroupOwners.find(group);
        if (found == savedGroupOwners.end())
            return 0;
        owner = found->second;
        return 2;
    }
    std::vector<Orvane::GameObject*> objects;
    GetObjectsAndAdditions(objects);
    for (Orvane::GameObject* object : objects) {
        if (HeldGroup(object) == group) {
            owner = object->GetID();
            return 2;
        }
    }
    return 0;
}

BoidBeeGroup* GameLevel::FindGroup(int32_t kind, uint32_t owner) const
{
    if (kind == 1)
        return const_cast<BoidBeeGroup*>(&swarm);
    if (kind != 2)
        return nullptr;
    return const_cast<BoidBeeGroup*>(HeldGroup(FindLoadedObject(owner)));
}

void GameLevel::GetObjectsAndAdditions(std::vector<Orvane::GameObject*>& objects) const
{
    GetGameObjects(objects);
    for (uint32_t i = 0; i < GetLayersCount(); ++i)
        for (const Core::RefPtr<Orvane::GameObject>& added : GetLayer(i)->GetPendingAdditions())
            objects.push_back(added.Get());
}

bool GameLevel::HoldsObject(const Orvane::GameObject* object) const
{
    if (object == nullptr)
        return false;
    if (saving)
        return savedObjects.count(object) != 0;
    std::vector<Orvane::GameObject*> held;
    GetObjectsAndAdditions(held);
    return std::find(held.begin(), held.end(), object) != held.end();
}

Orvane::GameObject* GameLevel::FindLoadedObject(uint32_t id) const
{
    const auto found = loadedObjects.find(id);
    return found != loadedObjects.end() ? found->second : nullptr;
}

void GameLevel::RebuildAfterLoad()
{
    pointer = FindObjectByName<Orvane::GameObject>(Core::String("pointer"));
    tileMap = FindObjectByName<Orvane::TileMap>(Core::String("map"));
    const Math::Vector2D origin = GetGridOrigin();
    cellQuery = GridCellQuery(&grid, kCellSize, origin.x, origin.y);
    missionText = FindObjectByName<Orvane::Text>(Core::String("missionText"));
    FillGrid();
    respawnPoints.clear();
    patrolPoints.clear();
    patrolPointRoutes.clear();
    patrolRouteCount = 0;
    CollectRespawnPoints();
    CollectPatrolRoutes();
    RelinkSounds();

    // Every object links again by the identifiers its record names (doors write their
    // cells, bees find their groups and targets, guards their marks); an object added in the
    // frame before the save (a bee just spawned) comes back waiting to join its layer, and
    // links like the others.
    std::vector<Orvane::GameObject*> objects;
    GetObjectsAndAdditions(objects);
    loadedObjects.clear();
    for (Orvane::GameObject* object : objects)
        loadedObjects.emplace(object->GetID(), object);
    for (Orvane::GameObject* object : objects)
        if (LevelRelinked* linked = dynamic_cast<LevelRelinked*>(object))
            linked->RelinkAfterLoad(*this);
    loadedObjects.clear();
    grid.RestoreRevision(loadedGridRevision);
}

void GameLevel::FillGrid()
{
    if (tileMap == nullptr)
        return;
    const uint32_t columns = tileMap->GetColumnsCount();
    const uint32_t rows = tileMap->GetRowsCount();
    // The grid holds 128 x 128 cells; SetCell ignores the rest of a larger map.
    for (uint32_t x = 0; x < columns && x < static_cast<uint32_t>(WalkabilityGrid::kSize); ++x)
        for (uint32_t y = 0; y < rows && y < static_cast<uint32_t>(WalkabilityGrid::kSize); ++y) {
            // Tile banks are 16 tiles wide: the bank's second row (tiles 16..31) are walls.
            // Only a shown tile counts: "map" shows its walls alone, and a hidden cell keeps
            // whatever tile a new map starts with.
            const int32_t bankRow = tileMap->GetTile(x, y).GetTileIndex() / 16;
            const bool wall = bankRow == 1 && tileMap->GetVisibleTile(x, y);
            grid.SetCell(static_cast<int>(x), static_cast<int>(y), wall ? 1 : 0);
        }
}

void GameLevel::CollectRespawnPoints()
{
    std::vector<Orvane::GameObject*> found;
    GetGameObjectsByName(Core::String("spawnpoint"), found);
    for (Orvane::GameObject* object : found)
        respawnPoints.push_back(object->GetPosition());
    respawnPointCount = static_cast<int32_t>(respawnPoints.size());
}

void GameLevel::CollectPatrolRoutes()
{
    std::vector<Orvane::GameObject*> found;
    GetGameObjectsByName(Core::String("patrol"), found);
    if (found.empty())
        return;
    patrolRouteCount = 0;
    for (Orvane::GameObject* object : found) {
        const int32_t route = patrolRouteCount;
        // A chain of first mounts that leads back into itself ends at the first repeat.
        std::set<const Orvane::GameObject*> visited;
        for (Orvane::GameObject* point = object; point != nullptr && visited.insert(point).second;
             point = point->GetMountsCount() > 0 ? point->GetMount(0) : nullptr) {
            patrolPoints.push_back(point->GetPosition());
            patrolPointRoutes.push_back(route);
        }
        patrolRouteCount += 1;
    }
}

// ---- hooks ------------------------------------------------------------------------------

void GameLevel::GetCameraMargins(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom)
{
    left = top = right = bottom = 1;
}

void GameLevel::OnBeeDied(Orvane::GameObject* bee)
{
    if (bee == nullptr)
        return;
    bee->SetOpacity(bee->GetOpacity() - 0.01f);
    if (bee->GetOpacity() <= 0.0f)
        bee->Destroy();
}

void GameLevel::PopulateLevel()
{
    SpawnPatrolGuards();
    LinkPowerTargets();
}

void GameLevel::CheckObjectives(float)
{
    UpdateEnemies();
}

void GameLevel::UpdatePaused(float) { }

void GameLevel::WinLevel()
{
    if (MyGame* game = MyGame::GetInstance())
        game->levelCleared = true;
}

void GameLevel::LoseLevel()
{
    if (MyGame* game = MyGame::GetInstance())
        game->gameOver = true;
}

void GameLevel::SpareHook(int32_t, int32_t) { }

Core::String GameLevel::GetMissionText()
{
    return Core::String();
}

void GameLevel::HandleQueen(QueenBoid* queen)
{
    RemoveQueen(queen);
}

// ---- cells ------------------------------------------------------------------------------

Math::Vector2D GameLevel::GetGridOrigin() const
{
    return tileMap != nullptr ? tileMap->GetPosition() : Math::Vector2D(0.0f, 0.0f);
}

Math::Vector2D GameLevel::WorldToCell(const Math::Vector2D& p) const
{
    const Math::Vector2D origin = GetGridOrigin();
    return Math::Vector2D(std::floor((p.x - origin.x) * kInverseCell), std::floor((p.y - origin.y) * kInverseCell));
}

bool GameLevel::WorldToCellIndex(const Math::Vector2D& p, int32_t& x, int32_t& y) const
{
    const Math::Vector2D origin = GetGridOrigin();
    x = CellNumberAlong(p.x, origin.x);
    y = CellNumberAlong(p.y, origin.y);
    return WalkabilityGrid::IsInside(x, y);
}

Math::Vector2D GameLevel::CellToWorld(const Math::Vector2D& c) const
{
    const Math::Vector2D origin = GetGridOrigin();
    return Math::Vector2D(std::trunc(c.x * kCellSize + origin.x + 32.0f),
                          std::trunc(c.y * kCellSize + origin.y + 32.0f));
}

Math::Vector2D GameLevel::SnapToCellCentre(const Math::Vector2D& p) const
{
    return CellToWorld(WorldToCell(p));
}

int32_t GameLevel::GetCellAt(const Math::Vector2D& p) const
{
    int32_t x = 0, y = 0;
    return WorldToCellIndex(p, x, y) ? grid.GetCell(x, y) : 0;
}

bool GameLevel::HasLineOfSight(const Math::Vector2D& a, const Math::Vector2D& b) const
{
    int32_t endX = 0, endY = 0, x = 0, y = 0;
    WorldToCellIndex(a, endX, endY);
    WorldToCellIndex(b, x, y);
    const int64_t dx = static_cast<int64_t>(endX) - x;
    const int64_t dy = static_cast<int64_t>(endY) - y;
    const int32_t sx = dx < 0 ? -1 : 1;
    const int32_t sy = dy < 0 ? -1 : 1;
    const int64_t ax = std::llabs(2 * dx);
    const int64_t ay = std::llabs(2 * dy);
    int64_t e = 2 * std::min(ax, ay) - std::max(ax, ay);
    // Lines no steeper than 45 degrees step along x and move in y when the error allows;
    // steeper ones are the same walk with the axes swapped, so they end in the end cell
    // instead of running past its column.
    const bool steep = ay > ax;
    auto wall = [this](int32_t cx, int32_t cy) { return grid.GetCell(cx, cy) == 1; };
    if (wall(x, y))
        return false;
    // Every walk ends within |dx| + |dy| steps; the bound is a guard, not a rule.
    const int64_t limit = 2 * (std::llabs(dx) + std::llabs(dy)) + 4;
    bool reached = false;
    for (int64_t step = 0; step <= limit; ++step) {
        if (!steep) {
            if (x != endX) {
                if (e >= 0) {
                    y += sy;
                    e -= ax;
                }
                x += sx;
                e += ay;
            } else if (y != endY) {
                if (e >= 0) {
                    x += sx;
                    e -= ay;
                }
                y += sy;
                e += ax;
            } else {
                reached = true;
            }
        } else {
            if (y != endY) {
                if (e >= 0) {
                    x += sx;
                    e -= ay;
                }
                y += sy;
                e += ax;
            } else if (x != endX) {
                if (e >= 0) {
                    y += sy;
                    e -= ax;
                }
                x += sx;
                e += ay;
            } else {
                reached = true;
            }
        }
        // A wall met on the step into the end cell answers false: reached is set only on
        // the step after arriving.
        if (wall(x, y))
            return reached;
        if (reached)
            return true;
    }
    return false;
}

void GameLevel::SetGridLine(const Math::Vector2D& p, const Math::Vector2D& d, int32_t n, int32_t v)
{
    int32_t x0 = 0, y0 = 0;
    WorldToCellIndex(p, x0, y0);
    int32_t stepX = 0, stepY = 0;
    if (d.x > 0.1f)
        stepX = 1;
    else if (d.x < -0.1f)
        stepX = -1;
    else if (d.y > 0.1f)
        stepY = 1;
    else if (d.y < -0.1f)
        stepY = -1;
    else
        return;
    // Cells past the grid's far side are ignored by the grid; the walk stops there.
    const int64_t size = WalkabilityGrid::kSize;
    for (int64_t i = 0; i < n; ++i) {
        const int64_t cx = x0 + stepX * i;
        const int64_t cy = y0 + stepY * i;
        if ((stepX > 0 && cx >= size) || (stepX < 0 && cx < 0) || (stepY > 0 && cy >= size) || (stepY < 0 && cy < 0))
            break;
        grid.SetCell(static_cast<int>(cx), static_cast<int>(cy), v);
    }
}
