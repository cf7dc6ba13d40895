// The guards' sight, per frame: 15 guards each looking over the level's 150 bees (the name
// lookup, the cone, the range and the line of sight across the grid, in that order), as
// DestroyableGuard::Look does it on a running level of 40 x 30 cells with wall bars.
// Next to it, the same sight test over the same pairs without the lookup, and the plain
// reference: a Bresenham walk over the grid for every guard-bee pair, stopping at a wall.
// Run under a virtual screen (the level's game opens its window):
//   xvfb-run -a ./bench_sight

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "PlayLevelFixture.h"
#include "framework/Orvane_Sprite.h"
#include "game/Internal_GuardMotion.h"
#include "game/Velmora_DestroyableGuard.h"

namespace {

constexpr int kColumns = 40;
constexpr int kRows = 30;
constexpr int kGuards = 15;
constexpr int kBees = 150;
constexpr float kCell = 64.0f;

struct SightLevel {
    std::ostringstream out;
    Core::RefPtr<PlayLevelFactory> factory;
    std::unique_ptr<SimRunner> runner;
    std::vector<DestroyableGuard*> guards;
    std::vector<Orvane::Sprite*> bees;
    GameLevel* level = nullptr;
};

// Walls: the border and seeded bars over about a tenth of the floor.
std::vector<std::string> MakeRows()
{
    std::vector<std::string> rows(kRows, std::string(kColumns, '.'));
    std::mt19937 rng(2026);
    for (int bar = 0; bar < 40; ++bar) {
        const int x = 1 + static_cast<int>(rng() % (kColumns - 2));
        const int y = 1 + static_cast<int>(rng() % (kRows - 2));
        const int length = 2 + static_cast<int>(rng() % 6);
        const bool horizontal = (rng() & 1) != 0;
        for (int i = 0; i < length; ++i) {
            const int cx = horizontal ? x + i : x;
            const int cy = horizontal ? y : y + i;
            if (cx < kColumns && cy < kRows)
                rows[static_cast<size_t>(cy)][static_cast<size_t>(cx)] = '#';
        }
    }
    for (int x = 0; x < kColumns; ++x)
        rows.front()[static_cast<size_t>(x)] = rows.back()[static_cast<size_t>(x)] = '#';
    for (std::string& row : rows)
        row.front() = row.back() = '#';
    return rows;
}

// A free cell's centre, drawn from the generator.
Math::Vector2D FreePoint(const std::vector<std::string>& rows, std::mt19937& rng)
{
    for (;;) {
        const int x = static_cast<int>(rng() % kColumns);
        const int y = static_cast<int>(rng() % kRows);
        if (rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '.')
            return Math::Vector2D(static_cast<float>(x) * kCell + 32.0f, static_cast<float>(y) * kCell + 32.0f);
    }
}

SightLevel* g_sight = nullptr;

SightLevel& Level()
{
    static SightLevel* sight = [] {
        EnsurePlayRuntime();
        SightLevel* s = new SightLevel();
        s->factory = Core::RefPtr<PlayLevelFactory>(new ("SightBench", __LINE__) PlayLevelFactory());
        s->factory->rows = MakeRows();
        const std::vector<std::string> rows = s->factory->rows;
        s->factory->buildSteps.push_back([s, rows](PlayLevelBuild& b) {
            std::mt19937 rng(7);
            for (int i = 0; i < kGuards; ++i) {
                const Math::Vector2D p = FreePoint(rows, rng);
                auto animations = std::vector<Core::RefPtr<Orvane::SpriteAnimation>>();
                DestroyableGuard* guard = new ("SightBench", __LINE__) DestroyableGuard(animations);
                guard->SetName(Core::String("enemy"));
                guard->SetPosition(p);
                guard->SetRotationAngle(static_cast<float>(rng() % 360));
                s->guards.push_back(b.Add(guard));
            }
            for (int i = 0; i < kBees; ++i) {
                const Math::Vector2D p = FreePoint(rows, rng);
                Orvane::Sprite* bee = new ("SightBench", __LINE__) Orvane::Sprite();
                bee->SetName(Core::String("bee"));
                bee->SetPosition(p);
                s->bees.push_back(b.Add(bee));
            }
        });
        s->runner.reset(new SimRunner(s->out));
        SimOptions options;
        options.frames = 1000000;
        if (!s->runner->Start(options, s->factory.Get(), 0) || !s->runner->Step() || !s->runner->Step())
            std::abort();
        s->level = dynamic_cast<GameLevel*>(s->runner->GetGame()->GetCurrentLevel());
        if (s->level == nullptr)
            std::abort();
        g_sight = s;
        return s;
    }();
    return *sight;
}

// The reference: from b's cell towards a's, one cell at a time, false at the first wall.
bool PlainLineWalk(const WalkabilityGrid& grid, int x0, int y0, int x1, int y1)
{
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        if (grid.GetCell(x0, y0) == 1)
            return false;
        if (x0 == x1 && y0 == y1)
            return true;
        const int e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

void BM_GuardsLook(benchmark::State& state)
{
    SightLevel& s = Level();
    int64_t seen = 0;
    for (auto _ : state) {
        for (DestroyableGuard* guard : s.guards) {
            guard->Look(1.0f / 60.0f);
            seen += guard->IsTargetSeen();
        }
    }
    benchmark::DoNotOptimize(seen);
    state.counters["guards_seeing"] = static_cast<double>(seen) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GuardsLook)->Unit(benchmark::kMicrosecond);

void BM_SightTestOverPairs(benchmark::State& state)
{
    SightLevel& s = Level();
    int64_t seen = 0;
    for (auto _ : state) {
        for (DestroyableGuard* guard : s.guards) {
            VisionCone cone = guard->GetCone();
            const SteeringMotion& steering = guard->GetMotion().steering;
            const Math::Vector2D near(steering.positionX, steering.positionY);
            for (Orvane::Sprite* bee : s.bees) {
                const Math::Vector2D p = bee->GetPosition();
                seen += GuardMotion::Sees(cone, p, 537.6f + 8.0f, near, p, *s.level, guard->GetPosition());
            }
        }
    }
    benchmark::DoNotOptimize(seen);
    state.counters["pairs_seen"] = static_cast<double>(seen) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SightTestOverPairs)->Unit(benchmark::kMicrosecond);

void BM_PlainLineWalkOverPairs(benchmark::State& state)
{
    SightLevel& s = Level();
    int64_t clear = 0;
    for (auto _ : state) {
        for (DestroyableGuard* guard : s.guards) {
            const int gx = static_cast<int>(guard->GetPositionX() / kCell);
            const int gy = static_cast<int>(guard->GetPositionY() / kCell);
            for (Orvane::Sprite* bee : s.bees)
                clear += PlainLineWalk(s.level->grid, gx, gy, static_cast<int>(bee->GetPositionX() / kCell),
                                       static_cast<int>(bee->GetPositionY() / kCell));
        }
    }
    benchmark::DoNotOptimize(clear);
    state.counters["pairs_clear"] = static_cast<double>(clear) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PlainLineWalkOverPairs)->Unit(benchmark::kMicrosecond);

} // namespace

// The level's game is shut down before the program ends, so its sound device is closed
// while the sound library can still close it.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_sight != nullptr) {
        g_sight->runner.reset();
        delete g_sight;
    }
    return 0;
}
