/*
 * Exercises PAL::ThreadManager through its public calls: threads made from a main function, an
 * optional cleanup function and user data; stop requests seen through Sleep; mutexes, conditions
 * and read-write locks, including null handles; priorities and usable-core counts; handing threads
 * that outlive shutdown to the fallback manager; and concurrent allocation through Core while the
 * runtime runs or restarts. Thread bodies reach their test's state through GetUserData. The test
 * body never joins a managed thread; it polls atomics through WaitFor until the thread has acted
 * or its record is gone.
 */
#include "core/Core_MemoryPool.h"
#include "core/Core_Runtime.h"
#include "core/Core_String.h"
#include "pal/PAL_ThreadManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sched.h>
#include <thread>
#include <vector>

namespace {

using PAL::ThreadManager;

// Polls `done` for up to five seconds (generous: the tests only need it to happen).
template <class Predicate>
bool WaitFor(Predicate done)
{
    for (int i = 0; i < 5000; ++i) {
        if (done()) {
            return true;
        }
        // A null thread gives Sleep nothing to cut it short, so each round waits its whole
        // millisecond.
        ThreadManager::Sleep(1, nullptr);
    }
    // One last check after the final sleep, so a condition that turned true during it still
    // counts.
    return done();
}

// Written by one thread and read by another, hence the atomics; mutex is set before any thread
// that uses it is created.
struct Flags {
    std::atomic<bool> mainRan{false};
    std::atomic<bool> cleanupRan{false};
    std::atomic<bool> sleepResult{true};
    std::atomic<int> exitCode{0};
    std::atomic<bool> release{false};
    std::atomic<bool> locked{false};
    PAL::Mutex* mutex = nullptr;
};

Flags& FlagsOf(PAL::Thread* thread)
{
    // Precondition: the thread was created with a Flags pointer as its user data.
    return *static_cast<Flags*>(thread->GetUserData());
}

TEST(ThreadManagerTest, ThreadThatReturnsAtOnceRemovesItselfAndShutdownDoesNotWait)
{
    Flags flags;
    ThreadManager manager;
    PAL::Thread* thread = manager.CreateThread([](PAL::Thread* t) { FlagsOf(t).mainRan = true; },
                                               [](PAL::Thread* t) { FlagsOf(t).cleanupRan = true; }, &flags,
                                               ThreadManager::GetPriority(PAL::ThreadPriority::Normal), false);
    ASSERT_NE(thread, nullptr);
    // A count of zero means the thread's record is gone, which here happens only after main and
    // cleanup have both run.
    EXPECT_TRUE(WaitFor([&] { return manager.GetThreadCount() == 0; }));
    EXPECT_TRUE(flags.mainRan);
    EXPECT_TRUE(flags.cleanupRan);
    manager.Shutdown();
    EXPECT_TRUE(manager.IsShuttingDown());
    // Once shutdown has begun, CreateThread refuses new threads and returns null.
    EXPECT_EQ(manager.CreateThread([](PAL::Thread*) {}, nullptr, nullptr, 0, true), nullptr);
}

TEST(ThreadManagerTest, EveryStopRequestEndsALongSleepAtOnce)
{
    // A minute's sleep: only the stop request, not the sleep running out, can end it
    // within the wait below.
    struct Case {
        const char* name;
        void (*stop)(ThreadManager&, PAL::Thread*);
    };
    const Case cases[] = {
        {"StopThread", [](ThreadManager& m, PAL::Thread* t) { m.StopThread(t, true); }},
        {"StopAllThreads", [](ThreadManager& m, PAL::Thread*) { m.StopAllThreads(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Flags flags;
        ThreadManager manager;
        PAL::Thread* thread = manager.CreateThread(
            [](PAL::Thread* t) {
                FlagsOf(t).mainRan = true;
                bool result = true;
                // Sleep returns true whenever it runs its full length, so only a stop request can
                // leave this loop.
                while (result) {
                    result = ThreadManager::Sleep(60000, t);
                }
                FlagsOf(t).sleepResult = result;
                // Read inside the thread itself; the stop is expected to have set it to -1.
                FlagsOf(t).exitCode = t->exitCode.load();
            },
            nullptr, &flags, 0, true);
        ASSERT_NE(thread, nullptr);
        EXPECT_EQ(manager.GetThreadCount(), 1);
        // Asleep, or about to be: a stop asked before the sleep starts is seen by it too.
        ASSERT_TRUE(WaitFor([&] { return flags.mainRan.load(); }));
        c.stop(manager, thread);
        EXPECT_TRUE(WaitFor([&] { return manager.GetThreadCount() == 0; }));
        EXPECT_FALSE(flags.sleepResult);
        EXPECT_EQ(flags.exitCode, -1);
        // A null thread is ignored the same way on the next line.
        manager.StopThread(thread, false);   // its record is gone: ignored
        manager.StopThread(nullptr, false);
    }
}

TEST(ThreadManagerTest, SleepAndIsThreadRunningCases)
{
    ThreadManager manager;
    // With no thread, both a zero and a short sleep report that they ran to the end.
    EXPECT_TRUE(ThreadManager::Sleep(0, nullptr));
    EXPECT_TRUE(ThreadManager::Sleep(2, nullptr));
    EXPECT_FALSE(ThreadManager::IsThreadRunning(nullptr));

    // A record with a manager and no stop request counts as running, even though no thread is
    // behind it.
    PAL::Thread running{};
    running.manager = &manager;
    EXPECT_TRUE(ThreadManager::IsThreadRunning(&running));
    // Nothing stops it: the sleep lasts its whole length.
    const auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(ThreadManager::Sleep(30, &running));
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(30));
    EXPECT_EQ(running.exitCode, 0);

    PAL::Thread stopped{};
    stopped.manager = &manager;
    stopped.stopRequested = true;
    EXPECT_FALSE(ThreadManager::Sleep(60000, &stopped));   // returns at once
    EXPECT_EQ(stopped.exitCode, -1);

    // Without a manager the record is not running, and the query also sets its exit code to -1.
    PAL::Thread orphan{};
    EXPECT_FALSE(ThreadManager::IsThreadRunning(&orphan));
    EXPECT_EQ(orphan.exitCode, -1);
}

TEST(ThreadManagerTest, NullHandlesDoNothing)
{
    ThreadManager manager;
    // Every call on a null handle returns false instead of touching a lock.
    EXPECT_FALSE(ThreadManager::LockMutex(nullptr));
    EXPECT_FALSE(ThreadManager::UnlockMutex(nullptr));
    EXPECT_FALSE(ThreadManager::TryLockMutex(nullptr));
    EXPECT_FALSE(ThreadManager::LockRead(nullptr));
    EXPECT_FALSE(ThreadManager::LockWrite(nullptr));
    EXPECT_FALSE(ThreadManager::TryLockWrite(nullptr));
    EXPECT_FALSE(ThreadManager::UnlockRWLock(nullptr));
    EXPECT_FALSE(ThreadManager::SignalCondition(nullptr, true));
    // A real mutex, so the WaitCondition failure below is due to the null condition alone.
    PAL::Mutex* mutex = manager.CreateMutex(0);
    EXPECT_FALSE(ThreadManager::WaitCondition(nullptr, mutex));
    // Destroying a null handle returns without effect.
    manager.DestroyMutex(nullptr);
    manager.DestroyRWLock(nullptr);
    manager.DestroyCondition(nullptr);
    manager.DestroyMutex(mutex);
}

TEST(ThreadManagerTest, DestroyNeverUnlocksAMutexAnotherThreadHolds)
{
    Flags flags;
    ThreadManager manager;
    flags.mutex = manager.CreateMutex(0);
    ASSERT_NE(flags.mutex, nullptr);
    PAL::Thread* holder = manager.CreateThread(
        [](PAL::Thread* t) {
            Flags& f = FlagsOf(t);
            ThreadManager::LockMutex(f.mutex);
            f.locked = true;
            while (!f.release) {
                ThreadManager::Sleep(1, nullptr);
            }
            f.sleepResult = ThreadManager::UnlockMutex(f.mutex);
        },
        nullptr, &flags, 0, true);
    ASSERT_NE(holder, nullptr);
    // The checks below are only meaningful once the holder owns the mutex.
    ASSERT_TRUE(WaitFor([&] { return flags.locked.load(); }));

    EXPECT_FALSE(ThreadManager::UnlockMutex(flags.mutex));   // not the holder: refused
    manager.DestroyMutex(flags.mutex);                       // held elsewhere: left alone
    EXPECT_FALSE(ThreadManager::TryLockMutex(flags.mutex));  // still held by its holder
    // Cleared here so a true result below can only come from the holder's own unlock.
    flags.sleepResult = false;
    flags.release = true;
    EXPECT_TRUE(WaitFor([&] { return manager.GetThreadCount() == 0; }));
    EXPECT_TRUE(flags.sleepResult);   // the holder unlocked it itself
}

TEST(ThreadManagerTest, DestroyUnlocksAMutexTheCallerHolds)
{
    ThreadManager manager;
    // Locked by this thread, then destroyed; the test only needs neither step nor the Shutdown to
    // hang or abort.
    PAL::Mutex* normal = manager.CreateMutex(0);
    ASSERT_TRUE(ThreadManager::LockMutex(normal));
    manager.DestroyMutex(normal);

    // The pthread mutex type is passed straight through; the two locks below need a recursive
    // mutex to succeed.
    PAL::Mutex* recursive = manager.CreateMutex(PTHREAD_MUTEX_RECURSIVE);
    ASSERT_TRUE(ThreadManager::LockMutex(recursive));
    ASSERT_TRUE(ThreadManager::LockMutex(recursive));
    manager.DestroyMutex(recursive);
    manager.Shutdown();
}

TEST(ThreadManagerTest, ConditionsAndReadWriteLocks)
{
    struct Shared {
        PAL::Mutex* mutex;
        PAL::Condition* condition;
        std::atomic<int> value{0};
    } shared;
    ThreadManager manager;
    shared.mutex = manager.CreateMutex(0);
    shared.condition = manager.CreateCondition();
    ASSERT_NE(shared.condition, nullptr);

    // Locked before the thread exists, so the thread blocks on LockMutex until WaitCondition
    // releases it, and the signal cannot come before this thread waits.
    ASSERT_TRUE(ThreadManager::LockMutex(shared.mutex));
    PAL::Thread* thread = manager.CreateThread(
        [](PAL::Thread* t) {
            auto* s = static_cast<Shared*>(t->GetUserData());
            ThreadManager::LockMutex(s->mutex);
            s->value = 1;
            ThreadManager::SignalCondition(s->condition, false);
            ThreadManager::UnlockMutex(s->mutex);
        },
        nullptr, &shared, 0, true);
    ASSERT_NE(thread, nullptr);
    // Rechecks value after every wake, so a wake that did not come from the thread's signal only
    // waits again.
    while (shared.value == 0) {
        ASSERT_TRUE(ThreadManager::WaitCondition(shared.condition, shared.mutex));
    }
    EXPECT_TRUE(ThreadManager::UnlockMutex(shared.mutex));   // held again after the wait
    EXPECT_TRUE(WaitFor([&] { return manager.GetThreadCount() == 0; }));

    PAL::RWLock* lock = manager.CreateRWLock();
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(ThreadManager::LockRead(lock));
    EXPECT_TRUE(ThreadManager::LockRead(lock));
    // Two read locks are still held, so a writer is refused.
    EXPECT_FALSE(ThreadManager::TryLockWrite(lock));
    EXPECT_TRUE(ThreadManager::UnlockRWLock(lock));
    EXPECT_TRUE(ThreadManager::UnlockRWLock(lock));
    // Both readers have unlocked, so the write lock is free again.
    EXPECT_TRUE(ThreadManager::TryLockWrite(lock));
    EXPECT_TRUE(ThreadManager::UnlockRWLock(lock));
    manager.Shutdown();   // destroys the lock, the condition and both mutexes
}

TEST(ThreadManagerTest, PrioritiesAreOrdered)
{
    const int minimum = ThreadManager::GetPriority(PAL::ThreadPriority::Minimum);
    const int low = ThreadManager::GetPriority(PAL::ThreadPriority::Low);
    const int normal = ThreadManager::GetPriority(PAL::ThreadPriority::Normal);
    const int high = ThreadManager::GetPriority(PAL::ThreadPriority::High);
    const int maximum = ThreadManager::GetPriority(PAL::ThreadPriority::Maximum);
    // Only non-strict order is checked, so levels that map to the same value still pass.
    EXPECT_LE(minimum, low);
    EXPECT_LE(low, normal);
    EXPECT_LE(normal, high);
    EXPECT_LE(high, maximum);
    ThreadManager manager;
    EXPECT_NE(manager.CreateThread([](PAL::Thread*) {}, nullptr, nullptr, normal, false), nullptr);
    manager.Shutdown();
}

// Worker counts follow the cores the process is held to (taskset, a container), not every
// core online. Run on a thread of its own so the narrowed mask leaves the test's thread alone.
TEST(ThreadManagerTest, UsableCoresAreTheCoresOfTheAffinityMask)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // Process id 0 means the calling thread's own mask.
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    std::vector<int> cores;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            cores.push_back(cpu);
    ASSERT_FALSE(cores.empty());
    EXPECT_EQ(ThreadManager::GetUsableCoreCount(), unsigned(cores.size()));

    std::vector<unsigned> seen;
    std::thread narrowed([&] {
        // Counts 1 and min(2, cores): with a single allowed core both masks hold one core and both
        // expected counts are 1.
        for (size_t count : {size_t(1), std::min<size_t>(2, cores.size())}) {
            cpu_set_t some;
            CPU_ZERO(&some);
            for (size_t i = 0; i < count; ++i)
                CPU_SET(cores[i], &some);
            // On failure the thread returns early, leaving seen short, and the size check below
            // fails.
            if (sched_setaffinity(0, sizeof some, &some) != 0)
                return;
            seen.push_back(ThreadManager::GetUsableCoreCount());
        }
    });
    narrowed.join();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], 1u);
    EXPECT_EQ(seen[1], unsigned(std::min<size_t>(2, cores.size())));
}

TEST(ThreadManagerTest, ThreadsOutlivingShutdownPassToTheFallbackAndKeepTheirLocks)
{
    Flags flags;
    // Touched first so the fallback manager exists before the manager under test.
    ThreadManager::GetFallback();
    // On the heap so that the delete below runs the shutdown in the middle of the test.
    auto* manager = new ThreadManager();
    flags.mutex = manager->CreateMutex(0);
    // Baseline, since other tests may already have left threads with the fallback.
    const int fallbackBefore = ThreadManager::GetFallback().GetThreadCount();
    PAL::Thread* late = manager->CreateThread(
        [](PAL::Thread* t) {
            Flags& f = FlagsOf(t);
            f.locked = true;
            while (!f.release) {   // ignores its stop request
                ThreadManager::Sleep(1, nullptr);
            }
            // The manager is gone by now; its lock must still be usable.
            f.sleepResult = ThreadManager::LockMutex(f.mutex) && ThreadManager::UnlockMutex(f.mutex);
        },
        nullptr, &flags, 0, true);
    ASSERT_NE(late, nullptr);
    ASSERT_TRUE(WaitFor([&] { return flags.locked.load(); }));

    delete manager;   // shuts down: waits its 500 ms, then hands the thread over
    EXPECT_EQ(late->manager.load(), &ThreadManager::GetFallback());
    EXPECT_EQ(ThreadManager::GetFallback().GetThreadCount(), fallbackBefore + 1);
    EXPECT_FALSE(ThreadManager::IsThreadRunning(late));

    flags.sleepResult = false;
    flags.release = true;
    // The handed-over thread's record leaves the fallback when it returns.
    EXPECT_TRUE(WaitFor([&] { return ThreadManager::GetFallback().GetThreadCount() == fallbackBefore; }));
    EXPECT_TRUE(flags.sleepResult);
}

// Two threads allocate and release pooled blocks, strings and heap blocks at once, each
// block stamped and checked, with Core started (the memory mutex guards everything).
struct StressState {
    // corrupted counts blocks whose stamp was overwritten; finished counts threads that completed
    // all their rounds; rounds is set before any thread starts.
    std::atomic<int> corrupted{0};
    std::atomic<int> finished{0};
    int rounds = 0;
};

void StressMain(PAL::Thread* thread)
{
    auto* state = static_cast<StressState*>(thread->GetUserData());
    // The low byte of the thread's address marks its blocks and also seeds its sequence.
    const auto stamp = static_cast<unsigned char>(reinterpret_cast<std::uintptr_t>(thread) & 0xFF);
    struct Block {
        void* memory;
        std::size_t size;
    };
    std::vector<Block> live;
    unsigned seed = 12345u + stamp;
    for (int i = 0; i < state->rounds; ++i) {
        // Linear congruential step; unsigned arithmetic wraps modulo 2^32.
        seed = seed * 1103515245u + 12345u;
        // Range 1..512: a remainder of 0 gives 1, and a remainder of 511 gives 512.
        const std::size_t size = 1 + (seed >> 8) % 512;
        // Allocates while fewer than 64 blocks are live and the low bit is clear; otherwise it
        // releases the newest block, if any.
        if (live.size() < 64 && (seed & 1u) == 0) {
            void* memory = Core::TrackedNew(size, "PAL_ThreadManagerTest", __LINE__);
            std::memset(memory, stamp, size);
            live.push_back({memory, size});
        } else if (!live.empty()) {
            Block block = live.back();
            live.pop_back();
            const auto* bytes = static_cast<const unsigned char*>(block.memory);
            for (std::size_t b = 0; b < block.size; ++b) {
                // Any byte that differs was written by something other than this thread.
                if (bytes[b] != stamp) {
                    ++state->corrupted;
                    break;
                }
            }
            Core::PoolDelete(block.memory, block.size);
        }
        // Strings and array new go through the allocator too, so they contend with the other
        // thread as well.
        Core::String text(size % 40, 'a');
        text += Core::IntToString(static_cast<int>(size));
        int* heap = new int[size % 16 + 1];
        delete[] heap;
    }
    // Blocks still live after the last round are released without a check.
    for (const Block& block : live) {
        Core::PoolDelete(block.memory, block.size);
    }
    // Incremented last, so the test reads finished == 2 only after both threads have freed
    // everything.
    ++state->finished;
}

TEST(ThreadManagerStress, TwoThreadsAllocateAndReleaseConcurrently)
{
    Core::Runtime runtime;
    runtime.Initialize();
    StressState state;
    state.rounds = 200000;
    PAL::ThreadManager& manager = PAL::ThreadManager::GetCoreManager();
    ASSERT_NE(manager.CreateThread(&StressMain, nullptr, &state, 0, true), nullptr);
    ASSERT_NE(manager.CreateThread(&StressMain, nullptr, &state, 0, true), nullptr);
    // Polls at most 600 times at 100 ms, about a minute, before checking the result.
    for (int i = 0; i < 600 && state.finished < 2; ++i) {
        ThreadManager::Sleep(100, nullptr);
    }
    EXPECT_EQ(state.finished, 2);
    EXPECT_EQ(state.corrupted, 0);
    runtime.Shutdown();
}

TEST(ThreadManagerStress, AllocationStaysGuardedWhileCoreStartsAndStops)
{
    StressState state;
    state.rounds = 100000;
    PAL::ThreadManager& manager = PAL::ThreadManager::GetCoreManager();
    // The threads start before the runtime is initialized, so they allocate across every start and
    // stop below.
    ASSERT_NE(manager.CreateThread(&StressMain, nullptr, &state, 0, true), nullptr);
    ASSERT_NE(manager.CreateThread(&StressMain, nullptr, &state, 0, true), nullptr);
    Core::Runtime runtime;
    // No time limit: the loop ends only when both threads finish.
    while (state.finished < 2) {
        runtime.Initialize();
        ThreadManager::Sleep(1, nullptr);
        runtime.Shutdown();
    }
    EXPECT_EQ(state.corrupted, 0);
    // After the last Shutdown the memory mutex no longer exists.
    EXPECT_EQ(Core::Runtime::GetMemoryMutex(), nullptr);
}

void AllocateForever(PAL::Thread* thread)
{
    for (;;) {   // never looks at its stop request
        Core::String text(64, 'z');
        void* block = Core::PoolNew(48);
        Core::PoolDelete(block, 48);
    }
}

TEST(ThreadManagerExitDeathTest, ProcessExitWithAThreadStillAllocatingIsClean)
{
    // The threadsafe style runs the death test in a freshly started copy of the test binary, so
    // the forked child does not inherit this process's threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The manager is never deleted, so its thread is still allocating when the exit handlers run;
    // only exit code 3 is required, with no output pattern.
    EXPECT_EXIT(
        {
            Core::Runtime runtime;
            runtime.Initialize();
            PAL::ThreadManager* manager = new PAL::ThreadManager();
            manager->CreateThread(&AllocateForever, nullptr, nullptr, 0, true);
            ThreadManager::Sleep(20, nullptr);
            std::exit(3);   // exit handlers run while the thread keeps allocating
        },
        ::testing::ExitedWithCode(3), "");
}

} // namespace
