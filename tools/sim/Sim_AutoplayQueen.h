#pragma once
// The closed-loop player's tactics where the queen flies from site to site by herself: from
// her route (the sites in the order she takes them, on a route of free cells) it works out
// which standing guard or turret would see her first, and sends the swarm to sting it before
// she comes by, keeping the swarm off her and out of turrets' sight on the way. It reads only
// what the level shows.
#include <cstdint>
#include <memory>

#include "math/Math_Vector2D.h"

class GameLevel;

class QueenTactics {
public:
    QueenTactics();
    ~QueenTactics();
    QueenTactics(const QueenTactics&) = delete;
    QueenTactics& operator=(const QueenTactics&) = delete;

    // This frame's world target for the pointer and whether the right button is held; false
    // when the level has no queen to escort (the caller plays it as any other level).
    bool Decide(const GameLevel& level, const Math::Vector2D& swarm, int64_t levelFrame, Math::Vector2D& target,
                bool& attack);

private:
    struct State;
    std::unique_ptr<State> m_state;
};
