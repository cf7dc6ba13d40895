// The menu as the player meets it, on the real programs, each figure next to its reference in
// this same program:
//
// BM_FirstFrame: launch to the first frame on the screen, for
//   - the bare reference: a minimal SDL + OpenGL program (this program, run with
//     --minimal-gl-frame: a 1024 x 768 window, a context, one clear, one swap);
//   - the fair reference (--fair-gl-frame): the window work of the game's first frame done
//     the game's way (made hidden, shown, switched to full screen; SDL's showing of the
//     window again after the switch waits up to 100 ms for the window to be moved and
//     sized: the whole time on a bare display, and under a window manager too when the
//     window already stands where full screen puts it, on a screen the window's size) and
//     one textured quad drawn (the driver's first program), see FairGLFrame;
//   - velmora, the game (its first frame is the first splash screen);
//   - velmora_sim on the menu ("--level MenuScreen --draw"), the menu's first frame.
//   Every child runs with App_FirstSwapShim preloaded, which ends it at the first swap of a
//   frame that drew something (the game's frame that only builds its first screen shows
//   nothing and does not count; VELMORA_FIRST_SWAP_ANY=1 counts it as before); the
//   four are launched in turn, five times (VELMORA_FIRST_FRAME_ROUNDS sets another count),
//   and the medians are compared, and the minima (the runs least disturbed by the rest of
//   the machine), each program against both references, with the load average before and
//   after. VELMORA_FIRST_FRAME_TRACE_DIR names a folder where the shim writes every run's
//   timed window and GL calls (<program>-<round>.txt), to see which costs a program shares
//   with the references. The counter window_manager says whether a window manager held the
//   display meanwhile (see the next).
//
// BM_FirstFrameUnderWindowManager: the same with a window manager running on the display
//   (VELMORA_WINDOW_MANAGER, openbox unless set; skipped where it is not installed), which
//   answers the window's changes as a player's desktop does. The wait of the show after the
//   switch to full screen stays (nothing moves: the window is already the screen). On a
//   larger screen without a 1024 x 768 mode the game and the fair reference stay windowed,
//   as they do on a desktop with no mode of the game's size:
//     xvfb-run -a -s "-screen 0 1920x1080x24" ./bench_app_menu --benchmark_filter=FirstFrame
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
#include <X11/Xlib.h>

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

#include "App_LaunchSupport.h"

namespace {

using LaunchSupport::Beside;
using LaunchSupport::LoadAverage;
using LaunchSupport::Median;
using LaunchSupport::Minimum;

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
    int status = 0; // as waitpid gives it
};

int64_t MonotonicNs(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// tracePath, when not empty, asks the shim to write the timed calls of the run there, with
// launch time t0 as the origin (steady_clock is CLOCK_MONOTONIC, the shim's clock).
pid_t Launch(const std::vector<std::string>& argv, bool firstSwapOnly, const std::string& tracePath = std::string(),
             std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::time_point())
{
    const std::string origin = std::to_string(MonotonicNs(t0));
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    LaunchSupport::PrepareGameProcess();
    if (firstSwapOnly)
        setenv("LD_PRELOAD", Beside("libbench_first_swap_shim.so").c_str(), 1);
    if (!tracePath.empty()) {
        setenv("VELMORA_FIRST_FRAME_TRACE", tracePath.c_str(), 1);
        setenv("VELMORA_FIRST_FRAME_T0", origin.c_str(), 1);
    } else {
        unsetenv("VELMORA_FIRST_FRAME_TRACE");
    }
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
    run.status = status;
    return run;
}

ChildRun FirstFrame(const std::vector<std::string>& argv, const std::string& tracePath)
{
    const auto start = std::chrono::steady_clock::now();
    return Wait(Launch(argv, true, tracePath, start), start);
}

// Whether a window manager holds the display's first screen (owns its WM_S0 selection, as an
// ICCCM window manager does once it manages the screen).
bool WindowManagerRunning(Display* display)
{
    return display != nullptr && XGetSelectionOwner(display, XInternAtom(display, "WM_S0", False)) != None;
}

bool WindowManagerRunning()
{
    Display* display = XOpenDisplay(nullptr);
    const bool running = WindowManagerRunning(display);
    if (display != nullptr)
        XCloseDisplay(display);
    return running;
}

void FirstFrames(benchmark::State& state)
{
    struct Program {
        const char* name;
        std::vector<std::string> argv;
        std::vector<double> seconds;
    };
    Program programs[] = {
        {"minimal", {SelfPath(), "--minimal-gl-frame"}, {}},
        {"fair", {SelfPath(), "--fair-gl-frame"}, {}},
        {"game", {Beside("velmora")}, {}},
        {"sim_menu", {Beside("velmora_sim"), "--level", "MenuScreen", "--frames", "5", "--draw"}, {}},
    };
    int rounds = 5;
    if (const char* text = std::getenv("VELMORA_FIRST_FRAME_ROUNDS"))
        rounds = std::max(1, std::atoi(text));
    // A folder to keep every run's timed calls in, one file per program and round.
    const char* traceFolder = std::getenv("VELMORA_FIRST_FRAME_TRACE_DIR");
    const double loadBefore = LoadAverage();
    int relaunched = 0;
    for (auto _ : state)
        for (int round = 0; round < rounds; ++round)
            for (Program& program : programs) {
                std::string trace;
                if (traceFolder != nullptr && traceFolder[0] != '\0')
                    trace = std::string(traceFolder) + "/" + program.name + "-" + std::to_string(round) + ".txt";
                // Under a window manager SDL now and then ends a program at its start with an
                // X error (BadWindow) about a window of the program before it, gone meanwhile:
                // such a launch is made again, twice at most, and counted.
                ChildRun run = FirstFrame(program.argv, trace);
                for (int again = 0; again < 2 && !run.ok; ++again) {
                    ++relaunched;
                    run = FirstFrame(program.argv, trace);
                }
                if (!run.ok) {
                    const std::string how = WIFSIGNALED(run.status) ? "signal " + std::to_string(WTERMSIG(run.status))
                                                                    : "exit " + std::to_string(WEXITSTATUS(run.status));
                    state.SkipWithError((std::string(program.name) + " did not reach its first frame (" + how +
                                         "; built beside this one? a display?)")
                                            .c_str());
                    return;
                }
                program.seconds.push_back(run.wallSeconds);
            }
    const std::vector<double>& minimalS = programs[0].seconds;
    const std::vector<double>& fairS = programs[1].seconds;
    const std::vector<double>& gameS = programs[2].seconds;
    const std::vector<double>& menuS = programs[3].seconds;
    const auto ratio = [](double a, double b) { return b > 0.0 ? a / b : 0.0; };
    // Against the bare reference: a window, a context, a clear, a swap.
    const double reference = Median(minimalS);
    state.counters["minimal_gl_first_frame_s"] = reference;
    state.counters["game_first_frame_s"] = Median(gameS);
    state.counters["sim_menu_first_frame_s"] = Median(menuS);
    state.counters["game_vs_minimal"] = ratio(Median(gameS), reference);
    state.counters["sim_menu_vs_minimal"] = ratio(Median(menuS), reference);
    const double fastest = Minimum(minimalS);
    state.counters["minimal_gl_first_frame_min_s"] = fastest;
    state.counters["game_vs_minimal_min"] = ratio(Minimum(gameS), fastest);
    state.counters["sim_menu_vs_minimal_min"] = ratio(Minimum(menuS), fastest);
    // Against the fair reference: the game's own window work (made hidden, shown, switched to
    // full screen the game's way) and one textured quad.
    state.counters["fair_gl_first_frame_s"] = Median(fairS);
    state.counters["fair_gl_first_frame_min_s"] = Minimum(fairS);
    state.counters["game_vs_fair"] = ratio(Median(gameS), Median(fairS));
    state.counters["sim_menu_vs_fair"] = ratio(Median(menuS), Median(fairS));
    state.counters["game_vs_fair_min"] = ratio(Minimum(gameS), Minimum(fairS));
    state.counters["sim_menu_vs_fair_min"] = ratio(Minimum(menuS), Minimum(fairS));
    state.counters["rounds"] = double(minimalS.size());
    state.counters["load_before"] = loadBefore;
    state.counters["load_after"] = LoadAverage();
    state.counters["window_manager"] = WindowManagerRunning() ? 1.0 : 0.0;
    state.counters["relaunched"] = relaunched;
}

void BM_FirstFrame(benchmark::State& state)
{
    FirstFrames(state);
}

// The same launches with a window manager on the display, as on a player's desktop, which
// answers the window's changes. The window manager is VELMORA_WINDOW_MANAGER's program
// (openbox unless set; "none" skips this benchmark), started here when the display has none
// and ended afterwards; one already running is used as it is.
void BM_FirstFrameUnderWindowManager(benchmark::State& state)
{
    const char* chosen = std::getenv("VELMORA_WINDOW_MANAGER");
    const std::string program = chosen != nullptr && chosen[0] != '\0' ? chosen : "openbox";
    if (program == "none") {
        state.SkipWithError("VELMORA_WINDOW_MANAGER=none");
        return;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        state.SkipWithError("no display");
        return;
    }
    pid_t manager = -1;
    if (!WindowManagerRunning(display)) {
        manager = fork();
        if (manager == 0) {
            LaunchSupport::DropOutput();
            execlp(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // Waits for it to take the screen (or to end: not installed).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!WindowManagerRunning(display) && std::chrono::steady_clock::now() < deadline &&
               waitpid(manager, nullptr, WNOHANG) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const bool running = WindowManagerRunning(display);
    XCloseDisplay(display);
    if (running)
        FirstFrames(state);
    else
        state.SkipWithError(("the window manager \"" + program +
                             "\" did not take the display (installed? e.g. apt-get install openbox)")
                                .c_str());
    if (manager > 0) {
        kill(manager, SIGTERM);
        waitpid(manager, nullptr, 0);
    }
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

// The fair reference: the window work of the game's first frame, done the way the game does
// it, and one textured quad. The game's settings ask for 1024 x 768, windowed, no
// multisampling, vertical sync; the window is made hidden and resizable with the renderer's
// pixel format (8-bit colour, 24-bit depth, 8-bit stencil, double buffered), given a fixed
// border and shown; the context is made; then the game's start switches to full screen: the
// window is hidden, its border dropped, moved to the corner and sized, the display mode set and
// full screen asked for, shown again and kept on top, vertical sync set. The frame clears and
// draws one picture the size of the screen with the fixed-function pipeline the renderer uses.
int FairGLFrame()
{
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return 1;
    const int width = 1024;
    const int height = 768;
    SDL_Rect work {0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &work) != 0)
        SDL_GetDisplayBounds(0, &work);
    const int left = width < work.w && height < work.h ? (work.w - width) / 2 : 0;
    const int top = width < work.w && height < work.h ? (work.h - height) / 2 : 0;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    SDL_Window* window = SDL_CreateWindow("", work.x + left, work.y + top, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (window == nullptr)
        return 1;
    SDL_SetWindowBordered(window, SDL_TRUE);
    SDL_SetWindowResizable(window, SDL_FALSE);
    SDL_ShowWindow(window);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr)
        return 1;
    SDL_GL_SetSwapInterval(0);
    SDL_GL_SetSwapInterval(1);

    // The switch to full screen, as the game makes it: only into a mode of the window's own
    // size; a display without one leaves the window as it is.
    SDL_DisplayMode mode {};
    bool listed = false;
    for (int i = 0, n = SDL_GetNumDisplayModes(0); i < n && !listed; ++i)
        listed = SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w == width && mode.h == height;
    if (listed) {
        glFinish();
        SDL_HideWindow(window);
        SDL_SetWindowBordered(window, SDL_FALSE);
        SDL_SetWindowPosition(window, 0, 0);
        SDL_SetWindowSize(window, width, height);
        if (SDL_SetWindowDisplayMode(window, &mode) == 0)
            SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN);
        SDL_ShowWindow(window);
        SDL_SetWindowAlwaysOnTop(window, SDL_TRUE);
    }
    SDL_GL_SetSwapInterval(1);

    // One picture, uploaded as the game uploads its own (RGBA, one level), drawn once.
    std::vector<unsigned char> texels(size_t(width) * height * 4);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<unsigned char>((i * 7) >> 3);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());

    glViewport(0, 0, width, height);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    const float positions[12] = {0, 0, 0, float(width), 0, 0, 0, float(height), 0, float(width), float(height), 0};
    const float uv[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, positions);
    glTexCoordPointer(2, GL_FLOAT, 0, uv);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    SDL_GL_SwapWindow(window);

    glDeleteTextures(1, &texture);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

} // namespace

BENCHMARK(BM_FirstFrame)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_FirstFrameUnderWindowManager)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_MenuIdleProcessorTime)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--minimal-gl-frame") == 0)
        return MinimalGLFrame();
    if (argc > 1 && std::strcmp(argv[1], "--fair-gl-frame") == 0)
        return FairGLFrame();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
