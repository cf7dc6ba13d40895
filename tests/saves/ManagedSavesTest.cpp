// Managed objects on a level the game builds: a sprite of the level's own content, copied and
// given a script that adds managed copies of itself from its Update (not its Constructor),
// saved and read back, and a refused file that leaves that game as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <typeinfo>
#include <unistd.h>
#include <vector>

#include "Saves_LevelBytes.h"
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
        Orvane::Level* level = game.GetCurrentLevel();
        std::vector<Orvane::GameObject*> content;
        level->GetGameObjects(content);
        Orvane::GameObject* plain = nullptr;
        for (Orvane::GameObject* object : content)
            if (plain == nullptr && typeid(*object) == typeid(Orvane::Sprite) && object->GetDynamicObject() != nullptr)
                plain = object;
        ASSERT_NE(nullptr, plain) << "Level04 has a plain sprite with a collision proxy";
        auto* keeper = static_cast<Orvane::Sprite*>(plain->Clone());
        keeper->SetName("keeper");
        keeper->SetScript(scriptName.c_str());
        keeper->SetScriptEnabled(true);
        keeper->RunScript(false);
        level->GetLayer(0)->AddGameObject(keeper);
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
        const std::vector<std::string> shown = DescribeObjects(game);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(LoadBytes(game, Bytes(running.begin(), running.begin() + static_cast<long>(running.size() / 2))));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(1, std::count(said.begin(), said.end(), '\n')) << said;
        EXPECT_NE(std::string::npos, said.find("the game goes on as it was")) << said;
        EXPECT_EQ(shown, DescribeObjects(game)) << DifferentLines(shown, DescribeObjects(game));
        const Bytes after = SaveBytes(game);
        EXPECT_TRUE(running == after) << FirstDifference(running, after);
        while (runner.Step()) {
        }
        EXPECT_EQ(600, runner.GetFrame());
        std::remove(scriptPath.c_str());
    }
}

} // namespace
