// The saved-game load on arbitrary bytes, in place of a running game. A refused input
// must leave the game exactly as it was (the same bytes saved); a taken one must run two
// frames and then give way to the game as it was again. A dangling link the load let
// through, a leak, or a game the refusal did not restore shows up here.
#include "collision2d/Collision_Actor.h"
#include "collision2d/Collision_DynamicObject.h"
#include "core/Core_MemoryFile.h"
#include "core/Core_Random.h"
#include "engine/app/Engine_RenderingApplication.h"
#include "framework/Orvane_Camera.h"
#include "framework/Orvane_Game.h"
#include "framework/Orvane_GameClock.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Level.h"
#include "framework/Orvane_LevelFactory.h"
#include "framework/Orvane_ParticleSystem.h"
#include "framework/Orvane_PointEmitter.h"
#include "framework/Orvane_Sprite.h"
#include "framework/Orvane_SpriteAnimation.h"
#include "framework/Orvane_Viewport.h"
#include "physics2d/Physics_MassProperties.h"
#include "physics2d/Physics_RigidBody.h"

#include <sanitizer/lsan_interface.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace Orvane;

Core::String Resource(const char* relative)
{
    return GetDirectory() + "/Resources/" + relative;
}

// One layer: a camera and its viewport, two sprites with proxies and bodies, the second
// mounted on the first, and a particle system.
class FuzzFactory : public LevelFactory {
public:
    uint32_t GetLevelsCount() override { return 2; }
    void ResetObjects() override { }
    bool GetLevelIndex(const Core::String&, uint32_t& index) override
    {
        index = 0;
        return true;
    }
    Level* CreateLevel(uint32_t) override
    {
        Level* level = new Level();
        Layer* layer = new Layer(0.0f);
        level->AddLayer(layer);
        auto* actor = new Collision2D::CollisionActor();
        auto* animation = new Collision2D::CollisionAnimation();
        auto* frame = new Collision2D::CollisionFrame();
        frame->SetBoundingRectangle(Collision2D::OrvRect(8, -8, 8, -8), false);
        frame->AddCircle(Math::Vector2D(0, 0), 8, 1, false);
        animation->AddCollisionFrame(frame);
        actor->AddCollisionAnimation(animation);
        GetGame()->AddCollisionAssets(actor);
        Camera* camera = new Camera(45.0f);
        layer->AddGameObject(camera);
        camera->MakeActiveListener();
        Viewport* view = new Viewport(0, 0, 64, 64);
        view->SetCamera(camera);
        level->AddViewport(view);
        Sprite* previous = nullptr;
        for (int i = 0; i < 2; ++i) {
            Core::RefPtr<SpriteAnimation> walk(
                new SpriteAnimation(Resource("Animations/GUARD_WALK.png"), 3, 3, std::vector<float>(8, 0.1f)));
            Sprite* sprite = new Sprite({walk});
            sprite->SetPosition(Math::Vector2D(10.0f * static_cast<float>(i), 0.0f));
            sprite->SetCollisionActorIndex(0);
            auto* proxy = new Collision2D::DynamicObject();
            proxy->SetCollisionActor(actor, 0, 0);
            proxy->SetCollisionType(1);
            proxy->SetCanCollid(0, true);
            sprite->AttachCollisionObject(proxy, layer->GetCollisionId());
            sprite->AddPhysicalProperties(Physics2D::MassProperties(1.0f, 10.0f, Math::Vector2D(0, 0)),
                                          Physics2D::IntegratorEuler);
            layer->AddGameObject(sprite);
            if (previous)
                previous->Mount(sprite);
            previous = sprite;
        }
        ParticleSystem* sparks =
            new ParticleSystem(Resource("ParticleSystems/flare10.png"), 16, 4.0f, Math::Vector2D(0, -3));
        sparks->SetEmitter(Core::RefPtr<ParticleEmitter>(new PointEmitter(Math::Vector2D(0, 0), 0.0f, 360.0f)));
        layer->AddGameObject(sparks);
        return level;
    }
};

// Held for the process's life and never let go: a game torn down by a static destructor
// at exit would meet the framework's own statics already gone.
Game* g_game = nullptr;
std::vector<uint8_t> g_baseline;

std::vector<uint8_t> Saved()
{
    Core::MemoryFile out;
    g_game->SaveToFile(out);
    return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetSize());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The window system's libraries keep a few blocks of their own for the process's life.
    __lsan::ScopedDisabler windowSystem;
    static Core::RefPtr<LevelFactory> factory(new FuzzFactory());
    Engine::ApplicationSettings settings;
    settings.width = 64;
    settings.height = 64;
    settings.verticalSync = false;
    Core::Random::Seed(3);
    g_game = new Game(factory.Get(), settings, 0);
    g_game->AddReference();
    g_game->SetClock(std::unique_ptr<GameClock>(new FixedStepClock(1000.0 / 60.0)));
    g_game->SetDrawing(false);
    for (int i = 0; i < 5; ++i)
        g_game->Frame();
    g_baseline = Saved();
    // The game is never destroyed, but the memory pool it lives in is released at exit,
    // before LeakSanitizer's own exit-time check: what the game took in while inputs ran
    // (a font the cache kept, a scene list that grew) would then read as leaked. Check
    // while the game still stands; the exit-time check does not run again after this.
    std::atexit([] { __lsan_do_leak_check(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    bool taken = false;
    {
        Core::MemoryFile in(data, size);
        taken = g_game->LoadSavedGame(in);
    }
    if (taken) {
        g_game->Frame();
        g_game->Frame();
        Core::MemoryFile baseline(g_baseline.data(), g_baseline.size());
        if (!g_game->LoadSavedGame(baseline))
            std::abort();
    }
    if (Saved() != g_baseline)
        std::abort();
    return 0;
}
