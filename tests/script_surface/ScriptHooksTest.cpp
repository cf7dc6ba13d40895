// A level and a sprite that run the project's own scripts: the sprite walks itself with
// bound methods and reads its collision results, the level calls the sprite's script with
// a point through ObjectFunction, and both carry their values through a saved game.
#include "ScriptStateSupport.h"
#include "TestSupport_ScriptGlobals.h"

#include "core/Core_MemoryFile.h"
#include "framework/Orvane_CircleEmitter.h"
#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_Level.h"
#include "framework/Orvane_ParticleEmitter.h"
#include "framework/Orvane_ParticleSystem.h"
#include "framework/Orvane_Sprite.h"
#include "script/Lua_Binding.h"
#include "script/Lua_Script.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace ScriptStateTest;
using TestSupport::ScriptGlobalObject;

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

// The walker's script for the rows below: its Constructor makes two copies of the walker,
// "store" and "inner", the store managing the inner and the walker the store; its Update
// runs the row's line once.
std::string LinkedWalkerScript(const std::string& updateLine)
{
    return "function Constructor()\n"
           "  if self:GetName() ~= 'walker' then return end\n"
           "  store = self:Clone() store:RemoveCollision() store:SetName('store')\n"
           "  inner = self:Clone() inner:RemoveCollision() inner:SetName('inner')\n"
           "  store:AddManagedObject(inner, 'inner')\n"
           "  self:AddManagedObject(store, 'store')\n"
           "end\n"
           "function Update(dt)\n"
           "  if self:GetName() ~= 'walker' or done then return end\n"
           "  done = true\n  " +
        updateLine +
        "\n"
        "end\n"
        "function Load() done = true end\n";
}

// What the row's game does with its refused link, written by the child process that runs
// it: the lines the Update printed, whether the game's own save reads back to the same
// bytes, and how many managed objects a copy of the walker and its store hold.
std::string RunLinkedWalker(const std::string& script)
{
    WriteScript("test_linked_walker.lua", script);
    World world({"", "test_linked_walker.lua"});
    world.Frames(1);
    testing::internal::CaptureStderr();
    world.Frames(1);
    const std::string said = testing::internal::GetCapturedStderr();
    const Bytes saved = SaveBytes(*world.game);
    const bool readBack = LoadBytes(*world.game, saved);
    const bool same = SaveBytes(*world.game) == saved;
    world.Frames(1);
    Orvane::GameObject* walker = world.Named("walker");
    if (walker == nullptr)
        return "no walker after the load";
    Core::RefPtr<Orvane::GameObject> copy(static_cast<Orvane::GameObject*>(walker->Clone()));
    const Orvane::GameObject* store = ScriptGlobalObject(copy.Get(), "store");
    return said + "read back " + std::to_string(readBack) + ", the same " + std::to_string(same) +
        ", a copy manages " + std::to_string(copy->GetManagedObjectsCount()) + " and its store " +
        (store != nullptr ? std::to_string(store->GetManagedObjectsCount()) : std::string("-")) + "\n";
}

// A managed link that would close a loop (two objects managing each other, or three), or
// give an object a second owner, is refused with one line: the game saves, reads back and
// copies as it was. Each row runs in a process of its own, as saving or copying a loop ran
// the stack out.
TEST(ScriptHooks, AManagedLinkThatWouldCloseALoopIsRefusedAndTheGameStillSavesAndCopies)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Row {
        const char* what;
        const char* update;
        const char* refusal;
    };
    const Row rows[] = {
        {"the store manages the walker back", "store:AddManagedObject(self, 'back')",
         "\"walker\" was not handed to \"store\": it holds that object already"},
        {"the inner manages the walker", "inner:AddManagedObject(self, 'back')",
         "\"walker\" was not handed to \"inner\": it holds that object already"},
        {"the inner manages the store", "inner:AddManagedObject(store, 'up')",
         "\"store\" was not handed to \"inner\": it holds that object already"},
        {"the walker manages the inner too", "self:AddManagedObject(inner, 'again')",
         "\"inner\" was not handed to \"walker\": another object manages it already"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string script = LinkedWalkerScript(row.update);
        EXPECT_EXIT(
            {
                std::fputs(RunLinkedWalker(script).c_str(), stderr);
                std::_Exit(0);
            },
            testing::ExitedWithCode(0),
            std::string("Velmora: ") + row.refusal + "\nread back 1, the same 1, a copy manages 1 and its store 1\n");
    }
}

// A chain of managed objects, each the managed object of the one before, added from the
// walker's Update: it ends with one line at the depth the saved records keep to, and the
// game saves, reads back the same chain and copies it.
TEST(ScriptHooks, AChainOfManagedObjectsEndsAtItsDepthAndSavesReadsBackAndCopies)
{
    WriteScript("test_chain_walker.lua",
                "function Update(dt)\n"
                "  if self:GetName() ~= 'walker' or built then return end\n"
                "  built = true\n"
                "  local seed = self:Clone() seed:RemoveCollision() seed:SetName('link')\n"
                "  local tail = self\n"
                "  for i = 1, 300 do\n"
                "    local link = seed:Clone()\n"
                "    tail:AddManagedObject(link, 'next')\n"
                "    tail = link\n"
                "  end\n"
                "end\n"
                "function Load() built = true end\n");
    World world({"", "test_chain_walker.lua"});
    world.Frames(1);
    testing::internal::CaptureStderr();
    world.Frames(1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(1, std::count(said.begin(), said.end(), '\n')) << said;
    EXPECT_NE(std::string::npos, said.find("managed objects nest at most 256 deep")) << said;

    ASSERT_NE(nullptr, world.Named("walker"));
    EXPECT_EQ(1u, world.Named("walker")->GetManagedObjectsCount());

    // The depth of the chain below an object read back or copied: each link's script knows
    // the next as its global "next".
    const auto depthBelow = [](Orvane::GameObject* object) {
        uint32_t depth = 0;
        while ((object = ScriptGlobalObject(object, "next")) != nullptr) {
            EXPECT_EQ(depth + 1 < 256 ? 1u : 0u, object->GetManagedObjectsCount()) << depth;
            ++depth;
        }
        return depth;
    };
    const Bytes saved = SaveBytes(*world.game);
    ASSERT_TRUE(LoadBytes(*world.game, saved));
    EXPECT_TRUE(saved == SaveBytes(*world.game));
    world.Frames(1);
    ASSERT_NE(nullptr, world.Named("walker"));
    EXPECT_EQ(256u, depthBelow(world.Named("walker")));
    Core::RefPtr<Orvane::GameObject> copy(static_cast<Orvane::GameObject*>(world.Named("walker")->Clone()));
    EXPECT_EQ(256u, depthBelow(copy.Get()));
}

// The walker's script for the rows below: its first Update runs the row's lines once. They
// find `sparks`, a particle system whose emitter runs a script, and `chain`(tail, n), which
// hangs n copies of the walker below the tail, each managing the next as "next", and
// answers the last.
std::string EmitterChainScript(const std::string& lines)
{
    return "function Update(dt)\n"
           "  if self:GetName() ~= 'walker' or built then return end\n"
           "  built = true\n"
           "  local seed = self:Clone() seed:RemoveCollision() seed:SetName('link')\n"
           "  local function chain(tail, n)\n"
           "    for i = 1, n do local link = seed:Clone() tail:AddManagedObject(link, 'next') tail = link end\n"
           "    return tail\n"
           "  end\n" +
        lines +
        "\nend\n"
        "function Load() built = true end\n";
}

// The walker's and the emitter's scripts of a test, named after this process (a death test's
// child writes its own) and removed when the test ends; the emitter's does nothing.
struct EmitterTestScripts {
    explicit EmitterTestScripts(const std::string& stem)
        : walker("test_emitter_" + stem + "_walker_" + std::to_string(getpid()) + ".lua"),
          emitter("test_emitter_" + stem + "_emitter_" + std::to_string(getpid()) + ".lua")
    {
        WriteScript(emitter, "function Constructor() end\n");
    }
    ~EmitterTestScripts() { Remove(); }
    EmitterTestScripts(const EmitterTestScripts&) = delete;
    EmitterTestScripts& operator=(const EmitterTestScripts&) = delete;
    void Remove() const
    {
        for (const std::string& name : {walker, emitter})
            std::remove((std::string(Orvane::GetDirectory().c_str()) + "/Resources/Scripts/" + name).c_str());
    }
    const std::string walker;
    const std::string emitter;
};

// The particle system the rows copy: layer-less, a few particles, its emitter running the
// script (which starts again when the emitter is read back).
Core::RefPtr<Orvane::ParticleSystem> ScriptedSparks(const std::string& emitterScript)
{
    Core::RefPtr<Orvane::ParticleSystem> sparks(new Orvane::ParticleSystem(
        Orvane::GetDirectory() + "/Resources/ParticleSystems/flare10.png", 4, 8.0f, Math::Vector2D(0.0f, 0.0f)));
    sparks->SetName("sparks");
    Orvane::ParticleEmitter* emitter = sparks->GetEmitter();
    emitter->SetScriptFileName(emitterScript.c_str());
    emitter->SetReloadScriptOnLoad(true);
    emitter->RunScript();
    return sparks;
}

// How many links hang below the object, following each owner's managed object "next" as
// the owner's script knows it (a particle system's as its emitter's script knows it).
uint32_t LinksBelow(Orvane::GameObject* object)
{
    uint32_t links = 0;
    while (object != nullptr) {
        LuaScript* script = object->GetScriptEngine();
        if (const auto* system = dynamic_cast<const Orvane::ParticleSystem*>(object))
            script = system->GetEmitter() != nullptr ? system->GetEmitter()->GetScriptEngine() : nullptr;
        object = ScriptGlobalObject(script, "next");
        links += object != nullptr ? 1u : 0u;
    }
    return links;
}

struct EmitterChainRow {
    const char* what;
    const char* lines;
    const char* refused; // the one object refused, and to whom
};

// Runs the row's lines from the walker's first Update; then the walker copies with 256 links
// below it, and the game saves and reads it back with them.
void ExpectTheChainEndsAtItsDepth(const EmitterChainRow& row, const std::string& walkerScript,
                                  const std::string& emitterScript)
{
    WriteScript(walkerScript, EmitterChainScript(row.lines));
    World world({"", walkerScript});
    world.Frames(1);
    ASSERT_NE(nullptr, world.Named("walker"));
    const Core::RefPtr<Orvane::ParticleSystem> sparks = ScriptedSparks(emitterScript);
    world.Named("walker")->GetScriptEngine()->SetGlobalObject("sparks", sparks.Get());
    testing::internal::CaptureStderr();
    world.Frames(1);
    EXPECT_EQ(std::string("Velmora: ") + row.refused + ": managed objects nest at most 256 deep\n",
              testing::internal::GetCapturedStderr());

    testing::internal::CaptureStderr();
    const Core::RefPtr<Orvane::GameObject> copy(static_cast<Orvane::GameObject*>(world.Named("walker")->Clone()));
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    EXPECT_EQ(256u, LinksBelow(copy.Get()));

    Core::MemoryFile file;
    world.game->SaveToFile(file);
    ASSERT_FALSE(file.Failed()) << "the save was refused";
    const Bytes saved(file.GetData(), file.GetData() + file.GetSize());
    ASSERT_TRUE(LoadBytes(*world.game, saved));
    EXPECT_TRUE(saved == SaveBytes(*world.game));
    world.Frames(1);
    ASSERT_NE(nullptr, world.Named("walker"));
    EXPECT_EQ(256u, LinksBelow(world.Named("walker")));
}

// A particle system's record carries its emitter's, and a copy of the system copies the
// emitter: the emitter's managed objects stand where the system's own do, one link below the
// system, and an emitter two systems share stands where the deeper one does. Each row's
// chain, passing through the emitter of a copy of a particle system, ends with one line at
// the depth the saved records keep to, whichever end it grows from; the game saves, reads
// back the chain 256 links deep and copies it whole.
TEST(ScriptHooks, AChainThroughAParticleEmitterEndsAtItsDepthAndSavesReadsBackAndCopies)
{
    const EmitterChainRow rows[] = {
        {"a system whose emitter manages 256 links, then one whose emitter manages 255, handed to the walker",
         "local big = sparks:Clone() chain(big:GetEmitter(), 256) self:AddManagedObject(big, 'next')\n"
         "local fits = sparks:Clone() chain(fits:GetEmitter(), 255) self:AddManagedObject(fits, 'next')",
         "\"sparks\" was not handed to \"walker\""},
        {"the emitter of a system 256 links deep given one link",
         "local system = sparks:Clone() chain(self, 255):AddManagedObject(system, 'next')\n"
         "chain(system:GetEmitter(), 1)",
         "\"link\" was not handed to a particle emitter"},
        {"200 links hung below the emitter of a system 100 links deep",
         "local system = sparks:Clone() chain(self, 99):AddManagedObject(system, 'next')\n"
         "chain(system:GetEmitter(), 200)",
         "\"link\" was not handed to \"link\""},
        {"100 links hung below an emitter a system 200 links deep shares with one 1 link deep",
         "local deep = sparks:Clone() chain(self, 199):AddManagedObject(deep, 'next')\n"
         "local shallow = sparks:Clone() self:AddManagedObject(shallow, 'other')\n"
         "shallow:SetEmitter(deep:GetEmitter())\n"
         "chain(shallow:GetEmitter(), 100)",
         "\"link\" was not handed to \"link\""},
    };
    const EmitterTestScripts scripts("chain");
    for (const EmitterChainRow& row : rows) {
        SCOPED_TRACE(row.what);
        ExpectTheChainEndsAtItsDepth(row, scripts.walker, scripts.emitter);
    }
}

// Links that come round through an emitter a particle system was given later, and particle
// systems sharing emitters stacked 200 deep (a walk that took every way through them would
// take 2^200 steps), from the walker's first Update: the links the depth would break are
// refused, each with one line, and the game still saves. Each row in a process of its own,
// which a watchdog ends after two minutes (a row takes well under a second).
TEST(ScriptHooks, WalksThroughSharedEmittersAndLoopsEndAndRefuseWhatIsTooDeep)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Row {
        const char* what;
        const char* lines;
        const char* said;
    };
    const Row rows[] = {
        {"an emitter given to a system it manages, then asked to manage one more, and a system "
         "whose emitter was given to a system it manages handed to the walker",
         "local system = sparks:Clone() self:AddManagedObject(system, 'next')\n"
         "local inner = sparks:Clone() system:GetEmitter():AddManagedObject(inner, 'next')\n"
         "inner:SetEmitter(system:GetEmitter())\n"
         "system:GetEmitter():AddManagedObject(seed:Clone(), 'more')\n"
         "local other = sparks:Clone() local around = sparks:Clone()\n"
         "other:GetEmitter():AddManagedObject(around, 'next') around:SetEmitter(other:GetEmitter())\n"
         "self:AddManagedObject(other, 'other')",
         "Velmora: \"link\" was not handed to a particle emitter: managed objects nest at most 256 deep\n"
         "Velmora: \"sparks\" was not handed to \"walker\": managed objects nest at most 256 deep\n"},
        {"pairs of systems sharing an emitter stacked 200 deep from the walker down, 100 links below the last",
         "local owner = self\n"
         "for i = 1, 200 do\n"
         "  local a = sparks:Clone() local b = sparks:Clone() b:SetEmitter(a:GetEmitter())\n"
         "  owner:AddManagedObject(a, 'next') owner:AddManagedObject(b, 'other')\n"
         "  owner = a:GetEmitter()\n"
         "end\n"
         "chain(owner, 100)",
         "Velmora: \"link\" was not handed to \"link\": managed objects nest at most 256 deep\n"},
        {"pairs of systems sharing an emitter stacked 200 deep from 56 links up, handed to the walker",
         "local a = sparks:Clone() local b = sparks:Clone() b:SetEmitter(a:GetEmitter())\n"
         "chain(a:GetEmitter(), 56)\n"
         "for i = 1, 200 do\n"
         "  local above = sparks:Clone() local beside = sparks:Clone() beside:SetEmitter(above:GetEmitter())\n"
         "  above:GetEmitter():AddManagedObject(a, 'next') above:GetEmitter():AddManagedObject(b, 'other')\n"
         "  a = above b = beside\n"
         "end\n"
         "self:AddManagedObject(a, 'next')",
         "Velmora: \"sparks\" was not handed to \"walker\": managed objects nest at most 256 deep\n"},
    };
    const EmitterTestScripts scripts("walks");
    const std::string& walkerScript = scripts.walker;
    const std::string& emitterScript = scripts.emitter;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        WriteScript(walkerScript, EmitterChainScript(row.lines));
        EXPECT_EXIT(
            {
                alarm(120);
                World world({"", walkerScript});
                world.Frames(1);
                const Core::RefPtr<Orvane::ParticleSystem> sparks = ScriptedSparks(emitterScript);
                world.Named("walker")->GetScriptEngine()->SetGlobalObject("sparks", sparks.Get());
                testing::internal::CaptureStderr();
                world.Frames(1);
                const std::string said = testing::internal::GetCapturedStderr();
                Core::MemoryFile file;
                world.game->SaveToFile(file);
                const bool readBack =
                    !file.Failed() && LoadBytes(*world.game, Bytes(file.GetData(), file.GetData() + file.GetSize()));
                std::fprintf(stderr, "the walker built:\n%ssaved %d, read back %d\n", said.c_str(),
                             file.Failed() ? 0 : 1, readBack ? 1 : 0);
                // The child ends here, past the destructors: it removes the scripts it wrote.
                scripts.Remove();
                std::_Exit(0);
            },
            testing::ExitedWithCode(0),
            testing::HasSubstr(std::string("the walker built:\n") + row.said + "saved 1, read back 1\n"));
    }
}

// An emitter stands as deep as the particle systems holding it now. The fixture: a chain of
// 255 sprites, each managing the next, whose last manages a particle system, 256 links deep;
// each row does something to the system or its emitter before the emitter is handed one more
// object. A system that lets go of the emitter (given another, reading a record that names
// another, let go of by its owner) no longer stands above it, and one that shares it does.
TEST(ScriptHooks, AnEmitterStandsAsDeepAsTheParticleSystemsHoldingItNow)
{
    struct Chain {
        Core::RefPtr<Orvane::GameObject> root;
        Orvane::GameObject* last = nullptr; // manages the system
        Orvane::ParticleSystem* system = nullptr;
    };
    const auto newSystem = [] {
        return new Orvane::ParticleSystem(Orvane::GetDirectory() + "/Resources/ParticleSystems/flare10.png", 4, 8.0f,
                                          Math::Vector2D(0.0f, 0.0f));
    };
    struct Row {
        const char* what;
        std::function<void(Chain&)> change;
        bool takesOneMore;
    };
    const Row rows[] = {
        {"the system keeps it", [](Chain&) {}, false},
        {"the system is given another emitter",
         [](Chain& c) { c.system->SetEmitter(Core::RefPtr<Orvane::ParticleEmitter>(new Orvane::ParticleEmitter())); },
         true},
        {"the system reads a record naming another emitter",
         [&](Chain& c) {
             const Core::RefPtr<Orvane::ParticleSystem> other(newSystem());
             Core::MemoryFile record;
             other->SaveToFile(record);
             Core::MemoryFile in(record.GetData(), record.GetSize());
             c.system->LoadFromFile(in);
             ASSERT_FALSE(in.Failed());
             ASSERT_NE(nullptr, c.system->GetEmitter());
         },
         true},
        {"the system's owner lets go of it", [](Chain& c) { c.last->GetManagedObjects().Clear(); }, true},
        {"a system 1 link deep shares it",
         [&](Chain& c) {
             Orvane::ParticleSystem* shallow = newSystem();
             ASSERT_TRUE(c.root->AddManagedObject(shallow, "shallow"));
             shallow->SetEmitter(Core::RefPtr<Orvane::ParticleEmitter>(c.system->GetEmitter()));
         },
         false},
        {"a system 1 link deep shares it, then the deep one is given another",
         [&](Chain& c) {
             Orvane::ParticleSystem* shallow = newSystem();
             ASSERT_TRUE(c.root->AddManagedObject(shallow, "shallow"));
             shallow->SetEmitter(Core::RefPtr<Orvane::ParticleEmitter>(c.system->GetEmitter()));
             c.system->SetEmitter(Core::RefPtr<Orvane::ParticleEmitter>(new Orvane::ParticleEmitter()));
         },
         true},
    };
    World world({"", ""});
    world.Frames(1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Chain chain;
        chain.root = new Orvane::Sprite();
        chain.last = chain.root.Get();
        for (int i = 0; i < 255; ++i) {
            auto* link = new Orvane::Sprite();
            ASSERT_TRUE(chain.last->AddManagedObject(link, "next"));
            chain.last = link;
        }
        chain.system = newSystem();
        ASSERT_TRUE(chain.last->AddManagedObject(chain.system, "next"));
        const Core::RefPtr<Orvane::ParticleEmitter> emitter(chain.system->GetEmitter());
        row.change(chain);
        const Core::RefPtr<Orvane::Sprite> more(new Orvane::Sprite());
        more->SetName("more");
        testing::internal::CaptureStderr();
        EXPECT_EQ(row.takesOneMore, emitter->AddManagedObject(more.Get(), "more"));
        EXPECT_EQ(row.takesOneMore ? ""
                                   : "Velmora: \"more\" was not handed to a particle emitter: managed objects nest "
                                     "at most 256 deep\n",
                  testing::internal::GetCapturedStderr());
    }
}

// An emitter holds its managed objects as every owner does: one held elsewhere too (a
// sprite of the layer) outlives the emitter, and the game plays, saves and reads back with
// it. In a process of its own: the emitter used to delete what it managed.
TEST(ScriptHooks, AnObjectAnEmitterManagesOutlivesTheEmitterWhenHeldElsewhere)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            World world({"", ""});
            world.Frames(1);
            Orvane::GameObject* post = world.Named("post");
            {
                Core::RefPtr<Orvane::ParticleEmitter> emitter(new Orvane::ParticleEmitter());
                emitter->AddManagedObject(post, "post");
            }
            world.Frames(3);
            const std::string name = world.Named("post") != nullptr ? world.Named("post")->GetName().c_str() : "gone";
            const Bytes saved = SaveBytes(*world.game);
            const bool readBack = LoadBytes(*world.game, saved);
            world.Frames(1);
            post = world.Named("post");
            std::fprintf(stderr, "%s, read back %d, %s\n", name.c_str(), readBack ? 1 : 0,
                         post != nullptr ? post->GetName().c_str() : "gone");
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "post, read back 1, post\n");
}

} // namespace
