// One game frame of a settled pile of 200 bodies at 150 solver iterations, and the same
// scene stepped by Box2D 2.4 at 150 velocity and 150 position iterations for scale.
#include <benchmark/benchmark.h>

#include "PileScene.h"

#ifdef VELMORA_WITH_BOX2D
#include <box2d/box2d.h>
#endif

namespace {

const int kBodies = 200;
const int kSettleFrames = 300;
const float kFrame = 1.0f / 60.0f;

void BM_VelmoraPileFrame(benchmark::State& state)
{
    PhysicsTest::PileSettings settings;
    settings.bodyCount = kBodies;
    PhysicsTest::PileScene pile(settings);
    for (int i = 0; i < kSettleFrames; ++i)
        pile.Frame(kFrame);
    for (auto _ : state)
        pile.Frame(kFrame);
    state.counters["bodies"] = kBodies;
    state.counters["contacts"] = pile.ContactCount();
    state.counters["new_contacts"] = pile.NewContactsLastFrame();
}
BENCHMARK(BM_VelmoraPileFrame)->Unit(benchmark::kMillisecond);

#ifdef VELMORA_WITH_BOX2D
// The same box and circles in Box2D's metre-sized units (1/16 of ours), the same
// effective gravity, friction 0.5 and restitution 0.3.
void BM_Box2DPileFrame(benchmark::State& state)
{
    const float unit = 1.0f / 16.0f;
    PhysicsTest::PileSettings settings;
    settings.bodyCount = kBodies;
    const float r = settings.radius * unit;
    const float w = settings.boxHalfWidth * unit;
    b2World world(b2Vec2(0.0f, -settings.gravity * settings.scale * unit));
    world.SetAllowSleeping(false);   // our engine has no sleeping: compare awake piles

    b2BodyDef groundDef;
    b2Body* ground = world.CreateBody(&groundDef);
    b2EdgeShape edge;
    edge.SetTwoSided(b2Vec2(-w, 0.0f), b2Vec2(w, 0.0f));
    ground->CreateFixture(&edge, 0.0f);
    edge.SetTwoSided(b2Vec2(-w, 0.0f), b2Vec2(-w, 100.0f));
    ground->CreateFixture(&edge, 0.0f);
    edge.SetTwoSided(b2Vec2(w, 0.0f), b2Vec2(w, 100.0f));
    ground->CreateFixture(&edge, 0.0f);

    b2CircleShape circle;
    circle.m_radius = r;
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.density = 1.0f;
    fixture.friction = 0.5f;
    fixture.restitution = 0.3f;
    const int perRow = static_cast<int>((2.0f * w) / (2.2f * r));
    for (int i = 0; i < kBodies; ++i) {
        const int row = i / perRow, column = i % perRow;
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(-w + r * 1.1f + column * 2.2f * r + (row % 2) * 0.37f * r, r * 1.05f + row * 2.1f * r);
        world.CreateBody(&def)->CreateFixture(&fixture);
    }
    for (int i = 0; i < kSettleFrames; ++i)
        world.Step(kFrame, 150, 150);
    for (auto _ : state)
        world.Step(kFrame, 150, 150);
    int touching = 0;
    for (b2Contact* c = world.GetContactList(); c; c = c->GetNext())
        touching += c->IsTouching() ? 1 : 0;
    state.counters["bodies"] = kBodies;
    state.counters["contacts"] = touching;
}
BENCHMARK(BM_Box2DPileFrame)->Unit(benchmark::kMillisecond);
#endif

} // namespace

BENCHMARK_MAIN();
