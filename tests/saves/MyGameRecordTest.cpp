// The game's own record in a saved game: the splash screens' timer and index are read only
// when the game can hold them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>

#include "Saves_LevelBytes.h"
#include "Sim_Runner.h"
#include "framework/Orvane_Level.h"
#include "game/Velmora_MyGame.h"

namespace {

using namespace LevelBytes;

// The record ends with the timer (float) and the index (int32).
Bytes WithSplash(Bytes bytes, float timer, int32_t index)
{
    std::memcpy(&bytes[bytes.size() - 8], &timer, 4);
    std::memcpy(&bytes[bytes.size() - 4], &index, 4);
    return bytes;
}

// A game on its first splash screen, saved a second in: a timer that is not a number, out of
// its range or an index past the screens is refused with one line, and the game is the one
// that was running (the same bytes saved; its splash screen still ends by itself). Values the
// game reaches on its own are taken.
TEST(MyGameRecord, SplashValuesTheGameCannotHoldAreRefused)
{
    EnsureSimRuntime();
    SimOptions options;
    options.frames = 400;
    std::ostringstream out;
    SimRunner runner(out);
    ASSERT_NO_FATAL_FAILURE(StartAndPlayTo(runner, options, 60));
    MyGame& game = *runner.GetGame();
    const Bytes saved = SaveBytes(game);
    ASSERT_EQ(saved, WithSplash(saved, game.splashTimer, game.splashIndex)) << "the record does not end as expected";
    ASSERT_EQ(0, game.splashIndex);
    const std::string firstScreen = game.GetCurrentLevel()->GetName().c_str();

    struct Row {
        const char* what;
        float timer;
        int32_t index;
        bool taken;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Row rows[] = {
        {"timer not a number", nan, 0, false},
        {"timer infinite", inf, 0, false},
        {"timer below 0", -1.0f, 0, false},
        {"timer far past a screen's time", 1.0e9f, 0, false},
        {"index 2^31-1", 1.0f, std::numeric_limits<int32_t>::max(), false},
        {"index below 0", 1.0f, -1, false},
        {"index past the screens", 1.0f, MyGame::kSplashScreens + 1, false},
        {"the last screen, its time just past", 3.0f + 1.0f / 60.0f, MyGame::kSplashScreens, true},
        {"the first screen at its start", 0.0f, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        testing::internal::CaptureStderr();
        const bool taken = LoadBytes(game, WithSplash(saved, row.timer, row.index));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(row.taken, taken) << said;
        if (row.taken) {
            EXPECT_EQ("", said);
            EXPECT_EQ(row.index, game.splashIndex);
            EXPECT_FLOAT_EQ(row.timer, game.splashTimer);
            ASSERT_TRUE(LoadBytes(game, saved));
        } else {
            EXPECT_EQ(1, std::count(said.begin(), said.end(), '\n')) << said;
            const Bytes now = SaveBytes(game);
            EXPECT_TRUE(saved == now) << FirstDifference(saved, now);
        }
    }
    // The splash screen still ends by itself, some three seconds after it began.
    while (runner.GetFrame() < 300 && runner.Step()) {
    }
    EXPECT_NE(firstScreen, game.GetCurrentLevel()->GetName().c_str());
    EXPECT_EQ(1, game.splashIndex);
}

} // namespace
