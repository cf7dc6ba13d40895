// The particle pointer that marks where the swarm is sent: it jumps to the mouse's world
// position while a button is held, glows red while the right one is, and holds still while
// the game is paused or the camera pans.
#include "SwarmTestSupport.h"
#include "framework/Orvane_Game.h"
#include "game/Velmora_PointerClass.h"

namespace {

class Pointer : public SwarmLevelTest { };

// Whether every particle born in the last `seconds` started in the attack's red.
bool YoungParticlesAreRed(const PointerClass& pointer, float seconds, int& young)
{
    const Renderer::Color red(1, 0, 0, 1);
    young = 0;
    bool allRed = true;
    for (const Orvane::Particle& p : pointer.GetParticles()) {
        if (!p.alive || p.age >= seconds)
            continue;
        ++young;
        allRed = allRed && p.startColour == red;
    }
    return allRed;
}

TEST_F(Pointer, FollowsTheHeldButtonsAndGlowsRedForAnAttack)
{
    SetOpenField(20, 14);
    // The game camera owns the panning flag; a plain camera leaves it to the test.
    UsePlainCamera();
    Start(2);
    // A pointer with particles as the levels make it: the flare, 200 particles.
    PointerClass* pointer = Add(new ("SwarmTest", __LINE__) PointerClass(
        Orvane::GetDirectory() + "\\Resources\\ParticleSystems\\flare10.png", 200, 256.0f, Math::Vector2D(0.0f, 0.0f)));
    RunFrames(30);
    struct Step {
        const char* what;
        const char* held; // null: nothing held
        bool paused, panning;
        int32_t x, y; // the mouse, window pixels
        bool moves, red;
    };
    const Step steps[] = {
        {"no button", nullptr, false, false, 150, 60, false, false},
        {"left button", "MouseLeft", false, false, 150, 60, true, false},
        {"right button", "MouseRight", false, false, -200, 90, true, true},
        {"released", nullptr, false, false, 10, 10, false, false},
        {"paused", "MouseLeft", true, false, 40, -40, false, false},
        {"camera panning", "MouseLeft", false, true, -60, -30, false, false},
    };
    Math::Vector2D last = pointer->GetPosition();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        Game().paused = step.paused;
        Level().cameraPanning = step.panning;
        PointAt(step.x, step.y);
        if (step.held != nullptr)
            Hold(step.held);
        RunFrames(30);
        if (step.moves) {
            const Math::Vector2D expected = WorldAt(step.x, step.y);
            EXPECT_FLOAT_EQ(pointer->GetPositionX(), expected.x);
            EXPECT_FLOAT_EQ(pointer->GetPositionY(), expected.y);
        } else {
            EXPECT_FLOAT_EQ(pointer->GetPositionX(), last.x);
            EXPECT_FLOAT_EQ(pointer->GetPositionY(), last.y);
        }
        if (!step.paused && !step.panning) {
            int young = 0;
            const bool red = YoungParticlesAreRed(*pointer, 0.3f, young);
            EXPECT_GT(young, 10);
            EXPECT_EQ(red, step.red);
        }
        if (step.held != nullptr)
            Release(step.held);
        last = pointer->GetPosition();
    }
}

} // namespace
