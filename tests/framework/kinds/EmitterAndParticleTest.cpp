// The emitters' geometry under a seeded generator, and the particle system's emission
// arithmetic, motion, interpolation and one-shot end.
#include "KindsTestSupport.h"

#include "core/Core_Random.h"
#include "framework/Orvane_CircleEmitter.h"
#include "framework/Orvane_DiskEmitter.h"
#include "framework/Orvane_FilledRectangleEmitter.h"
#include "framework/Orvane_LineEmitter.h"
#include "framework/Orvane_ParticleSystem.h"
#include "framework/Orvane_PointEmitter.h"
#include "framework/Orvane_RectangleEmitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace Orvane;

namespace {

// The generator's next numbers after a seed, as the framework maps them (0..1).
std::vector<float> Draws(uint32_t seed, int count)
{
    // Seeds, reads count numbers and maps each to 0..1 by dividing by 32767 (16383, for example,
    // gives about 0.49998). It then seeds again with the same value, so the emitter's next draws
    // are exactly these numbers.
    Core::Random::Seed(seed);
    std::vector<float> t;
    for (int i = 0; i < count; ++i)
        t.push_back(static_cast<float>(Core::Random::Next()) / 32767.0f);
    Core::Random::Seed(seed);
    return t;
}

// A linear blend: t = 0 gives low and t = 1 gives high, so Lerp(30, 60, 0.5) = 45.
float Lerp(float low, float high, float t)
{
    return low + t * (high - low);
}

// Scales t to 0..3 and rounds to the nearest side, with halves rounding down: t = 0.1 gives 0.3,
// so side 0; t = 0.5 gives 1.5, so side 1; t = 0.9 gives 2.7, so side 3. Side 0 takes t below 1/6
// and side 3 takes t above 5/6, each a half share.
int32_t Side(float t)
{
    const float x = t * 3.0f;
    const int32_t k = static_cast<int32_t>(x);
    return (x - static_cast<float>(k)) > 0.5f ? k + 1 : k;
}

} // namespace

// For each shape, a seed, and the position and direction that the generator's next
// numbers after that seed must give (computed here from the numbers the same way).
TEST(EmitterGeometry, EachShapeGivesTheSeededPositionAndDirection)
{
    struct Case {
        const char* name;
        std::function<ParticleEmitter*()> make;
        std::function<void(const std::vector<float>&, Math::Vector2D&, Math::Vector2D&)> expect;
    };
    const Case cases[] = {
        {"point", [] { return new PointEmitter(Math::Vector2D(3, 4), 30.0f, 60.0f); },
         [](const std::vector<float>& t, Math::Vector2D& p, Math::Vector2D& d) {
             // The first draw picks an angle between 30 and 60 degrees, converted to radians; the
             // position is the point itself.
             const float a = Lerp(30.0f, 60.0f, t[0]) * 0.0174532924f;
             p = Math::Vector2D(3, 4);
             d = Math::Vector2D(std::cos(a), std::sin(a));
         }},
        {"line", [] { return new LineEmitter(Math::Vector2D(0, 0), Math::Vector2D(10, 0)); },
         [](const std::vector<float>& t, Math::Vector2D& p, Math::Vector2D& d) {
             // The first draw places the particle along the 10-unit segment, and the direction is
             // (0, 1) for this segment lying along +x.
             p = Math::Vector2D(10.0f * t[0], 0);
             d = Math::Vector2D(0, 1);
         }},
        {"circle", [] { return new CircleEmitter(Math::Vector2D(5, 5), 100.0f); },
         [](const std::vector<float>& t, Math::Vector2D& p, Math::Vector2D& d) {
             // One draw picks an angle over a full turn; the position is on the rim and the
             // direction points away from the centre.
             const float a = Lerp(0.0f, 6.2831855f, t[0]);
             d = Math::Vector2D(std::cos(a), std::sin(a));
             p = Math::Vector2D(5, 5) + d * 100.0f;
         }},
        {"disk", [] { return new DiskEmitter(Math::Vector2D(-5, 2), 50.0f); },
         [](const std::vector<float>& t, Math::Vector2D& p, Math::Vector2D& d) {
             // The disk takes two draws: the radius first, then the angle.
             const float r = Lerp(0.0f, 50.0f, t[0]);
             const float a = Lerp(0.0f, 6.2831855f, t[1]);
             d = Math::Vector2D(std::cos(a), std::sin(a));
             p = Math::Vector2D(-5, 2) + d * r;
         }},
        {"rectangle", [] { return new RectangleEmitter(0, 0, 100, 100); },
         [](const std::vector<float>& t, Math::Vector2D& p, Math::Vector2D& d) {
             // Side k runs from corners[k] to corners[k + 1], wrapping from 3 back to 0. The
             // second draw places the point along it, and SideVector gives that side's direction.
             const Math::Vector2D corners[4] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
             const int32_t side = Side(t[0]);
             p = corners[side] + (corners[(side + 1) % 4] - corners[side]) * t[1];
             d = RectangleEmitter::SideVector(side);
         }},
        {"filled rectangle", [] { return new FilledRectangleEmitter(10, 20, 30, 40); },
         [](const std::vector<float>& t, Math::Vector2D& p, Math::Vector2D& d) {
             // The filled rectangle takes three draws: the side for the direction, then x across
             // 10..40 and y across 20..60, which is the 30 by 40 rectangle starting at (10, 20).
             d = RectangleEmitter::SideVector(Side(t[0]));
             p = Math::Vector2D(Lerp(10, 40, t[1]), Lerp(20, 60, t[2]));
         }},
    };
    for (const Case& c : cases) {
        // One emitter serves all four seeds. Draws seeds again before each call, so earlier calls
        // do not shift the numbers.
        Core::RefPtr<ParticleEmitter> emitter(c.make());
        for (uint32_t seed : {1u, 77u, 2026u, 31337u}) {
            SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
            const std::vector<float> t = Draws(seed, 3);
            Math::Vector2D position, direction, expectedPosition, expectedDirection;
            // The time step of 0.016 plays no part in the expected values.
            emitter->GetPositionAndDirection(0.016f, position, direction);
            c.expect(t, expectedPosition, expectedDirection);
            EXPECT_FLOAT_EQ(expectedPosition.x, position.x);
            EXPECT_FLOAT_EQ(expectedPosition.y, position.y);
            EXPECT_FLOAT_EQ(expectedDirection.x, direction.x);
            EXPECT_FLOAT_EQ(expectedDirection.y, direction.y);
        }
    }
}

TEST(EmitterGeometry, ShapesKeepTheirParticlesOnTheShape)
{
    // With seed 7, the 4000 rounds come out the same on each run.
    Core::Random::Seed(7);
    CircleEmitter circle(Math::Vector2D(5, 5), 100.0f);
    RectangleEmitter rectangle(0, 0, 100, 100);
    FilledRectangleEmitter filled(10, 20, 30, 40);
    // Minimum and maximum are both 90 degrees, so the direction is straight up. The float cosine
    // of 90 degrees is not exactly 0, so x is checked as near 0 while y is checked as exactly 1.
    PointEmitter up(Math::Vector2D(1, 1), 90.0f, 90.0f);
    int sides[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4000; ++i) {
        Math::Vector2D p, d;
        circle.GetPositionAndDirection(0, p, d);
        ASSERT_NEAR(100.0f, (p - Math::Vector2D(5, 5)).Length(), 1e-3f);
        // The dot product divided by the radius is 1 only if the direction is a unit vector
        // pointing straight outward.
        ASSERT_NEAR(1.0f, (p - Math::Vector2D(5, 5)).Dot(d) / 100.0f, 1e-5f); // away from the centre
        rectangle.GetPositionAndDirection(0, p, d);
        // The side is read from the direction: (1, 0) is side 1, (-1, 0) is side 3, (0, -1) is
        // side 0, and any other direction is side 2.
        const int side = d.x == 1 ? 1 : d.x == -1 ? 3 : d.y == -1 ? 0 : 2;
        ++sides[side];
        // The coordinate fixed on each side: y = 0 on side 0, x = 100 on side 1, y = 100 on side 2
        // and x = 0 on side 3.
        const float fixed[4] = {p.y, p.x, p.y, p.x};
        ASSERT_EQ(side == 0 || side == 3 ? 0.0f : 100.0f, fixed[side]);
        filled.GetPositionAndDirection(0, p, d);
        ASSERT_GE(p.x, 10.0f);
        ASSERT_LE(p.x, 40.0f);
        ASSERT_GE(p.y, 20.0f);
        ASSERT_LE(p.y, 60.0f);
        up.GetPositionAndDirection(0, p, d);
        ASSERT_NEAR(0.0f, d.x, 1e-6f);
        ASSERT_EQ(1.0f, d.y);
        ASSERT_EQ(Math::Vector2D(1, 1), p);
    }
    // Sides 0 and 3 come up half as often as 1 and 2.
    EXPECT_NEAR(2.0, static_cast<double>(sides[1]) / sides[0], 0.25);
    // A tolerance of 0.25 on a ratio of about 2 allows for the spread in 4000 draws.
    EXPECT_NEAR(2.0, static_cast<double>(sides[2]) / sides[3], 0.25);
}

TEST(EmitterGeometry, ClonesAndSavedFormsKeepTheGeometry)
{
    Core::RefPtr<CircleEmitter> circle(new CircleEmitter(Math::Vector2D(5, -6), 12.5f));
    const std::vector<uint8_t> bytes = KindsTest::Save(circle.Get());
    // Centre and radius survive a save and load, and Clone copies them too.
    Core::RefPtr<CircleEmitter> loaded(dynamic_cast<CircleEmitter*>(KindsTest::Load(bytes).Get()));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(Math::Vector2D(5, -6), loaded->GetCentre());
    EXPECT_EQ(12.5f, loaded->GetRadius());
    Core::RefPtr<CircleEmitter> clone(dynamic_cast<CircleEmitter*>(circle->Clone()));
    ASSERT_TRUE(clone);
    EXPECT_EQ(12.5f, clone->GetRadius());
}

namespace {

// A system of `count` particles from a point emitter that sends every particle along +x.
Core::RefPtr<ParticleSystem> MakeSystem(uint32_t count, const Math::Vector2D& gravity = Math::Vector2D())
{
    // A point emitter with both angles at 0 sends every particle along (1, 0).
    Core::RefPtr<ParticleSystem> system(new ParticleSystem(KindsTest::Texture(16, 16), count, 8.0f, gravity));
    system->SetEmitter(Core::RefPtr<ParticleEmitter>(new PointEmitter(Math::Vector2D(0, 0), 0.0f, 0.0f)));
    return system;
}

uint32_t AliveCount(const ParticleSystem& system)
{
    // Counts only the particles with alive set; dead particles stay in the list as slots.
    uint32_t n = 0;
    for (const Particle& p : system.GetParticles())
        n += p.alive ? 1 : 0;
    return n;
}

} // namespace

TEST(ParticleEmission, RateTenOverQuarterSecondsGivesTwoThenThree)
{
    Core::RefPtr<ParticleSystem> system = MakeSystem(100);
    system->SetEmissionRate(10.0f, 10.0f);
    system->SetParticleLifeTime(100.0f, 100.0f);
    system->SetRecycleParticles(false);
    // A rate of 10 over 0.25 s asks for 2.5 particles: two are emitted and 0.5 is carried over.
    // The next update asks for 2.5 + 0.5 = 3, which are emitted with 0 carried, so the totals run
    // 2, 5, 7, 10. A lifetime of 100 and no recycling keep every emitted particle alive and
    // counted.
    struct Step { uint32_t alive; float remainder; } steps[] = {{2, 0.5f}, {5, 0.0f}, {7, 0.5f}, {10, 0.0f}};
    for (const Step& s : steps) {
        system->Update(0.25f);
        EXPECT_EQ(s.alive, AliveCount(*system));
        EXPECT_EQ(s.alive, system->GetEmittedCount());
        EXPECT_FLOAT_EQ(s.remainder, system->GetEmissionRemainder());
    }
}

TEST(ParticleEmission, ARateBeyondTheParticlesIsCutToTheirNumber)
{
    Core::RefPtr<ParticleSystem> system = MakeSystem(5);
    system->SetEmissionRate(1000.0f, 1000.0f);
    system->SetParticleLifeTime(100.0f, 100.0f);
    // 1000 × 0.5 asks for 500 particles, but only five exist, so all five are alive and no more.
    system->Update(0.5f);
    EXPECT_EQ(5u, AliveCount(*system));
}

TEST(ParticleEmission, WithoutRecyclingEachParticleFliesOnceThenTheSystemEnds)
{
    Core::RefPtr<ParticleSystem> system = MakeSystem(5);
    // 100 × 0.1 asks for 10 particles, which is capped at 5.
    system->SetEmissionRate(100.0f, 100.0f);
    system->SetParticleLifeTime(0.15f, 0.15f);
    system->SetRecycleParticles(false);
    system->Update(0.1f); // five emitted
    EXPECT_EQ(5u, system->GetEmittedCount());
    system->Update(0.1f); // all five die (age 0.2 > 0.15); none emitted again
    EXPECT_EQ(0u, AliveCount(*system));
    EXPECT_EQ(5u, system->GetDiedCount());
    // The destroy request comes on the first update that finds all particles dead, not on the one
    // in which they died.
    EXPECT_FALSE(system->IsDestroyRequested());
    system->Update(0.1f);
    EXPECT_EQ(0u, AliveCount(*system));
    EXPECT_TRUE(system->IsDestroyRequested());
}

TEST(ParticleMotion, BallisticPathFacingItsMotion)
{
    Core::RefPtr<ParticleSystem> system = MakeSystem(1, Math::Vector2D(0, 20));
    system->SetPosition(Math::Vector2D(3, 4)); // local coordinates: the object's place is the node's
    system->SetEmissionRate(1.0f, 1.0f);
    system->SetParticleSpeed(10.0f, 10.0f);
    system->SetParticleLifeTime(5.0f, 5.0f);
    // A rate of 1 over 1 s emits one particle.
    system->Update(1.0f); // emitted and one second old
    const Particle& p = system->GetParticles()[0];
    ASSERT_TRUE(p.alive);
    // x = 10 × 1 and y = ½ × 20 × 1² = 10, without the system's (3, 4) added. The velocity is then
    // (10, 20), which faces atan2(20, 10), about 63.43 degrees.
    EXPECT_FLOAT_EQ(10.0f, p.position.x);
    EXPECT_FLOAT_EQ(10.0f, p.position.y);
    EXPECT_NEAR(63.43f, p.rotation, 0.01f);
    const Engine::ParticleSystem::Particle& record = system->GetRenderRecords()[0];
    // The render record carries the same position.
    EXPECT_EQ(10.0f, record.x);
    EXPECT_EQ(10.0f, record.y);
}

TEST(ParticleMotion, ScaleAndColourHalfwayThroughLife)
{
    Core::RefPtr<ParticleSystem> system = MakeSystem(1);
    system->SetEmissionRate(1.0f, 1.0f);
    system->SetParticleLifeTime(2.0f, 2.0f);
    system->SetParticleStartingScale(Math::Vector2D(1, 1), Math::Vector2D(1, 1));
    system->SetParticleEndingScale(Math::Vector2D(3, 1), Math::Vector2D(3, 1));
    system->SetParticleStartingColor(Renderer::Color(1, 0, 0, 1), Renderer::Color(1, 0, 0, 1));
    system->SetParticleEndingColor(Renderer::Color(0, 0, 1, 0), Renderer::Color(0, 0, 1, 0));
    // This is halfway through the 2-second life: scale x going from 1 to 3 gives 2, and the colour
    // going from (1, 0, 0, 1) to (0, 0, 1, 0) gives (0.5, 0, 0.5, 0.5).
    system->Update(1.0f);
    const Engine::ParticleSystem::Particle& r = system->GetRenderRecords()[0];
    EXPECT_FLOAT_EQ(2.0f, r.scaleX);
    EXPECT_FLOAT_EQ(1.0f, r.scaleY);
    EXPECT_FLOAT_EQ(0.5f, r.r);
    EXPECT_FLOAT_EQ(0.0f, r.g);
    EXPECT_FLOAT_EQ(0.5f, r.b);
    EXPECT_FLOAT_EQ(0.5f, r.a);
    // Past its life it dies and its record shrinks to nothing.
    system->SetEmissionRate(0.0f, 0.0f);
    // The particle's age of 2.5 exceeds its 2-second life.
    system->Update(1.5f);
    EXPECT_FALSE(system->GetParticles()[0].alive);
    EXPECT_EQ(0.0f, system->GetRenderRecords()[0].scaleX);
}

TEST(ParticleMotion, WorldCoordinatesAddTheSystemsOwnMotion)
{
    Core::RefPtr<ParticleSystem> system = MakeSystem(4);
    system->SetUseLocalCoordinates(false);
    system->SetEmissionRate(0.0f, 0.0f);
    system->SetParticleLifeTime(10.0f, 10.0f);
    system->Update(0.1f); // first update: the current place is the previous one
    system->SetPosition(Math::Vector2D(5, 0));
    // 10 × 0.1 emits exactly one particle.
    system->SetEmissionRate(10.0f, 10.0f);
    system->Update(0.1f); // one particle, launched at rest from (5, 0) with the system's 5 units
    const Particle& p = system->GetParticles()[0];
    ASSERT_TRUE(p.alive);
    EXPECT_EQ(Math::Vector2D(5, 0), p.spawnPosition);
    EXPECT_FLOAT_EQ(5.0f, p.velocity.x);
    EXPECT_FLOAT_EQ(0.0f, p.velocity.y);
}

TEST(ParticleMotion, WarmUpRunsHundredthSecondSteps)
{
    // 0.5 s is 50 steps of 0.01 s. 0.004 s is less than one step, and a negative time runs no
    // steps.
    struct Case { float seconds; uint32_t emitted; } cases[] = {{0.5f, 50}, {0.004f, 0}, {-1.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        Core::RefPtr<ParticleSystem> system = MakeSystem(100);
        system->SetEmissionRate(100.0f, 100.0f);
        system->SetParticleLifeTime(100.0f, 100.0f);
        system->SetRecycleParticles(false);
        system->WarmUp(c.seconds);
        // One particle per 0.01 s step at 100 per second (the remainder may hold one back).
        EXPECT_NEAR(static_cast<double>(c.emitted), static_cast<double>(system->GetEmittedCount()), 1.0);
    }
}

TEST(ParticleMotion, SeededSystemsRepeatExactly)
{
    auto run = [] {
        // Seeding inside the lambda before building makes both runs draw the same numbers, so the
        // positions, compared as exact floats, must match.
        Core::Random::Seed(555);
        Core::RefPtr<ParticleSystem> system(new ParticleSystem(KindsTest::Texture(16, 16), 50, 8.0f, Math::Vector2D(0, -9)));
        system->SetEmitter(Core::RefPtr<ParticleEmitter>(new DiskEmitter(Math::Vector2D(0, 0), 20.0f)));
        system->SetParticleSpeed(5.0f, 40.0f);
        system->SetParticleLifeTime(0.5f, 2.0f);
        system->SetEmissionRate(20.0f, 80.0f);
        std::vector<float> out;
        for (int i = 0; i < 60; ++i) {
            system->Update(1.0f / 60.0f);
            for (const Particle& p : system->GetParticles()) {
                out.push_back(p.position.x);
                out.push_back(p.position.y);
            }
        }
        return out;
    };
    const std::vector<float> first = run();
    EXPECT_EQ(first, run());
}
