// The frame: its passes in their order, the first frame that only builds, and level
// requests served at the start of the next frame.
#include "FrameTestSupport.h"

#include "collision2d/Collision_Results.h"
#include "engine/scene/Engine_TransformationGroup.h"
#include "physics2d/Physics_PhysicsEngine.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace FrameTest;

namespace {

Trace* g_trace = nullptr;

void Note(const std::string& entry)
{
    if (g_trace)
        g_trace->push_back(entry);
}

class TraceObject : public Orvane::GameObject {
public:
    void OnStart() override { Note("object OnStart"); }
    void OnEnd() override { Note("object OnEnd"); }
    void Update(float dt) override
    {
        Note("object Update");
        GameObject::Update(dt);
    }
    void PreUpdate(float) override { Note("object PreUpdate"); }
    void PrePhysicsUpdate(float) override
    {
        Note("object PrePhysicsUpdate");
        // A new depth each frame: only the transform pass puts it into the node's matrix.
        SetZOrder(GetZOrder() + 1.0f);
    }
};

class TraceLayer : public Orvane::Layer {
public:
    explicit TraceLayer(float z) : Layer(z) {}
    void Update(float) override { Note("layer Update"); }
};

class TraceLevel : public Orvane::Level {
public:
    explicit TraceLevel(uint32_t index) : m_index(std::to_string(index)) {}
    void OnStart() override { Note("level " + m_index + " OnStart"); }
    void OnEnd() override { Note("level " + m_index + " OnEnd"); }
    void Update(float) override { Note("level Update"); }

private:
    std::string m_index;
};

class TraceGame : public Orvane::Game {
public:
    using Game::Game;
    void OnStart() override { Note("game OnStart"); }
    void Update(float) override
    {
        Note("game Update");
        if (onUpdate)
            onUpdate(*this);
    }
    void PostCollisionUpdate(float) override
    {
        Note("game PostCollisionUpdate");
        if (watched != nullptr && watched->ObjectInCollision())
            Note("collision results present");
    }
    bool OnCollisionContact(Orvane::GameObject* object, Orvane::GameObject* other, float* a, float* b) override
    {
        Note("contact hook");
        return Game::OnCollisionContact(object, other, a, b);
    }

    std::function<void(TraceGame&)> onUpdate;
    Orvane::GameObject* watched = nullptr;
};

int TracePose(Physics2D::RigidBody* body, void* owner)
{
    Note("physics pose");
    return Orvane::GameObject::OnRigidBodyPose(body, owner);
}

int TraceOldPose(Physics2D::RigidBody* body, void* owner)
{
    Note("physics old pose");
    return Orvane::GameObject::OnRigidBodyOldPose(body, owner);
}

// The scene-graph update sees whether this frame's depth is in the node's matrix already.
Orvane::GameObject* g_sceneObject = nullptr;
void TraceSceneUpdate(Core::RefPtr<Engine::Node> node, float)
{
    auto* group = static_cast<Engine::TransformationGroup*>(node.Get());
    const bool current = g_sceneObject != nullptr && group->GetMatrix().m[14] == g_sceneObject->GetZOrder();
    Note(current ? "scene update (matrix current)" : "scene update (matrix stale)");
}

struct TraceScope {
    explicit TraceScope(Trace& trace) { g_trace = &trace; }
    ~TraceScope()
    {
        g_trace = nullptr;
        g_sceneObject = nullptr;
    }
};

// The entries of the frame that starts at marker `frame`.
Trace FrameEntries(const Trace& trace, int frame)
{
    const std::string start = "--- frame " + std::to_string(frame);
    const std::string next = "--- frame " + std::to_string(frame + 1);
    auto b = std::find(trace.begin(), trace.end(), start);
    auto e = std::find(trace.begin(), trace.end(), next);
    if (b == trace.end())
        return {};
    return Trace(b + 1, e);
}

} // namespace

// One object with a collision proxy and a rigid body falls onto a static segment. In the
// frame where it first touches, every pass shows up once, in the frame's order.
TEST(Frame, PassesRunInTheirOrder)
{
    Trace trace;
    TraceScope scope(trace);
    Core::RefPtr<TestFactory> factory(new ("FrameTest", __LINE__) TestFactory());
    factory->trace = &trace;
    TraceObject* object = nullptr;
    factory->build = [&](uint32_t index) -> Orvane::Level* {
        auto* level = new ("FrameTest", __LINE__) TraceLevel(index);
        auto* layer = new ("FrameTest", __LINE__) TraceLayer(0.0f);
        level->AddLayer(layer);
        layer->SetCollisionProperties(Math::Vector2D(-200.0f, -200.0f), 400, 400, 100);
        layer->AddStaticLineSegment(Math::Vector2D(-100.0f, 0.0f), Math::Vector2D(100.0f, 0.0f), 0, 5);
        Orvane::GetGame()->AddCollisionAssets(CircleActor(10.0f));
        object = new ("FrameTest", __LINE__) TraceObject();
        object->SetPosition(0.0f, 14.0f);
        object->AttachCollisionObject(CircleProxy(Orvane::GetGame()->GetCollisionAsset(0)), layer->GetCollisionId());
        object->AddPhysicalProperties(UnitMass(), Physics2D::IntegratorEuler);
        layer->AddGameObject(object);
        return level;
    };
    GameHolder<TraceGame> game(factory.Get());

    game->Frame();   // builds the level; no frame runs
    ASSERT_NE(object, nullptr);
    game->watched = object;
    g_sceneObject = object;
    Physics2D::RigidBody* body = game->GetPhysicsEngine()->GetRigidBody(static_cast<int>(object->GetPhysicsId()));
    ASSERT_NE(body, nullptr);
    body->SetPoseCallback(&TracePose);
    body->SetOldPoseCallback(&TraceOldPose);
    body->SetVelocity(Math::Vector2D(0.0f, -120.0f));
    object->GetSceneNode()->SetUpdateCallback(&TraceSceneUpdate);

    const Trace firstFrame = trace;
    EXPECT_EQ(firstFrame, (Trace{"build level 0", "game OnStart", "level 0 OnStart"}));

    int contactFrame = -1;
    for (int frame = 1; frame <= 20 && contactFrame < 0; ++frame) {
        trace.push_back("--- frame " + std::to_string(frame));
        game->Frame();
        const Trace entries = FrameEntries(trace, frame);
        if (std::find(entries.begin(), entries.end(), "contact hook") != entries.end())
            contactFrame = frame;
    }
    ASSERT_GT(contactFrame, 1) << "the falling circle never touched the segment";

    const Trace expected = {
        "game Update",
        "level Update",                       // level pass 1: the level's hook,
        "layer Update",                       //   the layer's hook,
        "object Update",                      //   every object's update
        "object PreUpdate",                   // level pass 2
        "object PrePhysicsUpdate",            // level pass 3
        "physics pose",                       // physics update
        "game PostCollisionUpdate",           // after the collision update ...
        "collision results present",          // ... which found the touch
        "contact hook",                       // physics post-collision: contacts from results
        "physics old pose",                   // its position pass
        "scene update (matrix current)",      // transform pass before the scene graph's update
    };
    EXPECT_EQ(FrameEntries(trace, contactFrame), expected);
    // The first frame after the build starts the queued object before its first update.
    const Trace first = FrameEntries(trace, 1);
    ASSERT_GE(first.size(), 4u);
    EXPECT_EQ((Trace(first.begin(), first.begin() + 4)),
              (Trace{"game Update", "level Update", "object OnStart", "layer Update"}));
}

// A request made in the game's Update takes effect at the start of the next frame, before
// input and hooks: the old level is ended and the new one built and started; two requests
// in one frame: the last wins; an index past the last level is ignored.
TEST(Frame, LevelRequestTakesEffectAtTheNextFrameStart)
{
    Trace trace;
    TraceScope scope(trace);
    Core::RefPtr<TestFactory> factory(new ("FrameTest", __LINE__) TestFactory());
    factory->count = 4;
    factory->trace = &trace;
    factory->build = [](uint32_t index) -> Orvane::Level* {
        auto* level = new ("FrameTest", __LINE__) TraceLevel(index);
        auto* layer = new ("FrameTest", __LINE__) TraceLayer(0.0f);
        level->AddLayer(layer);
        layer->AddGameObject(new ("FrameTest", __LINE__) TraceObject());
        return level;
    };
    GameHolder<TraceGame> game(factory.Get());
    game->Frame();
    game->Frame();
    game->onUpdate = [](TraceGame& g) {
        g.GoToLevel(Core::String("L1"));
        g.GoToLevel(2u);
        g.GoToLevel(4u);          // not a level: ignored
        g.onUpdate = nullptr;
    };
    trace.clear();
    game->Frame();                // the request is made here ...
    EXPECT_EQ(game->GetCurrentLevelIndex(), 0u);
    EXPECT_TRUE(game->IsLevelChangePending());
    const std::size_t requestFrame = trace.size();
    game->Frame();                // ... and served here, first thing
    EXPECT_EQ(game->GetCurrentLevelIndex(), 2u);
    EXPECT_FALSE(game->IsLevelChangePending());

    const Trace served(trace.begin() + static_cast<std::ptrdiff_t>(requestFrame), trace.end());
    const Trace expected = {
        "object OnEnd",           // the old level's objects end,
        "level 0 OnEnd",          // then the level,
        "factory reset",
        "build level 2",
        "level 2 OnStart",
        "game Update",            // then the frame goes on with the new level
        "level Update",
        "object OnStart",
        "layer Update",
        "object Update",
        "object PreUpdate",
        "object PrePhysicsUpdate",
        "game PostCollisionUpdate",
    };
    EXPECT_EQ(served, expected);
    // The new level's identifiers start again at 0.
    std::vector<Orvane::GameObject*> objects;
    game->GetCurrentLevel()->GetGameObjects(objects);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]->GetID(), 0u);
}

// Navigation requests, each checked against the level count.
TEST(Frame, NavigationRequestsStayInsideTheLevelCount)
{
    Core::RefPtr<TestFactory> factory(new ("FrameTest", __LINE__) TestFactory());
    factory->count = 3;
    GameHolder<> game(factory.Get(), 1000.0 / 60.0, 2);
    game->Frame();
    ASSERT_EQ(game->GetCurrentLevelIndex(), 2u);
    struct Case {
        const char* what;
        std::function<void(Orvane::Game&)> request;
        bool pending;
        uint32_t index;
    };
    const Case cases[] = {
        {"next on the last level", [](Orvane::Game& g) { g.GoToNextLevel(); }, false, 0},
        {"previous", [](Orvane::Game& g) { g.GoToPreviousLevel(); }, true, 1},
        {"first", [](Orvane::Game& g) { g.GoToFirstLevel(); }, true, 0},
        {"last", [](Orvane::Game& g) { g.GoToLastLevel(); }, true, 2},
        {"starting", [](Orvane::Game& g) { g.GoToStartingLevel(); }, true, 2},
        {"restart", [](Orvane::Game& g) { g.RestartLevel(); }, true, 2},
        {"unknown name", [](Orvane::Game& g) { g.GoToLevel(Core::String("L9")); }, false, 0},
        {"index equal to the count", [](Orvane::Game& g) { g.GoToLevel(3u); }, false, 0},
    };
    for (const Case& c : cases) {
        game->Frame();  // serves anything left pending by the previous case
        ASSERT_FALSE(game->IsLevelChangePending()) << c.what;
        c.request(*game.game);
        EXPECT_EQ(game->IsLevelChangePending(), c.pending) << c.what;
        if (c.pending) {
            EXPECT_EQ(game->GetPendingLevelIndex(), c.index) << c.what;
        }
        game->Frame();
        if (c.pending) {
            EXPECT_EQ(game->GetCurrentLevelIndex(), c.index) << c.what;
        }
        game->GoToLevel(2u);
        game->Frame();
    }
}

TEST(Frame, StartIndexNotBelowTheCountStartsAtLevelZero)
{
    Core::RefPtr<TestFactory> factory(new ("FrameTest", __LINE__) TestFactory());
    factory->count = 3;
    GameHolder<> game(factory.Get(), 1000.0 / 60.0, 3);
    game->Frame();
    EXPECT_EQ(game->GetStartLevelIndex(), 0u);
    EXPECT_EQ(game->GetCurrentLevelIndex(), 0u);
}

// The fixed-step clock: the first frame builds and runs nothing; every later frame runs
// with exactly the step.
TEST(Frame, FixedStepClockGivesEveryFrameTheStep)
{
    Core::RefPtr<TestFactory> factory(new ("FrameTest", __LINE__) TestFactory());
    GameHolder<> game(factory.Get(), 250.0);
    game->Frame();
    EXPECT_EQ(game->GetElapsedTime(), 250.0);
    for (int i = 0; i < 3; ++i) {
        game->Frame();
        EXPECT_EQ(game->GetElapsedTime(), 250.0);
    }
}

// The master volume is clamped to 0..10 before it reaches the sound engine.
TEST(Frame, MasterVolumeIsClamped)
{
    Core::RefPtr<TestFactory> factory(new ("FrameTest", __LINE__) TestFactory());
    GameHolder<> game(factory.Get());
    const std::pair<float, float> cases[] = {{12.0f, 10.0f}, {-1.0f, 0.0f}, {0.5f, 0.5f}, {10.0f, 10.0f}};
    for (const auto& c : cases) {
        game->SetMasterVolume(c.first);
        EXPECT_EQ(game->GetMasterVolume(), c.second) << c.first;
    }
}
