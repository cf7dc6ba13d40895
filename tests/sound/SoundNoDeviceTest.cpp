// The sound engine when OpenAL has no usable output device: Init fails and leaves no
// thread, lock, device or context behind, and everything after it refuses cleanly.

#include "SoundTestFiles.h"
#include "pal/PAL_ThreadManager.h"
#include "sound/Sound_Engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

using namespace SoundTest;

namespace
{
// Set before OpenAL's first call: a driver list naming no real backend.
const int kNoDriver = setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
} // namespace

TEST(SoundNoDevice, FailedInitLeavesNothingRunningAndIsRepeatable)
{
    ASSERT_EQ(0, kNoDriver);
    const int before = PAL::ThreadManager::GetLiveThreadCount();
    const std::string path = WriteTemp("tone.wav", Wav16(1, 8000, Tone16(8000, 800, {440}, {5000})));
    {
        SoundEngine engine;
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            EXPECT_FALSE(engine.Init(-1, 30));
            EXPECT_FALSE(engine.IsRunning());
            EXPECT_EQ(0, engine.GetThreadCount());
            EXPECT_EQ(before, PAL::ThreadManager::GetLiveThreadCount());
            EXPECT_EQ(0u, engine.GetSourceCount());
            EXPECT_EQ(nullptr, engine.GetDefaultSource());
            EXPECT_TRUE(engine.GetVendor().empty());
        }
        // Opened in the background, it fails the same way and says so.
        std::atomic<int> opened(-1);
        ASSERT_TRUE(engine.InitInBackground(-1, 30, [&](bool ok) { opened = ok ? 1 : 0; }));
        EXPECT_FALSE(engine.IsRunning());
        EXPECT_EQ(0, opened.load());
        EXPECT_EQ(0, engine.GetThreadCount());
        EXPECT_EQ(nullptr, engine.GetDefaultSource());
        // Nothing can be loaded or played; nothing throws.
        EXPECT_EQ(nullptr, engine.LoadSound(path.c_str(), 0.0f));
        EXPECT_EQ(nullptr, engine.LoadSoundOrStream(path.c_str(), 262144));
        EXPECT_EQ(nullptr, engine.CreateStream(path.c_str(), 0.5f, 2));
        EXPECT_EQ(0u, engine.GetSoundDataCount());
        engine.StopAll();
        engine.Shutdown();
    }
    EXPECT_EQ(before, PAL::ThreadManager::GetLiveThreadCount());
}
