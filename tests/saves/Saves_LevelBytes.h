// What the tests of saved games and replays on the game's levels share: a running game's
// saved bytes, a load from bytes, where two saves first differ, and what a frame shows of the
// level (one line an object), by which two runs are compared frame for frame, and a level's
// run with its own input.
#pragma once

#include "TestSupport_Bytes.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Sim_Runner.h"
#include "core/Core_MemoryFile.h"
#include "framework/Orvane_Game.h"
#include "framework/Orvane_Level.h"
#include "framework/Orvane_Sprite.h"
#include "game/Velmora_GameLevel.h"
#include "game/Velmora_MyGame.h"
#include "input/Input_Mouse.h"

namespace LevelBytes {

using Bytes = std::vector<uint8_t>;

inline Bytes SaveBytes(Orvane::Game& game)
{
    Core::MemoryFile file;
    game.SaveToFile(file);
    const uint8_t* data = static_cast<const uint8_t*>(file.GetData());
    return Bytes(data, data + file.GetSize());
}

inline bool LoadBytes(Orvane::Game& game, const Bytes& bytes)
{
    Core::MemoryFile file(bytes.data(), bytes.size());
    return game.LoadSavedGame(file);
}

using TestSupport::FirstDifference;

// What a frame shows of the level being played: the swarm's count, then every object's name,
// place, turn, look and animation.
inline std::vector<std::string> DescribeObjects(Orvane::Game& game)
{
    std::vector<std::string> lines;
    Orvane::Level* level = game.GetCurrentLevel();
    if (level == nullptr)
        return lines;
    if (const GameLevel* playing = dynamic_cast<const GameLevel*>(level))
        lines.push_back("swarm " + std::to_string(playing->swarm.count));
    std::vector<Orvane::GameObject*> objects;
    level->GetGameObjects(objects);
    char text[256];
    for (Orvane::GameObject* object : objects) {
        int32_t animation = -1, frame = -1;
        if (Orvane::Sprite* sprite = dynamic_cast<Orvane::Sprite*>(object)) {
            animation = sprite->GetCurrentAnimationIndex();
            frame = sprite->GetCurrentFrameIndex();
        }
        std::snprintf(text, sizeof(text), "%s at %a,%a turn %a opacity %a %s anim %d/%d", object->GetName().c_str(),
                      object->GetPositionX(), object->GetPositionY(), object->GetRotationAngle(), object->GetOpacity(),
                      object->GetVisible() ? "shown" : "hidden", animation, frame);
        lines.emplace_back(text);
    }
    return lines;
}

// The lines of two frames' descriptions that differ (the first few): where two runs part.
inline std::string DifferentLines(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    std::string text = std::to_string(a.size()) + " and " + std::to_string(b.size()) + " lines";
    int shown = 0;
    for (std::size_t i = 0; i < std::max(a.size(), b.size()) && shown < 8; ++i) {
        const std::string left = i < a.size() ? a[i] : "-";
        const std::string right = i < b.size() ? b[i] : "-";
        if (left != right) {
            text += "\n  " + left + "\n  " + right;
            ++shown;
        }
    }
    return text;
}

// What a frame shows of the level being played, as one number: every object's name, place,
// turn, look and animation, and the swarm's count. Two runs that agree on it frame for frame
// play the same game; the first frame they part is where a load lost something.
inline uint64_t Mix(uint64_t hash, const void* bytes, std::size_t count)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    for (std::size_t i = 0; i < count; ++i)
        hash = (hash ^ p[i]) * 1099511628211ull;
    return hash;
}

inline uint64_t FrameDigest(Orvane::Game& game)
{
    uint64_t hash = 14695981039346656037ull;
    for (const std::string& line : DescribeObjects(game))
        hash = Mix(hash, line.c_str(), line.size() + 1);
    return hash;
}

// The mouse's settle test keeps, for the whole process, the pointer position the previous test
// saw (whichever mouse made it), so a run would start otherwise after another run of this
// process than after none. Every run here starts from the same memory: a position no
// pointer in the window has, which the first frame's test then always finds moved.
inline void StartFromTheSameSettleMemory(SimRunner& runner)
{
    Input::Mouse& mouse = *runner.GetGame()->GetMouse();
    Input::MouseMotion outside;
    outside.x = outside.y = outside.previousX = outside.previousY = -1;
    mouse.SetState(outside, {}, {});
    // The first frame resets the mouse before it reads anything.
    mouse.Update();
}

// Starts the run from the same settle memory and plays it up to `frame` (or its end).
inline void StartAndPlayTo(SimRunner& runner, const SimOptions& options, int64_t frame)
{
    std::string error;
    ASSERT_TRUE(runner.Start(options, error)) << error;
    StartFromTheSameSettleMemory(runner);
    while (runner.GetFrame() < frame && runner.Step()) {
    }
}

// A run of the level from its start: with its own playthrough (a file under
// tests/game/playthrough), or with the runner's random player (seed 7) where it has none.
inline SimOptions LevelRunOptions(const char* level, const char* input, int64_t frames)
{
    SimOptions options;
    options.level = level;
    options.frames = frames;
    if (input == nullptr) {
        options.randomInput = true;
        options.randomSeed = 7;
    } else {
        const std::string path = VELMORA_SOURCE_DIR "/tests/game/playthrough/" + std::string(input);
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        std::string error;
        EXPECT_TRUE(ParseInputScript(text.str(), options.events, error)) << path << ": " << error;
    }
    return options;
}

} // namespace LevelBytes
