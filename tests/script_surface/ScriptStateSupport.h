// A small scripted game for the script tests: one level with one layer, a walker sprite
// and a post sprite with collision proxies; the level and the walker may each run a
// script from Resources/Scripts. Frames run on a fixed 60 Hz clock without drawing.
#pragma once

#include "TestSupport_FakeInputHardware.h"
#include "framework/Orvane_Game.h"
#include "framework/Orvane_LevelFactory.h"

#include <lua.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane {
class Sprite;
}
class LuaScript;

namespace ScriptStateTest {

using Bytes = std::vector<uint8_t>;

struct Scripts {
    std::string level;  // empty: the level runs no script
    std::string walker; // empty: the walker runs no script
};

class Factory : public Orvane::LevelFactory {
public:
    explicit Factory(Scripts scripts) : m_scripts(std::move(scripts)) { }
    uint32_t GetLevelsCount() override { return 1; }
    Orvane::Level* CreateLevel(uint32_t index) override;
    void ResetObjects() override { }
    bool GetLevelIndex(const Core::String&, uint32_t& index) override
    {
        index = 0;
        return true;
    }

private:
    Scripts m_scripts;
};

struct World {
    explicit World(Scripts scripts);
    ~World();
    TestSupport::FakeInputHardware input;
    Core::RefPtr<Factory> factory;
    Core::RefPtr<Orvane::Game> game;
    void Frames(int count);
    Orvane::GameObject* Named(const char* name) const;
};

Bytes SaveBytes(Orvane::Game& game);
bool LoadBytes(Orvane::Game& game, const Bytes& bytes);

// A global number of a script; NaN when the script or the global is missing.
double Global(LuaScript* script, const char* name);

// Writes text to Resources/Scripts/name beside the executable.
void WriteScript(const std::string& name, const std::string& text);

} // namespace ScriptStateTest
