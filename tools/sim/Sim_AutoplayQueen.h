#pragma once
// The closed-loop player's tactics where the queen flies from site to site by herself and the
// guards and turrets see her and her hives (the last two levels): from her route (the sites in
// the order she takes them, on a route of free cells) it works out which standing guard or
// turret would see her or a hive of hers first, and sends the swarm to sting it before she
// comes by, keeping the swarm off her and out of turrets' sight on the way. It reads only what
// the level shows.
#include <cstdint>
#include <memory>

#include "Sim_AutoplayShared.h"
#include "math/Math_Vector2D.h"

class GameLevel;

class QueenTactics {
public:
    QueenTactics();
    ~QueenTactics();
    // A copy plays on as the original would (for a level read back from a saved game).
    QueenTactics(const QueenTactics& other);
    QueenTactics& operator=(const QueenTactics& other);

    void SetPlan(const AutoplayShared::Plan& plan);
    // Lets go of what it held of the level's objects (the guard or turret being stung): after
    // a saved game is read back they are other objects.
    void ForgetObjects();

    // This frame's world target for the pointer and whether the right button is held; false
    // on other levels, or when nothing is left to escort (the caller plays on as it would).
    bool Decide(const GameLevel& level, const Math::Vector2D& swarm, int64_t levelFrame, Math::Vector2D& target,
                bool& attack);

private:
    struct State;
    std::unique_ptr<State> m_state;
};
