#pragma once
// GameLevel: the level class of every playable level (the template, the tutorials and the
// seven levels). On top of the framework's level it keeps what the level's objects share:
//   - the 128 x 128 walkability grid, filled at start from the tile map named "map" (tiles
//     16..31 of its bank are walls), and the cell services built on it;
//   - the player's swarm, whose target and mode flags the level sets every running frame
//     from the pointer, the mouse and the keyboard;
//   - the patrol routes and guard respawn points, collected at start from marker objects;
//   - the table of named level sounds;
//   - fifteen hooks through which objects report to the level and concrete levels set
//     their rules, and the services that create bees, hives, guards and the queen.
//
// Cells: one rule everywhere. The cell of a world point p is floor((p - origin) / 64) on
// each axis, origin being the "map" tile map's position (the world origin without one).
// Points left of or below the map lie in negative cells, outside the grid, which read as
// free; cells of the grid beyond the map's columns and rows read as free too. The path
// finder, the cell query, line of sight, doors and snapping all count from that origin.
//
// Objects of the level keep a plain pointer to it; it owns none of them (the layers do).
#include <cmath>
#include <cstdint>
#include <deque>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/Core_String.h"
#include "framework/Orvane_Level.h"
#include "game/Velmora_BeeNeighbours.h"
#include "game/Velmora_BoidBeeGroup.h"
#include "game/navigation/Game_GridCellQuery.h"
#include "game/navigation/Game_WalkabilityGrid.h"
#include "math/Math_Vector2D.h"

namespace Orvane {
class GameObject;
class Sound;
class Text;
class TileMap;
} // namespace Orvane

class BoidBee;
class Destroyable;
class DestroyableGuard;
class HiveBlock;
class QueenBoid;

class GameLevel : public Orvane::Level {
    CORE_OBJECT_CLASS(GameLevel, "GameLevel")
public:
    static constexpr float kCellSize = 64.0f;
    // The hum switches to its louder loop above this many bees.
    static constexpr int32_t kMassSwarm = 2;

    GameLevel();
    ~GameLevel() override;

    // The running game's current level as a game level; null when there is none or it is a
    // screen.
    static GameLevel* GetCurrent();

    // ---- the framework's level slots --------------------------------------------------
    // Cell query, pointer, map, mission text, grid fill, respawn points, patrol routes,
    // PopulateLevel, the game's win/loss flags cleared, the sound table.
    void OnStart() override;
    void OnEnd() override { }
    // Running: the swarm's target and orders, its hum, the objectives check. Paused: the
    // paused hook and the music and hum paused. Both: the "debug" text shows the count.
    void Update(float dt) override;

    // ---- the fifteen hooks, in their slot order ---------------------------------------
    // The game camera's margins in tiles on each side (1 for all four).
    virtual void GetCameraMargins(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom);
    virtual void SetUpHive(HiveBlock* hive);
    // The hive is destroyed and turns back into a "spawn" point the queen heads for.
    virtual void OnHiveDestroyed(HiveBlock* hive);
    // A dying bee, once per frame while it fades: opacity - 0.01, destroyed at 0 or less.
    virtual void OnBeeDied(Orvane::GameObject* bee);
    virtual void SetUpDestroyable(Destroyable* destroyable);
    // The bee follows the level's swarm; concrete levels add its name lists.
    virtual void SetUpBee(BoidBee* bee);
    // Guards on the patrol routes, then the generators' targets.
    virtual void PopulateLevel();
    virtual void SetUpQueen(QueenBoid* queen);
    // The guard count and the fading of dead guards; concrete levels add their rules.
    virtual void CheckObjectives(float dt);
    virtual void UpdatePaused(float dt);
    virtual void WinLevel();  // the game's levelCleared
    virtual void LoseLevel(); // the game's gameOver
    virtual void SpareHook(int32_t first, int32_t second);
    virtual void RemoveQueen(QueenBoid* queen); // destroys her
    virtual Core::String GetMissionText();      // empty

    // The queen calls this once the camera rests on her after her death.
    void HandleQueen(QueenBoid* queen);

    // ---- cell services --------------------------------------------------------------------
    // The map's position (the world origin without a map): where cell (0, 0) starts.
    Math::Vector2D GetGridOrigin() const;
    // Whole cell numbers as floats: floor((p - origin) / 64) on each axis.
    Math::Vector2D WorldToCell(const Math::Vector2D& p) const;
    // The same as integers; true when the cell lies inside the 128 x 128 grid.
    bool WorldToCellIndex(const Math::Vector2D& p, int32_t& x, int32_t& y) const;
    // The centre of cell c: c * 64 + origin + 32, truncated toward zero.
    Math::Vector2D CellToWorld(const Math::Vector2D& c) const;
    Math::Vector2D SnapToCellCentre(const Math::Vector2D& p) const;
    // The value of the cell under a world point (0 outside the grid).
    int32_t GetCellAt(const Math::Vector2D& p) const;
    // One axis of WorldToCellIndex, for a caller that looks at a block of cells: a point's
    // cell is (CellNumberAlong(p.x, origin.x), CellNumberAlong(p.y, origin.y)).
    static int32_t CellNumberAlong(float coordinate, float origin)
    {
        return CellNumberOf(std::floor((coordinate - origin) * kInverseCellSize));
    }
    static constexpr float kInverseCellSize = 0.015625f; // 1 / 64, exact in binary
    // A whole cell number held as a float, as an integer. Numbers far beyond the grid (a
    // quarter of a million units and more from the map) are pinned at 4096 either side: any
    // such cell reads as free, and a line-of-sight walk from a point gone astray (or not a
    // number, which lands low) stays a few thousand steps long.
    static int32_t CellNumberOf(float cell)
    {
        constexpr float kFarCell = 4096.0f;
        if (!(cell >= -kFarCell))
            return -static_cast<int32_t>(kFarCell);
        if (cell > kFarCell)
            return static_cast<int32_t>(kFarCell);
        return static_cast<int32_t>(cell);
    }
    // Whether b (the looker) sees a (the thing looked at) across the grid: a walk over cells
    // from b's cell to a's. A wall (a cell holding 1) anywhere on it, the end cell and b's
    // own cell included, answers false.
    bool HasLineOfSight(const Math::Vector2D& a, const Math::Vector2D& b) const;
    // Writes v into n cells from p's cell along the main axis of d (x wins; a component
    // within 0.1 of zero does not count). Doors block and free their cells with it.
    void SetGridLine(const Math::Vector2D& p, const Math::Vector2D& d, int32_t n, int32_t v);

    // ---- spawning services (every object made at run time goes to layer 1) ---------------
    // n bees of the master into the group at (x, y), each set up for this level's swarm.
    void SpawnBees(BoidBeeGroup* group, int32_t count, const Core::String& masterName, float x, float y);
    void SpawnHive(const Math::Vector2D& point);
    void SpawnQueen(float x, float y, const Core::String& newName, const Core::String& masterName);
    void SpawnPatrolGuards();
    // The points of route r (a random route for -1) to the guard.
    void AssignPatrolRoute(DestroyableGuard* guard, int32_t route);
    // A new guard at a random respawn point once more than `interval` seconds gathered.
    void RespawnGuard(float dt, float interval);
    void LinkPowerTargets();
    void UpdateEnemies();
    // The swarm bee nearest the swarm's target (within 22) is sent to (x, y).
    void SendNearestBee(float x, float y);

    // ---- sounds -------------------------------------------------------------------------
    void LoadSounds();
    Orvane::Sound* LoadSound(const Core::String& name, const Core::String& file, bool loop);
    // Nothing for a name not in the table.
    void PlaySound(const Core::String& name, bool restart);
    void StopSound(const Core::String& name);
    Orvane::Sound* GetSound(const Core::String& name) const;

    // ---- after a saved game is read back ---------------------------------------------------
    // The level's record carries the swarm, its timers and counts; the objects' records their
    // own state and links by identifier. What is derived is made again here: the grid (from
    // "map" and each door's state, at the revision it was saved with), the look-ups, routes
    // and respawn points, the sound table, and every object's links to the level and to the
    // objects its record named. The generator is not drawn.
    void RebuildAfterLoad();
    void RelinkSounds();
    // After the framework's level record: the swarm, the timers and counts the level keeps
    // (its own fields; the grid and look-ups are made again from the objects).
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;
    // A bee's group in a saved game: 0 none, 1 the level's swarm, 2 the holding group of the
    // spawn point or hive whose identifier goes to `owner`.
    int32_t DescribeGroup(const BoidBeeGroup* group, uint32_t& owner) const;
    BoidBeeGroup* FindGroup(int32_t kind, uint32_t owner) const;
    // The object of the level read back with that identifier (null for none).
    Orvane::GameObject* FindLoadedObject(uint32_t id) const;
    // Whether the object is one of the level's now. A link kept from an earlier frame (a bee's
    // last target) may name an object the level has since destroyed: such a link is saved as
    // none, without reading the object.
    bool HoldsObject(const Orvane::GameObject* object) const;
    // The objects of every layer, then those added to a layer that join it at the next frame.
    void GetObjectsAndAdditions(std::vector<Orvane::GameObject*>& objects) const;

    // ---- start steps ------------------------------------------------------------------
    void FillGrid();
    void CollectRespawnPoints();
    void CollectPatrolRoutes();

    // ---- the level's shared data (the objects of the level read and write it) -------------
    WalkabilityGrid grid;
    GridCellQuery cellQuery;
    Orvane::TileMap* tileMap = nullptr;
    std::vector<Math::Vector2D> respawnPoints;
    float respawnTimer = 0.0f;
    int32_t respawnPointCount = 0;
    std::vector<Math::Vector2D> patrolPoints;
    std::vector<int32_t> patrolPointRoutes;
    int32_t patrolRouteCount = 0;
    int32_t enemyCount = 0;
    std::deque<int32_t> freePatrolRoutes;
    BoidBeeGroup swarm;
    // Where the bees of each name fly, for keeping apart (gathered again every frame).
    BeeNeighbours beeNeighbours;
    Orvane::GameObject* pointer = nullptr;
    bool cameraPanning = false;
    std::map<Core::String, Orvane::Sound*> sounds;
    Orvane::Text* missionText = nullptr;

private:
    std::map<uint32_t, Orvane::GameObject*> loadedObjects;
    // The level's objects while it is being saved (HoldsObject's answer for every record).
    std::unordered_set<const Orvane::GameObject*> savedObjects;
    // And the identifier of the object holding each bee group (DescribeGroup's answer for
    // every bee), the first holder in the order of the level's objects.
    std::unordered_map<const BoidBeeGroup*, uint32_t> savedGroupOwners;
    bool saving = false;
    uint32_t loadedGridRevision = 0;

    // The orders of one running frame from the mouse and keyboard.
    void GiveSwarmOrders();
    void UpdateSwarmHum();
};
