// libFuzzer target over the physics engine's object stream: the bytes are read as one
// object. An engine that loads must step a few frames and save again without trouble,
// and no load, whatever it holds, may change an engine that was running beside it.
#include <cstddef>
#include <cstdint>

#include "core/Core_File.h"
#include "physics2d/Physics_GravityForce.h"
#include "physics2d/Physics_JointNail.h"
#include "physics2d/Physics_PhysicsEngine.h"

using namespace Physics2D;

namespace {

// Enough sweeps to exercise the solver while keeping each input quick.
const unsigned kMaximumIterations = 200;
const float kFrame = 1.0f / 60.0f;

// The running game's engine: a body nailed to the static body, with the game's scale.
// Made for each input: an engine kept across inputs would hold allocations the leak
// check counts against the input.
Core::RefPtr<PhysicsEngine> Running()
{
    Core::RefPtr<PhysicsEngine> engine(new PhysicsEngine());
    engine->SetScale(15.0f);
    RigidBody* body =
        new RigidBody(MassProperties(1.0f, 1.0f, Math::Vector2D()), IntegratorEuler, nullptr, nullptr, nullptr);
    body->AddForce(new GravityForce(Math::Vector2D(0.0f, -1.0f), 9.8f));
    engine->AddJoint(engine->AddRigidBody(body), 0, new JointNail());
    engine->Update(kFrame);
    engine->PostCollisionUpdate(kFrame);
    return engine;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Core::RefPtr<PhysicsEngine> running = Running();
    RigidBody* const runningStatic = running->GetStaticBody();
    {
        Core::MemoryFile in(data, size);
        Core::RefPtr<Core::Object> object(in.ReadObject());
        PhysicsEngine* engine = in.Failed() ? nullptr : dynamic_cast<PhysicsEngine*>(object.Get());
        if (engine) {
            if (engine->GetAccuracy() > kMaximumIterations)
                engine->SetAccuracy(kMaximumIterations);
            for (int frame = 0; frame < 3; ++frame) {
                engine->Update(kFrame);
                engine->PostCollisionUpdate(kFrame);
            }
            Core::MemoryFile out;
            out.WriteObject(engine);
            engine->Reset();
        }
    }
    if (running->GetScale() != 15.0f || running->GetMaximumSimulationStep() != 0.02f ||
        running->GetStaticBody() != runningStatic || running->GetJoints()[0]->GetBody2() != runningStatic)
        __builtin_trap();   // a load reached an engine it did not make
    running->Update(kFrame);
    running->PostCollisionUpdate(kFrame);
    running->Reset();
    return 0;
}
