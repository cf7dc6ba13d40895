// Core linked alone, with no thread layer above it: it must link, start and guard its
// memory with its internal lock (no memory mutex is ever made).
#include "core/Core_MemoryPool.h"
#include "core/Core_Runtime.h"
#include "core/Core_String.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

TEST(CoreAlone, StartsWithoutAMemoryMutexAndStillGuardsThreadsThatAllocate)
{
    Core::Runtime runtime;
    runtime.Initialize();
    // One Initialize gives a start count of 1; the Shutdown at the end brings it back to 0.
    EXPECT_EQ(Core::Runtime::GetStartCount(), 1);
    EXPECT_EQ(Core::Runtime::GetMemoryMutex(), nullptr);

    std::atomic<int> corrupted{0};
    // Each thread stamps its blocks with its own byte, 0x11 or 0x22, and only the first and last
    // bytes are checked.
    auto work = [&corrupted](unsigned char stamp) {
        struct Block {
            void* memory;
            std::size_t size;
        };
        std::vector<Block> blocks;
        for (int round = 0; round < 20000; ++round) {
            // Sizes cycle over 8..127: round 0 gives 8, round 119 gives 127, round 120 gives 8
            // again.
            const std::size_t size = 8 + static_cast<std::size_t>(round % 120);
            void* memory = Core::PoolNew(size);
            std::memset(memory, stamp, size);
            blocks.push_back({memory, size});
            // Blocks are checked and released in batches of 32.
            if (blocks.size() == 32) {
                for (const Block& block : blocks) {
                    const auto* bytes = static_cast<const unsigned char*>(block.memory);
                    if (bytes[0] != stamp || bytes[block.size - 1] != stamp) {
                        ++corrupted;
                    }
                    Core::PoolDelete(block.memory, block.size);
                }
                blocks.clear();
            }
            Core::String text(size % 40, 'a');
        }
    };
    // Plain std::thread, with no thread manager involved.
    std::thread a(work, 0x11);
    std::thread b(work, 0x22);
    a.join();
    b.join();
    EXPECT_EQ(corrupted.load(), 0);
    runtime.Shutdown();
    EXPECT_EQ(Core::Runtime::GetStartCount(), 0);
}

} // namespace
