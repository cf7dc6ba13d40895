// Steps a collision layer of 100, 500 and 2,000 moving objects with 300 static segments
// and a tile map, and reports the time per frame, the candidate pairs the grid hands to
// the pair tests and the heap allocations per frame once the scene has run a while
// (which must be 0: result storage, candidate lists and cell lists are reused).
//
// The objects move on closed orbits, so after one period every configuration repeats and
// every array has reached the largest size the scene ever needs.
//
//   build-*/bin/bench_collision_engine
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "collision2d/Collision_Actor.h"
#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_Engine.h"
#include "collision2d/Collision_Layer.h"
#include "collision2d/Collision_StaticShape.h"
#include "collision2d/Collision_TileMap.h"

// Every heap allocation of the process ends in malloc (the engine's global operators
// take their blocks from it); counting here sees what the allocator's hooks would see.
// The hooks themselves have no installation point, so the count is taken one step lower.
namespace {
std::atomic<long long> gHeapAllocations{0};
}
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* malloc(size_t n)
{
    gHeapAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t s)
{
    gHeapAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, s);
}
void* realloc(void* p, size_t n)
{
    gHeapAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}
}

namespace {

using namespace Collision2D;
using Math::Vector2D;

constexpr int kPeriod = 120;  // frames per orbit
constexpr float kWorldWidth = 2048.0f;
constexpr float kWorldHeight = 1536.0f;

// A box of four one-sided segments facing out and a circle, 24 units across.
struct BenchActor {
    CollisionActor actor;
    BenchActor()
    {
        auto* a = new CollisionAnimation();
        auto* f = new CollisionFrame();
        f->SetBoundingRectangle(OrvRect(12, -12, 12, -12), true);
        const Vector2D c[4] = {Vector2D(-12, -12), Vector2D(12, -12), Vector2D(12, 12), Vector2D(-12, 12)};
        for (int i = 0; i < 4; ++i) f->AddLineSegment(c[(i + 1) % 4], c[i], i, true);
        f->AddCircle(Vector2D(0, 0), 8, 9, true);
        f->AddHotSpot(Vector2D(0, -12), true);
        a->AddCollisionFrame(f);
        actor.AddCollisionAnimation(a);
    }
    ~BenchActor() { actor.DeleteContents(); }
};

std::string TileMapText(int columns, int rows, std::mt19937& rng)
{
    std::string cells;
    int used = 0;
    std::uniform_int_distribution<int> pick(0, 9);
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            if (pick(rng) == 0) {
                cells += "(" + std::to_string(c) + "," + std::to_string(r) + ",0)\n";
                ++used;
            }
    return "C: " + std::to_string(columns) + "\nR: " + std::to_string(rows) +
           "\nDim: 32\nNumberTiles: 1\n-T\nFrm: 1\nDurations: 1\nImages:      0\nIds:1\n-NumberCells:" +
           std::to_string(used) + "\n" + cells;
}

struct Orbit {
    Vector2D centre;
    float radius, phase, spin;
};

struct Scene {
    BenchActor actor;
    CollisionEngine engine;
    std::vector<DynamicObject*> objects;
    std::vector<Orbit> orbits;
    int frame = 0;

    explicit Scene(int count)
    {
        engine.Reset();
        engine.AddLayer();
        engine.SetGrid(0, Vector2D(0, 0), static_cast<int>(kWorldWidth), static_cast<int>(kWorldHeight), 128);
        std::mt19937 rng(1234);
        std::uniform_real_distribution<float> x(60.0f, kWorldWidth - 60.0f), y(60.0f, kWorldHeight - 60.0f);
        std::uniform_real_distribution<float> len(50.0f, 150.0f), angle(0.0f, 6.2831853f);
        for (int i = 0; i < 300; ++i) {
            const Vector2D a(x(rng), y(rng));
            const float t = angle(rng), l = len(rng);
            auto* s = new StaticCollisionLineSegment();
            s->SetGeometry(new Math::LineSegment2D(a, a + Vector2D(l * std::cos(t), l * std::sin(t))));
            engine.AddObject(s, 0, Vector2D());
        }
        const std::string map = TileMapText(64, 48, rng);
        auto* tiles = new TileMap();
        tiles->ReadInformationFromText(map.data(), map.size());
        tiles->SetBoundingRectangle(48 * 32, 0, 64 * 32, 0);
        engine.AddObject(tiles, 0, Vector2D(0, 0));
        std::uniform_real_distribution<float> radius(10.0f, 60.0f), unit(0.0f, 1.0f);
        for (int i = 0; i < count; ++i) {
            auto* o = new DynamicObject();
            o->SetCollisionActor(&actor.actor, 0, 0);
            o->SetCollisionType(1);
            o->SetCanCollid(0, true);
            o->SetBoundingRectangleCheckingTileMap(i % 2 == 0);
            const Orbit orbit{Vector2D(x(rng), y(rng)), radius(rng), angle(rng), unit(rng) < 0.5f ? 3.0f : 0.0f};
            orbits.push_back(orbit);
            engine.AddObject(o, 0, Place(orbit, 0));
            o->ResetOldPose();
            objects.push_back(o);
        }
    }

    static Vector2D Place(const Orbit& o, int frame)
    {
        const float a = o.phase + 6.2831853f * static_cast<float>(frame % kPeriod) / kPeriod;
        return o.centre + Vector2D(o.radius * std::cos(a), o.radius * std::sin(a));
    }

    void Step()
    {
        ++frame;
        for (size_t i = 0; i < objects.size(); ++i) {
            objects[i]->SetPosition(Place(orbits[i], frame));
            objects[i]->SetOrientation(orbits[i].spin * static_cast<float>(frame % kPeriod));
        }
        engine.Update(1.0f / 60.0f);
    }
};

void BM_CollisionFrame(benchmark::State& state)
{
    Scene scene(static_cast<int>(state.range(0)));
    for (int i = 0; i < 2 * kPeriod; ++i) scene.Step();  // reach the steady state
    long long pairs = 0, frames = 0;
    const long long allocationsBefore = gHeapAllocations.load();
    for (auto _ : state) {
        scene.Step();
        pairs += scene.engine.GetLayer(0)->PairCandidatesThisFrame();
        ++frames;
    }
    const long long allocations = gHeapAllocations.load() - allocationsBefore;
    // One iteration is one frame: the reported time is the time per frame.
    state.counters["pairs_per_frame"] = static_cast<double>(pairs) / static_cast<double>(frames);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["allocs_total"] = static_cast<double>(allocations);
}
BENCHMARK(BM_CollisionFrame)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
