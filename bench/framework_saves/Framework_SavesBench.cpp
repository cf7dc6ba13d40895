// Save and load of a running game. The save writes the saved-game stream into memory; the
// load puts a saved game in place of the running one (which includes keeping the running
// game in memory first, clearing it, and reading every picture again). The reference is a
// plain copy of as many bytes as the saved game holds. Counters: the saved game's size.
// Then a file holding a group of mounts far larger than Mount makes, against the same
// objects without mounts.
#include "SavesTestSupport.h"
#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Level.h"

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

// An object that carries others past what Mount allows, as a forged file would.
class Carrier : public Orvane::GameObject {
public:
    void Carry(Carrier* object)
    {
        m_mounted.push_back(object);
        object->m_parents.push_back(this);
        object->m_mount = this;
    }
};

// A file whose layer holds as many more objects as the argument, all carried by the first
// of them (a group far larger than Mount makes: the load refuses it and the running game
// goes on), against the same objects without mounts (the load takes them in; the running
// game is put back, untimed, after each; the counter "loaded" says which happened). The
// check of the mounts looks at every object and link a bounded number of times, so the two
// take about as long.
void LoadWideGroup(benchmark::State& state, bool carried)
{
    auto world = MakeWorld(6);
    const SavesTest::Bytes running = SavesTest::SaveBytes(*world->game);
    Orvane::Layer* layer = world->game->GetCurrentLevel()->GetLayer(0);
    Carrier* root = nullptr;
    for (int64_t i = 0; i < state.range(0); ++i) {
        auto* object = new Carrier();
        layer->AddGameObject(object);
        if (root == nullptr)
            root = object;
        else if (carried)
            root->Carry(object);
    }
    world->Frames(1);
    const SavesTest::Bytes wide = SavesTest::SaveBytes(*world->game);
    SavesTest::LoadBytes(*world->game, running);
    int64_t loaded = 0;
    for (auto _ : state) {
        if (!SavesTest::LoadBytes(*world->game, wide))
            continue;
        ++loaded;
        state.PauseTiming();
        SavesTest::LoadBytes(*world->game, running);
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(wide.size());
    // 1 when every load took the file in, 0 when every one refused it.
    state.counters["loaded"] = static_cast<double>(loaded) / static_cast<double>(state.iterations());
}

void BM_LoadRefusedWideGroup(benchmark::State& state)
{
    LoadWideGroup(state, true);
}

void BM_LoadSameObjectsUnmounted(benchmark::State& state)
{
    LoadWideGroup(state, false);
}

} // namespace

BENCHMARK(BM_LoadRefusedWideGroup)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadSameObjectsUnmounted)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Save)->Arg(6)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Load)->Arg(6)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopySameBytes)->Arg(6)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
