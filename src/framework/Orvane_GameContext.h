#pragma once
// Orvane::GameContext: the mutable values of one game that code without a handle on the
// game reaches (identifiers, group and player counters, the network in session, the level
// whose record is being read, the sound listener, the cameras' keyboard flight, the live
// viewports, the sound engine and folder the kinds use, the one-way collision flag). Each
// game holds its own, so two games in one process do not share any of them.
//
// Which game is current is explicit: a game is current while it is built, runs a frame,
// loads a saved game or shuts down (GameScope), and outside of those the game that was
// current before stays so; a game becomes current when it is made, so a program with one
// game always sees that one. Code that runs no game (a test of a single kind) works in a
// context of its own, the detached one; a game starts from the counters, sound engine and
// folder that context holds when the game is made.
//
// Objects that must reach their context when they go away (cameras, viewports, the
// network layer) keep a reference to the one they were made in.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "math/Math_Quaternion.h"
#include "math/Math_Vector3D.h"

class SoundEngine;

namespace Orvane {

class Camera;
class Game;
class Level;
class OrvNet;
class Viewport;

// The debug keyboard flight, shared by the cameras of one game.
struct CameraFlight {
    Math::Quaternion rotation;
    Math::Vector3D translation;
    CameraFlight() { Reset(); }
    void Reset();
};

struct GameContext {
    uint32_t nextIdentifier = 0;      // the identifier the next game object takes
    int32_t groupCounter = 0;         // the last network group's identifier
    int32_t playerCounter = 0;        // the last network player's identifier
    OrvNet* currentNetwork = nullptr; // the network layer whose session runs
    Level* levelBeingLoaded = nullptr;
    Camera* activeListener = nullptr;
    bool oneWayCollision = false;
    CameraFlight flight;
    std::vector<Viewport*> liveViewports;
    SoundEngine* kindsSoundEngine = nullptr; // null: the game's own engine
    std::string kindsDirectory;              // empty: the executable's directory
};

// The current game's context, else the detached one.
GameContext& CurrentContext();
std::shared_ptr<GameContext> CurrentContextRef();

// Makes a game current (its context, and its window, renderer, input devices, scene graph
// and HUD as the engine's current ones) for the scope's life, then makes the game current
// before it current again. Nested scopes of the same game cost nothing.
class GameScope {
public:
    explicit GameScope(Game* game);
    ~GameScope();
    GameScope(const GameScope&) = delete;
    GameScope& operator=(const GameScope&) = delete;

private:
    friend class Game;
    // A new game's context: the detached context's counters, sound engine and folder.
    static std::shared_ptr<GameContext> NewContext();
    // A game has been built (it is current) / is going (it is current no more); Gone
    // answers whether it was the last game alive.
    static void Made(Game* game);
    static bool Gone(Game* game);
    static void Install(Game* game);

    Game* m_previous;
    Game* m_game;
};

} // namespace Orvane
