// A game on a small window with the fixed-step clock, a level factory whose levels the
// tests build, and the collision and physics helpers the tests share.
#pragma once

#include "collision2d/Collision_Actor.h"
#include "collision2d/Collision_DynamicObject.h"
#include "framework/Orvane_Game.h"
#include "framework/Orvane_GameClock.h"
#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Level.h"
#include "framework/Orvane_LevelFactory.h"
#include "physics2d/Physics_MassProperties.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace FrameTest {

using Trace = std::vector<std::string>;

// Levels 0..count-1; `build` makes each (a bare level when unset). Every call is traced.
class TestFactory : public Orvane::LevelFactory {
public:
    uint32_t GetLevelsCount() override { return count; }
    Orvane::Level* CreateLevel(uint32_t index) override
    {
        if (trace)
            trace->push_back("build level " + std::to_string(index));
        return build ? build(index) : new ("FrameTest", __LINE__) Orvane::Level();
    }
    void ResetObjects() override
    {
        if (trace)
            trace->push_back("factory reset");
    }
    // "L0", "L1", ...
    bool GetLevelIndex(const Core::String& name, uint32_t& index) override
    {
        for (uint32_t i = 0; i < count; ++i) {
            if (name == Core::String(("L" + std::to_string(i)).c_str())) {
                index = i;
                return true;
            }
        }
        return false;
    }

    uint32_t count = 3;
    std::function<Orvane::Level*(uint32_t)> build;
    Trace* trace = nullptr;
};

inline Engine::ApplicationSettings SmallWindow()
{
    Engine::ApplicationSettings settings;
    settings.width = 320;
    settings.height = 240;
    settings.verticalSync = false;
    return settings;
}

// Makes the game G (an Orvane::Game) on a small window, fixed step `stepMs`, drawing off;
// shuts it down and lets it go at the end.
template <class G = Orvane::Game>
class GameHolder {
public:
    explicit GameHolder(TestFactory* factory, double stepMs = 1000.0 / 60.0, uint32_t start = 0)
        : game(new ("FrameTest", __LINE__) G(factory, SmallWindow(), start))
    {
        game->SetClock(std::unique_ptr<Orvane::GameClock>(new Orvane::FixedStepClock(stepMs)));
        game->SetDrawing(false);
    }
    ~GameHolder()
    {
        game->Shutdown();
        game.Release();
    }
    G* operator->() const { return game.Get(); }
    Core::RefPtr<G> game;
};

// One collision actor of a single frame: a circle of `radius` about the origin.
inline Collision2D::CollisionActor* CircleActor(float radius)
{
    auto* actor = new Collision2D::CollisionActor();
    auto* animation = new Collision2D::CollisionAnimation();
    auto* frame = new Collision2D::CollisionFrame();
    frame->SetBoundingRectangle(Collision2D::OrvRect(radius, -radius, radius, -radius), false);
    frame->AddCircle(Math::Vector2D(0.0f, 0.0f), radius, 1, false);
    animation->AddCollisionFrame(frame);
    actor->AddCollisionAnimation(animation);
    return actor;
}

// A proxy on the actor, tested by geometry, that reacts to group 0.
inline Collision2D::DynamicObject* CircleProxy(Collision2D::CollisionActor* actor)
{
    auto* proxy = new Collision2D::DynamicObject();
    proxy->SetCollisionActor(actor, 0, 0);
    proxy->SetCollisionType(1);
    proxy->SetCanCollid(0, true);
    return proxy;
}

inline Physics2D::MassProperties UnitMass()
{
    return Physics2D::MassProperties(1.0f, 100.0f, Math::Vector2D(0.0f, 0.0f));
}

} // namespace FrameTest
