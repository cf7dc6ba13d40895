#pragma once
// The closed-loop player of the headless runner: every frame it reads the level being played
// (the swarm, guards, turrets, generators, the destination, the queen and her sites, the
// walkability grid) and decides which keys and buttons a player would hold and where the
// pointer goes, through the same input a script drives. On the screens it walks the menus the
// way a player would: the main menu's play, the level select's next level, and after a win on
// a level with no next level the pause menu's exit.
//
// It draws nothing from the game's generator and keeps no state the game does not show, so a
// run repeats exactly and what it pressed, written as a script (Recording), plays the same
// game again.
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "Sim_AutoplayQueen.h"
#include "Sim_ScriptedInput.h"
#include "math/Math_Vector2D.h"

class DestroyablePower;
class GameLevel;
class MyGame;

// Events as script lines ("F down KEY", "F up KEY", "F move X Y"), one a line, in order.
std::string FormatInputScript(const std::vector<InputEvent>& events);

class Autoplayer {
public:
    // With `out`, each win it sees is told there as "frame F bees N NAME": the frame of the
    // win and the swarm's count at it.
    explicit Autoplayer(ScriptedInput& input, std::ostream* out = nullptr) : m_input(&input), m_out(out) { }

    // Decides this frame's input from the game's state after the last frame and applies it.
    void Decide(MyGame* game, int64_t frame);
    // What was pressed, released and pointed at so far, as script events by frame.
    const std::vector<InputEvent>& Recording() const { return m_recording; }

    // The plan of this try of the level (see AutoplayShared::PlanFor); 0 on the first.
    void SetPlan(int number);
    int GetPlan() const { return m_planNumber; }
    // Takes over what `other` remembers (its recording, what it holds, its routes and
    // tactics) to play on from where it stood, for a game read back from a saved game taken
    // when `other` was copied. The level's objects it held on to are let go: the game read
    // back has others. The plan stays this player's own.
    void TakeOver(const Autoplayer& other);
    // The frames since the level being played started, as the player counts them.
    int64_t GetLevelFrames() const { return m_levelFrames; }

    // Cells of the walkability grid, with the map's size; the planner reads only this.
    struct Grid {
        int columns = 0;
        int rows = 0;
        std::vector<uint8_t> blocked;   // columns * rows, 1 = wall or closed door
        std::vector<uint16_t> danger;   // empty, or columns * rows: extra cost of a cell in a gun's sight
        std::vector<uint8_t> preferred; // empty, or columns * rows: 1 on the route taken so far
        bool Blocked(int x, int y) const
        {
            return x < 0 || y < 0 || x >= columns || y >= rows || blocked[static_cast<size_t>(y * columns + x)] != 0;
        }
    };
    struct Cell {
        int x = 0;
        int y = 0;
        bool operator==(const Cell& o) const { return x == o.x && y == o.y; }
    };
    // The cheapest route of free cells from `from` to `to` (both included), staying away
    // from walls where it can; empty when there is none. With `totalCost`, the route's cost
    // is told there. Exposed for its test.
    static std::vector<Cell> PlanRoute(const Grid& grid, Cell from, Cell to, int* totalCost = nullptr);

private:
    struct Held {
        bool left = false;
        bool right = false;
        bool shift = false;
        int32_t x = 0;
        int32_t y = 0;
    };

    void PlayLevel(MyGame* game, GameLevel* level, Held& held);
    void PlayScreen(MyGame* game, Held& held, int64_t frame);
    void Apply(const Held& held, const std::vector<std::string>& taps, int64_t frame);

    // The pointer's world target toward `goal`: a free cell some way along the route that the
    // swarm sees straight, or the goal itself once it lies in the open. False without a route.
    bool SteerToward(const GameLevel& level, const Math::Vector2D& from, const Math::Vector2D& goal,
                     Math::Vector2D& target);
    // The generator to sting while the way to `goal` (or anywhere, without one) is shut.
    const DestroyablePower* ChooseGenerator(const GameLevel& level, const Math::Vector2D& swarm,
                                            const Math::Vector2D* goal);
    static std::vector<Cell> ShutDoorCells(const GameLevel& level);
    bool ClearLine(const GameLevel& level, const Math::Vector2D& a, const Math::Vector2D& b) const;
    void ReadGrid(const GameLevel& level);
    void TraceMap(const GameLevel& level, const Math::Vector2D& swarm) const;

    ScriptedInput* m_input;
    std::ostream* m_out = nullptr;
    std::vector<InputEvent> m_recording;
    Held m_last;
    std::set<std::string> m_down;
    bool m_started = false;

    Grid m_grid;
    std::string m_levelName;
    int64_t m_levelFrames = 0; // frames since the current level started
    int64_t m_wonFrames = -1;  // frames since it was won (-1: not won)
    std::string m_lastWon;
    std::string m_lastPlayed;
    // The generator being gone for: kept until it is charred or out of reach, so two about
    // as near do not pull the swarm back and forth.
    const void* m_generator = nullptr;
    // The last route and where it led: the next plan to the same place keeps to it where it
    // can, so a route about as dear either way round is not swapped every few steps.
    std::vector<Cell> m_route;
    Cell m_routeGoal {-1, -1};
    int64_t m_nextTap = 0; // a key is tapped no sooner than this frame
    std::vector<std::string> m_pendingRelease;
    QueenTactics m_queen; // the levels where the queen is escorted
    AutoplayShared::Plan m_plan;
    int m_planNumber = 0;
};
