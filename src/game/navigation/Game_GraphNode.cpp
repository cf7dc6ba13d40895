/*
 * Defines the eight step directions and decides which of them are walkable from a cell. The answer
 * comes either as a bitmask for the finder or as a cached list of neighbour nodes with their step
 * costs. Even indices are the diagonals (cost 14), odd ones the straight steps (cost 10).
 */
#include "game/navigation/Game_GraphNode.h"

#include "game/navigation/Game_WalkabilityGrid.h"

const int GraphNode::kStepX[kDirections] = {-1, 0, 1, 1, 1, 0, -1, -1};
const int GraphNode::kStepY[kDirections] = {1, 1, 1, 0, -1, -1, -1, 0};
const int GraphNode::kStepCost[kDirections] = {14, 10, 14, 10, 14, 10, 14, 10};

GraphNode::GraphNode() : GraphNode(nullptr, 0, 0) { }

GraphNode::GraphNode(const WalkabilityGrid* grid_, std::int32_t x_, std::int32_t y_)
    : x(x_), y(y_), g(0), f(0), h(0), stepCost(0), grid(grid_), neighboursGenerated(false)
{
}

unsigned GraphNode::OpenDirections(const WalkabilityGrid* grid, std::int32_t x, std::int32_t y)
{
    // Without a grid there is nothing to walk on.
    if (grid == nullptr)
        return 0;
    unsigned open = 0;
    // Away from the edges every cell the rule looks at (up to two cells off) lies inside
    // the grid, so the bounds tests can be skipped; the result is the same.
    const int last = WalkabilityGrid::kSize - 1;
    // Two cells of margin cover the farthest cell looked at, which is a diagonal neighbour's
    // straight neighbour.
    if (x >= 2 && y >= 2 && x <= last - 2 && y <= last - 2) {
        for (int i = 0; i < kDirections; ++i) {
            const std::int32_t nx = x + kStepX[i];
            const std::int32_t ny = y + kStepY[i];
            if (grid->IsBlockedInside(nx, ny))
                continue;
            // For a diagonal, e.g. index 2 from (5, 5) into (6, 6), cells (6, 7), (7, 6), (6, 5)
            // and (5, 6) must all be free.
            if (i % 2 == 0 &&
                (grid->IsBlockedInside(nx, ny + 1) || grid->IsBlockedInside(nx + 1, ny) ||
                 grid->IsBlockedInside(nx, ny - 1) || grid->IsBlockedInside(nx - 1, ny)))
                continue;
            open |= 1u << i;
        }
        return open;
    }
    for (int i = 0; i < kDirections; ++i) {
        const std::int32_t nx = x + kStepX[i];
        const std::int32_t ny = y + kStepY[i];
        if (grid->IsBlocked(nx, ny))
            continue;
        if (i % 2 == 0 &&
            (grid->IsBlocked(nx, ny + 1) || grid->IsBlocked(nx + 1, ny) || grid->IsBlocked(nx, ny - 1) ||
             grid->IsBlocked(nx - 1, ny)))
            continue;
        // Tested after the blocked checks, so a neighbour off the grid is dropped whatever
        // IsBlocked returned for it.
        if (!WalkabilityGrid::IsInside(nx, ny))
            continue;
        open |= 1u << i;
    }
    return open;
}

bool GraphNode::GenerateNeighbours()
{
    if (!neighboursGenerated) {
        const unsigned open = OpenDirections(grid, x, y);
        for (int i = 0; i < kDirections; ++i) {
            if (!(open & (1u << i)))
                continue;
            GraphNode node(grid, x + kStepX[i], y + kStepY[i]);
            node.stepCost = kStepCost[i];
            neighbours.push_back(node);
        }
        neighboursGenerated = true;
    }
    return !neighbours.empty() && grid != nullptr;
}
