// A level's start as the player feels it: from the click that asks for the level to its first
// drawn frame, through the headless runner with every frame drawn. One game runs the nine
// playable levels in the level select's order, from the level select, twice:
//   BM_LevelStartFirstVisit  each level's first start in the run, selected on the level
//                            select with the arrow keys before the click. A screen on show has the
//                            pictures of the screens it may lead to prepared in the
//                            background once its first frames are drawn, as far as the
//                            texture cache's budget holds them; a player spends longer on the
//                            level select than that takes, so the clicks come once it is done
//                            (prepare_ms: from the level select's second frame until every
//                            picture asked for is decoded and has its texture made ahead)
//   BM_LevelStartAgain       every later start
// and next to them, in the same program, the references:
//   BM_ReferenceDecodeLevelPictures  decoding the very pictures the level shows (the files of
//                            the textures alive on its first frame) with their mip chains, as
//                            a start without kept pictures had to
//   draw_<level>             (counters of both starts) the level's next frame, drawn without
//                            any start: the draw alone.
// Counters give each level's milliseconds (click to first frame), the worst of the nine, and
// the worst ratio of a start to its level's draw alone.
//
// BM_LevelFirstFrameInProgram: the same start in the real program. The game (velmora, beside
// this program, with App_FirstSwapShim preloaded to note its level builds, its presses and its
// swaps in a file) is launched as a player starts it, left to play its splash screens, taken
// to the level select with the keyboard (Down, Enter on the menu) and, once the level select
// is shown and the game has stopped making textures ahead (60 drawn frames in a row without
// an upload), a level is started with a real mouse click (XTest, as xdotool sends it) on its
// button in the middle of the screen; Level07 is first brought there with the Left arrow (and
// the same quiet frames waited for again).
// Measured: from the click to the return of the swap of the level's first drawn frame, split
// into the click reaching the program (press_ms), then the program's own frames until the
// level's build starts (to_build_ms) and the build with the first frame (build_to_frame_ms).
// Tutorial01 (the first level a player starts) and Level07, each on its first visit in a fresh
// program, VELMORA_LEVEL_START_ROUNDS rounds (3 unless set), launched in turn with the
// reference: this program started again with --headless-first-visit, which does
// BM_LevelStartFirstVisit's work for the one level in a fresh process (its pictures made
// ahead, then the request and the first drawn frame). Medians and minima of both, their
// ratios, and the load average before and after. VELMORA_LEVEL_START_LOG_DIR names a folder
// to keep the shim's log of every run in.
//   cd build-bench/bin && xvfb-run -a -s "-screen 0 1024x768x24" ./bench_content_level_start
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "../app/App_LaunchSupport.h"
#include "Sim_Runner.h"
#include "framework/Orvane_Game.h"
#include "framework/Orvane_Level.h"
#include "game/Velmora_MyGame.h"
#include "game/Velmora_SelectLevel.h"
#include "pal/PAL_FileSystem.h"
#include "renderer/Internal_TextureOGL.h"
#include "renderer/Renderer_Surface.h"
#include "renderer/Renderer_TextureCache.h"

namespace {

// The one game of the run. It goes before main returns (see main): left to the static
// destructors, it would end its game after the statics and libraries the game still uses
// on its way out.
std::ostringstream g_sink;
std::unique_ptr<SimRunner> g_runner;

// The one game of the run, on the level select.
SimRunner& Runner()
{
    std::unique_ptr<SimRunner>& runner = g_runner;
    if (runner)
        return *runner;
    EnsureSimRuntime();
    runner.reset(new SimRunner(g_sink));
    SimOptions options;
    options.level = "LevelScreen";
    options.frames = 1 << 30;
    options.draw = true;
    std::string error;
    if (!runner->Start(options, error) || !runner->Step())
        std::abort();
    return *runner;
}

double g_prepareMs = -1.0;

// Steps the level select until the game has asked for the pictures ahead and waits for them.
void WaitForPreparedPictures()
{
    SimRunner& runner = Runner();
    const auto begin = std::chrono::steady_clock::now();
    const auto onLevelSelect = [&runner] {
        const Orvane::Level* level = runner.GetGame()->GetCurrentLevel();
        return level != nullptr && level->GetName() == Core::String("LevelScreen") &&
            !runner.GetGame()->IsLevelChangePending();
    };
    while (!onLevelSelect() || !runner.GetGame()->HasAskedForPictures())
        if (!runner.Step())
            std::abort();
    if (Renderer::TextureCache* cache = Renderer::TextureCache::GetInstance())
        cache->WaitForPreparedPictures();
    // Then the level select's frames make their textures ahead.
    while (!runner.GetGame()->HasMadeTexturesAhead())
        if (!runner.Step())
            std::abort();
    // The first time: the level select's own start.
    if (g_prepareMs < 0.0)
        g_prepareMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
}

// The picture files of the textures alive now (the current level's).
std::vector<std::string> LivePictureFiles()
{
    std::vector<std::string> files;
    Renderer::TextureCache* cache = Renderer::TextureCache::GetInstance();
    if (cache == nullptr)
        return files;
    for (const Core::String& entry : cache->GetLiveFileNames())
        if (Renderer::Surface::HasImageSuffix(entry.c_str()))
            files.push_back(std::string(entry.c_str()));
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

std::vector<std::vector<std::string>> g_levelPictures(SelectLevel::kLevelCount);
std::vector<double> g_drawMs(SelectLevel::kLevelCount, 0.0);

// Steps the level select's selection (the first entry at its start) to the level with the
// Right arrow, as a player brings a level to the middle before choosing it, and rests there
// while the game makes what it wants ahead.
void SelectOnLevelSelect(int index)
{
    SimRunner& runner = Runner();
    for (int i = 0; i < index; ++i) {
        runner.GetInput().Press("Right");
        if (!runner.Step())
            std::abort();
        runner.GetInput().Release("Right");
        if (!runner.Step())
            std::abort();
    }
    const SelectLevel* select = dynamic_cast<const SelectLevel*>(runner.GetGame()->GetCurrentLevel());
    if (select == nullptr || select->GetSelection() != index)
        std::abort();
    WaitForPreparedPictures();
}

// Selects the level on the level select, then asks for it (as the level select's click does)
// and steps until its first frame is drawn; the milliseconds from the request to the end of
// that frame.
double StartLevel(int index)
{
    SimRunner& runner = Runner();
    MyGame* game = runner.GetGame();
    SelectOnLevelSelect(index);
    const auto begin = std::chrono::steady_clock::now();
    game->GoToLevel(Core::String(SelectLevel::kLevelNames[index]));
    // The request is served at the start of the next frame, which builds and draws the level.
    if (!runner.Step())
        std::abort();
    const auto end = std::chrono::steady_clock::now();
    g_levelPictures[static_cast<size_t>(index)] = LivePictureFiles();
    // The draw alone: the level's next frame, nothing to start.
    const auto drawBegin = std::chrono::steady_clock::now();
    if (!runner.Step())
        std::abort();
    g_drawMs[static_cast<size_t>(index)] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - drawBegin).count();
    // Back on the level select, so every start leaves the same level behind, and with the same
    // pictures ahead as the first start had.
    game->GoToLevel(Core::String("LevelScreen"));
    WaitForPreparedPictures();
    return std::chrono::duration<double, std::milli>(end - begin).count();
}

void Report(benchmark::State& state, const std::vector<double>& ms)
{
    double worst = 0.0;
    double worstRatio = 0.0;
    for (size_t i = 0; i < ms.size(); ++i) {
        state.counters[SelectLevel::kLevelNames[i]] = ms[i];
        state.counters[std::string("draw_") + SelectLevel::kLevelNames[i]] = g_drawMs[i];
        worst = std::max(worst, ms[i]);
        if (g_drawMs[i] > 0.0)
            worstRatio = std::max(worstRatio, ms[i] / g_drawMs[i]);
    }
    state.counters["worst_ms"] = worst;
    state.counters["worst_start_to_draw"] = worstRatio;
}

void BM_LevelStartFirstVisit(benchmark::State& state)
{
    WaitForPreparedPictures();
    std::vector<double> ms(SelectLevel::kLevelCount, 0.0);
    for (auto _ : state)
        for (int i = 0; i < SelectLevel::kLevelCount; ++i)
            ms[static_cast<size_t>(i)] = StartLevel(i);
    Report(state, ms);
    state.counters["prepare_ms"] = g_prepareMs;
}

void BM_LevelStartAgain(benchmark::State& state)
{
    std::vector<double> sum(SelectLevel::kLevelCount, 0.0);
    int64_t rounds = 0;
    for (auto _ : state) {
        for (int i = 0; i < SelectLevel::kLevelCount; ++i)
            sum[static_cast<size_t>(i)] += StartLevel(i);
        ++rounds;
    }
    for (double& s : sum)
        s /= static_cast<double>(std::max<int64_t>(rounds, 1));
    Report(state, sum);
}

// Each level's pictures decoded and scaled to their mip chains as a start used to do it, with
// nothing kept: the file read, the decode, gluScaleImage for every level below the first.
void BM_ReferenceDecodeLevelPictures(benchmark::State& state)
{
    Runner(); // the GL context gluScaleImage reads its pixel store settings from
    std::vector<double> ms(SelectLevel::kLevelCount, 0.0);
    for (auto _ : state)
        for (int i = 0; i < SelectLevel::kLevelCount; ++i) {
            const auto begin = std::chrono::steady_clock::now();
            for (const std::string& file : g_levelPictures[static_cast<size_t>(i)]) {
                std::vector<uint8_t> rgba;
                int32_t w = 0, h = 0;
                if (!Renderer::Surface::ReadImageFile(file.c_str(), rgba, w, h))
                    continue;
                std::vector<uint8_t> scaled;
                for (const auto& size : Renderer::TextureOGL::MipLevelSizes(w, h, true)) {
                    if (size.first == w && size.second == h)
                        continue;
                    scaled.resize(static_cast<size_t>(size.first) * static_cast<size_t>(size.second) * 4);
                    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                    glPixelStorei(GL_PACK_ALIGNMENT, 1);
                    gluScaleImage(GL_RGBA, w, h, GL_UNSIGNED_BYTE, rgba.data(), size.first, size.second,
                                  GL_UNSIGNED_BYTE, scaled.data());
                    benchmark::DoNotOptimize(scaled.data());
                }
            }
            ms[static_cast<size_t>(i)] =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        }
    Report(state, ms);
}

// ---------------------------------------------------------------------------------------
// The start in the real program.

using LaunchSupport::Beside;
using LaunchSupport::LoadAverage;
using LaunchSupport::Median;
using LaunchSupport::Minimum;

double NowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Real X input through the XTest extension, the way xdotool sends it, taken from the
// libraries at run time (the extension's header is not needed for four calls).
class XInput {
public:
    bool Open()
    {
        x11 = dlopen("libX11.so.6", RTLD_NOW);
        xtst = dlopen("libXtst.so.6", RTLD_NOW);
        if (x11 == nullptr || xtst == nullptr)
            return false;
        openDisplay = reinterpret_cast<void* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
        closeDisplay = reinterpret_cast<int (*)(void*)>(dlsym(x11, "XCloseDisplay"));
        sync = reinterpret_cast<int (*)(void*, int)>(dlsym(x11, "XSync"));
        keycode = reinterpret_cast<unsigned char (*)(void*, unsigned long)>(dlsym(x11, "XKeysymToKeycode"));
        fakeKey = reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(dlsym(xtst, "XTestFakeKeyEvent"));
        fakeButton =
            reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(dlsym(xtst, "XTestFakeButtonEvent"));
        fakeMotion =
            reinterpret_cast<int (*)(void*, int, int, int, unsigned long)>(dlsym(xtst, "XTestFakeMotionEvent"));
        if (openDisplay == nullptr || closeDisplay == nullptr || sync == nullptr || keycode == nullptr ||
            fakeKey == nullptr || fakeButton == nullptr || fakeMotion == nullptr)
            return false;
        display = openDisplay(nullptr);
        return display != nullptr;
    }
    ~XInput()
    {
        if (display != nullptr)
            closeDisplay(display);
    }
    void Key(unsigned long keysym, bool down)
    {
        fakeKey(display, keycode(display, keysym), down ? 1 : 0, 0);
        sync(display, 0);
    }
    void Button(bool down)
    {
        fakeButton(display, 1, down ? 1 : 0, 0);
        sync(display, 0);
    }
    void MoveTo(int x, int y)
    {
        fakeMotion(display, -1, x, y, 0);
        sync(display, 0);
    }

private:
    void* x11 = nullptr;
    void* xtst = nullptr;
    void* display = nullptr;
    void* (*openDisplay)(const char*) = nullptr;
    int (*closeDisplay)(void*) = nullptr;
    int (*sync)(void*, int) = nullptr;
    unsigned char (*keycode)(void*, unsigned long) = nullptr;
    int (*fakeKey)(void*, unsigned, int, unsigned long) = nullptr;
    int (*fakeButton)(void*, unsigned, int, unsigned long) = nullptr;
    int (*fakeMotion)(void*, int, int, int, unsigned long) = nullptr;
};

const unsigned long kKeyDown = 0xff54;   // XK_Down
const unsigned long kKeyLeft = 0xff51;   // XK_Left
const unsigned long kKeyReturn = 0xff0d; // XK_Return

// The factory's numbers of the screens and levels the run passes: the playable levels follow
// the screens, the splash screens and the template, in the level select's order.
const int kMenuIndex = 0;
const int kLevelSelectIndex = 1;
const int kFirstPlayableIndex = 8;

// One line of the shim's log.
struct LogLine {
    double ms = 0.0;
    std::string what;
    int a = 0, b = 0; // build: index; swap: drawn, uploads
};

// The game launched with the shim's log, read as it grows.
class GameUnderTest {
public:
    GameUnderTest(const std::string& logPath, bool keepLog) : path(logPath), keep(keepLog)
    {
        unlink(path.c_str());
        pid = fork();
        if (pid != 0)
            return;
        LaunchSupport::PrepareGameProcess();
        setenv("LD_PRELOAD", Beside("libbench_first_swap_shim.so").c_str(), 1);
        setenv("VELMORA_SWAP_LOG", path.c_str(), 1);
        unsetenv("VELMORA_FIRST_FRAME_TRACE");
        const std::string game = Beside("velmora");
        execl(game.c_str(), game.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ~GameUnderTest()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            for (int i = 0; i < 500 && waitpid(pid, nullptr, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (waitpid(pid, nullptr, WNOHANG) == 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
        if (!keep)
            unlink(path.c_str());
    }

    // Reads lines until `until` accepts one (true) or the deadline passes or the game ends
    // (false).
    template <typename Until> bool WaitFor(double seconds, Until until)
    {
        const double deadline = NowMs() + seconds * 1000.0;
        while (NowMs() < deadline) {
            LogLine line;
            while (Next(line))
                if (until(line))
                    return true;
            if (pid <= 0 || waitpid(pid, nullptr, WNOHANG) != 0) {
                pid = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // Waits for `count` more drawn frames.
    bool Frames(int count)
    {
        int seen = 0;
        return WaitFor(10.0, [&](const LogLine& l) { return l.what == "swap" && l.a == 1 && ++seen >= count; });
    }

    // Waits for the first drawn frame of the level with this factory index, however long ago
    // it was read. The times of its build and of that frame's swap.
    bool LevelShown(int index, double seconds, double* built = nullptr, double* shown = nullptr)
    {
        const auto done = [&] {
            const auto it = levels.find(index);
            if (it == levels.end() || it->second.shown == 0.0)
                return false;
            if (built != nullptr)
                *built = it->second.built;
            if (shown != nullptr)
                *shown = it->second.shown;
            return true;
        };
        return done() || WaitFor(seconds, [&](const LogLine&) { return done(); });
    }

    // Waits until the game has gone this many drawn frames in a row without uploading a texture.
    bool QuietFrames(int count, double seconds)
    {
        int quiet = 0;
        return WaitFor(seconds, [&](const LogLine& l) {
            if (l.what != "swap" || l.a != 1)
                return false;
            quiet = l.b == 0 ? quiet + 1 : 0;
            return quiet >= count;
        });
    }

private:
    bool Next(LogLine& line)
    {
        size_t end = pending.find('\n');
        if (end == std::string::npos) {
            const int fd = open(path.c_str(), O_RDONLY);
            if (fd < 0)
                return false;
            char buffer[4096];
            if (lseek(fd, off_t(offset), SEEK_SET) >= 0) {
                ssize_t n;
                while ((n = read(fd, buffer, sizeof buffer)) > 0) {
                    pending.append(buffer, size_t(n));
                    offset += size_t(n);
                }
            }
            close(fd);
            end = pending.find('\n');
            if (end == std::string::npos)
                return false;
        }
        std::istringstream in(pending.substr(0, end));
        pending.erase(0, end + 1);
        line = LogLine();
        in >> line.ms >> line.what >> line.a >> line.b;
        // Each level's build, and the first drawn frame after it.
        if (line.what == "build") {
            building = line.a;
            levels[building] = Level {line.ms, 0.0};
        } else if (line.what == "swap" && line.a == 1 && building >= 0) {
            levels[building].shown = line.ms;
            building = -1;
        }
        return true;
    }

    struct Level {
        double built = 0.0, shown = 0.0;
    };
    std::map<int, Level> levels;
    int building = -1;

    std::string path;
    bool keep = false;
    pid_t pid = -1;
    size_t offset = 0;
    std::string pending;
};

void Press(GameUnderTest& game, XInput& input, unsigned long keysym)
{
    input.Key(keysym, true);
    game.Frames(3);
    input.Key(keysym, false);
    game.Frames(3);
}

struct ProgramStart {
    bool ok = false;
    double clickToFrameMs = 0.0, pressMs = 0.0, toBuildMs = 0.0, buildToFrameMs = 0.0;
    std::string failure;
};

// One fresh game from its launch to the first frame of the level at this level-select index.
ProgramStart StartInProgram(XInput& input, int selectIndex, int round)
{
    ProgramStart out;
    // The pointer rests in the middle of the screen, where the level select's chosen entry
    // sits (the strip's first entry at its start, the arrow keys' choice after them) and
    // where it does not slide the strip: the click never moves it.
    input.MoveTo(512, 400);
    // VELMORA_LEVEL_START_LOG_DIR keeps each run's log there (<level>-<round>.log), to see
    // the frames around the click.
    const char* folder = std::getenv("VELMORA_LEVEL_START_LOG_DIR");
    const bool keep = folder != nullptr && folder[0] != '\0';
    GameUnderTest game(keep ? std::string(folder) + "/" + SelectLevel::kLevelNames[selectIndex] + "-" +
                               std::to_string(round) + ".log"
                            : "/tmp/velmora-level-start-" + std::to_string(getpid()) + ".log",
                       keep);
    if (!game.LevelShown(kMenuIndex, 60.0)) {
        out.failure = "the menu was not shown";
        return out;
    }
    game.Frames(3);
    Press(game, input, kKeyDown);
    Press(game, input, kKeyReturn);
    if (!game.LevelShown(kLevelSelectIndex, 20.0)) {
        out.failure = "the level select was not shown";
        return out;
    }
    if (!game.QuietFrames(60, 60.0)) {
        out.failure = "the game went on uploading textures";
        return out;
    }
    // Level07 is brought to the middle with the Left arrow and the player looks at it a
    // moment, as long as the game goes on making what it wants ahead, before the click.
    if (selectIndex == SelectLevel::kLevelCount - 1) {
        Press(game, input, kKeyLeft);
        if (!game.QuietFrames(60, 60.0)) {
            out.failure = "the game went on uploading textures";
            return out;
        }
    }
    const double click = NowMs();
    input.Button(true);
    double pressed = 0.0, built = 0.0, shown = 0.0;
    const bool pressSeen = game.WaitFor(20.0, [&](const LogLine& l) {
        pressed = l.ms;
        return l.what == "press";
    });
    const bool started = game.LevelShown(kFirstPlayableIndex + selectIndex, 20.0, &built, &shown);
    input.Button(false);
    if (!started || !pressSeen) {
        out.failure = "the click did not start the level";
        return out;
    }
    out.ok = true;
    out.clickToFrameMs = shown - click;
    out.pressMs = pressed - click;
    out.toBuildMs = built - pressed;
    out.buildToFrameMs = shown - built;
    return out;
}

// This program again, for the headless start of one level in a fresh process.
double HeadlessFirstVisitMs(int selectIndex)
{
    const std::string command =
        Beside("bench_content_level_start") + " --headless-first-visit " + std::to_string(selectIndex) + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1.0;
    double ms = -1.0;
    char line[256];
    double value = 0.0;
    while (std::fgets(line, sizeof line, pipe) != nullptr)
        if (std::sscanf(line, "first_visit_ms %lf", &value) == 1)
            ms = value;
    return pclose(pipe) == 0 ? ms : -1.0;
}

void BM_LevelFirstFrameInProgram(benchmark::State& state)
{
    XInput input;
    if (!input.Open()) {
        state.SkipWithError("no X display or no XTest (libXtst.so.6) to click with");
        return;
    }
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("VELMORA_HEADLESS_MESSAGE_BOXES", "1", 1);
    int rounds = 3;
    if (const char* text = std::getenv("VELMORA_LEVEL_START_ROUNDS"))
        rounds = std::max(1, std::atoi(text));
    const int levels[] = {0, SelectLevel::kLevelCount - 1};
    struct Figures {
        std::vector<double> program, press, toBuild, buildToFrame, headless;
    } figures[2];
    const double loadBefore = LoadAverage();
    for (auto _ : state)
        for (int round = 0; round < rounds; ++round)
            for (int l = 0; l < 2; ++l) {
                const ProgramStart run = StartInProgram(input, levels[l], round);
                if (!run.ok) {
                    state.SkipWithError(
                        (std::string(SelectLevel::kLevelNames[levels[l]]) + ": " + run.failure).c_str());
                    return;
                }
                const double headless = HeadlessFirstVisitMs(levels[l]);
                if (headless < 0.0) {
                    state.SkipWithError("the headless start did not run");
                    return;
                }
                figures[l].program.push_back(run.clickToFrameMs);
                figures[l].press.push_back(run.pressMs);
                figures[l].toBuild.push_back(run.toBuildMs);
                figures[l].buildToFrame.push_back(run.buildToFrameMs);
                figures[l].headless.push_back(headless);
            }
    for (int l = 0; l < 2; ++l) {
        const std::string name = SelectLevel::kLevelNames[levels[l]];
        const Figures& f = figures[l];
        state.counters[name + "_program_ms"] = Median(f.program);
        state.counters[name + "_program_min_ms"] = Minimum(f.program);
        state.counters[name + "_program_max_ms"] = *std::max_element(f.program.begin(), f.program.end());
        state.counters[name + "_press_ms"] = Median(f.press);
        state.counters[name + "_to_build_ms"] = Median(f.toBuild);
        state.counters[name + "_build_to_frame_ms"] = Median(f.buildToFrame);
        state.counters[name + "_headless_ms"] = Median(f.headless);
        state.counters[name + "_headless_min_ms"] = Minimum(f.headless);
        state.counters[name + "_program_vs_headless"] = Median(f.program) / Median(f.headless);
        state.counters[name + "_program_vs_headless_min"] = Minimum(f.program) / Minimum(f.headless);
    }
    state.counters["rounds"] = rounds;
    state.counters["load_before"] = loadBefore;
    state.counters["load_after"] = LoadAverage();
}
} // namespace

// First the real program, before this program has a game of its own; then, in this order, the
// first visits fill the picture lists the reference decodes.
BENCHMARK(BM_LevelFirstFrameInProgram)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_LevelStartFirstVisit)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelStartAgain)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceDecodeLevelPictures)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The reference of the start in the real program: one level's first visit in this fresh
    // process, its milliseconds on the standard output.
    if (argc == 3 && std::strcmp(argv[1], "--headless-first-visit") == 0) {
        const int index = std::atoi(argv[2]);
        if (index < 0 || index >= SelectLevel::kLevelCount)
            return 2;
        WaitForPreparedPictures();
        std::printf("first_visit_ms %.3f\n", StartLevel(index));
        std::fflush(stdout);
        g_runner.reset();
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_runner.reset();
    return 0;
}
