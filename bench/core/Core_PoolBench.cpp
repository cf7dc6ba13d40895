// Pooled allocate + release against malloc + free, sizes 8..1024 bytes.
// Each iteration allocates a batch of 256 blocks of one size and releases them again;
// the "per_op" counter is the time of one allocate + release pair. The pool runs with
// Core started, so every call takes the memory mutex as it does in the game.
#include "core/Core_MemoryPool.h"
#include "core/Core_Runtime.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int kBatch = 256;

void SetPerOp(benchmark::State& state)
{
    state.counters["per_op"] = benchmark::Counter(static_cast<double>(kBatch),
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}

void PoolAllocateRelease(benchmark::State& state)
{
    Core::Runtime runtime;
    runtime.Initialize();
    const auto size = static_cast<std::size_t>(state.range(0));
    void* blocks[kBatch];
    for (auto _ : state) {
        for (void*& block : blocks) {
            block = Core::TrackedNew(size, "Core_PoolBench", __LINE__);
            benchmark::DoNotOptimize(block);
        }
        for (void* block : blocks) {
            Core::PoolDelete(block, size);
        }
    }
    SetPerOp(state);
    runtime.Shutdown();
}

void MallocFree(benchmark::State& state)
{
    const auto size = static_cast<std::size_t>(state.range(0));
    void* blocks[kBatch];
    for (auto _ : state) {
        for (void*& block : blocks) {
            block = std::malloc(size);
            benchmark::DoNotOptimize(block);
        }
        for (void* block : blocks) {
            std::free(block);
        }
    }
    SetPerOp(state);
}

BENCHMARK(PoolAllocateRelease)->RangeMultiplier(2)->Range(8, 1024);
BENCHMARK(MallocFree)->RangeMultiplier(2)->Range(8, 1024);

} // namespace

BENCHMARK_MAIN();
