// Save and load of a running game. The save writes the saved-game stream into memory; the
// load puts a saved game in place of the running one (which includes keeping the running
// game in memory first, clearing it, and reading every picture again). The reference is a
// plain copy of as many bytes as the saved game holds. Counters: the saved game's size.
#include "SavesTestSupport.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {

std::unique_ptr<SavesTest::World> MakeWorld(int bees)
{
    std::unique_ptr<SavesTest::World> world(new SavesTest::World());
    world->factory->bees = bees;
    // The first frame builds the level with the factory's bee count.
    world->Frames(10);
    return world;
}

void BM_Save(benchmark::State& state)
{
    auto world = MakeWorld(static_cast<int>(state.range(0)));
    std::size_t size = 0;
    for (auto _ : state) {
        SavesTest::Bytes bytes = SavesTest::SaveBytes(*world->game);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(size);
}

void BM_Load(benchmark::State& state)
{
    auto world = MakeWorld(static_cast<int>(state.range(0)));
    const SavesTest::Bytes bytes = SavesTest::SaveBytes(*world->game);
    for (auto _ : state) {
        if (!SavesTest::LoadBytes(*world->game, bytes))
            state.SkipWithError("the saved game did not load");
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

void BM_CopySameBytes(benchmark::State& state)
{
    auto world = MakeWorld(static_cast<int>(state.range(0)));
    const SavesTest::Bytes bytes = SavesTest::SaveBytes(*world->game);
    SavesTest::Bytes copy(bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

} // namespace

BENCHMARK(BM_Save)->Arg(6)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Load)->Arg(6)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopySameBytes)->Arg(6)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
