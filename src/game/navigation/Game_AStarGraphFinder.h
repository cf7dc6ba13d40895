#ifndef VELMORA_GAME_ASTARGRAPHFINDER_H
#define VELMORA_GAME_ASTARGRAPHFINDER_H

#include "game/navigation/Game_GraphNode.h"
#include "game/navigation/Game_PathWaypoint.h"
#include "game/navigation/Game_WalkabilityGrid.h"

#include <cstdint>
#include <vector>

enum class SearchState { Searching = 0, Found = 1, Failed = 2 };

// A* over the walkability grid with eight step directions, made on the stack for one
// search: SetStartAndGoal, SearchStep until it returns something other than Searching,
// BuildPath on Found.
//
// Where several routes cost the same, three rules of this search decide which is taken,
// so that every run finds the same route:
// - the open set pops the lowest f, and among equal f the node put in first;
// - the neighbours of a node are handled from direction 7 down to 0;
// - a cell already open keeps its first cost and parent (no re-parenting), and the goal
//   test is made when a node leaves the open set.
// Every cell enters the open set at most once, so a search makes at most 16,384
// expansions; the sets are flat per-cell arrays and the open set a ring of buckets by f.
class AStarGraphFinder {
public:
    explicit AStarGraphFinder(const WalkabilityGrid* grid);
    AStarGraphFinder(const AStarGraphFinder&) = delete;
    AStarGraphFinder& operator=(const AStarGraphFinder&) = delete;

    // Cell coordinates. Neither cell is tested against the grid: a blocked or outside
    // start is still expanded; a blocked or outside goal is never reached.
    void SetStartAndGoal(std::int32_t startX, std::int32_t startY, std::int32_t goalX, std::int32_t goalY);
    // One expansion. Found is final; Failed when the open set runs empty (or, without
    // changing the state, before SetStartAndGoal).
    SearchState SearchStep();
    // On Found, inserts the route at the front of list, start cell first, goal cell last;
    // otherwise does nothing. The caller passes an empty list.
    void BuildPath(PathWaypointList& list, float cellSize, float targetX, float targetY, float lookAhead) const;
    // The same with cell (0, 0) starting at the origin (the level's map position): each
    // waypoint sits at origin + cell * size + size / 2.
    void BuildPath(PathWaypointList& list, float cellSize, float targetX, float targetY, float lookAhead, float originX,
                   float originY) const;

    SearchState GetState() const { return m_state; }
    // The node popped by the last step (false before the first).
    bool GetCurrentNode(GraphNode& node) const;

private:
    static constexpr int kCellCount = WalkabilityGrid::kSize * WalkabilityGrid::kSize;
    // Parent of a cell that was reached from the start cell, which may lie outside the
    // grid and so has no index of its own.
    static constexpr std::int32_t kParentIsStart = -2;
    static constexpr std::int32_t kNoParent = -1;

    struct OpenEntry {
        std::int32_t f;
        std::int32_t x;
        std::int32_t y;
        std::int32_t g;
        std::int32_t next; // the next entry of the same bucket, -1 at its end
    };
    // The open set is a ring of first-in first-out buckets, one per f value. A step costs
    // 10 or 14 and changes the Manhattan estimate by at most 2, so a node's f exceeds its
    // parent's by 8 to 16: every open f lies within 16 of the lowest one, and the
    // lowest never goes down. 32 buckets therefore hold each open f apart, and popping
    // the lowest non-empty bucket at its front is exactly "lowest f, first in first".
    static constexpr int kBuckets = 32;

    void PushOpen(std::int32_t x, std::int32_t y, std::int32_t g, std::int32_t f);
    OpenEntry PopOpen();
    bool IsStartCell(std::int32_t x, std::int32_t y) const { return x == m_startX && y == m_startY; }
    std::int32_t Heuristic(std::int32_t x, std::int32_t y) const;

    const WalkabilityGrid* m_grid;
    SearchState m_state;
    bool m_startSet;
    bool m_goalSet;
    std::int32_t m_startX, m_startY, m_goalX, m_goalY;

    std::vector<OpenEntry> m_entries; // by insertion number
    std::int32_t m_bucketHead[kBuckets];
    std::int32_t m_bucketTail[kBuckets];
    std::int32_t m_openCount;
    std::int32_t m_lowestF;
    // Per cell: 1 open, 2 closed, 0 neither. The start cell's own flags are kept apart
    // because it may lie outside the grid.
    std::vector<std::uint8_t> m_cellState;
    std::vector<std::int32_t> m_parent;
    bool m_startOpen;
    bool m_startClosed;

    bool m_hasCurrent;
    OpenEntry m_current;
};

#endif
