// The menu as the player meets it, on the real programs, each figure next to its reference in
// this same program:
//
// BM_FirstFrame: launch to the first frame on the screen, for
//   - the reference: a minimal SDL + OpenGL program (this program, run with
//     --minimal-gl-frame: a 1024 x 768 window, a context, one clear, one swap);
//   - velmora, the game (its first frame is the first splash screen);
//   - velmora_sim on the menu ("--level MenuScreen --draw"), the menu's first frame.
//   Every child runs with App_FirstSwapShim preloaded, which ends it at the first swap of a
//   frame that drew something (the game's frame that only builds its first screen shows
//   nothing and does not count; VELMORA_FIRST_SWAP_ANY=1 counts it as before); the
//   three are launched in turn, five times (VELMORA_FIRST_FRAME_ROUNDS sets another count),
//   and the medians are compared, and the minima (the runs least disturbed by the rest of
//   the machine).
//
// BM_MenuIdleProcessorTime: the game left alone until it shows the menu (25 s: the splash
// screens take nine seconds after a start-up of several on a loaded machine), then its
// processor time over five seconds, as a share of one core, and that share split by
// thread: the main thread, the software rasteriser's workers, the others;
// the reference is the share the menu's own frames cost at 60 per second: velmora_sim
// drawing 300 menu frames unlocked, less one frame's start-up, per frame, times 60.
//
//   cd build-bench/bin && xvfb-run -a -s "-screen 0 1024x768x24" ./bench_app_menu
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::string Beside(const char* name)
{
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return name;
    std::string self(buffer, size_t(n));
    return self.substr(0, self.rfind('/') + 1) + name;
}

std::string SelfPath()
{
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

struct ChildRun {
    double wallSeconds = 0.0;
    double cpuSeconds = 0.0;
    bool ok = false;
};

pid_t Launch(const std::vector<std::string>& argv, bool firstSwapOnly)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) {
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
    }
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("VELMORA_HEADLESS_MESSAGE_BOXES", "1", 1);
    if (firstSwapOnly)
        setenv("LD_PRELOAD", Beside("libbench_first_swap_shim.so").c_str(), 1);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
}

ChildRun Wait(pid_t pid, std::chrono::steady_clock::time_point start)
{
    ChildRun run;
    int status = 0;
    struct rusage usage { };
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
        double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

ChildRun FirstFrame(const std::vector<std::string>& argv)
{
    const auto start = std::chrono::steady_clock::now();
    return Wait(Launch(argv, true), start);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

double Minimum(const std::vector<double>& v)
{
    return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
}

void BM_FirstFrame(benchmark::State& state)
{
    const std::vector<std::string> minimal = {SelfPath(), "--minimal-gl-frame"};
    const std::vector<std::string> game = {Beside("velmora")};
    const std::vector<std::string> menu = {Beside("velmora_sim"), "--level", "MenuScreen", "--frames", "5", "--draw"};
    int rounds = 5;
    if (const char* text = std::getenv("VELMORA_FIRST_FRAME_ROUNDS"))
        rounds = std::max(1, std::atoi(text));
    std::vector<double> minimalS, gameS, menuS;
    for (auto _ : state)
        for (int round = 0; round < rounds; ++round) {
            const ChildRun a = FirstFrame(minimal);
            const ChildRun b = FirstFrame(game);
            const ChildRun c = FirstFrame(menu);
            if (!a.ok || !b.ok || !c.ok) {
                state.SkipWithError("a program did not reach its first frame (built beside this one? a display?)");
                return;
            }
            minimalS.push_back(a.wallSeconds);
            gameS.push_back(b.wallSeconds);
            menuS.push_back(c.wallSeconds);
        }
    const double reference = Median(minimalS);
    state.counters["minimal_gl_first_frame_s"] = reference;
    state.counters["game_first_frame_s"] = Median(gameS);
    state.counters["sim_menu_first_frame_s"] = Median(menuS);
    state.counters["game_vs_minimal"] = reference > 0.0 ? Median(gameS) / reference : 0.0;
    state.counters["sim_menu_vs_minimal"] = reference > 0.0 ? Median(menuS) / reference : 0.0;
    const double fastest = Minimum(minimalS);
    state.counters["minimal_gl_first_frame_min_s"] = fastest;
    state.counters["game_vs_minimal_min"] = fastest > 0.0 ? Minimum(gameS) / fastest : 0.0;
    state.counters["sim_menu_vs_minimal_min"] = fastest > 0.0 ? Minimum(menuS) / fastest : 0.0;
}

// utime + stime of a /proc stat file, in seconds; -1 when it cannot be read.
double StatCpuSeconds(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "r");
    if (f == nullptr)
        return -1.0;
    char buffer[4096] = {};
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    buffer[n] = '\0';
    // Fields after the command's closing parenthesis: state is the 3rd, utime the 14th.
    const char* p = std::strrchr(buffer, ')');
    if (p == nullptr)
        return -1.0;
    unsigned long long utime = 0, stime = 0;
    int field = 2;
    for (const char* q = p + 1; *q != '\0' && field < 15; ++q)
        if (*q == ' ') {
            ++field;
            if (field == 14)
                utime = std::strtoull(q + 1, nullptr, 10);
            else if (field == 15)
                stime = std::strtoull(q + 1, nullptr, 10);
        }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

double ProcessCpuSeconds(pid_t pid)
{
    return StatCpuSeconds("/proc/" + std::to_string(pid) + "/stat");
}

// Where a process's processor time goes, by thread: its main thread (the game's frame:
// update, the GL calls, the swap, the frame lock), the software rasteriser's workers
// (threads named "llvmpipe-N": the pixels of the frame) and every other thread (sound,
// pictures prepared ahead).
struct ThreadShares {
    double main = 0.0, rasteriser = 0.0, other = 0.0;
};

ThreadShares ThreadCpuSeconds(pid_t pid)
{
    ThreadShares out;
    const std::string base = "/proc/" + std::to_string(pid) + "/task/";
    DIR* dir = opendir(base.c_str());
    if (dir == nullptr)
        return out;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string task = base + entry->d_name;
        const double cpu = StatCpuSeconds(task + "/stat");
        if (cpu < 0.0)
            continue;
        char name[64] = {};
        if (FILE* f = std::fopen((task + "/comm").c_str(), "r")) {
            if (std::fgets(name, sizeof name, f) == nullptr)
                name[0] = '\0';
            std::fclose(f);
        }
        if (std::strtol(entry->d_name, nullptr, 10) == long(pid))
            out.main += cpu;
        else if (std::strncmp(name, "llvmpipe-", 9) == 0)
            out.rasteriser += cpu;
        else
            out.other += cpu;
    }
    closedir(dir);
    return out;
}

void BM_MenuIdleProcessorTime(benchmark::State& state)
{
    for (auto _ : state) {
        // The reference: the menu's frames themselves, drawn as fast as they go.
        const ChildRun one =
            Wait(Launch({Beside("velmora_sim"), "--level", "MenuScreen", "--frames", "1", "--draw"}, false),
                 std::chrono::steady_clock::now());
        const ChildRun many =
            Wait(Launch({Beside("velmora_sim"), "--level", "MenuScreen", "--frames", "301", "--draw"}, false),
                 std::chrono::steady_clock::now());
        if (!one.ok || !many.ok) {
            state.SkipWithError("velmora_sim did not run");
            return;
        }
        const double frameCpu = (many.cpuSeconds - one.cpuSeconds) / 300.0;
        const double referenceShare = frameCpu * 60.0;

        const pid_t game = Launch({Beside("velmora")}, false);
        std::this_thread::sleep_for(std::chrono::seconds(25));
        const double cpu0 = ProcessCpuSeconds(game);
        const ThreadShares threads0 = ThreadCpuSeconds(game);
        const auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(5));
        const double cpu1 = ProcessCpuSeconds(game);
        const ThreadShares threads1 = ThreadCpuSeconds(game);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        kill(game, SIGTERM);
        Wait(game, t0);
        if (cpu0 < 0.0 || cpu1 < 0.0) {
            state.SkipWithError("the game ended before it was measured");
            return;
        }
        const double share = (cpu1 - cpu0) / wall;
        state.counters["menu_frame_cpu_ms"] = frameCpu * 1e3;
        state.counters["reference_core_share"] = referenceShare;
        state.counters["menu_idle_core_share"] = share;
        state.counters["idle_vs_reference"] = referenceShare > 0.0 ? share / referenceShare : 0.0;
        state.counters["idle_main_thread_core_share"] = (threads1.main - threads0.main) / wall;
        state.counters["idle_rasteriser_core_share"] = (threads1.rasteriser - threads0.rasteriser) / wall;
        state.counters["idle_other_threads_core_share"] = (threads1.other - threads0.other) / wall;
    }
}

// The reference program: a window, a GL context, one cleared frame.
int MinimalGLFrame()
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_Window* window = SDL_CreateWindow("minimal", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1024, 768,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (window == nullptr)
        return 1;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr)
        return 1;
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

} // namespace

BENCHMARK(BM_FirstFrame)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_MenuIdleProcessorTime)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--minimal-gl-frame") == 0)
        return MinimalGLFrame();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
