// Layers: identifiers and the order of passes, deferred additions and removals, the name
// index, static shapes and their display, and the stream form.
#include "FrameTestSupport.h"

#include "collision2d/Collision_Engine.h"
#include "collision2d/Collision_Layer.h"
#include "core/Core_File.h"
#include "framework/Orvane_Circle.h"
#include "framework/Orvane_Line.h"

#include <gtest/gtest.h>

using namespace FrameTest;

namespace {

std::vector<uint32_t>* g_updates = nullptr;

class CountingObject : public Orvane::GameObject {
public:
    void OnStart() override { ++started; }
    void OnEnd() override { ++ended; }
    void Update(float dt) override
    {
        if (g_updates)
            g_updates->push_back(GetID());
        GameObject::Update(dt);
    }
    int started = 0;
    int ended = 0;
};

CountingObject* NewObject(const char* name = "")
{
    auto* object = new ("LayerTest", __LINE__) CountingObject();
    object->SetName(name);
    return object;
}

// A game whose current level has one empty layer, ready after the first frame.
struct OneLayer {
    OneLayer()
    {
        factory->build = [this](uint32_t) -> Orvane::Level* {
            auto* level = new ("LayerTest", __LINE__) Orvane::Level();
            layer = new ("LayerTest", __LINE__) Orvane::Layer(0.0f);
            level->AddLayer(layer);
            return level;
        };
        game.reset(new GameHolder<>(factory.Get()));
        (*game)->Frame();
    }
    void Frame() { (*game)->Frame(); }

    Core::RefPtr<TestFactory> factory{new ("FrameTest", __LINE__) TestFactory()};
    Orvane::Layer* layer = nullptr;
    std::unique_ptr<GameHolder<>> game;
};

} // namespace

// Identifiers come from the counter in creation order; a layer walks its objects in that
// order whatever the order they were added in; an identifier already held in the layer
// (live or queued) is refused.
TEST(Layer, ObjectsRunInIdentifierOrderAndIdentifiersAreNotHeldTwice)
{
    OneLayer world;
    Orvane::GameObject::SetIdentifierCounter(10);
    Core::RefPtr<CountingObject> a(NewObject()), b(NewObject()), c(NewObject());
    EXPECT_EQ(a->GetID(), 10u);
    EXPECT_EQ(b->GetID(), 11u);
    EXPECT_EQ(c->GetID(), 12u);
    EXPECT_TRUE(world.layer->AddGameObject(c.Get()));
    EXPECT_TRUE(world.layer->AddGameObject(a.Get()));
    EXPECT_TRUE(world.layer->AddGameObject(b.Get()));

    // The counter set back: a new object takes an identifier the layer holds (queued here).
    Orvane::GameObject::SetIdentifierCounter(11);
    Core::RefPtr<CountingObject> twin(NewObject());
    EXPECT_EQ(twin->GetID(), 11u);
    EXPECT_FALSE(world.layer->AddGameObject(twin.Get()));
    EXPECT_EQ(twin->GetLayer(), nullptr);

    std::vector<uint32_t> updates;
    g_updates = &updates;
    world.Frame();
    EXPECT_EQ(updates, (std::vector<uint32_t>{10, 11, 12}));
    // Live now: still refused.
    EXPECT_FALSE(world.layer->AddGameObject(twin.Get()));
    updates.clear();
    world.Frame();
    g_updates = nullptr;
    EXPECT_EQ(updates, (std::vector<uint32_t>{10, 11, 12}));
    EXPECT_EQ(world.layer->GetGameObjectsCount(), 3u);

    // Once an object is gone its identifier may be taken again.
    a->Destroy();
    world.Frame();
    Orvane::GameObject::SetIdentifierCounter(10);
    Core::RefPtr<CountingObject> again(NewObject());
    EXPECT_TRUE(world.layer->AddGameObject(again.Get()));
}

// Refusals of AddGameObject and the object's path through the queues: an object added and
// removed in one frame is started, then ended and cleaned up, in the next update.
TEST(Layer, AdditionsAndRemovalsWaitForTheNextUpdate)
{
    OneLayer world;
    Core::RefPtr<CountingObject> object(NewObject("crate"));
    EXPECT_FALSE(world.layer->AddGameObject(nullptr));
    ASSERT_TRUE(world.layer->AddGameObject(object.Get()));
    EXPECT_EQ(object->GetLayer(), world.layer);
    EXPECT_FALSE(world.layer->AddGameObject(object.Get()));  // has a layer already
    EXPECT_EQ(world.layer->GetGameObjectsCount(), 0u);
    std::vector<Orvane::GameObject*> named;
    world.layer->GetGameObjectsByName("crate", named);
    EXPECT_EQ(named.size(), 1u);  // named at queue time

    object->Destroy();
    object->Destroy();
    world.layer->RemoveGameObject(object.Get());
    EXPECT_FALSE(object->IsDestroyed());  // only the request so far
    world.layer->GetGameObjectsByName("crate", named);
    EXPECT_TRUE(named.empty());

    world.Frame();
    EXPECT_EQ(object->started, 1);
    EXPECT_EQ(object->ended, 1);
    EXPECT_TRUE(object->IsDestroyed());
    EXPECT_TRUE(object->IsCleanedUp());
    EXPECT_EQ(object->GetLayer(), nullptr);
    EXPECT_EQ(world.layer->GetGameObjectsCount(), 0u);
    EXPECT_EQ(world.layer->GetSceneGroup()->GetChildren().size(), 0u);

    // Cleaned up: refused for good.
    EXPECT_FALSE(world.layer->AddGameObject(object.Get()));
}

// Hundreds of objects under one name: removing and renaming keep each name's list in
// insertion order.
TEST(Layer, NameIndexKeepsInsertionOrder)
{
    OneLayer world;
    std::vector<Core::RefPtr<CountingObject>> bees;
    for (int i = 0; i < 600; ++i) {
        bees.emplace_back(NewObject("bee"));
        ASSERT_TRUE(world.layer->AddGameObject(bees.back().Get()));
    }
    world.Frame();
    for (int i = 0; i < 600; i += 2)
        bees[static_cast<std::size_t>(i)]->Destroy();
    bees[1]->SetName("queen");
    world.Frame();

    std::vector<Orvane::GameObject*> named;
    world.layer->GetGameObjectsByName("bee", named);
    ASSERT_EQ(named.size(), 299u);
    for (std::size_t k = 0; k < named.size(); ++k)
        EXPECT_EQ(named[k], bees[3 + 2 * k].Get()) << k;
    world.layer->GetGameObjectsByName("queen", named);
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0], bees[1].Get());
    world.layer->GetGameObjectsByName("drone", named);
    EXPECT_TRUE(named.empty());
    EXPECT_EQ(world.layer->GetGameObjectsCount(), 300u);
}

// Static shapes: collision ids in the order added; the display makes one circle or line
// per shape, and turning it on again makes displays only for new shapes.
TEST(Layer, StaticShapesAndTheirDisplay)
{
    OneLayer world;
    const int32_t s1 = world.layer->AddStaticLineSegment(Math::Vector2D(0, 0), Math::Vector2D(10, 0), 3, 7);
    const int32_t s2 = world.layer->AddStaticLineSegment(Math::Vector2D(0, 5), Math::Vector2D(10, 5), 3, 8);
    const int32_t c1 = world.layer->AddStaticCircle(Math::Vector2D(4, 4), 2.0f, 1, 9);
    EXPECT_EQ(Collision2D::DecodeCollisionId(s1).slot, 1);
    EXPECT_EQ(Collision2D::DecodeCollisionId(s2).slot, 2);
    EXPECT_EQ(Collision2D::DecodeCollisionId(c1).kind, Collision2D::KindStaticCircle);

    world.layer->SetVisibleCollisionData(true);
    world.Frame();
    EXPECT_EQ(world.layer->GetGameObjectsCount(), 3u);
    world.layer->AddStaticCircle(Math::Vector2D(8, 8), 1.0f, 1, 10);
    world.layer->SetVisibleCollisionData(true);
    world.Frame();
    EXPECT_EQ(world.layer->GetGameObjectsCount(), 4u);
    std::vector<Orvane::GameObject*> objects;
    world.layer->GetGameObjects(objects);
    int circles = 0, lines = 0;
    for (Orvane::GameObject* o : objects) {
        circles += dynamic_cast<Orvane::Circle*>(o) != nullptr;
        lines += dynamic_cast<Orvane::Line*>(o) != nullptr;
    }
    EXPECT_EQ(circles, 2);
    EXPECT_EQ(lines, 2);
    // A display destroyed by someone else: turning the display off later is still safe.
    objects[0]->Destroy();
    world.Frame();
    EXPECT_EQ(world.layer->GetGameObjectsCount(), 3u);
    world.layer->SetVisibleCollisionData(false);
    world.Frame();
    EXPECT_EQ(world.layer->GetGameObjectsCount(), 0u);
}

// A layer's stream form: an empty name list saves with count 0, objects come back in the
// identifier map and the scene group; a damaged stream fails.
TEST(Layer, SaveLoadSaveGivesTheSameBytes)
{
    OneLayer world;
    world.layer->SetName("layer1");
    world.layer->SetScale(2.0f, 3.0f);
    Core::RefPtr<Orvane::GameObject> a(new ("LayerTest", __LINE__) Orvane::GameObject());
    a->SetName("a");
    a->SetPosition(5.0f, 6.0f);
    Core::RefPtr<Orvane::GameObject> b(new ("LayerTest", __LINE__) Orvane::GameObject());
    b->SetName("b");
    world.layer->AddGameObject(a.Get());
    world.layer->AddGameObject(b.Get());
    world.Frame();
    b->Destroy();  // its name list stays, empty

    Core::MemoryFile first;
    first.WriteObject(world.layer);
    ASSERT_FALSE(first.Failed());
    const std::size_t size = static_cast<std::size_t>(first.GetSize());
    Core::MemoryFile reader(first.GetData(), size);
    Core::RefPtr<Orvane::Layer> copy(dynamic_cast<Orvane::Layer*>(reader.ReadObject()));
    ASSERT_FALSE(reader.Failed());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetName(), "layer1");
    EXPECT_EQ(copy->GetGameObjectsCount(), 2u);
    EXPECT_EQ(copy->GetPendingRemovalsCount(), 1u);
    EXPECT_EQ(copy->GetSceneGroup()->GetChildren().size(), 2u);
    Core::MemoryFile second;
    second.WriteObject(copy.Get());
    ASSERT_EQ(second.GetSize(), first.GetSize());
    EXPECT_TRUE(std::equal(first.GetData(), first.GetData() + size, second.GetData()));
    copy->CleanupObjects();

    // Cut short anywhere: the stream fails.
    for (std::size_t cut : {std::size_t(10), size / 2, size - 1}) {
        Core::MemoryFile shortFile(first.GetData(), cut);
        Core::RefPtr<Core::Object> partial(shortFile.ReadObject());
        EXPECT_TRUE(shortFile.Failed()) << cut;
    }
}
