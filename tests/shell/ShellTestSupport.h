#pragma once
// The game built in-process on the headless runner, for tests of the game's shell.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "Sim_Runner.h"
#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Level.h"
#include "game/Velmora_MyGame.h"
#include "game/levels/Velmora_MyLevelFactory.h"

// The core runtime for the whole test program (the game allocates through its pool).
void EnsureRuntime();

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureRuntime(); }
    void TearDown() override { runner.reset(); }

    // Starts the game on `level` (empty: the game's own start) and runs `frames` frames.
    void StartAt(const std::string& level, int64_t frames = 1, int64_t totalFrames = 1000000)
    {
        SimOptions options;
        options.level = level;
        options.frames = totalFrames;
        runner.reset(new SimRunner(output));
        std::string error;
        ASSERT_TRUE(runner->Start(options, error)) << error;
        RunFrames(frames);
    }
    void RunFrames(int64_t frames)
    {
        for (int64_t i = 0; i < frames; ++i)
            ASSERT_TRUE(runner->Step()) << "the game stopped at frame " << runner->GetFrame();
    }
    MyGame& Game() { return *runner->GetGame(); }
    MyLevelFactory& Factory() { return *static_cast<MyLevelFactory*>(Game().GetLevelFactory()); }
    Orvane::Level& Level() { return *Game().GetCurrentLevel(); }

    std::ostringstream output;
    std::unique_ptr<SimRunner> runner;
};
