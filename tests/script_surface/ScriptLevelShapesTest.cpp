// A level script on a level of the game reads the current world shapes of the level's
// objects through their dynamic objects (DynamicObject:GetCurrentCircles and
// GetCurrentLineSegments), and every answer is the collision engine's own: the shapes of
// the object's current frame at its current pose, as copies the script keeps.
#include "Sim_Runner.h"
#include "collision2d/Collision_Actor.h"
#include "collision2d/Collision_DynamicObject.h"
#include "framework/Orvane_GameContext.h"
#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_Level.h"
#include "game/Velmora_MyGame.h"
#include "script/Lua_Script.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Number(float x)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(x));
    return text;
}

// The engine's answer in the script's words: the first FrameCircleCount() current circles,
// then the first FrameLineSegmentCount() current segments.
std::string EngineShapes(const Collision2D::DynamicObject& o)
{
    std::vector<std::string> parts;
    const auto& circles = o.GetCurrentCircles();
    for (int32_t i = 0; i < o.FrameCircleCount(); ++i) {
        const Math::Circle2D& c = circles.at(static_cast<size_t>(i));
        parts.push_back("c " + Number(c.center.x) + " " + Number(c.center.y) + " " + Number(c.radius));
    }
    const auto& segments = o.GetCurrentLineSegments();
    for (int32_t i = 0; i < o.FrameLineSegmentCount(); ++i) {
        const Math::LineSegment2D& l = segments.at(static_cast<size_t>(i));
        parts.push_back("s " + Number(l.pointA.x) + " " + Number(l.pointA.y) + " " + Number(l.pointB.x) + " " +
                        Number(l.pointB.y));
    }
    std::string joined;
    for (size_t i = 0; i < parts.size(); ++i)
        joined += (i == 0 ? "" : ";") + parts[i];
    return joined;
}

// Every animation and frame a bee's sprite may name: two circles and a segment.
Collision2D::CollisionActor* ShapesActor()
{
    using namespace Collision2D;
    auto* actor = new CollisionActor();
    for (int a = 0; a < 8; ++a) {
        auto* animation = new CollisionAnimation();
        for (int f = 0; f < 8; ++f) {
            auto* frame = new CollisionFrame();
            frame->SetBoundingRectangle(OrvRect(8.0f, -8.0f, 8.0f, -8.0f), false);
            frame->AddCircle(Math::Vector2D(3.0f, 1.0f), 6.0f, 12, true);
            frame->AddCircle(Math::Vector2D(-2.0f, 4.0f), 2.5f, 0, true);
            frame->AddLineSegment(Math::Vector2D(-8.0f, -8.0f), Math::Vector2D(8.0f, -6.0f), 0, true);
            animation->AddCollisionFrame(frame);
        }
        actor->AddCollisionAnimation(animation);
    }
    return actor;
}

std::string GlobalText(LuaScript* script, const char* name)
{
    lua_State* thread = script->GetThread();
    lua_getglobal(thread, name);
    const std::string text = lua_isstring(thread, -1) ? lua_tostring(thread, -1) : "(none)";
    lua_pop(thread, 1);
    return text;
}

TEST(ScriptLevelShapes, ALevelScriptReadsTheCurrentShapesTheCollisionEngineHolds)
{
    for (const char* levelName : {"Level01", "Level06"}) {
        SCOPED_TRACE(levelName);
        std::ostringstream output;
        SimOptions options;
        options.level = levelName;
        options.frames = 1000000;
        // The swarm led across the level, so that the shapes are met at poses of its own.
        InputEvent move;
        move.type = InputEvent::Type::kMove;
        move.x = 300;
        move.y = 150;
        InputEvent hold;
        hold.type = InputEvent::Type::kDown;
        hold.key = "MouseLeft";
        options.events = {move, hold};
        std::unique_ptr<SimRunner> runner(new SimRunner(output));
        std::string error;
        ASSERT_TRUE(runner->Start(options, error)) << error;
        for (int i = 0; i < 90; ++i)
            ASSERT_TRUE(runner->Step());
        // Between frames the game is reached as the current one, as during a frame.
        Orvane::GameScope scope(runner->GetGame());
        Orvane::Level* level = runner->GetGame()->GetCurrentLevel();
        ASSERT_NE(level, nullptr);
        level->SetScript("test_current_shapes.lua");
        level->RunScript();
        LuaScript* script = level->GetScriptEngine();
        ASSERT_NE(script, nullptr);
        ASSERT_FALSE(script->IsNotLoaded());

        // The game's own actors collide by rectangles alone: one bee of the swarm is given an
        // actor with circles and a segment (the game owns it and lets it go with the level).
        std::vector<Orvane::GameObject*> bees;
        level->GetGameObjectsByName(Core::String("bee"), bees);
        ASSERT_FALSE(bees.empty());
        Orvane::GameObject* bee = bees.front();
        ASSERT_NE(bee->GetDynamicObject(), nullptr);
        Collision2D::CollisionActor* actor = ShapesActor();
        runner->GetGame()->AddCollisionAssets(actor);
        bee->GetDynamicObject()->ReplaceCollisionActor(actor, 0, 0);
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(runner->Step());

        std::vector<Orvane::GameObject*> objects;
        level->GetGameObjects(objects);
        int withFrames = 0, withShapes = 0;
        for (Orvane::GameObject* object : objects) {
            const Collision2D::DynamicObject* o = object->GetDynamicObject();
            if (o == nullptr || o->GetCurrentCollisionFrame() == nullptr)
                continue;
            ++withFrames;
            withShapes += o->FrameCircleCount() > 0 && o->FrameLineSegmentCount() > 0;
            script->SetGlobalObject("target", object);
            ASSERT_TRUE(script->Call("ReadShapes")) << object->GetName().c_str();
            EXPECT_EQ(GlobalText(script, "shapes"), EngineShapes(*o)) << object->GetName().c_str();
        }
        EXPECT_GT(withFrames, 50);
        EXPECT_EQ(withShapes, 1) << "the bee given circles and a segment";

        // The script keeps copies: frames later, once the bee has moved, they still read
        // what the engine held when they were taken.
        script->SetGlobalObject("target", bee);
        ASSERT_TRUE(script->Call("ReadShapes"));
        const std::string before = EngineShapes(*bee->GetDynamicObject());
        EXPECT_EQ(GlobalText(script, "shapes"), before);
        EXPECT_EQ(std::count(before.begin(), before.end(), ';'), 2) << before;
        std::string now = before;
        for (int i = 0; i < 600 && now == before; ++i) {
            ASSERT_TRUE(runner->Step());
            now = EngineShapes(*bee->GetDynamicObject());
        }
        ASSERT_NE(now, before) << "the bee never moved";
        ASSERT_TRUE(script->Call("ReadKept"));
        EXPECT_EQ(GlobalText(script, "shapes"), before);

        Collision2D::DynamicObject frameless;
        script->SetGlobalObject("bare", &frameless);
        ASSERT_TRUE(script->Call("ReadFrameless"));
        lua_getglobal(script->GetThread(), "framelessAnswers");
        EXPECT_EQ(lua_tonumber(script->GetThread(), -1), 0.0);
        lua_pop(script->GetThread(), 1);
        script->SetGlobalObject("bare", nullptr);
        script->SetGlobalObject("target", nullptr);
    }
}

} // namespace
