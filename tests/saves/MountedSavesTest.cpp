// Mounts on a level the game builds: objects of the level's own content carried by a chain
// as long as Mount makes, saved and read back, and a refused file that leaves that game as
// it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Saves_LevelBytes.h"
#include "Sim_Runner.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Level.h"
#include "framework/Orvane_Sprite.h"
#include "game/Velmora_MyGame.h"

namespace {

using namespace LevelBytes;

// Level04 played 600 frames on its playthrough; then the level's first object carries a
// chain of new sprites up to the group's limit, with a second parent (the level's second
// object) on the chain's last link. Saved, the game reads back and saves the same bytes;
// the root's move reaches every link once; a file cut short is refused with one line and
// the game saves the same bytes; one link more is refused.
TEST(MountedSaves, TheLongestChainOnALevelSavesReadsBackAndSurvivesARefusal)
{
    EnsureSimRuntime();
    SimOptions options = LevelRunOptions("Level04", "Level04.input", 900);
    std::ostringstream out;
    SimRunner runner(out);
    ASSERT_NO_FATAL_FAILURE(StartAndPlayTo(runner, options, 600));
    MyGame& game = *runner.GetGame();
    Orvane::Layer* layer = game.GetCurrentLevel()->GetLayer(0);
    std::vector<Orvane::GameObject*> content;
    layer->GetGameObjects(content);
    ASSERT_GE(content.size(), 2u);
    // The content's own groups stay as they are: the chain starts on an object of none.
    Orvane::GameObject* root = nullptr;
    for (Orvane::GameObject* object : content)
        if (root == nullptr && object->GetMountsCount() == 0 && !object->IsMounted())
            root = object;
    ASSERT_NE(nullptr, root);
    std::vector<Orvane::GameObject*> chain {root};
    while (chain.size() < Orvane::GameObject::kMaxMountGroup) {
        auto* link = new Orvane::Sprite();
        link->SetName(("link" + std::to_string(chain.size())).c_str());
        layer->AddGameObject(link);
        ASSERT_TRUE(chain.back()->Mount(link));
        chain.push_back(link);
    }
    ASSERT_TRUE(runner.Step());
    const Bytes saved = SaveBytes(game);
    ASSERT_TRUE(LoadBytes(game, saved));
    EXPECT_TRUE(saved == SaveBytes(game)) << FirstDifference(saved, SaveBytes(game));

    std::vector<Orvane::GameObject*> found;
    game.GetCurrentLevel()->GetGameObjectsByName(("link" + std::to_string(chain.size() - 1)).c_str(), found);
    ASSERT_EQ(1u, found.size());
    Orvane::GameObject* last = found[0];
    Orvane::GameObject* first = last;
    uint32_t length = 1;
    while (first->GetMountSupport() != nullptr) {
        first = first->GetMountSupport();
        ++length;
    }
    EXPECT_EQ(Orvane::GameObject::kMaxMountGroup, length);
    const float lastX = last->GetPosition().x;
    first->SetPosition(first->GetPosition() + Math::Vector2D(1.0f, 0.0f));
    EXPECT_FLOAT_EQ(lastX + 1.0f, last->GetPosition().x);

    const Bytes running = SaveBytes(game);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadBytes(game, Bytes(running.begin(), running.begin() + static_cast<long>(running.size() / 2))));
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(1, std::count(said.begin(), said.end(), '\n')) << said;
    const Bytes after = SaveBytes(game);
    EXPECT_TRUE(running == after) << FirstDifference(running, after);

    auto* extra = new Orvane::Sprite();
    game.GetCurrentLevel()->GetLayer(0)->AddGameObject(extra);
    game.GetCurrentLevel()->GetGameObjectsByName(("link" + std::to_string(chain.size() - 1)).c_str(), found);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(found[0]->Mount(extra));
    said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(1, std::count(said.begin(), said.end(), '\n')) << said;
    // The level plays on to the run's end.
    while (runner.Step()) {
    }
    EXPECT_EQ(900, runner.GetFrame());
}

} // namespace
