// A game on a small window with the fixed-step clock and a populated level: two layers,
// a camera and its viewport, a tile map, bees (sprites with collision proxies and rigid
// bodies, one mounted on another, pairs overlapping so contacts are made), a text, a
// particle system, a circle, a line, a sound and a HUD form with a button. Tests save,
// load and replay it.
#pragma once

#include "TestSupport_FakeInputHardware.h"
#include "core/Core_MemoryFile.h"
#include "framework/Orvane_Game.h"
#include "framework/Orvane_LevelFactory.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Orvane {
class Sprite;
}

namespace SavesTest {

using Bytes = std::vector<uint8_t>;

// Level 0 is the populated level, level 1 a bare one.
class PopulatedFactory : public Orvane::LevelFactory {
public:
    uint32_t GetLevelsCount() override { return 2; }
    Orvane::Level* CreateLevel(uint32_t index) override;
    void ResetObjects() override { }
    bool GetLevelIndex(const Core::String&, uint32_t& index) override
    {
        index = 0;
        return true;
    }
    // The number of bees (more makes the largest level of the benchmark).
    int bees = 6;
    // Bees far apart and not animated: a saved sprite keeps its frame but not the time
    // already spent on it, so a loaded animation turns its frames a little later.
    bool apart = false;
};

// The game's Update hook calls `onUpdate`; the left mouse button pulls bee "bee0" towards
// the cursor and the arrow keys push it, so recorded input changes the game.
class SavesGame : public Orvane::Game {
public:
    SavesGame(Orvane::LevelFactory* factory, const Engine::ApplicationSettings& settings, uint32_t start)
        : Orvane::Game(factory, settings, start)
    {
    }
    void Update(float dt) override;
    std::function<void(SavesGame&)> onUpdate;
    void OnRestoreFailed() override { ++restoresFailed; }
    // The game's stream as it is, also when a save would refuse it (for damaged files).
    void SaveUnchecked(Core::File& file) { WriteSavedGame(file); }
    int restoresFailed = 0;
};

// Fake input, the factory and the game: built in this order, gone in the reverse one.
struct World {
    World();
    ~World();
    TestSupport::FakeInputHardware input;
    Core::RefPtr<PopulatedFactory> factory;
    Core::RefPtr<SavesGame> game;
    SavesGame* operator->() const { return game.Get(); }
    void Frames(int count);
};

Bytes SaveBytes(Orvane::Game& game);
bool LoadBytes(Orvane::Game& game, const Bytes& bytes);

// Offsets in a saved game where each section starts, and the end: actors, collision
// engine, level, time, five values, three bytes, HUD, title, listener, identifier
// counter, the two flags, physics engine, random state, end.
std::vector<std::size_t> SectionStarts(Orvane::Game& game, const Bytes& bytes);

// The sections a game's play lives in, one after another: collision engine, level,
// identifier counter, physics engine, random state. (The elapsed time depends on when the
// fixed clock was read, the HUD on the mouse a load resets, the flags on replays.)
Bytes PlaySections(Orvane::Game& game, const Bytes& bytes);

// With VELMORA_WRITE_SEEDS=<dir> set, writes the bytes there under the name (the fuzz
// targets' seeds come from these); otherwise nothing.
void WriteSeed(const std::string& name, const Bytes& bytes);

// A name no other test process uses.
std::string UniqueName(const std::string& stem);
std::string SavesFolder();

void WriteFile(const std::string& path, const Bytes& bytes);
Bytes ReadFile(const std::string& path);

// Starts the level's script from Resources/Scripts.
void RunLevelScript(World& world, const std::string& script);

// Scripts that make a game whose saved game a reader could not read back, written to
// Resources/Scripts under names of this process: the level's script managing the level's
// layer; the level's script managing a copy of the rider mounted on the rider; an object's
// script renaming itself to a file that is not there.
std::vector<std::string> WriteUnsaveableScripts();

} // namespace SavesTest
