#ifndef VELMORA_GAME_GRAPHNODE_H
#define VELMORA_GAME_GRAPHNODE_H

#include <cstdint>
#include <vector>

class WalkabilityGrid;

// One node of the A* search: a grid cell with its costs. Nodes are identified by their
// cell. Step directions, in order (index: dx, dy, cost): 0: -1,+1,14  1: 0,+1,10
// 2: +1,+1,14  3: +1,0,10  4: +1,-1,14  5: 0,-1,10  6: -1,-1,14  7: -1,0,10.
class GraphNode {
public:
    static constexpr int kDirections = 8;
    static const int kStepX[kDirections];
    static const int kStepY[kDirections];
    static const int kStepCost[kDirections];

    GraphNode();
    GraphNode(const WalkabilityGrid* grid, std::int32_t x, std::int32_t y);

    // Fills the neighbour list once (later calls only report); true when the list is not
    // empty and there is a grid. A diagonal step is taken only into a cell none of whose
    // four straight neighbours is blocked, which is stricter than forbidding the cut
    // across a corner.
    bool GenerateNeighbours();

    // The directions GenerateNeighbours takes from cell (x, y), one bit per index. The
    // finder uses it directly to expand without building node lists.
    static unsigned OpenDirections(const WalkabilityGrid* grid, std::int32_t x, std::int32_t y);

    std::int32_t x;
    std::int32_t y;
    std::int32_t g;        // cost from the start
    std::int32_t f;        // g + h
    std::int32_t h;        // Manhattan distance in cells to the goal
    std::int32_t stepCost; // cost of the step that generated this node (0 for none)
    std::vector<GraphNode> neighbours;
    const WalkabilityGrid* grid;
    bool neighboursGenerated;
};

#endif
