// A level and a sprite that run the project's own scripts: the sprite walks itself with
// bound methods and reads its collision results, the level calls the sprite's script with
// a point through ObjectFunction, and both carry their values through a saved game.
#include "ScriptStateSupport.h"

#include "core/Core_MemoryFile.h"
#include "framework/Orvane_CircleEmitter.h"
#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_Level.h"
#include "framework/Orvane_ParticleEmitter.h"
#include "script/Lua_Binding.h"
#include "script/Lua_Script.h"

#include <gtest/gtest.h>

namespace {

using namespace ScriptStateTest;

TEST(ScriptHooks, TheWalkerWalksTouchesThePostAndKeepsItsCountsThroughASavedGame)
{
    World world({"test_level.lua", "test_walker.lua"});
    world.Frames(1);
    Orvane::GameObject* walker = world.Named("walker");
    Orvane::GameObject* post = world.Named("post");
    ASSERT_NE(nullptr, walker);
    ASSERT_NE(nullptr, post);
    LuaScript* level = world.game->GetCurrentLevel()->GetScriptEngine();
    ASSERT_NE(nullptr, level);
    EXPECT_EQ(1.0, Global(level, "started"));

    // The path: two units a frame from x = 0, every frame of the 120.
    const float startX = walker->GetPositionX();
    for (int frame = 1; frame <= 120; ++frame) {
        world.Frames(1);
        ASSERT_EQ(startX + 2.0f * static_cast<float>(frame), walker->GetPositionX()) << "frame " << frame;
        ASSERT_EQ(50.0f, walker->GetPositionY()) << "frame " << frame;
    }
    LuaScript* script = walker->GetScriptEngine();
    EXPECT_FALSE(script->IsNotLoaded());
    const double steps = Global(script, "steps");
    const double touches = Global(script, "touches");
    EXPECT_EQ(120.0, steps); // the first frame builds the level and updates nothing
    // The post (16 wide) stands at x = 120; the walker (16 wide) overlaps it from x = 104
    // to x = 136, at two units a frame.
    EXPECT_GE(touches, 15.0);
    EXPECT_LE(touches, 18.0);
    EXPECT_EQ(static_cast<double>(post->GetCollisionId()), Global(script, "lastContactId"));
    // The level handed over (frame, 0.5) each frame after it met the walker.
    EXPECT_EQ(120.0, Global(script, "nudges"));
    EXPECT_EQ(Global(level, "frames"), Global(script, "nudgeX"));
    EXPECT_EQ(0.5, Global(script, "nudgeY"));
    EXPECT_EQ(Global(script, "nudgeX") + 0.5, Global(level, "lastAnswer"));

    // The store, copied from the walker by its Constructor, heard of its source in OnClone.
    lua_getglobal(script->GetThread(), "store");
    Core::Base* store = ScriptBinding::ObjectAt(script->GetThread(), -1);
    lua_pop(script->GetThread(), 1);
    ASSERT_NE(nullptr, dynamic_cast<Orvane::GameObject*>(store));
    EXPECT_EQ(static_cast<double>(walker->GetID()),
              Global(static_cast<Orvane::GameObject*>(store)->GetScriptEngine(), "cloneOf"));

    const Bytes saved = SaveBytes(*world.game);
    EXPECT_EQ(1.0, Global(script, "saves"));
    EXPECT_EQ(1.0, Global(level, "saves"));
    world.Frames(30); // moves on, then the saved game takes it back
    ASSERT_TRUE(LoadBytes(*world.game, saved));
    world.Frames(1); // the load is served at the next frame
    walker = world.Named("walker");
    ASSERT_NE(nullptr, walker);
    script = walker->GetScriptEngine();
    ASSERT_NE(nullptr, script);
    level = world.game->GetCurrentLevel()->GetScriptEngine();
    ASSERT_NE(nullptr, level);
    EXPECT_EQ(1.0, Global(script, "loads"));
    EXPECT_EQ(1.0, Global(level, "loads"));
    // Load took the counts back from the managed store; the frame after the load ran Update once.
    EXPECT_EQ(steps + 1.0, Global(script, "steps"));
    EXPECT_EQ(touches, Global(script, "touches"));
    EXPECT_EQ(startX + 2.0f * 121.0f, walker->GetPositionX());
    // The loaded level's script found the loaded walker and called it again.
    EXPECT_EQ(1.0, Global(script, "nudges"));
    EXPECT_EQ(Global(level, "frames"), Global(script, "nudgeX"));
}

TEST(ScriptHooks, AnObjectsFrameHooksRunOnlyWhileItsScriptIsEnabled)
{
    WriteScript("test_counter.lua", "built = 0 updates = 0\nfunction Constructor() built = built + 1 end\n"
                                    "function OnStart() updates = 100 end\nfunction Update() updates = updates + 1 end\n"
                                    "function Destroy() self:SetPositionY(555) end\n"
                                    "function OnEnd() self:SetPositionX(777) end\n");
    World world({"", ""});
    world.Frames(1);
    Orvane::GameObject* post = world.Named("post");
    ASSERT_NE(nullptr, post);
    post->SetScript("test_counter.lua");
    post->RunScript(); // the flag stays clear: the Constructor runs, the frame's hooks do not
    world.Frames(10);
    EXPECT_EQ(1.0, Global(post->GetScriptEngine(), "built"));
    EXPECT_EQ(0.0, Global(post->GetScriptEngine(), "updates"));
    post->SetScriptEnabled(true);
    world.Frames(10);
    EXPECT_EQ(10.0, Global(post->GetScriptEngine(), "updates"));

    // Destroy reaches the script at once; OnEnd when the layer lets go of the object, then
    // the script goes with the object's cleanup.
    Core::RefPtr<Orvane::GameObject> held(post);
    post->Destroy();
    EXPECT_EQ(555.0f, post->GetPositionY());
    EXPECT_NE(777.0f, post->GetPositionX());
    world.Frames(1);
    EXPECT_EQ(777.0f, post->GetPositionX());
    EXPECT_EQ(nullptr, post->GetScriptEngine());
}

TEST(ScriptHooks, AnEmitterAnswersFromItsScriptAndItsCopyHearsOnClone)
{
    WriteScript("test_emitter.lua", R"(
built = 0 updates = 0 cloned = 0 saves = 0 loads = 0
function Constructor() built = built + 1 end
function Update(dt) updates = updates + dt end
function GetPositionAndDirection(elapsed)
  local p = CreatePoint() p.X = 10 + elapsed p.Y = 20
  local d = CreateVector() d.X = 0 d.Y = -1
  return p, d
end
function OnClone(source) if source ~= nil and source ~= self then cloned = cloned + 1 end end
function Save() saves = saves + 1 end
function Load() loads = loads + 1 end
)");
    World world({"", ""});
    world.Frames(1);
    Core::RefPtr<Orvane::ParticleEmitter> emitter(new Orvane::ParticleEmitter());
    Math::Vector2D position(1.0f, 2.0f);
    Math::Vector2D direction(3.0f, 4.0f);
    emitter->GetPositionAndDirection(0.5f, position, direction); // no script: left as given
    EXPECT_EQ(Math::Vector2D(1.0f, 2.0f), position);
    EXPECT_EQ(Math::Vector2D(3.0f, 4.0f), direction);

    emitter->SetScriptFileName("test_emitter.lua");
    emitter->SetReloadScriptOnLoad(true);
    emitter->RunScript();
    ASSERT_TRUE(emitter->IsScriptRunning());
    LuaScript* script = emitter->GetScriptEngine();
    EXPECT_EQ(1.0, Global(script, "built"));
    emitter->GetPositionAndDirection(0.5f, position, direction);
    EXPECT_EQ(Math::Vector2D(10.5f, 20.0f), position);
    EXPECT_EQ(Math::Vector2D(0.0f, -1.0f), direction);
    emitter->Update(0.25f);
    EXPECT_EQ(0.25, Global(script, "updates"));

    // The copy starts from the source's compiled script: no Constructor, then OnClone.
    Core::RefPtr<Orvane::ParticleEmitter> copy(static_cast<Orvane::ParticleEmitter*>(emitter->Clone()));
    ASSERT_NE(nullptr, copy->GetScriptEngine());
    EXPECT_NE(script, copy->GetScriptEngine());
    EXPECT_EQ(0.0, Global(copy->GetScriptEngine(), "built"));
    EXPECT_EQ(1.0, Global(copy->GetScriptEngine(), "cloned"));

    // A shape's copy too, and it stays a shape.
    Core::RefPtr<Orvane::ParticleEmitter> circle(new Orvane::CircleEmitter(Math::Vector2D(0.0f, 0.0f), 5.0f));
    circle->SetScriptFileName("test_emitter.lua");
    circle->RunScript();
    Core::RefPtr<Orvane::ParticleEmitter> circleCopy(static_cast<Orvane::ParticleEmitter*>(circle->Clone()));
    EXPECT_NE(nullptr, dynamic_cast<Orvane::CircleEmitter*>(circleCopy.Get()));
    ASSERT_NE(nullptr, circleCopy->GetScriptEngine());
    EXPECT_EQ(1.0, Global(circleCopy->GetScriptEngine(), "cloned"));

    // Saved and read back: the script starts again (Constructor), then Load.
    Core::MemoryFile file;
    emitter->SaveToFile(file);
    EXPECT_EQ(1.0, Global(script, "saves"));
    Core::MemoryFile in(file.GetData(), file.GetSize());
    Core::RefPtr<Orvane::ParticleEmitter> loaded(new Orvane::ParticleEmitter());
    loaded->LoadFromFile(in);
    ASSERT_FALSE(in.Failed());
    ASSERT_NE(nullptr, loaded->GetScriptEngine());
    EXPECT_EQ(1.0, Global(loaded->GetScriptEngine(), "built"));
    EXPECT_EQ(1.0, Global(loaded->GetScriptEngine(), "loads"));
}

} // namespace
