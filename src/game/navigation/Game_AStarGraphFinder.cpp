/*
 * Runs a stepwise A* search. SetStartAndGoal clears the per-cell arrays and the bucket ring, then
 * seeds the start. Each SearchStep pops the lowest-f entry through PopOpen and pushes unvisited
 * open neighbours through PushOpen. BuildPath then walks m_parent back from the goal. Popped
 * entries stay in m_entries, so its size counts every push since the last reset. The start cell's
 * open and closed flags live in m_startOpen and m_startClosed rather than m_cellState.
 */
#include "game/navigation/Game_AStarGraphFinder.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Values of m_cellState; 0 means a cell has been neither opened nor closed since the last
// SetStartAndGoal.
constexpr std::uint8_t kOpen = 1;
constexpr std::uint8_t kClosed = 2;

int CellIndex(std::int32_t x, std::int32_t y)
{
    return y * WalkabilityGrid::kSize + x;
}

} // namespace

AStarGraphFinder::AStarGraphFinder(const WalkabilityGrid* grid)
    : m_grid(grid), m_state(SearchState::Searching), m_startSet(false), m_goalSet(false), m_startX(0), m_startY(0),
      m_goalX(0), m_goalY(0), m_openCount(0), m_lowestF(0), m_cellState(kCellCount, 0), m_parent(kCellCount, kNoParent),
      m_startOpen(false), m_startClosed(false), m_hasCurrent(false), m_current()
{
    // Every cell enters the open set at most once (the start possibly from outside).
    m_entries.reserve(kCellCount + 1);
    // -1 marks an empty bucket, in both the head and the tail arrays.
    std::fill(m_bucketHead, m_bucketHead + kBuckets, -1);
    std::fill(m_bucketTail, m_bucketTail + kBuckets, -1);
}

std::int32_t AStarGraphFinder::Heuristic(std::int32_t x, std::int32_t y) const
{
    return std::abs(m_goalX - x) + std::abs(m_goalY - y);
}

void AStarGraphFinder::PushOpen(std::int32_t x, std::int32_t y, std::int32_t g, std::int32_t f)
{
    const std::int32_t index = static_cast<std::int32_t>(m_entries.size());
    m_entries.push_back(OpenEntry {f, x, y, g, -1});
    // kBuckets is a power of two, so the mask is f modulo 32: f 40 goes to bucket 8, sharing it
    // with f 8 and 72, which are never open at the same time as f 40.
    const int bucket = f & (kBuckets - 1);
    // Appending at the tail keeps each bucket first in first out.
    if (m_bucketTail[bucket] == -1)
        m_bucketHead[bucket] = index;
    else
        m_entries[m_bucketTail[bucket]].next = index;
    m_bucketTail[bucket] = index;
    // An empty set resets the lowest f to the new value; otherwise the lowest f only moves down.
    if (m_openCount == 0 || f < m_lowestF)
        m_lowestF = f;
    ++m_openCount;
}

AStarGraphFinder::OpenEntry AStarGraphFinder::PopOpen()
{
    // Skips empty buckets upward; it ends only because callers pop with m_openCount above 0, which
    // SearchStep checks first.
    while (m_bucketHead[m_lowestF & (kBuckets - 1)] == -1)
        ++m_lowestF;
    const int bucket = m_lowestF & (kBuckets - 1);
    // The entry stays in m_entries; only the bucket's head moves past it.
    const OpenEntry entry = m_entries[m_bucketHead[bucket]];
    m_bucketHead[bucket] = entry.next;
    if (entry.next == -1)
        m_bucketTail[bucket] = -1;
    --m_openCount;
    return entry;
}

void AStarGraphFinder::SetStartAndGoal(std::int32_t startX, std::int32_t startY, std::int32_t goalX, std::int32_t goalY)
{
    m_entries.clear();
    std::fill(m_bucketHead, m_bucketHead + kBuckets, -1);
    std::fill(m_bucketTail, m_bucketTail + kBuckets, -1);
    m_openCount = 0;
    std::fill(m_cellState.begin(), m_cellState.end(), 0);
    std::fill(m_parent.begin(), m_parent.end(), kNoParent);
    m_startX = startX;
    m_startY = startY;
    m_goalX = goalX;
    m_goalY = goalY;
    m_startSet = m_goalSet = true;
    m_startOpen = true;
    m_startClosed = false;
    // The start goes in with g and f 0 (not g + h).
    PushOpen(startX, startY, 0, 0);
    m_hasCurrent = false;
    m_state = SearchState::Searching;
}

SearchState AStarGraphFinder::SearchStep()
{
    if (m_state == SearchState::Found)
        return SearchState::Found;
    if (!m_startSet || !m_goalSet)
        return SearchState::Failed;
    if (m_openCount == 0) {
        m_state = SearchState::Failed;
        return SearchState::Failed;
    }

    m_current = PopOpen();
    m_hasCurrent = true;
    // The popped cell is neither open nor closed while its neighbours are handled, and is marked
    // closed at the end of the step.
    const bool currentIsStart = IsStartCell(m_current.x, m_current.y);
    if (currentIsStart)
        m_startOpen = false;
    else
        m_cellState[CellIndex(m_current.x, m_current.y)] = 0;

    if (m_current.x == m_goalX && m_current.y == m_goalY) {
        m_state = SearchState::Found;
        return SearchState::Found;
    }

    const unsigned open = GraphNode::OpenDirections(m_grid, m_current.x, m_current.y);
    const std::int32_t parent = currentIsStart ? kParentIsStart : CellIndex(m_current.x, m_current.y);
    for (int i = GraphNode::kDirections - 1; i >= 0; --i) {
        if (!(open & (1u << i)))
            continue;
        const std::int32_t nx = m_current.x + GraphNode::kStepX[i];
        const std::int32_t ny = m_current.y + GraphNode::kStepY[i];
        // Neighbours always lie inside the grid; only the start cell may not.
        if (IsStartCell(nx, ny)) {
            // From SetStartAndGoal on, one of the two flags is set except while the start itself
            // is being expanded, so the start is never opened twice.
            if (m_startClosed || m_startOpen)
                continue;
        }
        const int index = CellIndex(nx, ny);
        if (m_cellState[index] != 0)
            continue; // closed, or open with its first cost and parent kept
        if (m_parent[index] == kNoParent)
            m_parent[index] = parent;
        // Example: from g 10, a diagonal step gives g 24; with the new cell 3 + 2 cells from the
        // goal, f is 24 + 5 = 29.
        const std::int32_t g = m_current.g + GraphNode::kStepCost[i];
        PushOpen(nx, ny, g, g + Heuristic(nx, ny));
        m_cellState[index] = kOpen;
    }

    if (currentIsStart)
        m_startClosed = true;
    else
        m_cellState[CellIndex(m_current.x, m_current.y)] = kClosed;
    return SearchState::Searching;
}

void AStarGraphFinder::BuildPath(PathWaypointList& list, float cellSize, float targetX, float targetY,
                                 float lookAhead) const
{
    BuildPath(list, cellSize, targetX, targetY, lookAhead, 0.0f, 0.0f);
}

void AStarGraphFinder::BuildPath(PathWaypointList& list, float cellSize, float targetX, float targetY, float lookAhead,
                                 float originX, float originY) const
{
    if (m_state != SearchState::Found)
        return;
    auto waypoint = [&](std::int32_t cx, std::int32_t cy) {
        return PathWaypoint(originX + cellSize * static_cast<float>(cx) + cellSize / 2.0f,
                            originY + cellSize * static_cast<float>(cy) + cellSize / 2.0f, cellSize, targetX, targetY,
                            lookAhead);
    };
    // On Found, m_current is the goal cell popped by the last step.
    std::int32_t x = m_current.x;
    std::int32_t y = m_current.y;
    // Each cell is pushed at the front, so walking from goal to start leaves the list start first.
    list.push_front(waypoint(x, y));
    while (!IsStartCell(x, y) && WalkabilityGrid::IsInside(x, y)) {
        const std::int32_t parent = m_parent[CellIndex(x, y)];
        if (parent == kNoParent)
            break;
        if (parent == kParentIsStart) {
            list.push_front(waypoint(m_startX, m_startY));
            break;
        }
        // Decodes CellIndex: index 2 * kSize + 3 gives x 3, y 2.
        x = parent % WalkabilityGrid::kSize;
        y = parent / WalkabilityGrid::kSize;
        list.push_front(waypoint(x, y));
    }
}

bool AStarGraphFinder::GetCurrentNode(GraphNode& node) const
{
    if (!m_hasCurrent)
        return false;
    // A fresh node with its own empty neighbour list; h is recomputed because entries do not store
    // it.
    node = GraphNode(m_grid, m_current.x, m_current.y);
    node.g = m_current.g;
    node.f = m_current.f;
    node.h = Heuristic(m_current.x, m_current.y);
    return true;
}
