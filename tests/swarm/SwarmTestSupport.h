#pragma once
// What the swarm tests build on:
//   SwarmLevelTest  a small playable level over an ASCII map (the play-level fixture), with
//                   the master bee "MasterBee" and the hidden hit puff "MasterHit" the levels
//                   hold, and helpers to spawn bees and place test objects;
//   HudLevelTest    the real "Template" level with its HUD (pause menu, veil, banners), for
//                   what the player sees over a playing level.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PlayLevelFixture.h"
#include "Sim_Runner.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Sprite.h"
#include "game/Velmora_BoidBee.h"
#include "game/Velmora_BoidBeeGroup.h"
#include "game/Velmora_GameLevel.h"
#include "game/Velmora_MyGame.h"
#include "math/Math_Vector2D.h"

float Distance(const Math::Vector2D& a, const Math::Vector2D& b);

// A master bee with the four looks of the levels' "MasterBee", at (x, y).
BoidBee* MakeMasterBee(float x, float y);
// The levels' hidden hit puff "MasterHit" (opacity 0.8).
Orvane::Sprite* MakeMasterHit();

class SwarmLevelTest : public PlayLevelFixture {
protected:
    SwarmLevelTest();

    // An open field of `columns` x `rows` floor cells inside a wall, centred on the world
    // origin, with the camera at the origin.
    void SetOpenField(int columns, int rows);
    // `count` bees of "MasterBee" into the group (the swarm unless told) near (x, y); they
    // start at the next frame.
    void Spawn(int32_t count, float x, float y, BoidBeeGroup* group = nullptr);
    // Every live bee: the objects named "bee" that are BoidBees.
    std::vector<BoidBee*> Bees();
    BoidBee* FirstBeeOf(const BoidBeeGroup& group);
    // A test object without animations, named and placed, into the running level's layer 1.
    template <class T> Core::RefPtr<T> Place(const char* name, float x, float y)
    {
        std::vector<Core::RefPtr<Orvane::SpriteAnimation>> none;
        Core::RefPtr<T> object(new ("SwarmTest", __LINE__) T(none));
        object->SetName(Core::String(name));
        object->SetPosition(x, y);
        Add(object.Get());
        return object;
    }
};

class HudLevelTest : public ::testing::Test {
protected:
    void SetUp() override { EnsurePlayRuntime(); }
    void TearDown() override { runner.reset(); }

    // Starts the game in the "Template" level (in its GAME state) and runs `frames` frames;
    // the runner takes the screenshots asked for at their frames.
    void Start(int64_t frames, std::vector<std::pair<int64_t, std::string>> shots = {});
    void Run(int64_t frames);
    // Held for one frame, released, then `after` more frames.
    void Tap(const char* key, int64_t after = 2);
    MyGame& Game() { return *runner->GetGame(); }
    GameLevel& Level();
    Orvane::GameObject* Find(const char* name);

    std::ostringstream output;
    std::unique_ptr<SimRunner> runner;
};
