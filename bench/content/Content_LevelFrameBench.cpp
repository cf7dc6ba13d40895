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
// BM_Level07UndrawnFrame plays the same frames without drawing (as the headless runner does
// when it takes no picture): the update's own cost, collision included.
//
// BM_Level07DrawAgainstFloor puts the level's draw beside its floor, frame by frame: every
// fifth frame is recorded at the OpenGL entry points (not measured), then four frames are
// played and timed, each followed by the floor: the recorded frame drawn again with one call
// per run of draws that share their state (the tile maps, the sprites of one picture, ...),
// vertices already moved, and presented the same way. A frame's draw is timed from its first
// clear, viewport or draw call to the end of its present.
//
// BM_LevelPeakMemory: the peak resident memory of every level the factory builds, each in a
// velmora_sim of its own (beside this program) with every frame drawn, as a player's is: the
// playable levels on their scripted playthrough for the frames its test gives them (the win
// and the next level's start included), the screens for 600 frames without input (the splash
// screens run on into the menu). The reference is the same run undrawn, which prepares
// nothing ahead: the counters give each level's drawn peak (<level>_MB), its undrawn peak
// (<level>_undrawn_MB), the worst drawn peak and the worst ratio of drawn to undrawn.
// VELMORA_PEAK_MEMORY_LEVELS (names separated by commas) takes those levels alone.
#include "Content_DrawRecorder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "../app/App_LaunchSupport.h"

#include "Sim_Runner.h"
#include "game/Velmora_MyGame.h"
#include "game/levels/Velmora_MyLevelFactory.h"
#include "renderer/Renderer_IRenderer.h"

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

// A level started on the runner, drawn every frame as a player's is (unless `draw` is false),
// and walked through its warm-up on the circling script (which runs for `scriptFrames` in
// all). The runner writes its lines into the sink kept beside it. Null, with the benchmark
// skipped, when it cannot start.
struct WarmLevel {
    std::ostringstream sink;
    std::unique_ptr<SimRunner> runner;
};

std::unique_ptr<WarmLevel> StartWarm(benchmark::State& state, const char* level, int64_t scriptFrames, bool draw = true)
{
    EnsureSimRuntime();
    std::unique_ptr<WarmLevel> warm(new WarmLevel);
    warm->runner.reset(new SimRunner(warm->sink));
    SimOptions options;
    options.level = level;
    options.frames = 1 << 30;
    options.events = CircleScript(scriptFrames);
    options.draw = draw;
    std::string error;
    if (!warm->runner->Start(options, error)) {
        state.SkipWithError(error.c_str());
        return nullptr;
    }
    for (int64_t i = 0; i < kWarmUp; ++i)
        warm->runner->Step();
    return warm;
}

void RunFrames(benchmark::State& state, const char* level, bool paused, bool draw = true)
{
    const std::unique_ptr<WarmLevel> warm = StartWarm(state, level, kWarmUp + 4000, draw);
    if (!warm)
        return;
    SimRunner* const runner = warm->runner.get();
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

double Milliseconds(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(t.time_since_epoch()).count();
}

double At(std::vector<double> values, double q)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(q * static_cast<double>(values.size())))];
}

// Pixels that differ between the window's picture now and `before` (RGB rows).
size_t DifferingPixels(Renderer::IRenderer& renderer, const std::vector<uint8_t>& before, std::vector<uint8_t>& now)
{
    now.assign(before.size(), 0);
    renderer.ReadScreen(now.data(), now.size());
    size_t differing = 0;
    for (size_t i = 0; i + 2 < now.size(); i += 3)
        differing += now[i] != before[i] || now[i + 1] != before[i + 1] || now[i + 2] != before[i + 2];
    return differing;
}

void BM_Level07DrawAgainstFloor(benchmark::State& state)
{
    const std::unique_ptr<WarmLevel> warm = StartWarm(state, "Level07", kWarmUp + 8000);
    if (!warm)
        return;
    SimRunner* const runner = warm->runner.get();
    Renderer::IRenderer& renderer = *runner->GetGame()->GetRenderer();
    const Renderer::RendererSettings settings = renderer.GetSettings();
    std::vector<uint8_t> picture(size_t(settings.width) * size_t(settings.height) * 3), floorPicture;
    std::vector<double> frameMs, drawMs, floorMs;
    DrawRecorder::Summary summary;
    size_t differing = 0, recorded = 0;
    int64_t played = 0;
    for (auto _ : state) {
        if (played % 4 == 0) {
            DrawRecorder::StartRecording();
            const bool stepped = runner->Step();
            DrawRecorder::StopRecording();
            if (!stepped) {
                state.SkipWithError("the runner stopped");
                break;
            }
            // The floor's picture against the frame's, once per recording.
            renderer.ReadScreen(picture.data(), picture.size());
            DrawRecorder::Replay();
            differing += DifferingPixels(renderer, picture, floorPicture);
            summary = DrawRecorder::GetSummary();
            ++recorded;
        }
        DrawRecorder::ResetFirstCall();
        const auto begin = std::chrono::steady_clock::now();
        const bool stepped = runner->Step();
        const auto end = std::chrono::steady_clock::now();
        if (!stepped) {
            state.SkipWithError("the runner stopped");
            break;
        }
        const double first = DrawRecorder::FirstCallMilliseconds();
        frameMs.push_back(Milliseconds(end) - Milliseconds(begin));
        drawMs.push_back(first < 0.0 ? 0.0 : Milliseconds(end) - first);
        const auto floorBegin = std::chrono::steady_clock::now();
        DrawRecorder::Replay();
        renderer.Present();
        floorMs.push_back(Milliseconds(std::chrono::steady_clock::now()) - Milliseconds(floorBegin));
        ++played;
    }
    if (frameMs.empty())
        return;
    const double drawP50 = At(drawMs, 0.50), drawP99 = At(drawMs, 0.99);
    const double floorP50 = At(floorMs, 0.50), floorP99 = At(floorMs, 0.99);
    state.counters["frame_p50_ms"] = At(frameMs, 0.50);
    state.counters["frame_p99_ms"] = At(frameMs, 0.99);
    state.counters["draw_p50_ms"] = drawP50;
    state.counters["draw_p99_ms"] = drawP99;
    state.counters["floor_p50_ms"] = floorP50;
    state.counters["floor_p99_ms"] = floorP99;
    state.counters["ratio_p50"] = floorP50 > 0.0 ? drawP50 / floorP50 : 0.0;
    state.counters["ratio_p99"] = floorP99 > 0.0 ? drawP99 / floorP99 : 0.0;
    // What the last recorded frame asked of the driver, and what its floor asks.
    state.counters["draws"] = double(summary.draws);
    state.counters["floor_draws"] = double(summary.runs);
    state.counters["clears"] = double(summary.clears);
    state.counters["vertices"] = double(summary.vertices);
    state.counters["not_recorded"] = double(summary.unsupported);
    // Pixels of the floor's picture that differ from the frame's, per recorded frame.
    state.counters["floor_pixels_off"] = recorded ? double(differing) / double(recorded) : 0.0;
}

// Where a Level07 frame's draw goes in the driver: one recorded frame replayed record by
// record with the driver finishing after each, printed to the standard error as a table
// (the most expensive first), and the whole replay's sum beside the present that follows.
void BM_Level07DrawBreakdown(benchmark::State& state)
{
    const std::unique_ptr<WarmLevel> warm = StartWarm(state, "Level07", kWarmUp + 100);
    if (!warm)
        return;
    SimRunner* const runner = warm->runner.get();
    DrawRecorder::StartRecording();
    runner->Step();
    DrawRecorder::StopRecording();
    Renderer::IRenderer& renderer = *runner->GetGame()->GetRenderer();
    std::vector<DrawRecorder::RecordCost> costs;
    double total = 0.0;
    for (auto _ : state) {
        costs = DrawRecorder::ReplayCosts(20);
        renderer.Present();
    }
    std::vector<size_t> order(costs.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
        total += costs[i].milliseconds;
    }
    std::sort(order.begin(), order.end(), [&costs](size_t a, size_t b) { return costs[a].milliseconds > costs[b].milliseconds; });
    std::fprintf(stderr, "%6s %9s %8s  %s\n", "record", "vertices", "ms", "what");
    for (size_t i : order)
        std::fprintf(stderr, "%6zu %9zu %8.3f  %s\n", i, costs[i].vertices, costs[i].milliseconds, costs[i].what.c_str());
    std::fprintf(stderr, "total %.3f ms over %zu records\n", total, costs.size());
    state.counters["replay_ms"] = total;
}

void BM_Level07Frame(benchmark::State& state)
{
    RunFrames(state, "Level07", false);
}

void BM_ReferenceLevel07PausedFrame(benchmark::State& state)
{
    RunFrames(state, "Level07", true);
}

void BM_Level07UndrawnFrame(benchmark::State& state)
{
    RunFrames(state, "Level07", false, false);
}

// The frames each playable level's scripted playthrough is given (as its test gives them).
struct PlaythroughFrames {
    const char* level;
    int frames;
};
const PlaythroughFrames kPlaythroughFrames[] = {
    {"Tutorial01", 1900}, {"Tutorial02", 4400}, {"Level01", 3000}, {"Level02", 4200}, {"Level03", 3000},
    {"Level04", 4000},    {"Level05", 3200},    {"Level06", 4700}, {"Level07", 4700},
};

// velmora_sim run on the level to its end; its peak resident memory in megabytes (< 0 when it
// did not run to its end).
double PeakMegabytesOfRun(const std::string& level, bool draw)
{
    std::vector<std::string> args = {LaunchSupport::Beside("velmora_sim"), "--level", level};
    std::string frames = "600";
    for (const PlaythroughFrames& p : kPlaythroughFrames)
        if (level == p.level) {
            frames = std::to_string(p.frames);
            args.push_back("--input");
            args.push_back(std::string(VELMORA_SOURCE_DIR) + "/tests/game/playthrough/" + level + ".input");
        }
    args.push_back("--frames");
    args.push_back(frames);
    if (draw)
        args.push_back("--draw");
    const pid_t pid = fork();
    if (pid < 0)
        return -1.0;
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage = {};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1.0;
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

void BM_LevelPeakMemory(benchmark::State& state)
{
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("VELMORA_HEADLESS_MESSAGE_BOXES", "1", 1);
    const char* only = std::getenv("VELMORA_PEAK_MEMORY_LEVELS");
    const std::string chosen = only != nullptr ? "," + std::string(only) + "," : std::string();
    double worst = 0.0, worstRatio = 0.0;
    for (auto _ : state)
        for (uint32_t i = 0; i < MyLevelFactory::kLevelCount; ++i) {
            const std::string level = MyLevelFactory::GetLevelName(i);
            if (!chosen.empty() && chosen.find("," + level + ",") == std::string::npos)
                continue;
            const double drawn = PeakMegabytesOfRun(level, true);
            const double undrawn = PeakMegabytesOfRun(level, false);
            if (drawn < 0.0 || undrawn <= 0.0) {
                state.SkipWithError((level + ": velmora_sim did not run to its end").c_str());
                return;
            }
            state.counters[level + "_MB"] = drawn;
            state.counters[level + "_undrawn_MB"] = undrawn;
            worst = std::max(worst, drawn);
            worstRatio = std::max(worstRatio, drawn / undrawn);
        }
    state.counters["worst_MB"] = worst;
    state.counters["worst_drawn_to_undrawn"] = worstRatio;
}

} // namespace

BENCHMARK(BM_LevelPeakMemory)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_Level07DrawBreakdown)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Level07DrawAgainstFloor)->Iterations(1200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Level07Frame)->Iterations(1800)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceLevel07PausedFrame)->Iterations(1800)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Level07UndrawnFrame)->Iterations(1800)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
