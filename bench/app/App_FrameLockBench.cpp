// What the frame-rate lock costs in processor time, measured on the program itself:
//   cd build-bench/bin && xvfb-run -a -s "-screen 0 1024x768x24" ./bench_app_framelock
// The demo runs as a child process three times, side by side in one run: 1 frame (the
// start-up and shut-down), 600 frames unlocked (the reference: the frames' own work, as
// fast as they go) and 600 frames locked at 60 per second (10 s). The processor time is
// the child's own (user + system, all its threads, from wait4), not the clock's.
//
// A lock that sleeps through the idle part of each frame costs about 600 × the unlocked
// frame's processor time; one that yields in a loop keeps a whole core busy.
//   locked_cpu_s           the locked run's processor time less start-up and shut-down
//   reference_cpu_s        600 × the unlocked frame's processor time
//   locked_vs_reference    their ratio
//   core_share             the locked run's processor time ÷ its wall time (whole run)
#include <benchmark/benchmark.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kFrames = 600;

struct ChildRun {
    double cpuSeconds = 0.0;
    double wallSeconds = 0.0;
    bool ok = false;
};

std::string ProgramPath()
{
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return "./velmora_demo";
    std::string self(buffer, size_t(n));
    return self.substr(0, self.rfind('/') + 1) + "velmora";
}

ChildRun RunDemo(int frames, bool unlocked)
{
    ChildRun run;
    const std::string program = ProgramPath();
    const std::string count = std::to_string(frames);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        return run;
    if (pid == 0) {
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0)
            dup2(devNull, STDOUT_FILENO);
        setenv("VELMORA_DEMO_FRAMES", count.c_str(), 1);
        setenv("VELMORA_DEMO_UNLOCKED", unlocked ? "1" : "0", 1);
        unsetenv("VELMORA_DEMO_SCREENSHOT");
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

void BM_LockedDemoProcessorTime(benchmark::State& state)
{
    for (auto _ : state) {
        const ChildRun startup = RunDemo(1, true);
        const ChildRun unlocked = RunDemo(kFrames, true);
        const ChildRun locked = RunDemo(kFrames, false);
        if (!startup.ok || !unlocked.ok || !locked.ok) {
            state.SkipWithError("the demo did not run (is velmora beside this program, and is there a display?)");
            return;
        }
        const double frameCpu = (unlocked.cpuSeconds - startup.cpuSeconds) / double(kFrames - 1);
        const double lockedCpu = locked.cpuSeconds - startup.cpuSeconds;
        const double reference = frameCpu * kFrames;
        state.counters["startup_cpu_s"] = startup.cpuSeconds;
        state.counters["unlocked_frame_cpu_ms"] = frameCpu * 1e3;
        state.counters["reference_cpu_s"] = reference;
        state.counters["locked_cpu_s"] = lockedCpu;
        state.counters["locked_wall_s"] = locked.wallSeconds;
        state.counters["locked_vs_reference"] = reference > 0.0 ? lockedCpu / reference : 0.0;
        state.counters["core_share"] = locked.wallSeconds > 0.0 ? locked.cpuSeconds / locked.wallSeconds : 0.0;
    }
}
BENCHMARK(BM_LockedDemoProcessorTime)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
