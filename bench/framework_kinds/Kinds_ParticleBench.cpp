// One frame (1/60 s) of 10,000 particles: Orvane::ParticleSystem::Update against a plain
// structure-of-arrays loop that does the same work per particle (emission of dead
// particles with the same random draws, ballistic motion, facing the motion, life and
// death, and the interpolated render record). Both run with recycling, a point emitter
// sending particles in every direction, and a steady state of about 6,000 live particles.
#include "core/Core_Random.h"
#include "framework/Orvane_ParticleSystem.h"
#include "framework/Orvane_PointEmitter.h"
#include "framework/Orvane_Random.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Fixed capacity of both particle sets; the emission count in PlainArrays is capped at it, and
// about 6,000 of the slots are live at the steady state.
constexpr uint32_t kParticles = 10000;
constexpr float kStep = 1.0f / 60.0f;

// Answers every texture query with fixed values (32 x 32, format 0, kind 1, no mipmaps) and does
// nothing on reload or delete.
class FakeTexture : public Renderer::ITexture {
public:
    int32_t GetWidth() const override { return 32; }
    int32_t GetHeight() const override { return 32; }
    int32_t GetFormat() const override { return 0; }
    int32_t GetKind() const override { return 1; }
    uint32_t GetTextureName() const override { return 0; }
    void Reload() override {}
    void Delete() override {}
    bool HasMipmaps() const override { return false; }
    const char* GetFileName() const override { return "spark.png"; }
};

// Both benchmarks take their settings from here, so they emit alike; at 6,000 a second and a mean
// life of (0.5 + 1.5) / 2 = 1 s, about 6,000 of the 10,000 slots are live.
void Configure(float& rate, float& lifeLow, float& lifeHigh, float& speedLow, float& speedHigh)
{
    rate = 6000.0f; // a particle lives 1 s on average: about 6,000 alive
    lifeLow = 0.5f;
    lifeHigh = 1.5f;
    speedLow = 20.0f;
    speedHigh = 80.0f;
}

// Seeds Core::Random with 1, as PlainArrays does, before building the system with gravity (0,
// -9.8).
void FrameworkParticles(benchmark::State& state)
{
    Core::Random::Seed(1);
    float rate, lifeLow, lifeHigh, speedLow, speedHigh;
    Configure(rate, lifeLow, lifeHigh, speedLow, speedHigh);
    Core::RefPtr<Orvane::ParticleSystem> system(
        new Orvane::ParticleSystem(Core::RefPtr<Renderer::ITexture>(new FakeTexture()), kParticles, 8.0f, Math::Vector2D(0, -9.8f)));
    system->SetEmitter(Core::RefPtr<Orvane::ParticleEmitter>(new Orvane::PointEmitter(Math::Vector2D(0, 0), 0.0f, 360.0f)));
    system->SetEmissionRate(rate, rate);
    system->SetParticleLifeTime(lifeLow, lifeHigh);
    system->SetParticleSpeed(speedLow, speedHigh);
    system->SetParticleEndingScale(Math::Vector2D(3, 3), Math::Vector2D(3, 3));
    system->SetParticleEndingColor(Renderer::Color(1, 0, 0, 0), Renderer::Color(1, 0.5f, 0, 0));
    // 120 warm-up frames are 2 s, longer than the longest life of 1.5 s, so timing starts from the
    // steady population.
    for (int i = 0; i < 120; ++i)
        system->Update(kStep);
    for (auto _ : state) {
        system->Update(kStep);
        benchmark::DoNotOptimize(system->GetRenderRecords());
    }
    // Counted after timing, so the count costs the measured frames nothing.
    uint32_t alive = 0;
    for (const Orvane::Particle& p : system->GetParticles())
        alive += p.alive ? 1 : 0;
    state.counters["alive"] = alive;
}
BENCHMARK(FrameworkParticles)->Unit(benchmark::kMicrosecond);

// The same particles as plain arrays, one array per field.
struct Arrays {
    // Index i names the same particle in every array; sx and sy hold the start position, and age
    // counts up to life.
    std::vector<float> px, py, sx, sy, vx, vy, rotation, life, age;
    std::vector<float> scale0x, scale0y, scale1x, scale1y;
    // Start and end colour, one array per channel, four of each.
    std::vector<float> c0[4], c1[4];
    std::vector<uint8_t> alive;
    std::vector<float> out; // ten floats per particle, as the render records
    // The colour arrays cannot be sized in the initializer list, so the body resizes them.
    explicit Arrays(size_t n)
        : px(n), py(n), sx(n), sy(n), vx(n), vy(n), rotation(n), life(n), age(n), scale0x(n), scale0y(n),
          scale1x(n), scale1y(n), alive(n), out(10 * n)
    {
        for (int k = 0; k < 4; ++k) {
            c0[k].resize(n);
            c1[k].resize(n);
        }
    }
};

void PlainArrays(benchmark::State& state)
{
    Core::Random::Seed(1);
    float rate, lifeLow, lifeHigh, speedLow, speedHigh;
    Configure(rate, lifeLow, lifeHigh, speedLow, speedHigh);
    const float gx = 0.0f, gy = -9.8f;
    Arrays a(kParticles);
    // Fraction of a particle carried to the next frame, so fractional rates are not lost.
    float remainder = 0.0f;
    const Renderer::Color startLow(1, 1, 1, 1), startHigh(1, 1, 1, 1), endLow(1, 0, 0, 0), endHigh(1, 0.5f, 0, 0);
    // Emits floor(rate * dt + carry). At 6,000 a second and dt 1/60 that is about 100 a frame; a
    // total of 100.4 would emit 100 and carry 0.4.
    auto frame = [&](float dt) {
        const float r = Orvane::RandomFloat(rate, rate);
        const float total = r * dt + remainder;
        const float whole = std::floor(total);
        remainder = total - whole;
        uint32_t n = whole >= kParticles ? kParticles : static_cast<uint32_t>(whole);
        // Emission fills dead slots in index order until n reaches zero; if there are fewer dead
        // slots than n, the rest is dropped, not carried.
        for (size_t i = 0; i < kParticles; ++i) {
            if (!a.alive[i] && n > 0) {
                // Degrees to radians.
                const float angle = Orvane::RandomFloat(0.0f, 360.0f) * 0.0174532924f;
                const float speed = Orvane::RandomFloat(speedLow, speedHigh);
                a.sx[i] = 0.0f;
                a.sy[i] = 0.0f;
                a.vx[i] = std::cos(angle) * speed;
                a.vy[i] = std::sin(angle) * speed;
                a.life[i] = Orvane::RandomFloat(lifeLow, lifeHigh);
                // The scale and colour draws have equal bounds, so their values are fixed, but
                // each emission still makes them.
                const Math::Vector2D s0 = Orvane::RandomPoint(Math::Vector2D(1, 1), Math::Vector2D(1, 1));
                const Math::Vector2D s1 = Orvane::RandomPoint(Math::Vector2D(3, 3), Math::Vector2D(3, 3));
                a.scale0x[i] = s0.x;
                a.scale0y[i] = s0.y;
                a.scale1x[i] = s1.x;
                a.scale1y[i] = s1.y;
                const Renderer::Color c0 = Orvane::RandomColor(startLow, startHigh);
                const Renderer::Color c1 = Orvane::RandomColor(endLow, endHigh);
                const float* c0v = c0.Data();
                const float* c1v = c1.Data();
                for (int k = 0; k < 4; ++k) {
                    a.c0[k][i] = c0v[k];
                    a.c1[k][i] = c1v[k];
                }
                a.alive[i] = 1;
                --n;
            }
            float* out = &a.out[10 * i];
            if (a.alive[i]) {
                a.age[i] += dt;
                // A particle dies only once its age is strictly greater than its life; its age and
                // scales are reset for reuse.
                if (a.life[i] < a.age[i]) {
                    a.alive[i] = 0;
                    a.age[i] = 0.0f;
                    a.scale0x[i] = a.scale0y[i] = a.scale1x[i] = a.scale1y[i] = 0.0f;
                } else {
                    const float t = a.age[i];
                    // Position comes in closed form from the start point and age, so no error
                    // builds up from frame to frame. With vy 50 and t 1 s: py = 50 - 4.9 = 45.1.
                    a.px[i] = a.sx[i] + a.vx[i] * t + 0.5f * gx * t * t;
                    a.py[i] = a.sy[i] + a.vy[i] * t + 0.5f * gy * t * t;
                    // Faces the current velocity v + g t, converted to degrees.
                    a.rotation[i] = std::atan2(a.vy[i] + gy * t, a.vx[i] + gx * t) * 57.29578f;
                }
            }
            // A dead particle leaves a zero scale in its record; the other fields keep old values.
            if (!a.alive[i]) {
                out[3] = 0.0f;
                out[4] = 0.0f;
                continue;
            }
            // Fraction of life used, at most 1 here. With age 0.5 and life 1 the scale runs 1 to 3
            // and gives 2.
            const float f = a.age[i] / a.life[i];
            out[0] = a.px[i];
            out[1] = a.py[i];
            out[2] = 0.0f;
            out[3] = a.scale0x[i] + (a.scale1x[i] - a.scale0x[i]) * f;
            out[4] = a.scale0y[i] + (a.scale1y[i] - a.scale0y[i]) * f;
            out[5] = a.rotation[i];
            for (int k = 0; k < 4; ++k)
                out[6 + k] = a.c0[k][i] + (a.c1[k][i] - a.c0[k][i]) * f;
        }
    };
    // The same warm-up as FrameworkParticles, so both are timed from a like state.
    for (int i = 0; i < 120; ++i)
        frame(kStep);
    for (auto _ : state) {
        frame(kStep);
        benchmark::DoNotOptimize(a.out.data());
    }
    uint32_t alive = 0;
    for (uint8_t v : a.alive)
        alive += v;
    state.counters["alive"] = alive;
}
BENCHMARK(PlainArrays)->Unit(benchmark::kMicrosecond);

} // namespace

// Supplies main, so this file needs no runtime start-up of its own.
BENCHMARK_MAIN();
