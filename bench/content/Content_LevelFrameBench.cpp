// The whole frame of the busiest playing level, Level07 (the most objects in play: 50 rows,
// eight guards at the start with their cone, sign, spark and life bar, up to 15 as the level
// brings in more, the swarm's 45 bees, the queen, her ring and path marks, and the hives and
// their bees), through the headless runner: update and draw on the fixed step of 1/60 s while
// the player leads the swarm round a circle and now and then sends it to attack. The
// reference is the same level paused over the same scene: the frame then draws everything
// and updates nothing but the pause menu, so the ratio is what the level's update adds.
//
// Each iteration is one frame; the benchmark's own time is the mean, and the counters give the
// median and the 99th percentile in milliseconds over the measured frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Sim_Runner.h"

namespace {

// Frames played before measuring: the level's start, its first copies and the fade-in.
constexpr int64_t kWarmUp = 120;

// Leads the swarm round a circle of 250 pixels about the window's centre, a turn every four
// seconds, holding the left button; every fifth second the right button instead (attack).
std::vector<InputEvent> CircleScript(int64_t frames)
{
    std::vector<InputEvent> events;
    InputEvent e;
    for (int64_t f = 0; f < frames; f += 4) {
        const double a = 6.283185307179586 * static_cast<double>(f) / 240.0;
        e.frame = f;
        e.type = InputEvent::Type::kMove;
        e.x = static_cast<int32_t>(250.0 * std::cos(a));
        e.y = static_cast<int32_t>(150.0 * std::sin(a));
        events.push_back(e);
        if (f % 300 == 0 || f % 300 == 240) {
            const bool attack = f % 300 == 240;
            e.type = InputEvent::Type::kUp;
            e.key = attack ? "MouseLeft" : "MouseRight";
            events.push_back(e);
            e.type = InputEvent::Type::kDown;
            e.key = attack ? "MouseRight" : "MouseLeft";
            events.push_back(e);
        }
    }
    return events;
}

void RunFrames(benchmark::State& state, const char* level, bool paused)
{
    EnsureSimRuntime();
    std::ostringstream sink;
    std::unique_ptr<SimRunner> runner(new SimRunner(sink));
    SimOptions options;
    options.level = level;
    options.frames = 1 << 30;
    options.events = CircleScript(kWarmUp + 4000);
    // The runner leaves frames undrawn unless told; a player's frame is drawn.
    options.draw = true;
    std::string error;
    if (!runner->Start(options, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int64_t i = 0; i < kWarmUp; ++i)
        runner->Step();
    if (paused) {
        runner->GetInput().Press("Escape");
        runner->Step();
        runner->GetInput().Release("Escape");
        runner->Step();
    }
    std::vector<double> ms;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        const bool stepped = runner->Step();
        const auto end = std::chrono::steady_clock::now();
        if (!stepped) {
            state.SkipWithError("the runner stopped");
            break;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(end - begin).count());
    }
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    const auto at = [&ms](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * static_cast<double>(ms.size())))]; };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["frames"] = static_cast<double>(ms.size());
}

void BM_Level07Frame(benchmark::State& state)
{
    RunFrames(state, "Level07", false);
}

void BM_ReferenceLevel07PausedFrame(benchmark::State& state)
{
    RunFrames(state, "Level07", true);
}

} // namespace

BENCHMARK(BM_Level07Frame)->Iterations(1800)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceLevel07PausedFrame)->Iterations(1800)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
