#pragma once
// The headless runner: the game on a fixed step of 1/60 s, a seeded generator, no frame-rate
// lock, input from a script (or a seeded random player), and one line of output for every
// level change, flow-state change, win and loss, then a closing state line.
#include <cstdint>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Sim_Autoplayer.h"
#include "Sim_ScriptedInput.h"
#include "core/Core_RefPtr.h"
#include "input/Input_KeyRecord.h"
#include "input/Input_Mouse.h"

class MyGame;
namespace Orvane {
class Game;
class Level;
class LevelFactory;
} // namespace Orvane

// What the player's hands have done to the mouse and keyboard: each button's and key's record
// (held, went down, let go) and where the pointer was. A saved game does not hold it, and a
// load starts the devices over, waiting for the player to let go; a player who never stopped
// goes on with the devices as they were at the save.
struct HeldDevices {
    // The devices still waited for the player to let go (after a level change): their
    // records then are not what the hands did.
    bool settling = false;
    Input::MouseMotion pointer;
    std::vector<uint8_t> buttons, keys;
    std::vector<Input::KeyRecord> buttonRecords, keyRecords;
};
HeldDevices TakeDevices(Orvane::Game& game);
// Gives the devices of a game just read back from a save what the hands held at the save.
void HandOverDevices(Orvane::Game& game, const HeldDevices& held);

struct SimOptions {
    int64_t frames = 600;
    uint32_t seed = 1;
    std::string level;                  // empty: the game's own start (the first splash screen)
    std::vector<InputEvent> events;
    bool randomInput = false;
    uint32_t randomSeed = 1;
    std::vector<std::pair<int64_t, std::string>> shots;   // frame, PNG path
    // Draw every frame (for a person watching). Otherwise only the frames a screenshot is
    // taken at are drawn: drawing is most of a frame's time and changes nothing else.
    bool draw = false;
    // The closed-loop player drives the input instead of a script.
    bool autoplay = false;
    // Where the input of the run is written as a script when it ends (empty: not written).
    std::string record;
    // How many tries the closed-loop player has at a level: a level lost is read back from
    // a saved game the player kept on the way and played on with its next plan, until it is
    // won or this many tries are spent (1: the first try's loss stands).
    int attempts = 16;
};

// The process-wide start-up a game needs before the first one is made (the object runtime,
// the bounding boxes' scratch, the game's classes in the registry), done once however many
// games a test or benchmark makes after it; the runtime lives until the process ends.
void EnsureSimRuntime();

// Reads the command line into options; false with a message for the user.
bool ParseSimArguments(int argc, char** argv, SimOptions& options, std::string& error);
const char* SimUsage();

class SimRunner {
public:
    explicit SimRunner(std::ostream& out);
    ~SimRunner();
    SimRunner(const SimRunner&) = delete;
    SimRunner& operator=(const SimRunner&) = delete;

    // Builds the game; false with a message (an unknown level name).
    bool Start(const SimOptions& options, std::string& error);
    // Builds the game on another level factory, starting at its level `startIndex` as a
    // level being played (the flow in its game state); options.level is not read. For
    // tests that make a level of their own.
    bool Start(const SimOptions& options, Orvane::LevelFactory* factory, uint32_t startIndex);
    // One frame: this frame's input, the game's frame, the report lines, any screenshot.
    // False once the game has quit or the frame count is reached.
    bool Step();
    // Runs the remaining frames and prints the closing line; the exit code for the runner
    // (0, or 1 when a screenshot could not be written).
    int Run();

    // Moves the run on to `frame` without running the game: the input script (or the random
    // player's draws) is applied up to it, as if the frames had passed. For a game read back
    // from a save taken at that frame of another run.
    void SkipTo(int64_t frame);

    MyGame* GetGame() const { return m_game.Get(); }
    ScriptedInput& GetInput() { return m_input; }
    int64_t GetFrame() const { return m_frame; }
    bool HasQuit() const { return m_quit; }
    void PrintEnd();
    // The next frame is drawn whatever the options say (for a screenshot after it).
    void DrawNextFrame() { m_drawNext = true; }
    // The window as it was last drawn, as a PNG; false when it cannot be read or written.
    bool Screenshot(const std::string& path) { return WriteShot(path); }
    // The closed-loop player, when the options ask for one (null otherwise).
    const Autoplayer* GetAutoplayer() const { return m_autoplayer.get(); }
    // The closed-loop player's try of the level being played: 1 on the first, one more for
    // every time a loss was undone by reading back a saved game it kept.
    int GetAttempt() const { return m_attempt; }

private:
    struct Checkpoint;

    void Begin(const SimOptions& options, Core::RefPtr<MyGame> game, int32_t flowState);
    void Report(bool levelChanged);
    bool WriteShot(const std::string& path);
    // The closed-loop player's saved games: one kept now and then while a level goes well,
    // and a loss undone by reading back the latest that may still be won.
    void AfterFrame(bool levelChanged);
    bool KeepCheckpoint();
    bool ReadBack();
    // Report lines go here; while a loss may still be undone they are held back, so the
    // lines printed are the winning line's.
    std::ostream& Out() { return m_retrying ? static_cast<std::ostream&>(m_held) : m_out; }
    void FlushHeld();

    std::ostream& m_out;
    ScriptedInput m_input;
    std::unique_ptr<Autoplayer> m_autoplayer;
    SimOptions m_options;
    Core::RefPtr<MyGame> m_game;
    int64_t m_frame = 0;
    bool m_quit = false;
    bool m_shotFailed = false;
    int32_t m_lastFlow = -1;
    bool m_lastCleared = false;
    bool m_lastOver = false;
    bool m_drawNext = false;

    bool m_retrying = false; // the closed-loop player may try a level again
    std::ostringstream m_held;
    std::vector<std::unique_ptr<Checkpoint>> m_checkpoints;
    int m_attempt = 1;
    int64_t m_lostAt = -1;    // the furthest frame a try of this level reached before it was lost
    int64_t m_readBackAt = 0; // the frame the level's last try started at (0: its start)
    bool m_told = false;      // the level's end and tries are told
};
