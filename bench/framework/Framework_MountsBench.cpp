// A move of an object that carries others through mounts, against a plain reference of the
// same size: 24 stacked diamonds (a top, two sides on it, a bottom on both sides, the bottom
// the next diamond's top: 73 objects, the last reached by 2^24 ways) against a chain of 73
// objects each on the one before. Each move reaches every object once, so the two cost
// alike; the ratio of their times is the figure.
//
//   cd build-bench/bin && ./bench_framework_mounts
#include "core/Core_Runtime.h"
#include "framework/Orvane_GameObject.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kDiamonds = 24;

struct Shape {
    std::vector<Core::RefPtr<Orvane::GameObject>> held;
    Orvane::GameObject* Add()
    {
        held.emplace_back(new ("Framework_MountsBench", __LINE__) Orvane::GameObject());
        return held.back().Get();
    }
};

void Diamonds(Shape& shape)
{
    Orvane::GameObject* top = shape.Add();
    for (int i = 0; i < kDiamonds; ++i) {
        Orvane::GameObject* left = shape.Add();
        Orvane::GameObject* right = shape.Add();
        Orvane::GameObject* bottom = shape.Add();
        top->Mount(left);
        top->Mount(right);
        left->Mount(bottom);
        right->Mount(bottom);
        top = bottom;
    }
}

void Chain(Shape& shape)
{
    Orvane::GameObject* last = shape.Add();
    for (int i = 0; i < 3 * kDiamonds; ++i) {
        Orvane::GameObject* next = shape.Add();
        last->Mount(next);
        last = next;
    }
}

void Move(benchmark::State& state, void (*build)(Shape&))
{
    Shape shape;
    build(shape);
    Orvane::GameObject* root = shape.held[0].Get();
    float x = 0.0f;
    for (auto _ : state) {
        x += 1.0f;
        root->SetPosition(x, 0.0f);
        benchmark::DoNotOptimize(shape.held.back()->GetPosition());
    }
    state.counters["objects"] = static_cast<double>(shape.held.size());
}

void BM_MoveStackedDiamonds(benchmark::State& state)
{
    Move(state, &Diamonds);
}
void BM_MoveChainOfTheSameSize(benchmark::State& state)
{
    Move(state, &Chain);
}
BENCHMARK(BM_MoveStackedDiamonds);
BENCHMARK(BM_MoveChainOfTheSameSize);

} // namespace

int main(int argc, char** argv)
{
    Core::Runtime runtime;
    runtime.Initialize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    runtime.Shutdown();
    return 0;
}
