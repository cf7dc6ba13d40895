// Levels: layer and viewport lookups, cleanup, and the stream form.
#include "FrameTestSupport.h"

#include "core/Core_File.h"
#include "engine/scene/Engine_SceneGraph.h"
#include "framework/Orvane_Viewport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace FrameTest;

namespace {

// A fresh named layer that is not yet attached. The caller passes it to AddLayer, or must release
// it.
Orvane::Layer* NamedLayer(const char* name)
{
    auto* layer = new ("LevelTest", __LINE__) Orvane::Layer(0.0f);
    layer->SetName(name);
    return layer;
}

// True when the layer's scene group is a direct child of the game's scene-graph root. The tests
// use it to show that adding a layer attaches it and that cleanup detaches it.
bool InSceneGraph(const Orvane::Layer* layer)
{
    const auto& children = Orvane::GetGame()->GetSceneGraph()->GetChildren();
    return std::any_of(children.begin(), children.end(),
                       [layer](const Core::RefPtr<Engine::Node>& n) { return n.Get() == layer->GetSceneGroup(); });
}

} // namespace

TEST(Level, LookupsAndCleanup)
{
    Core::RefPtr<TestFactory> factory(new ("FrameTest", __LINE__) TestFactory());
    GameHolder<> game(factory.Get());
    // One frame runs first so the game is up before the level is built by hand, outside the
    // factory.
    game->Frame();

    Core::RefPtr<Orvane::Level> level(new ("LevelTest", __LINE__) Orvane::Level());
    Orvane::Layer* first = NamedLayer("layer1");
    // Same name as first: a lookup by name must return the earlier layer.
    Orvane::Layer* twin = NamedLayer("layer1");
    level->AddLayer(first);
    level->AddLayer(twin);
    // A null layer is ignored, so the count stays at 2.
    level->AddLayer(nullptr);
    EXPECT_EQ(level->GetLayersCount(), 2u);
    EXPECT_EQ(twin->GetIndex(), 1u);
    EXPECT_EQ(level->GetLayer(1u), twin);
    // Indices start at 0, so index 2 is past the two layers and gives null.
    EXPECT_EQ(level->GetLayer(2u), nullptr);
    EXPECT_EQ(level->GetLayer(Core::String("layer1")), first);
    EXPECT_EQ(level->GetLayer(Core::String("layer9")), nullptr);
    EXPECT_TRUE(InSceneGraph(first));

    Core::RefPtr<Orvane::Viewport> viewport(new ("LevelTest", __LINE__) Orvane::Viewport(0, 0, 320, 240));
    Core::RefPtr<Orvane::Viewport> other(new ("LevelTest", __LINE__) Orvane::Viewport(0, 0, 10, 10));
    level->AddViewport(viewport.Get());
    // Adding the same viewport twice, adding null and removing one never added all leave one
    // viewport. That one is at index 0, so index 1 is null.
    level->AddViewport(viewport.Get());
    level->AddViewport(nullptr);
    level->RemoveViewport(other.Get());
    EXPECT_EQ(level->GetViewportsCount(), 1u);
    EXPECT_EQ(level->GetViewport(1u), nullptr);

    Core::RefPtr<Orvane::GameObject> object(new ("LevelTest", __LINE__) Orvane::GameObject());
    first->AddGameObject(object.Get());
    // Adding an object only queues it; the update pass makes it live, and only then can
    // FindGameObject find it.
    level->UpdatePass(0.0f);
    EXPECT_EQ(level->FindGameObject(object->GetID()), object.Get());

    level->Cleanup();
    EXPECT_TRUE(object->IsDestroyed());
    EXPECT_EQ(level->GetLayersCount(), 0u);
    EXPECT_EQ(level->GetViewportsCount(), 0u);
    EXPECT_FALSE(InSceneGraph(first) || InSceneGraph(twin));  // a cleaned-up level leaves nothing to draw
    // A second Cleanup on an already cleaned level must leave it cleaned.
    level->Cleanup();
    EXPECT_TRUE(level->IsCleaned());
}

// Save, load, save: the same bytes; the loaded layers are back in the scene graph with
// their indices.
TEST(Level, SaveLoadSaveGivesTheSameBytes)
{
    Core::RefPtr<TestFactory> factory(new ("FrameTest", __LINE__) TestFactory());
    factory->build = [](uint32_t) -> Orvane::Level* {
        auto* level = new ("LevelTest", __LINE__) Orvane::Level();
        level->SetName("Level01");
        level->SetClearColor(0.1f, 0.2f, 0.3f, 1.0f);
        level->SetClearBackBuffer(true);
        Orvane::Layer* hud = NamedLayer("Level01_HUD");
        Orvane::Layer* ground = NamedLayer("layer1");
        level->AddLayer(hud);
        level->AddLayer(ground);
        for (int i = 0; i < 3; ++i) {
            auto* object = new ("LevelTest", __LINE__) Orvane::GameObject();
            object->SetName(i == 0 ? "door" : "guard");
            object->SetPosition(10.0f * static_cast<float>(i), 5.0f);
            ground->AddGameObject(object);
        }
        level->AddViewport(new ("LevelTest", __LINE__) Orvane::Viewport(0, 0, 320, 240));
        return level;
    };
    GameHolder<> game(factory.Get());
    // Two frames: the first builds the level and queues its objects, and the second makes them
    // live, so the saved layer holds all three.
    game->Frame();
    game->Frame();

    Core::MemoryFile first;
    first.WriteObject(game->GetCurrentLevel());
    ASSERT_FALSE(first.Failed());
    const std::size_t size = static_cast<std::size_t>(first.GetSize());
    Core::MemoryFile reader(first.GetData(), size);
    Core::RefPtr<Orvane::Level> copy(dynamic_cast<Orvane::Level*>(reader.ReadObject()));
    ASSERT_FALSE(reader.Failed());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetName(), "Level01");
    ASSERT_EQ(copy->GetLayersCount(), 2u);
    // Layer 1 is "layer1", the ground layer that holds the three objects.
    EXPECT_EQ(copy->GetLayer(1u)->GetIndex(), 1u);
    EXPECT_EQ(copy->GetLayer(1u)->GetGameObjectsCount(), 3u);
    EXPECT_TRUE(InSceneGraph(copy->GetLayer(1u)));
    EXPECT_EQ(copy->GetViewportsCount(), 1u);
    EXPECT_TRUE(copy->GetClearBackBuffer());
    std::vector<Orvane::GameObject*> guards;
    copy->GetGameObjectsByName("guard", guards);
    // Objects 1 and 2 are named "guard"; object 0 is the door.
    EXPECT_EQ(guards.size(), 2u);

    Core::MemoryFile second;
    second.WriteObject(copy.Get());
    ASSERT_EQ(second.GetSize(), first.GetSize());
    EXPECT_TRUE(std::equal(first.GetData(), first.GetData() + size, second.GetData()));
    // Cleanup takes the copy's layers back out of the game's scene graph.
    copy->Cleanup();

    // Cutting at a third of the bytes must leave the reader marked failed.
    Core::MemoryFile cut(first.GetData(), size / 3);
    Core::RefPtr<Core::Object> partial(cut.ReadObject());
    EXPECT_TRUE(cut.Failed());
}
