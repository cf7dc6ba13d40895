// The game's frame without drawing, at 100, 1,000 and 5,000 objects that each have a
// collision proxy and a rigid body (circles of radius 12 moving in a walled arena whose
// size grows with the count, so the density stays the same), next to a reference: the
// three engine steps of the same frame (physics update, collision update, physics
// post-collision with the contacts) called on their own on the same level. The ratio of
// the two is what the framework's passes (queues, updates, transforms, scene-graph update)
// add to the engines' work.
//
// Counters: ms_per_frame, and heap allocations per frame (every malloc/calloc/realloc of
// the process after a warm-up, which is what the engine's global operators and the pool's
// chunk growth end in).
#include "collision2d/Collision_Actor.h"
#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_Engine.h"
#include "core/Core_Random.h"
#include "framework/Orvane_Game.h"
#include "framework/Orvane_GameClock.h"
#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Level.h"
#include "framework/Orvane_LevelFactory.h"
#include "physics2d/Physics_MassProperties.h"
#include "physics2d/Physics_PhysicsEngine.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>

namespace {

std::atomic<long long> gHeapAllocations{0};

} // namespace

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

constexpr float kRadius = 12.0f;
const int kCounts[] = {100, 1000, 5000};

// Level i holds kCounts[i] objects.
class ArenaFactory : public Orvane::LevelFactory {
public:
    uint32_t GetLevelsCount() override { return 3; }
    void ResetObjects() override {}
    bool GetLevelIndex(const Core::String&, uint32_t&) override { return false; }
    Orvane::Level* CreateLevel(uint32_t index) override
    {
        const int count = kCounts[index];
        Orvane::Game* game = Orvane::GetGame();
        auto* level = new ("Framework_FrameBench", __LINE__) Orvane::Level();
        auto* layer = new ("Framework_FrameBench", __LINE__) Orvane::Layer(0.0f);
        level->AddLayer(layer);
        // About 40 x 40 units per object, in a square.
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
        const float size = 40.0f * static_cast<float>(side);
        layer->SetCollisionProperties(Math::Vector2D(0.0f, 0.0f), static_cast<int32_t>(size), static_cast<int32_t>(size), 64);
        const Math::Vector2D corners[4] = {{0.0f, 0.0f}, {size, 0.0f}, {size, size}, {0.0f, size}};
        for (int i = 0; i < 4; ++i)
            layer->AddStaticLineSegment(corners[i], corners[(i + 1) % 4], 0, i + 1);

        auto* actor = new Collision2D::CollisionActor();
        auto* animation = new Collision2D::CollisionAnimation();
        auto* frame = new Collision2D::CollisionFrame();
        frame->SetBoundingRectangle(Collision2D::OrvRect(kRadius, -kRadius, kRadius, -kRadius), false);
        frame->AddCircle(Math::Vector2D(0.0f, 0.0f), kRadius, 1, false);
        animation->AddCollisionFrame(frame);
        actor->AddCollisionAnimation(animation);
        game->AddCollisionAssets(actor);

        Core::Random::Seed(77);
        const Physics2D::MassProperties mass(1.0f, 50.0f, Math::Vector2D(0.0f, 0.0f));
        for (int i = 0; i < count; ++i) {
            auto* object = new ("Framework_FrameBench", __LINE__) Orvane::GameObject();
            object->SetPosition(20.0f + 40.0f * static_cast<float>(i % side), 20.0f + 40.0f * static_cast<float>(i / side));
            auto* proxy = new Collision2D::DynamicObject();
            proxy->SetCollisionActor(actor, 0, 0);
            proxy->SetCollisionType(1);
            proxy->SetCanCollid(0, true);
            object->AttachCollisionObject(proxy, layer->GetCollisionId());
            object->AddPhysicalProperties(mass, Physics2D::IntegratorEuler);
            const float vx = static_cast<float>(Core::Random::Next() % 201) - 100.0f;
            const float vy = static_cast<float>(Core::Random::Next() % 201) - 100.0f;
            game->GetPhysicsEngine()->SetRigidBodyVelocity(static_cast<int>(object->GetPhysicsId()), Math::Vector2D(vx, vy));
            layer->AddGameObject(object);
        }
        return level;
    }
};

Core::RefPtr<Orvane::Game> g_game;

Orvane::Game* TheGame()
{
    Core::RefPtr<Orvane::Game>& game = g_game;
    if (!game) {
        Engine::ApplicationSettings settings;
        settings.width = 320;
        settings.height = 240;
        settings.verticalSync = false;
        game = new ("Framework_FrameBench", __LINE__) Orvane::Game(new ("Framework_FrameBench", __LINE__) ArenaFactory(), settings, 0);
        game->SetClock(std::unique_ptr<Orvane::GameClock>(new Orvane::FixedStepClock(1000.0 / 60.0)));
        game->SetDrawing(false);
        game->Frame();
    }
    return game.Get();
}

// The level of that size, current and past its first frames (objects started, contacts
// settled into their steady lists).
Orvane::Game* GameAt(int level)
{
    Orvane::Game* game = TheGame();
    if (game->GetCurrentLevelIndex() != static_cast<uint32_t>(level)) {
        game->GoToLevel(static_cast<uint32_t>(level));
    }
    for (int i = 0; i < 30; ++i)
        game->Frame();
    return game;
}

void Report(benchmark::State& state, long long allocations, double seconds, long long frames)
{
    state.counters["objects"] = kCounts[state.range(0)];
    state.counters["ms_per_frame"] = 1000.0 * seconds / static_cast<double>(frames);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}

void BM_Frame(benchmark::State& state)
{
    Orvane::Game* game = GameAt(static_cast<int>(state.range(0)));
    long long frames = 0;
    const long long before = gHeapAllocations.load();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        game->Frame();
        ++frames;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Report(state, gHeapAllocations.load() - before, seconds, frames);
}

// The reference: the engine steps of the same frame, alone.
void BM_EngineStepsOnly(benchmark::State& state)
{
    Orvane::Game* game = GameAt(static_cast<int>(state.range(0)));
    Physics2D::PhysicsEngine* physics = game->GetPhysicsEngine();
    Collision2D::CollisionEngine* collision = game->GetCollisionEngine();
    const float dt = 1.0f / 60.0f;
    long long frames = 0;
    const long long before = gHeapAllocations.load();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        physics->Update(dt);
        collision->Update(dt);
        physics->PostCollisionUpdate(dt);
        ++frames;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Report(state, gHeapAllocations.load() - before, seconds, frames);
}

BENCHMARK(BM_Frame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineStepsOnly)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (g_game) {
        g_game->Shutdown();
        g_game.Release();
    }
    benchmark::Shutdown();
    return 0;
}
