// A level's start as the player feels it: from the click that asks for the level to its first
// drawn frame, through the headless runner with every frame drawn. One game runs the nine
// playable levels in the level select's order, from the menu, twice:
//   BM_LevelStartFirstVisit  each level's first start in the run. The game has its pictures
//                            prepared in the background once its first frame is shown; a
//                            player spends longer on the splash, menu and level select than
//                            that takes, so the clicks come once it is done (prepare_ms: from
//                            the menu's second frame until every picture is decoded and has
//                            its texture made ahead)
//   BM_LevelStartAgain       every later start
// and next to them, in the same program, the references:
//   BM_ReferenceDecodeLevelPictures  decoding the very pictures the level shows (the files of
//                            the textures alive on its first frame) with their mip chains, as
//                            a start without kept pictures had to
//   draw_<level>             (counters of both starts) the level's next frame, drawn without
//                            any start: the draw alone.
// Counters give each level's milliseconds (click to first frame), the worst of the nine, and
// the worst ratio of a start to its level's draw alone.
//   cd build-bench/bin && xvfb-run -a -s "-screen 0 1024x768x24" ./bench_content_level_start
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Sim_Runner.h"
#include "framework/Orvane_Game.h"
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

// The one game of the run, on the menu.
SimRunner& Runner()
{
    std::unique_ptr<SimRunner>& runner = g_runner;
    if (runner)
        return *runner;
    EnsureSimRuntime();
    runner.reset(new SimRunner(g_sink));
    SimOptions options;
    options.level = "MenuScreen";
    options.frames = 1 << 30;
    options.draw = true;
    std::string error;
    if (!runner->Start(options, error) || !runner->Step())
        std::abort();
    return *runner;
}

double g_prepareMs = -1.0;

// Steps the menu until the game has asked for its pictures and waits for them.
void WaitForPreparedPictures()
{
    SimRunner& runner = Runner();
    const auto begin = std::chrono::steady_clock::now();
    while (!runner.GetGame()->HasAskedForPictures())
        if (!runner.Step())
            std::abort();
    if (Renderer::TextureCache* cache = Renderer::TextureCache::GetInstance())
        cache->WaitForPreparedPictures();
    // Then the menu's frames make their textures ahead.
    while (!runner.GetGame()->HasMadeTexturesAhead())
        if (!runner.Step())
            std::abort();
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

// Asks for the level (as the level select's click does) and steps until its first frame is
// drawn; the milliseconds from the request to the end of that frame.
double StartLevel(int index)
{
    SimRunner& runner = Runner();
    MyGame* game = runner.GetGame();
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
    // Back on the menu, so every start leaves the same level behind.
    game->GoToLevel(Core::String("MenuScreen"));
    if (!runner.Step() || !runner.Step())
        std::abort();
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

} // namespace

// In this order: the first visits fill the picture lists the reference decodes.
BENCHMARK(BM_LevelStartFirstVisit)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelStartAgain)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceDecodeLevelPictures)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_runner.reset();
    return 0;
}
