// Save and load of Level07 as the game builds it, played with its own playthrough to the
// middle (2200 frames: guards, turrets, the swarm and the queen's hives all about). The save
// writes the saved-game stream into memory; the load puts it in place of the running game
// (keeping the running game in memory first, clearing it, reading every record and picture,
// and rebuilding what the level derives). The reference is a plain copy of the same bytes.
// A save as a player's request makes it goes to a file: BM_SaveLevel07ToFile writes the
// stream to a file as the request does, next to BM_CopyAndWriteLevel07Bytes, which copies the
// same bytes and writes them to a file of its own in one call (the least a save does).
// Counters: the saved game's size.
//   cd build/bin && ALSOFT_DRIVERS=null xvfb-run -a -s "-screen 0 1024x768x24" ./bench_game_saves
//       --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "Sim_Runner.h"
#include "core/Core_DiskFile.h"
#include "core/Core_MemoryFile.h"
#include "core/Core_Runtime.h"
#include "game/Velmora_GameClasses.h"
#include "game/Velmora_MyGame.h"
#include "math/Math_Box3D.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Level07 {
    std::ostringstream out;
    SimRunner runner{out};
    Level07()
    {
        SimOptions options;
        options.level = "Level07";
        options.frames = 4700;
        std::ifstream file(VELMORA_SOURCE_DIR "/tests/game/playthrough/Level07.input");
        std::stringstream text;
        text << file.rdbuf();
        std::string error;
        ParseInputScript(text.str(), options.events, error);
        runner.Start(options, error);
        while (runner.GetFrame() < 2200 && runner.Step()) {
        }
    }
};

Level07& Game()
{
    static Core::Runtime runtime;
    static std::unique_ptr<Level07> level = [] {
        runtime.Initialize();
        Math::Box3D::CreateMergeScratch();
        EnsureGameClassesRegistered();
        return std::unique_ptr<Level07>(new Level07());
    }();
    return *level;
}

Bytes Save(MyGame& game)
{
    Core::MemoryFile file;
    game.SaveToFile(file);
    const uint8_t* data = static_cast<const uint8_t*>(file.GetData());
    return Bytes(data, data + file.GetSize());
}

void BM_SaveLevel07(benchmark::State& state)
{
    MyGame& game = *Game().runner.GetGame();
    std::size_t size = 0;
    for (auto _ : state) {
        Bytes bytes = Save(game);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(size);
}

void BM_LoadLevel07(benchmark::State& state)
{
    MyGame& game = *Game().runner.GetGame();
    const Bytes bytes = Save(game);
    for (auto _ : state) {
        Core::MemoryFile file(bytes.data(), bytes.size());
        if (!game.LoadSavedGame(file))
            state.SkipWithError("the saved game did not load");
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

void BM_CopyLevel07Bytes(benchmark::State& state)
{
    const Bytes bytes = Save(*Game().runner.GetGame());
    Bytes copy(bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

// Both file benchmarks write here, each its own file, created or truncated every time.
std::string ScratchPath(const char* what)
{
    return "/tmp/velmora_bench_" + std::string(what) + "_" + std::to_string(static_cast<long>(getpid()));
}

void BM_SaveLevel07ToFile(benchmark::State& state)
{
    MyGame& game = *Game().runner.GetGame();
    const std::string path = ScratchPath("save");
    for (auto _ : state) {
        Core::DiskFile file(Core::String(path.c_str()), Core::DiskFile::kWrite);
        game.SaveToFileAtOnce(file);
        if (file.Failed())
            state.SkipWithError("the save could not be written");
    }
    std::remove(path.c_str());
    state.counters["bytes"] = static_cast<double>(Save(game).size());
}

void BM_CopyAndWriteLevel07Bytes(benchmark::State& state)
{
    const Bytes bytes = Save(*Game().runner.GetGame());
    const std::string path = ScratchPath("copy");
    for (auto _ : state) {
        Bytes copy(bytes.size());
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (out == nullptr || std::fwrite(copy.data(), 1, copy.size(), out) != copy.size())
            state.SkipWithError("the bytes could not be written");
        if (out != nullptr)
            std::fclose(out);
    }
    std::remove(path.c_str());
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

} // namespace

BENCHMARK(BM_SaveLevel07ToFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyAndWriteLevel07Bytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveLevel07)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadLevel07)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyLevel07Bytes)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
