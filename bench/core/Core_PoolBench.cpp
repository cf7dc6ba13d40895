// Pooled allocate + release against malloc + free, sizes 8..1024 bytes, on one thread and
// on four at once. Each iteration allocates a batch of 256 blocks of one size and releases
// them again; "per_op" is the time of one allocate + release pair on one thread. Core is
// started, so the memory mutex exists as it does in the game. After the runs a table
// gives each pool figure over the malloc figure of the same size and thread count (the
// medians with --benchmark_repetitions).
#include "core/Core_MemoryPool.h"
#include "core/Core_Runtime.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

namespace {

constexpr int kBatch = 256;

void SetPerOp(benchmark::State& state)
{
    state.counters["per_op"] = benchmark::Counter(static_cast<double>(kBatch),
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert | benchmark::Counter::kAvgThreads);
}

void PoolAllocateRelease(benchmark::State& state)
{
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

BENCHMARK(PoolAllocateRelease)->RangeMultiplier(2)->Range(8, 1024)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(MallocFree)->RangeMultiplier(2)->Range(8, 1024)->Threads(1)->Threads(4)->UseRealTime();

// The console output, then the pool / malloc ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions, the median stands for the size.
            const auto counter = run.counters.find("per_op");
            if (counter == run.counters.end() ||
                (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")) {
                continue;
            }
            // "PoolAllocateRelease/64/real_time/threads:4" -> ("Pool", "64 bytes, 4 threads")
            const std::string name = run.benchmark_name();
            const bool pool = name.rfind("PoolAllocateRelease/", 0) == 0;
            const std::string rest = name.substr(name.find('/') + 1);
            const std::string size = rest.substr(0, rest.find('/'));
            const std::string threads = rest.substr(rest.rfind(':') + 1);
            auto& pair = m_figures[{std::stoi(threads), std::stoi(size)}];
            (pool ? pair.first : pair.second) = counter->second.value;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%8s %6s %14s %14s %12s\n", "threads", "bytes", "pool ns/pair", "malloc ns/pair", "pool/malloc");
        for (const auto& [key, pair] : m_figures) {
            if (pair.first > 0.0 && pair.second > 0.0) {
                std::printf("%8d %6d %14.2f %14.2f %12.2f\n", key.first, key.second, pair.first * 1e9,
                            pair.second * 1e9, pair.first / pair.second);
            }
        }
    }

private:
    std::map<std::pair<int, int>, std::pair<double, double>> m_figures;
};

} // namespace

int main(int argc, char** argv)
{
    Core::Runtime runtime;
    runtime.Initialize();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    runtime.Shutdown();
    return 0;
}
