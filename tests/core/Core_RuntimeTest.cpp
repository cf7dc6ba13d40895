/*
 * Tests the monotonic time source, Stopwatch, the 15-bit Random generator, and how the runtime
 * returns large freed heap blocks under glibc. The time and stopwatch tests initialize a Runtime
 * first. The Random tests drive its global state directly through Seed, GetState and SetState.
 */
#include "core/Core_Random.h"
#include "core/Core_Runtime.h"
#include "core/Core_Stopwatch.h"
#include "core/Core_TimeSource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

TEST(TimeTest, SuccessiveReadingsNeverDecrease)
{
    Core::Runtime runtime;
    runtime.Initialize();
    EXPECT_TRUE(Core::TimeSource::IsAvailable());
    double previous = Core::GetTime();
    // A hundred thousand back-to-back reads give a backward step many chances to show.
    for (int i = 0; i < 100000; ++i) {
        const double now = Core::GetTime();
        ASSERT_GE(now, previous);
        previous = now;
    }
    runtime.Shutdown();
}

TEST(StopwatchTest, ClearedStopwatchReportsZeroAndStartDoesNotRestartARunningOne)
{
    Core::Runtime runtime;
    runtime.Initialize();
    Stopwatch stopwatch;
    EXPECT_EQ(stopwatch.GetElapsed(), 0.0);
    EXPECT_FALSE(stopwatch.IsRunning());

    stopwatch.Start();
    const double start = Core::GetTime();
    // This busy-waits on GetTime instead of sleeping, so the stopwatch is sure to measure at least
    // two seconds.
    while (Core::GetTime() - start < 2.0) {
    }
    const double before = stopwatch.GetElapsed();
    // Had Start restarted the stopwatch, the elapsed time would drop to near zero and fall below
    // before.
    stopwatch.Start();   // already running: the start time stays
    EXPECT_GE(stopwatch.GetElapsed(), before);
    EXPECT_GE(before, 2.0);

    // Reset both stops the stopwatch and clears it to zero.
    stopwatch.Reset();
    EXPECT_EQ(stopwatch.GetElapsed(), 0.0);
    EXPECT_FALSE(stopwatch.IsRunning());
    runtime.Shutdown();
}

TEST(RandomTest, FifteenBitSequenceRepeatsFromASeedOrASavedState)
{
    // Seed sets the state directly, so seeding with 1 leaves GetState at 1.
    Core::Random::Seed(1);
    EXPECT_EQ(Core::Random::GetState(), 1u);
    std::vector<int> first;
    for (int i = 0; i < 1000; ++i) {
        const int value = Core::Random::Next();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, Core::Random::kMax);
        first.push_back(value);
    }
    // Pinning the first three outputs catches any change to the generator's formula.
    EXPECT_EQ(first[0], 41);
    EXPECT_EQ(first[1], 18467);
    EXPECT_EQ(first[2], 6334);

    Core::Random::Seed(1);
    for (int i = 0; i < 500; ++i) {
        ASSERT_EQ(Core::Random::Next(), first[i]);
    }
    // A replay saves the state and later restores it.
    const std::uint32_t saved = Core::Random::GetState();
    const int a = Core::Random::Next();
    const int b = Core::Random::Next();
    Core::Random::SetState(saved);
    EXPECT_EQ(Core::Random::Next(), a);
    EXPECT_EQ(Core::Random::Next(), b);
}

TEST(RandomTest, OutputCoversTheWholeFifteenBitRange)
{
    Core::Random::Seed(12345);
    // Starting at the opposite ends means the first draw updates both bounds.
    int lowest = Core::Random::kMax;
    int highest = 0;
    for (int i = 0; i < 200000; ++i) {
        const int value = Core::Random::Next();
        lowest = value < lowest ? value : lowest;
        highest = value > highest ? value : highest;
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, Core::Random::kMax);
}

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
// The process's resident memory in kilobytes (read only where the C heap is glibc's).
size_t ResidentKilobytes()
{
    // The first two statm fields are the total and resident sizes, both in pages.
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr)
        return 0;
    unsigned long size = 0, resident = 0;
    const int read = std::fscanf(statm, "%lu %lu", &size, &resident);
    std::fclose(statm);
    // For example, 25600 resident pages of 4096 bytes come to 102400 kB. A failed read gives 0.
    return read == 2 ? resident * size_t(sysconf(_SC_PAGESIZE)) / 1024 : 0;
}
#endif

// Megabyte blocks (a level's decoded pictures) freed while small blocks made between them live
// on go back to the system at once. Left to glibc's own threshold, raised by the first large
// block freed, they would be carved out of its heap between the small ones and stay resident.
TEST(RuntimeTest, LargeBlocksFreedGoBackToTheSystemAtOnce)
{
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the C heap is not glibc's here";
#else
    Core::Runtime runtime;
    runtime.Initialize();
    // Each block is 2 MiB, at least kLargeBlockBytes, so the runtime's large-block handling
    // applies to it.
    const size_t blockBytes = size_t(2) << 20;
    ASSERT_GE(blockBytes, Core::Runtime::kLargeBlockBytes);
    // Touching and freeing 8 MiB first raises glibc's own threshold. This is the case in which the
    // runtime must still send large blocks back.
    void* first = std::malloc(size_t(8) << 20);
    ASSERT_NE(nullptr, first);
    std::memset(first, 1, size_t(8) << 20);
    std::free(first);
    const size_t before = ResidentKilobytes();
    std::vector<void*> large, small;
    // Thirty-two large blocks total 64 MiB, each followed by a 64-byte block that hems it in on
    // the heap.
    for (int i = 0; i < 32; ++i) {
        large.push_back(std::malloc(blockBytes));
        ASSERT_NE(nullptr, large.back());
        std::memset(large.back(), i + 1, blockBytes);
        small.push_back(std::malloc(64));
    }
    const size_t full = ResidentKilobytes();
    for (void* block : large)
        std::free(block);
    const size_t after = ResidentKilobytes();
    for (void* block : small)
        std::free(block);
    runtime.Shutdown();
    // The 48 MiB floor leaves margin below the 64 MiB written.
    EXPECT_GE(full, before + 48 * 1024) << "the blocks were resident";
    // The small blocks are still live at the time of this reading, yet resident memory must be
    // within 8 MiB of the baseline.
    EXPECT_LT(after, before + 8 * 1024) << "before " << before << " kB, full " << full << " kB, after " << after
                                         << " kB";
#endif
}

} // namespace
