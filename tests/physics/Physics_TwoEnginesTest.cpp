// Engines side by side in one process: each steps as it would alone, and loading a saved
// world into one (as a saved game's load does beside the running game) leaves the others
// exactly as they were, whether the load succeeds or fails.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "PileScene.h"
#include "core/Core_File.h"
#include "physics2d/Physics_GravityForce.h"
#include "physics2d/Physics_JointNail.h"
#include "physics2d/Physics_PhysicsEngine.h"

namespace {

using namespace Physics2D;
using Bytes = std::vector<uint8_t>;

uint64_t Mix(uint64_t hash, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i) {
        hash ^= (bits >> (8 * i)) & 0xffu;
        hash *= 1099511628211ull;
    }
    return hash;
}

// Every body's pose and velocities, bit for bit, in identifier order.
uint64_t BodiesHash(const PhysicsEngine& engine)
{
    uint64_t hash = 14695981039346656037ull;
    for (int id = 1; id <= engine.GetRigidBodySlotCount(); ++id) {
        const RigidBody* body = engine.GetRigidBody(id);
        if (!body)
            continue;
        for (float value : {body->GetPosition().x, body->GetPosition().y, body->GetOrientationRadians(),
                            body->GetVelocity().x, body->GetVelocity().y, body->GetAngularVelocityRadians()})
            hash = Mix(hash, value);
    }
    return hash;
}

// A bar hung from the world by a sprung nail: the nail's axis stays in world coordinates
// only while the engine knows its own static body.
Core::RefPtr<PhysicsEngine> NailedBar(float scale)
{
    Core::RefPtr<PhysicsEngine> engine(new PhysicsEngine());
    engine->SetScale(scale);
    engine->SetAccuracy(40);
    RigidBody* bar = new RigidBody(MassProperties(1.0f, 0.4f, Math::Vector2D(0.5f, 0.0f)), IntegratorEuler, nullptr,
                                   nullptr, nullptr);
    bar->SetPosition(Math::Vector2D(1.5f, 0.25f));
    bar->SetOrientation(20.0f);
    bar->AddForce(new GravityForce(Math::Vector2D(0.0f, -1.0f), 9.8f));
    const int id = engine->AddRigidBody(bar);
    JointNail* nail = new JointNail();
    nail->SetAnchors(Math::Vector2D(1.0f, 0.25f), Math::Vector2D(0.0f, 0.0f));
    nail->SetAxis(Math::Vector2D(1.0f, 1.0f));
    nail->SetSpring(40.0f, 0.5f);
    nail->SetAngleLimit(25.0f);
    engine->AddJoint(id, 0, nail);
    return engine;
}

// One world of the table: made, stepped frame by frame, hashed.
struct EngineWorld {
    virtual ~EngineWorld() {}
    virtual void Frame() = 0;
    virtual uint64_t Hash() = 0;
};

struct PileWorld : EngineWorld {
    explicit PileWorld(const PhysicsTest::PileSettings& settings) : pile(settings) {}
    void Frame() override { pile.Frame(1.0f / 60.0f); }
    uint64_t Hash() override { return pile.StateHash(); }
    PhysicsTest::PileScene pile;
};

struct BarWorld : EngineWorld {
    explicit BarWorld(float scale) : engine(NailedBar(scale)) {}
    void Frame() override
    {
        engine->Update(1.0f / 30.0f);
        engine->PostCollisionUpdate(1.0f / 30.0f);
    }
    uint64_t Hash() override { return BodiesHash(*engine); }
    Core::RefPtr<PhysicsEngine> engine;
};

const std::function<std::unique_ptr<EngineWorld>()> kWorlds[] = {
    [] { return std::unique_ptr<EngineWorld>(new PileWorld(PhysicsTest::PileSettings())); },
    [] {
        PhysicsTest::PileSettings settings;
        settings.bodyCount = 60;
        settings.scale = 1.0f;
        settings.integratorKind = IntegratorHeun;
        settings.accuracy = 30;
        return std::unique_ptr<EngineWorld>(new PileWorld(settings));
    },
    [] { return std::unique_ptr<EngineWorld>(new BarWorld(3.0f)); },
};
const int kFrames = 120;

TEST(PhysicsEngines, EnginesSideBySideStepAsEachAlone)
{
    std::vector<uint64_t> alone;
    for (const auto& make : kWorlds) {
        std::unique_ptr<EngineWorld> world = make();
        for (int frame = 0; frame < kFrames; ++frame)
            world->Frame();
        alone.push_back(world->Hash());
    }
    ASSERT_NE(alone[0], alone[1]);

    std::vector<std::unique_ptr<EngineWorld>> together;
    for (const auto& make : kWorlds)
        together.push_back(make());
    for (int frame = 0; frame < kFrames; ++frame) {
        // An engine made and dropped between frames, as a load beside the game does.
        if (frame == kFrames / 2)
            Core::RefPtr<PhysicsEngine> passing(new PhysicsEngine());
        for (std::unique_ptr<EngineWorld>& world : together)
            world->Frame();
    }
    for (size_t i = 0; i < together.size(); ++i)
        EXPECT_EQ(together[i]->Hash(), alone[i]) << "world " << i;
}

Bytes SavedBar(float scale, float maximumStep)
{
    Core::RefPtr<PhysicsEngine> engine = NailedBar(scale);
    engine->SetMaximumSimulationStep(maximumStep);
    for (int frame = 0; frame < 10; ++frame) {
        engine->Update(0.05f);
        engine->PostCollisionUpdate(0.05f);
    }
    Core::MemoryFile out;
    out.WriteObject(engine.Get());
    return Bytes(out.GetData(), out.GetData() + out.GetSize());
}

// The saved settings that follow the last joint: PlusInfinity, step, inverse step,
// maximum step, scale, epsilon.
Bytes WithSetting(Bytes bytes, int index, float value)
{
    const size_t at = bytes.size() - 4 * static_cast<size_t>(6 - index);
    std::memcpy(&bytes[at], &value, 4);
    return bytes;
}

TEST(PhysicsEngines, LoadingAWorldLeavesTheRunningEngineAsItWas)
{
    const Bytes saved = SavedBar(7.0f, 0.05f);
    struct Case { const char* name; Bytes bytes; bool loads; } cases[] = {
        {"a sound world with its own settings", saved, true},
        {"a world cut short", Bytes(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(saved.size() / 2)), false},
        {"a world with a NaN scale", WithSetting(saved, 4, std::numeric_limits<float>::quiet_NaN()), false},
        {"a world with a zero maximum step", WithSetting(saved, 3, 0.0f), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BarWorld running(3.0f), twin(3.0f);
        for (int frame = 0; frame < kFrames / 2; ++frame) {
            running.Frame();
            twin.Frame();
        }
        {
            Core::MemoryFile in(c.bytes.data(), c.bytes.size());
            Core::RefPtr<Core::Object> loaded(in.ReadObject());
            ASSERT_EQ(!in.Failed(), c.loads);
            if (c.loads) {
                PhysicsEngine* other = dynamic_cast<PhysicsEngine*>(loaded.Get());
                ASSERT_NE(other, nullptr);
                EXPECT_EQ(other->GetScale(), 7.0f);
                EXPECT_EQ(other->GetMaximumSimulationStep(), 0.05f);
                other->Update(0.05f);
                other->PostCollisionUpdate(0.05f);
            }
        }
        EXPECT_EQ(running.engine->GetScale(), 3.0f);
        EXPECT_EQ(running.engine->GetMaximumSimulationStep(), 0.02f);
        for (int frame = 0; frame < kFrames / 2; ++frame) {
            running.Frame();
            twin.Frame();
        }
        EXPECT_EQ(running.Hash(), twin.Hash());
    }
}

// A loaded engine binds its joints to the static body it was saved with and steps on as
// the saved engine would have.
TEST(PhysicsEngines, LoadedWorldStepsOnAsTheSavedOne)
{
    BarWorld original(3.0f);
    for (int frame = 0; frame < 30; ++frame)
        original.Frame();
    Core::MemoryFile out;
    out.WriteObject(original.engine.Get());
    Core::MemoryFile in(out.GetData(), static_cast<size_t>(out.GetSize()));
    Core::RefPtr<PhysicsEngine> loaded(dynamic_cast<PhysicsEngine*>(in.ReadObject()));
    ASSERT_FALSE(in.Failed());
    ASSERT_NE(loaded.Get(), nullptr);
    ASSERT_EQ(loaded->GetJoints().size(), 1u);
    EXPECT_EQ(loaded->GetJoints()[0]->GetBody2(), loaded->GetStaticBody());
    BarWorld copy(3.0f);
    copy.engine = loaded;
    EXPECT_EQ(copy.Hash(), original.Hash());
    for (int frame = 0; frame < 30; ++frame) {
        original.Frame();
        copy.Frame();
    }
    EXPECT_EQ(copy.Hash(), original.Hash());
}

} // namespace
