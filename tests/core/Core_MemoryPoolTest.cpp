#include "core/Core_MemoryPool.h"
#include "core/Core_PoolAllocator.h"
#include "core/Core_Runtime.h"
#include "core/Core_String.h"
#include "pal/PAL_ThreadManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <thread>
#include <vector>

namespace {

// True when the memory lock is free: the memory mutex (when Core runs) can be taken.
bool MemoryMutexIsFree()
{
    auto* mutex = static_cast<PAL::Mutex*>(Core::Runtime::GetMemoryMutex());
    if (mutex == nullptr) {
        return true;
    }
    if (!PAL::ThreadManager::TryLockMutex(mutex)) {
        return false;
    }
    PAL::ThreadManager::UnlockMutex(mutex);
    return true;
}

class MemoryPoolTest : public ::testing::Test {
protected:
    void SetUp() override { m_runtime.Initialize(); }
    void TearDown() override { m_runtime.Shutdown(); }
    Core::MemoryPool& Pool() { return Core::MemoryPool::GetInstance(); }
    Core::Runtime m_runtime;
};

TEST_F(MemoryPoolTest, LargestPooledSizeIs4095AndLargerBlocksComeFromTheHeap)
{
    void* pooled = Core::TrackedNew(4095, "Core_MemoryPoolTest", __LINE__);
    EXPECT_EQ(Pool().GetChunkCount(4095), 1u);
    EXPECT_EQ(Pool().GetElementSize(4095), 4095u);

    void* large = Core::TrackedNew(4096, "Core_MemoryPoolTest", __LINE__);
    EXPECT_EQ(Pool().GetChunkCount(4096), 0u);
    EXPECT_EQ(Pool().GetElementSize(4096), 0u);
    std::memset(large, 0xAB, 4096);   // the whole block is usable

    Core::PoolDelete(large, 4096);
    Core::PoolDelete(pooled, 4095);
}

TEST_F(MemoryPoolTest, TinySizesHaveTheirOwnListsOfPointerSizedElements)
{
    for (std::size_t size = 0; size < 4; ++size) {
        SCOPED_TRACE(size);
        void* a = Core::PoolNew(size);
        void* b = Core::PoolNew(size);
        EXPECT_EQ(Pool().GetElementSize(size), sizeof(void*));
        // Fresh blocks of one chunk are handed out in ascending order, a pointer apart.
        EXPECT_EQ(static_cast<char*>(b) - static_cast<char*>(a), static_cast<std::ptrdiff_t>(sizeof(void*)));
        Core::PoolDelete(b, size);
        Core::PoolDelete(a, size);
    }
}

TEST_F(MemoryPoolTest, The257thBlockOfOneSizeOpensASecondChunk)
{
    const std::size_t size = 1777;   // a size nothing else in this process asks for
    std::vector<void*> blocks;
    for (int i = 0; i < 256; ++i) {
        blocks.push_back(Core::TrackedNew(size, "Core_MemoryPoolTest", __LINE__));
    }
    EXPECT_EQ(Pool().GetChunkCount(size), 1u);
    for (int i = 1; i < 256; ++i) {
        ASSERT_EQ(static_cast<char*>(blocks[i]) - static_cast<char*>(blocks[i - 1]),
                  static_cast<std::ptrdiff_t>(size));
    }
    blocks.push_back(Core::TrackedNew(size, "Core_MemoryPoolTest", __LINE__));
    EXPECT_EQ(Pool().GetChunkCount(size), 2u);
    for (void* block : blocks) {
        Core::PoolDelete(block, size);
    }
    // Chunks stay with the pool; released blocks are reused before any new chunk.
    for (int i = 0; i < 257; ++i) {
        blocks[i] = Core::TrackedNew(size, "Core_MemoryPoolTest", __LINE__);
    }
    EXPECT_EQ(Pool().GetChunkCount(size), 2u);
    for (void* block : blocks) {
        Core::PoolDelete(block, size);
    }
}

TEST_F(MemoryPoolTest, ReleasedBlocksAreReusedLastInFirstOut)
{
    const std::size_t size = 24;
    void* a = Core::PoolNew(size);
    void* b = Core::PoolNew(size);
    Core::PoolDelete(a, size);
    Core::PoolDelete(b, size);
    EXPECT_EQ(Core::PoolNew(size), b);
    EXPECT_EQ(Core::PoolNew(size), a);
    Core::PoolDelete(a, size);
    Core::PoolDelete(b, size);
}

TEST_F(MemoryPoolTest, DirectPoolCallsShareTheListsAndLeaveTheLockFree)
{
    Core::MemoryPool& pool = Pool();
    void* block = pool.Allocate(24);
    EXPECT_TRUE(MemoryMutexIsFree());
    pool.Free(block, 24);
    EXPECT_EQ(Core::PoolNew(24), block);   // the same list as the tracked calls
    Core::PoolDelete(block, 24);
    EXPECT_TRUE(MemoryMutexIsFree());
}

// Each thread keeps released blocks in a cache of its own; what it holds there must not be
// lost to the other threads.
TEST_F(MemoryPoolTest, AThreadsCachedBlocksGoBackToTheListsWhenItEnds)
{
    const std::size_t size = 1313;   // a size nothing else in this process asks for
    const std::size_t chunk = Core::MemoryPool::kBlocksPerChunk;
    std::set<void*> released;
    std::thread worker([&released, size, chunk] {
        std::vector<void*> blocks;
        for (std::size_t i = 0; i < chunk; ++i) {
            blocks.push_back(Core::PoolNew(size));
        }
        for (void* block : blocks) {
            Core::PoolDelete(block, size);
            released.insert(block);
        }
    });
    worker.join();
    ASSERT_EQ(Pool().GetChunkCount(size), 1u);
    // The whole chunk is free again, the part the thread still had cached included.
    std::vector<void*> again;
    for (std::size_t i = 0; i < chunk; ++i) {
        again.push_back(Core::PoolNew(size));
        EXPECT_EQ(released.count(again.back()), 1u) << "block " << i << " is not one the thread gave back";
    }
    EXPECT_EQ(Pool().GetChunkCount(size), 1u);
    for (void* block : again) {
        Core::PoolDelete(block, size);
    }
}

TEST_F(MemoryPoolTest, BlocksPastAThreadsCacheLimitGoBackToTheLists)
{
    const std::size_t size = 2222;   // a size nothing else in this process asks for
    std::vector<void*> blocks;
    for (std::size_t i = 0; i < Core::MemoryPool::kBlocksPerChunk; ++i) {
        blocks.push_back(Core::PoolNew(size));
    }
    ASSERT_EQ(Pool().GetChunkCount(size), 1u);
    for (void* block : blocks) {
        Core::PoolDelete(block, size);
    }
    // Another thread takes half a chunk's worth: it finds them in the lists, not in a new
    // chunk, because this thread's cache kept only a few of these large blocks.
    std::thread worker([this, size] {
        std::vector<void*> taken;
        for (std::size_t i = 0; i < Core::MemoryPool::kBlocksPerChunk / 2; ++i) {
            taken.push_back(Core::PoolNew(size));
        }
        EXPECT_EQ(Pool().GetChunkCount(size), 1u);
        for (void* block : taken) {
            Core::PoolDelete(block, size);
        }
    });
    worker.join();
}

#if defined(__SANITIZE_ADDRESS__)
TEST_F(MemoryPoolTest, UseOfAReleasedPoolBlockIsReportedUnderAddressSanitizer)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            auto* block = static_cast<volatile char*>(Core::PoolNew(100));
            Core::PoolDelete(const_cast<char*>(block), 100);
            block[50] = 1;
        },
        "use-after-poison");
}
#endif

TEST_F(MemoryPoolTest, ReleasingNullIsHarmlessAndLeavesTheMutexFree)
{
    ASSERT_NE(Core::Runtime::GetMemoryMutex(), nullptr);
    Core::PoolDelete(nullptr, 16);
    Core::PoolDelete(nullptr, 5000);
    ::operator delete(nullptr);
    EXPECT_TRUE(MemoryMutexIsFree());
    void* block = Core::PoolNew(16);
    EXPECT_NE(block, nullptr);
    Core::PoolDelete(block, 16);
}

TEST_F(MemoryPoolTest, FailedAllocationThrowsBadAllocationAndUnlocks)
{
    const std::size_t impossible = std::numeric_limits<std::size_t>::max() / 2;
    try {
        Core::TrackedNew(impossible, "Core_MemoryPoolTest", __LINE__);
        FAIL() << "no exception";
    } catch (const std::bad_alloc& error) {
        EXPECT_STREQ(error.what(), "bad allocation");
    }
    EXPECT_TRUE(MemoryMutexIsFree());
    try {
        void* block = ::operator new(impossible);
        ::operator delete(block);
        FAIL() << "no exception";
    } catch (const std::bad_alloc& error) {
        EXPECT_STREQ(error.what(), "bad allocation");
    }
    EXPECT_TRUE(MemoryMutexIsFree());
    EXPECT_EQ(::operator new(impossible, std::nothrow), nullptr);
    Core::PoolAllocator<std::uint64_t> allocator;
    EXPECT_THROW(allocator.allocate(std::numeric_limits<std::size_t>::max() / 4), Core::BadAllocation);
    EXPECT_TRUE(MemoryMutexIsFree());
}

TEST(MemoryPoolLifetime, AllocationWorksBeforeStartUpAndAfterShutdown)
{
    ASSERT_EQ(Core::Runtime::GetStartCount(), 0);
    ASSERT_EQ(Core::Runtime::GetMemoryMutex(), nullptr);
    void* before = Core::TrackedNew(40, "Core_MemoryPoolTest", __LINE__);
    Core::String text(100, 'x');

    Core::Runtime runtime;
    runtime.Initialize();
    EXPECT_NE(Core::Runtime::GetMemoryMutex(), nullptr);
    // A block from before start-up is released under the mutex into the same list.
    Core::PoolDelete(before, 40);
    EXPECT_EQ(Core::TrackedNew(40, "Core_MemoryPoolTest", __LINE__), before);
    runtime.Shutdown();

    EXPECT_EQ(Core::Runtime::GetMemoryMutex(), nullptr);
    Core::PoolDelete(before, 40);
    text += Core::String(200, 'y');
    EXPECT_EQ(text.size(), 300u);
}

TEST(MemoryPoolLifetime, NestedStartUpsOnlyTheOutermostPairActs)
{
    Core::Runtime outer;
    Core::Runtime inner;
    outer.Initialize();
    void* mutex = Core::Runtime::GetMemoryMutex();
    ASSERT_NE(mutex, nullptr);
    EXPECT_TRUE(outer.IsHighResolution());
    inner.Initialize();
    EXPECT_EQ(Core::Runtime::GetMemoryMutex(), mutex);
    inner.Shutdown();
    EXPECT_EQ(Core::Runtime::GetMemoryMutex(), mutex);
    outer.Shutdown();
    EXPECT_EQ(Core::Runtime::GetMemoryMutex(), nullptr);
    // An unmatched Shutdown does not stop the next start-up from acting.
    outer.Shutdown();
    outer.Initialize();
    EXPECT_NE(Core::Runtime::GetMemoryMutex(), nullptr);
    outer.Shutdown();
    EXPECT_EQ(Core::Runtime::GetStartCount(), 0);
}

TEST(PoolAllocatorTest, StringStorageComesFromThePoolAtCapacityPlusOne)
{
    Core::Runtime runtime;
    runtime.Initialize();
    const std::size_t capacity = 3001;   // past the in-place buffer; an unused size
    Core::String text;
    text.reserve(capacity);
    ASSERT_EQ(text.capacity(), capacity);
    EXPECT_EQ(Core::MemoryPool::GetInstance().GetChunkCount(capacity + 1), 1u);
    runtime.Shutdown();
}

} // namespace
