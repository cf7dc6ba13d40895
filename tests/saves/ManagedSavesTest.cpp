// Managed objects on a level the game builds: a sprite of the level's own content, copied and
// given a script that adds managed copies of itself from its Update (not its Constructor), or
// keeps one made by its Constructor and is then stopped, saved and read back, and a refused
// file that leaves that game as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <typeinfo>
#include <unistd.h>
#include <vector>

#include "Saves_LevelBytes.h"
#include "collision2d/Collision_Engine.h"
#include "collision2d/Collision_Layer.h"
#include "Sim_Runner.h"
#include "TestSupport_ScriptGlobals.h"
#include "framework/Orvane_GameContext.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Level.h"
#include "framework/Orvane_Sprite.h"
#include "game/Velmora_MyGame.h"

namespace {

using namespace LevelBytes;
using TestSupport::ScriptGlobalObject;

Orvane::GameObject* Named(Orvane::Game& game, const char* name)
{
    std::vector<Orvane::GameObject*> found;
    game.GetCurrentLevel()->GetGameObjectsByName(name, found);
    return found.size() == 1 ? found[0] : nullptr;
}

// A copy of a plain sprite of the level (its pictures, its collision proxy) as "keeper" in
// layer 0, running the script (its Constructor runs before it joins the layer).
Orvane::Sprite* AddKeeper(Orvane::Game& game, const std::string& scriptName)
{
    Orvane::Level* level = game.GetCurrentLevel();
    std::vector<Orvane::GameObject*> content;
    level->GetGameObjects(content);
    Orvane::GameObject* plain = nullptr;
    for (Orvane::GameObject* object : content)
        if (plain == nullptr && typeid(*object) == typeid(Orvane::Sprite) && object->GetDynamicObject() != nullptr)
            plain = object;
    EXPECT_NE(nullptr, plain) << "the level has a plain sprite with a collision proxy";
    if (plain == nullptr)
        return nullptr;
    auto* keeper = static_cast<Orvane::Sprite*>(plain->Clone());
    keeper->SetName("keeper");
    keeper->SetScript(scriptName.c_str());
    keeper->SetScriptEnabled(true);
    keeper->RunScript(false);
    level->GetLayer(0)->AddGameObject(keeper);
    return keeper;
}

// The game's saved bytes cut short at their middle are refused with one line, and the game is
// the one it was, each object where it was; answers the game's save after the refusal.
Bytes RefuseTheFileCutShort(MyGame& game, const Bytes& saved)
{
    const std::vector<std::string> shown = DescribeObjects(game);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadBytes(game, Bytes(saved.begin(), saved.begin() + static_cast<long>(saved.size() / 2))));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(1, std::count(said.begin(), said.end(), '\n')) << said;
    EXPECT_NE(std::string::npos, said.find("the game goes on as it was")) << said;
    EXPECT_EQ(shown, DescribeObjects(game)) << DifferentLines(shown, DescribeObjects(game));
    return SaveBytes(game);
}

// Level04 played 300 frames on its playthrough; then a copy of a plain sprite of the level
// (its pictures, its collision proxy) joins layer 0 as "keeper" with a script whose first
// Update hangs a chain of copies of the keeper below it, each managing the next. The game's
// save reads back to the same bytes with the chain whole (each link's script knows the next
// by its managed name); a file cut short is refused with one line and the game is the one it
// was, still on its level; it plays on to the run's end.
TEST(ManagedSaves, CopiesManagedFromUpdateOnALevelReadBackAndSurviveARefusal)
{
    for (const int length : {1, 100}) {
        SCOPED_TRACE("a chain of " + std::to_string(length));
        const std::string scriptName = "managed_chain_" + std::to_string(length) + "_" + std::to_string(getpid()) + ".lua";
        const std::string scriptPath = std::string(Orvane::GetDirectory().c_str()) + "/Resources/Scripts/" + scriptName;
        std::ofstream(scriptPath) << "function Update(dt)\n"
                                     "  if built or self:GetName() ~= 'keeper' then return end\n"
                                     "  built = true\n"
                                     "  local seed = self:Clone() seed:SetName('link')\n"
                                     "  local tail = self\n"
                                     "  for i = 1, "
                                  << length
                                  << " do local link = seed:Clone() tail:AddManagedObject(link, 'link') tail = link end\n"
                                     "end\n"
                                     "function Load() built = true end\n";

        EnsureSimRuntime();
        SimOptions options = LevelRunOptions("Level04", "Level04.input", 600);
        std::ostringstream out;
        SimRunner runner(out);
        ASSERT_NO_FATAL_FAILURE(StartAndPlayTo(runner, options, 300));
        MyGame& game = *runner.GetGame();
        Orvane::GameScope scope(&game);
        ASSERT_NE(nullptr, AddKeeper(game, scriptName));
        testing::internal::CaptureStderr();
        ASSERT_TRUE(runner.Step());
        ASSERT_TRUE(runner.Step());
        EXPECT_EQ("", testing::internal::GetCapturedStderr());

        const Bytes saved = SaveBytes(game);
        ASSERT_TRUE(LoadBytes(game, saved));
        const Bytes again = SaveBytes(game);
        EXPECT_TRUE(saved == again) << FirstDifference(saved, again);
        Orvane::GameObject* owner = Named(game, "keeper");
        ASSERT_NE(nullptr, owner);
        int links = 0;
        while ((owner = ScriptGlobalObject(owner, "link")) != nullptr)
            ++links;
        EXPECT_EQ(length, links);

        const Bytes running = SaveBytes(game);
        const Bytes after = RefuseTheFileCutShort(game, running);
        EXPECT_TRUE(running == after) << FirstDifference(running, after);
        while (runner.Step()) {
        }
        EXPECT_EQ(600, runner.GetFrame());
        std::remove(scriptPath.c_str());
    }
}

// The dynamic collision proxies of the game's engine, and those no object names back (a
// proxy its owner does not link to stays in the engine, colliding where nothing is seen).
struct Proxies {
    int count = 0;
    int unnamed = 0;
};
Proxies CountProxies(Orvane::Game& game)
{
    Proxies proxies;
    Collision2D::CollisionEngine* collision = game.GetCollisionEngine();
    for (int32_t l = 0; l < collision->GetLayerCount(); ++l) {
        Collision2D::CollisionLayer* layer = collision->GetLayer(l);
        for (int32_t slot = 1; layer != nullptr && slot < layer->GetNextDynamicSlot(); ++slot) {
            Collision2D::DynamicObject* proxy = layer->GetDynamicObject(slot);
            if (proxy == nullptr)
                continue;
            ++proxies.count;
            Orvane::GameObject* owner = Orvane::GameObject::FromOwner(proxy->GetOwner());
            if (owner == nullptr || owner->GetDynamicObject() != proxy)
                ++proxies.unnamed;
        }
    }
    return proxies;
}

// Level04 played 300 frames; then the keeper joins layer 0 with a script whose Constructor
// keeps a copy of the keeper as its managed "store" (with the copy's collision proxy, or
// without) and whose Update walks the store a unit and stops the script: by an ordinary
// error, or by an endless loop that spends the call's budget. With the script stopped, a
// file cut short is refused with one line and the game is the one it was, the store where
// it was and known to the keeper's script (started again from its file); the game's save
// reads back, with the store; it plays on to the run's end. The Constructor, run again by
// each load, copies the proxy again: the copy lets go of it for the one its record names,
// so the engine holds no proxy nobody names and no more proxies than before. (The slot it
// let go of goes to the end of the engine's free slots, so the first save after such a
// load lists them in another order; the game saved then reads back to the same bytes.)
TEST(ManagedSaves, AStoppedScriptsManagedCopyOnALevelReadsBackAndSurvivesARefusal)
{
    struct Case {
        const char* stop;
        bool proxy;
    };
    for (const Case& c : {Case {"local missing = nil missing.x = 1", false}, Case {"while true do end", false},
                          Case {"local missing = nil missing.x = 1", true}, Case {"while true do end", true}}) {
        SCOPED_TRACE(std::string(c.stop) + (c.proxy ? ", the store with its proxy" : ", the store without proxy"));
        const std::string scriptName = "stopped_keeper_" + std::to_string(getpid()) + ".lua";
        const std::string scriptPath = std::string(Orvane::GetDirectory().c_str()) + "/Resources/Scripts/" + scriptName;
        std::ofstream(scriptPath) << "function Constructor()\n"
                                     "  if self:GetName() ~= 'keeper' then return end\n"
                                     "  store = self:Clone() store:SetName('kept')\n"
                                  << (c.proxy ? "" : "  store:RemoveCollision()\n")
                                  << "  self:AddManagedObject(store, 'store')\n"
                                     "end\n"
                                     "function Update(dt)\n"
                                     "  if self:GetName() ~= 'keeper' then return end\n"
                                     "  local p = store:GetPosition() p.X = p.X + 1 store:SetPosition(p)\n"
                                     "  "
                                  << c.stop << "\nend\n";

        EnsureSimRuntime();
        SimOptions options = LevelRunOptions("Level04", "Level04.input", 600);
        std::ostringstream out;
        SimRunner runner(out);
        ASSERT_NO_FATAL_FAILURE(StartAndPlayTo(runner, options, 300));
        MyGame& game = *runner.GetGame();
        Orvane::GameScope scope(&game);
        Orvane::Sprite* keeper = AddKeeper(game, scriptName);
        ASSERT_NE(nullptr, keeper);
        Orvane::GameObject* made = ScriptGlobalObject(keeper, "store");
        ASSERT_NE(nullptr, made);
        ASSERT_EQ(c.proxy, made->GetDynamicObject() != nullptr);
        const Math::Vector2D storeFrom = made->GetPosition();
        testing::internal::CaptureStderr();
        ASSERT_TRUE(runner.Step());
        ASSERT_TRUE(runner.Step());
        const std::string stopped = testing::internal::GetCapturedStderr();
        EXPECT_EQ(1, std::count(stopped.begin(), stopped.end(), '\n')) << stopped;
        ASSERT_TRUE(keeper->GetScriptEngine()->HasFailed());
        const Math::Vector2D storeAt = storeFrom + Math::Vector2D(1.0f, 0.0f);
        ASSERT_EQ(storeAt, made->GetPosition());
        const Proxies proxies = CountProxies(game);
        EXPECT_EQ(0, proxies.unnamed);

        const Bytes saved = SaveBytes(game);
        const Bytes after = RefuseTheFileCutShort(game, saved);
        EXPECT_EQ(proxies.count, CountProxies(game).count);
        EXPECT_EQ(0, CountProxies(game).unnamed);
        if (!c.proxy) {
            EXPECT_TRUE(saved == after) << FirstDifference(saved, after);
        }

        ASSERT_TRUE(LoadBytes(game, saved));
        EXPECT_EQ(proxies.count, CountProxies(game).count);
        EXPECT_EQ(0, CountProxies(game).unnamed);
        const Bytes again = SaveBytes(game);
        if (!c.proxy) {
            EXPECT_TRUE(saved == again) << FirstDifference(saved, again);
        }
        ASSERT_TRUE(LoadBytes(game, again));
        const Bytes third = SaveBytes(game);
        EXPECT_TRUE(again == third) << FirstDifference(again, third);
        Orvane::GameObject* owner = Named(game, "keeper");
        ASSERT_NE(nullptr, owner);
        ASSERT_EQ(1u, owner->GetManagedObjectsCount());
        Orvane::GameObject* store = ScriptGlobalObject(owner, "store");
        EXPECT_EQ(static_cast<Core::Object*>(store), owner->GetManagedObjects().Get(0));
        ASSERT_NE(nullptr, store);
        EXPECT_STREQ("kept", store->GetName().c_str());
        EXPECT_EQ(storeAt, store->GetPosition());
        EXPECT_EQ(c.proxy, store->GetDynamicObject() != nullptr);
        while (runner.Step()) {
        }
        EXPECT_EQ(600, runner.GetFrame());
        std::remove(scriptPath.c_str());
    }
}

} // namespace
