// The swarm's flight, per frame: every bee of the swarm updated once (seek the pointer, align
// with the group, keep apart from the other bees, steer clear of walls, move), as the level's
// frame does it, at 50 to 800 bees on a running level of 30 x 20 cells with wall bars. Each
// bee finds its flock mates, avoid lists and projectiles by name every frame, served from the
// kept name lists, and keeps apart from the flock mates whose places the neighbour buckets keep
// in flat arrays (looked at all at once up to 128 bees, by bucket above). Next to it
// the plain reference: the same rules over flat arrays of steering records (no objects, no
// lookups), an O(n^2) loop over the same number of bees on the same grid. One iteration is
// one frame; the ratio of the two times is what the game's objects cost, and the two curves
// show how each grows with the count.
// Run under a virtual screen (the level's game opens its window):
//   xvfb-run -a ./bench_swarm

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "PlayLevelFixture.h"
#include "framework/Orvane_Game.h"
#include "framework/Orvane_SpriteAnimation.h"
#include "game/navigation/Game_OrientedRect.h"
#include "game/navigation/Game_SteeringMotion.h"
#include "game/Velmora_BoidBee.h"
#include "game/Velmora_ObjectLookup.h"

namespace {

constexpr int kColumns = 30;
constexpr int kRows = 20;
constexpr float kCell = 64.0f;
constexpr float kDt = 1.0f / 60.0f;
// The point the swarm is led to, and where it starts, in world units.
constexpr float kTargetX = 960.0f, kTargetY = 640.0f;

// Walls: the border and a few seeded bars.
std::vector<std::string> MakeRows()
{
    std::vector<std::string> rows(kRows, std::string(kColumns, '.'));
    std::mt19937 rng(2026);
    for (int bar = 0; bar < 12; ++bar) {
        const int x = 1 + static_cast<int>(rng() % (kColumns - 2));
        const int y = 1 + static_cast<int>(rng() % (kRows - 2));
        const bool horizontal = (rng() & 1) != 0;
        for (int i = 0; i < 4; ++i) {
            const int cx = horizontal ? x + i : x;
            const int cy = horizontal ? y : y + i;
            if (cx < kColumns && cy < kRows)
                rows[static_cast<size_t>(cy)][static_cast<size_t>(cx)] = '#';
        }
    }
    // The pointer's neighbourhood stays open.
    for (int y = 7; y <= 12; ++y)
        for (int x = 12; x <= 17; ++x)
            rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = '.';
    for (int x = 0; x < kColumns; ++x)
        rows.front()[static_cast<size_t>(x)] = rows.back()[static_cast<size_t>(x)] = '#';
    for (std::string& row : rows)
        row.front() = row.back() = '#';
    return rows;
}

Core::RefPtr<Orvane::SpriteAnimation> Sheet(const char* name, int32_t columns, int32_t rows, int frames, float delay)
{
    const Core::String path = Orvane::GetDirectory() + "\\Resources\\Animations\\" + name + ".png";
    Core::RefPtr<Orvane::SpriteAnimation> sheet(new ("SwarmBench", __LINE__) Orvane::SpriteAnimation(
        path, columns, rows, std::vector<float>(static_cast<size_t>(frames), delay)));
    sheet->SetName(Core::String(name));
    return sheet;
}

// One running level with `count` swarm bees gathered at the target (one game at a time).
struct SwarmLevel {
    int count = 0;
    std::ostringstream out;
    Core::RefPtr<PlayLevelFactory> factory;
    std::unique_ptr<SimRunner> runner;
    GameLevel* level = nullptr;
    std::vector<BoidBee*> bees;
};

SwarmLevel& LevelWith(int count)
{
    static std::unique_ptr<SwarmLevel> current;
    if (current && current->count == count)
        return *current;
    EnsurePlayRuntime();
    current.reset();
    current.reset(new SwarmLevel());
    SwarmLevel& s = *current;
    s.count = count;
    s.factory = Core::RefPtr<PlayLevelFactory>(new ("SwarmBench", __LINE__) PlayLevelFactory());
    s.factory->rows = MakeRows();
    s.factory->cameraStart = Math::Vector2D(kTargetX, kTargetY);
    s.factory->buildSteps.push_back([](PlayLevelBuild& b) {
        BoidBee* master =
            new ("SwarmBench", __LINE__) BoidBee({Sheet("Bees", 2, 2, 4, 0.01f), Sheet("Red_Bee", 2, 2, 4, 0.01f),
                                                  Sheet("BEEDMG", 1, 1, 1, 0.01f), Sheet("DEAD_BEE", 3, 2, 5, 0.1f)});
        master->SetName(Core::String("MasterBee"));
        master->SetPosition(-5000.0f, -5000.0f);
        b.Add(master);
    });
    s.runner.reset(new SimRunner(s.out));
    SimOptions options;
    options.frames = 1000000;
    if (!s.runner->Start(options, s.factory.Get(), 0) || !s.runner->Step() || !s.runner->Step())
        std::abort();
    s.level = dynamic_cast<GameLevel*>(s.runner->GetGame()->GetCurrentLevel());
    if (s.level == nullptr)
        std::abort();
    // The swarm holds 100 bees in play; the benchmark goes beyond that.
    s.level->swarm.maximum = count;
    s.level->SpawnBees(&s.level->swarm, count, Core::String("MasterBee"), kTargetX - 150.0f, kTargetY - 100.0f);
    // The pointer rests at the target: the swarm flies there and settles around it.
    for (int i = 0; i < 240; ++i)
        if (!s.runner->Step())
            std::abort();
    CollectObjectsByName<BoidBee>(Core::String("bee"), s.bees);
    if (static_cast<int>(s.bees.size()) != count)
        std::abort();
    return s;
}

void BM_SwarmFrame(benchmark::State& state)
{
    SwarmLevel& s = LevelWith(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // As the level's frame begins: the neighbour buckets are gathered again.
        s.level->beeNeighbours.Touch();
        s.level->swarm.Update(kDt);
        for (BoidBee* bee : s.bees)
            bee->UpdateScript(kDt);
    }
    state.counters["bees"] = static_cast<double>(s.bees.size());
}

// The reference: the same rules over a flat array of steering records and the level's grid.
struct PlainSwarm {
    std::vector<SteeringMotion> bees;
    const WalkabilityGrid* grid = nullptr;
    Math::Vector2D origin;
    float targetX = kTargetX, targetY = kTargetY;

    void Frame()
    {
        // The group's mean heading.
        float hx = 0.0f, hy = 0.0f;
        for (const SteeringMotion& b : bees) {
            hx += b.heading.x;
            hy += b.heading.y;
        }
        const float n = static_cast<float>(bees.size());
        hx /= n;
        hy /= n;
        for (size_t i = 0; i < bees.size(); ++i) {
            SteeringMotion& s = bees[i];
            s.SeekTo(targetX, targetY, 0.12f);
            s.AddForce(hx, hy, 0.12f);
            for (size_t j = 0; j < bees.size(); ++j) {
                const SteeringMotion& o = bees[j];
                if (j == i || (o.positionX == s.positionX && o.positionY == s.positionY))
                    continue;
                if (s.IsWithinDistance(o.positionX, o.positionY, 2.0f * s.radius + o.radius))
                    s.FleeFrom(o.positionX, o.positionY, 0.25f);
            }
            AvoidWalls(s);
            s.MoveSlowing(7.5f);
        }
    }

    void AvoidWalls(SteeringMotion& s) const
    {
        const int x0 = static_cast<int>(std::floor((s.positionX - 64.0f - origin.x) / kCell));
        const int x1 = static_cast<int>(std::floor((s.positionX + 64.0f - origin.x) / kCell));
        const int y0 = static_cast<int>(std::floor((s.positionY - 64.0f - origin.y) / kCell));
        const int y1 = static_cast<int>(std::floor((s.positionY + 64.0f - origin.y) / kCell));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                if (grid->GetCell(x, y) == 0)
                    continue;
                const float cx = origin.x + static_cast<float>(x) * kCell + 32.0f;
                const float cy = origin.y + static_cast<float>(y) * kCell + 32.0f;
                if (!s.IsWithinDistance(cx, cy, 90.50967f))
                    continue;
                if (OrientedRect(cx, cy, 32.0f, 32.0f).OverlapsCircle(s.positionX, s.positionY, s.radius))
                    s.FleeFrom(cx, cy, 0.65f);
                else
                    s.AvoidCircle(cx, cy, 90.50967f, 12.0f, 2.0f, 0.22f);
            }
    }
};

void BM_PlainFlockingFrame(benchmark::State& state)
{
    SwarmLevel& s = LevelWith(static_cast<int>(state.range(0)));
    PlainSwarm plain;
    plain.grid = &s.level->grid;
    plain.origin = s.level->GetGridOrigin();
    for (const BoidBee* bee : s.bees)
        plain.bees.push_back(bee->steering);
    for (auto _ : state) {
        plain.Frame();
        benchmark::DoNotOptimize(plain.bees.data());
    }
    state.counters["bees"] = static_cast<double>(plain.bees.size());
}

} // namespace

// Interleaved, so a change of load on the machine falls on both sides alike.
BENCHMARK(BM_SwarmFrame)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainFlockingFrame)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SwarmFrame)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainFlockingFrame)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SwarmFrame)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainFlockingFrame)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SwarmFrame)->Arg(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainFlockingFrame)->Arg(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SwarmFrame)->Arg(800)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainFlockingFrame)->Arg(800)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
