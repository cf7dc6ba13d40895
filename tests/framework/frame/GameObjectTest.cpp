// The game object: life time, mounts, the transform, copies and its links to the
// collision and physics engines.
#include "FrameTestSupport.h"

#include "collision2d/Collision_Results.h"
#include "physics2d/Physics_PhysicsEngine.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace FrameTest;

namespace {

class AgingObject : public Orvane::GameObject {
public:
    void Update(float dt) override
    {
        ++updates;
        GameObject::Update(dt);
    }
    void Destroy() override
    {
        if (destroyedAtUpdate == 0)
            destroyedAtUpdate = updates;
        GameObject::Destroy();
    }
    void SyncRenderState(float) override { lastSyncedUpdate = updates; }

    int updates = 0;
    int destroyedAtUpdate = 0;
    int lastSyncedUpdate = 0;
};

// A level with one layer holding the objects `fill` makes.
struct World {
    explicit World(double stepMs, std::function<void(Orvane::Layer&)> fill)
    {
        factory->build = [this, fill](uint32_t) -> Orvane::Level* {
            auto* level = new ("GameObjectTest", __LINE__) Orvane::Level();
            layer = new ("GameObjectTest", __LINE__) Orvane::Layer(0.0f);
            level->AddLayer(layer);
            layer->SetCollisionProperties(Math::Vector2D(-500.0f, -500.0f), 1000, 1000, 100);
            if (fill)
                fill(*layer);
            return level;
        };
        game.reset(new GameHolder<>(factory.Get(), stepMs));
        (*game)->Frame();
    }
    void Frame() { (*game)->Frame(); }

    Core::RefPtr<TestFactory> factory{new ("FrameTest", __LINE__) TestFactory()};
    Orvane::Layer* layer = nullptr;
    std::unique_ptr<GameHolder<>> game;
};

::testing::AssertionResult Near(const Math::Vector2D& actual, float x, float y, float tolerance = 1e-3f)
{
    if (std::fabs(actual.x - x) <= tolerance && std::fabs(actual.y - y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") is not (" << x << ", " << y << ")";
}

} // namespace

// The object is destroyed in the update whose age first passes the life time (age equal to
// the life time is not over); that update neither runs the script nor syncs the render
// state; a life time of 0 or below never ends.
TEST(GameObject, LifeTimeEndsAtTheRightAge)
{
    struct Case {
        float lifeTime;
        double stepMs;
        int destroyedAtUpdate;  // 0: never within the frames run
    };
    const Case cases[] = {
        {2.0f, 1000.0, 3},    // ages 1, 2 (not over), 3 (over)
        {0.5f, 1000.0, 1},
        {1.0f, 250.0, 5},     // 0.25 .. 1.0 are not over, 1.25 is
        {0.0f, 1000.0, 0},
        {-1.0f, 1000.0, 0},
    };
    for (const Case& c : cases) {
        AgingObject* object = nullptr;
        World world(c.stepMs, [&](Orvane::Layer& layer) {
            object = new ("GameObjectTest", __LINE__) AgingObject();
            object->SetLifeTime(c.lifeTime);
            layer.AddGameObject(object);
        });
        Core::RefPtr<AgingObject> hold(object);
        for (int frame = 0; frame < 8; ++frame)
            world.Frame();
        EXPECT_EQ(object->destroyedAtUpdate, c.destroyedAtUpdate) << "life time " << c.lifeTime;
        if (c.destroyedAtUpdate != 0) {
            EXPECT_EQ(object->lastSyncedUpdate, c.destroyedAtUpdate - 1) << "life time " << c.lifeTime;
            EXPECT_TRUE(object->IsDestroyed());
            EXPECT_EQ(object->updates, c.destroyedAtUpdate);  // removed at the next update
        } else {
            EXPECT_FALSE(object->IsDestroyRequested());
            EXPECT_EQ(object->updates, 8);
        }
    }
}

// Turning a parent turns its mounted objects about the parent's position, a chain of
// mounts included; moving it moves them all by the same change; each follower's collision
// proxy and node go along.
TEST(GameObject, MountedObjectsFollowARotatedParent)
{
    Orvane::GameObject *parent = nullptr, *child = nullptr, *grandchild = nullptr;
    World world(1000.0 / 60.0, [&](Orvane::Layer& layer) {
        Orvane::GetGame()->AddCollisionAssets(CircleActor(2.0f));
        parent = new ("GameObjectTest", __LINE__) Orvane::GameObject();
        child = new ("GameObjectTest", __LINE__) Orvane::GameObject();
        grandchild = new ("GameObjectTest", __LINE__) Orvane::GameObject();
        parent->SetPosition(10.0f, 0.0f);
        child->SetPosition(20.0f, 0.0f);
        grandchild->SetPosition(30.0f, 0.0f);
        child->AttachCollisionObject(CircleProxy(Orvane::GetGame()->GetCollisionAsset(0)), layer.GetCollisionId());
        parent->Mount(child);
        child->Mount(grandchild);
        layer.AddGameObject(parent);
        layer.AddGameObject(child);
        layer.AddGameObject(grandchild);
    });
    world.Frame();
    ASSERT_EQ(parent->GetMountsCount(), 1u);
    EXPECT_EQ(child->GetMountSupport(), parent);
    EXPECT_TRUE(grandchild->IsMounted());

    parent->SetRotationAngle(90.0f);
    EXPECT_TRUE(Near(child->GetPosition(), 10.0f, 10.0f));
    EXPECT_TRUE(Near(grandchild->GetPosition(), 10.0f, 20.0f));
    EXPECT_FLOAT_EQ(child->GetRotationAngle(), 90.0f);
    EXPECT_FLOAT_EQ(grandchild->GetRotationAngle(), 90.0f);
    ASSERT_NE(child->GetDynamicObject(), nullptr);
    EXPECT_TRUE(Near(child->GetDynamicObject()->position, 10.0f, 10.0f));
    EXPECT_FLOAT_EQ(child->GetDynamicObject()->orientation, 90.0f);
    const Math::Matrix4& m = grandchild->GetSceneNode()->GetMatrix();
    EXPECT_NEAR(m.m[12], 10.0f, 1e-3f);
    EXPECT_NEAR(m.m[13], 20.0f, 1e-3f);

    parent->SetPosition(15.0f, -5.0f);
    EXPECT_TRUE(Near(child->GetPosition(), 15.0f, 5.0f));
    EXPECT_TRUE(Near(grandchild->GetPosition(), 15.0f, 15.0f));

    // The follower's own setters still move its own followers.
    child->SetRotationAngle(180.0f);  // the grandchild's offset (0, 10) turns to (-10, 0)
    EXPECT_TRUE(Near(grandchild->GetPosition(), 5.0f, 5.0f));
    EXPECT_TRUE(Near(parent->GetPosition(), 15.0f, -5.0f));

    parent->UnMount(child);
    parent->SetPosition(0.0f, 0.0f);
    EXPECT_TRUE(Near(child->GetPosition(), 15.0f, 5.0f));
    EXPECT_FALSE(child->IsMounted());
    parent->UnMount(parent);  // itself: nothing
    parent->Mount(parent);
    EXPECT_EQ(parent->GetMountsCount(), 0u);

    // Cleanup of a mount frees its followers; of a follower, its place in the mount's list.
    child->Destroy();
    world.Frame();
    EXPECT_FALSE(grandchild->IsMounted());
}

// Physics turns the parent through the pose callback; the mounted object keeps its offset,
// turned by the parent's angle, frame after frame.
TEST(GameObject, MountedObjectFollowsAParentTurnedByPhysics)
{
    Orvane::GameObject *parent = nullptr, *child = nullptr;
    World world(1000.0 / 60.0, [&](Orvane::Layer& layer) {
        parent = new ("GameObjectTest", __LINE__) Orvane::GameObject();
        child = new ("GameObjectTest", __LINE__) Orvane::GameObject();
        parent->SetPosition(100.0f, 50.0f);
        child->SetPosition(130.0f, 50.0f);
        parent->Mount(child);
        parent->AddPhysicalProperties(UnitMass(), Physics2D::IntegratorEuler);
        layer.AddGameObject(parent);
        layer.AddGameObject(child);
    });
    Physics2D::PhysicsEngine* physics = Orvane::GetGame()->GetPhysicsEngine();
    ASSERT_TRUE(physics->SetRigidBodyAngularVelocity(static_cast<int>(parent->GetPhysicsId()), 45.0f));
    ASSERT_TRUE(physics->SetRigidBodyVelocity(static_cast<int>(parent->GetPhysicsId()), Math::Vector2D(6.0f, 0.0f)));
    for (int frame = 0; frame < 30; ++frame)
        world.Frame();
    const float a = parent->GetRotationAngle();
    EXPECT_GT(a, 10.0f);  // it did turn
    const float r = a * 0.017453292f;
    const Math::Vector2D p = parent->GetPosition();
    EXPECT_GT(p.x, 101.0f);  // and move
    EXPECT_TRUE(Near(child->GetPosition(), p.x + 30.0f * std::cos(r), p.y + 30.0f * std::sin(r), 2e-3f));
    EXPECT_NEAR(child->GetRotationAngle(), a, 1e-3f);
}

// The matrix: the pose setters rebuild it; SetZOrder alone waits for the transform pass.
TEST(GameObject, ZOrderEntersTheMatrixAtTheTransformPass)
{
    Orvane::GameObject* object = nullptr;
    World world(1000.0 / 60.0, [&](Orvane::Layer& layer) {
        object = new ("GameObjectTest", __LINE__) Orvane::GameObject();
        layer.AddGameObject(object);
    });
    world.Frame();
    object->SetCenter(Math::Vector2D(2.0f, 0.0f));
    object->SetScale(2.0f, 1.0f);
    object->SetPosition(10.0f, 20.0f);
    // A local point p lands at position + R(S p - centre): (3, 0) -> (10, 20) + (6 - 2, 0).
    const Math::Vector4D p = object->GetSceneNode()->GetMatrix().TransformPoint(3.0f, 0.0f, 0.0f);
    EXPECT_NEAR(p.x, 14.0f, 1e-4f);
    EXPECT_NEAR(p.y, 20.0f, 1e-4f);
    object->SetZOrder(7.0f);
    EXPECT_EQ(object->GetSceneNode()->GetMatrix().m[14], 0.0f);
    world.Frame();
    EXPECT_EQ(object->GetSceneNode()->GetMatrix().m[14], 7.0f);
}

// Defaults, direction and a copy of an object in a layer.
TEST(GameObject, DefaultsDirectionAndCopy)
{
    Orvane::GameObject* source = nullptr;
    World world(1000.0 / 60.0, [&](Orvane::Layer& layer) {
        Orvane::GetGame()->AddCollisionAssets(CircleActor(3.0f));
        source = new ("GameObjectTest", __LINE__) Orvane::GameObject();
        source->SetName("guard");
        source->SetPosition(4.0f, 5.0f);
        source->AttachCollisionObject(CircleProxy(Orvane::GetGame()->GetCollisionAsset(0)), layer.GetCollisionId());
        source->AddPhysicalProperties(UnitMass(), Physics2D::IntegratorEuler);
        layer.AddGameObject(source);
    });
    world.Frame();
    EXPECT_EQ(source->GetScaleX(), 1.0f);
    EXPECT_EQ(source->GetOpacity(), 1.0f);
    EXPECT_EQ(source->GetModulationColor()[3], 1.0f);
    EXPECT_EQ(source->GetNetworkTemplateName(), "0");

    source->SetRotationAngle(90.0f);
    EXPECT_NEAR(source->GetDirectionX(), 0.0f, 1e-6f);
    EXPECT_EQ(source->GetDirectionY(), 1.0f);
    source->SetDirection(0.0f, -1.0f);
    EXPECT_FLOAT_EQ(source->GetRotationAngle(), -90.0f);

    Core::RefPtr<Orvane::GameObject> copy(static_cast<Orvane::GameObject*>(source->Clone()));
    EXPECT_EQ(copy->GetLayer(), nullptr);
    EXPECT_EQ(copy->GetMountsCount(), 0u);
    EXPECT_GT(copy->GetID(), source->GetID());
    EXPECT_EQ(copy->GetName(), "guard");
    EXPECT_TRUE(Near(copy->GetPosition(), 4.0f, 5.0f));
    ASSERT_NE(copy->GetCollisionId(), 0u);
    EXPECT_NE(copy->GetCollisionId(), source->GetCollisionId());
    ASSERT_NE(copy->GetDynamicObject(), nullptr);
    EXPECT_EQ(Orvane::GameObject::FromOwner(copy->GetDynamicObject()->GetOwner()), copy.Get());
    ASSERT_NE(copy->GetPhysicsId(), 0u);
    EXPECT_NE(copy->GetPhysicsId(), source->GetPhysicsId());
    // Its links are its own: moving the copy leaves the source's proxy where it was.
    copy->SetPosition(50.0f, 50.0f);
    EXPECT_TRUE(Near(source->GetDynamicObject()->position, 4.0f, 5.0f));

    // A second rigid body is refused; removing the proxy keeps the id but unlinks it.
    EXPECT_FALSE(source->AddPhysicalProperties(UnitMass(), Physics2D::IntegratorEuler));
    const uint32_t id = source->GetCollisionId();
    source->RemoveCollision();
    EXPECT_EQ(source->GetCollisionId(), id);
    EXPECT_EQ(source->GetDynamicObject(), nullptr);
    EXPECT_FALSE(source->ObjectInCollision());
    // The freed slot goes to the next proxy; the old id must not reach it.
    Core::RefPtr<Orvane::GameObject> late(new ("GameObjectTest", __LINE__) Orvane::GameObject());
    late->SetPosition(-7.0f, -7.0f);
    late->AttachCollisionObject(CircleProxy(Orvane::GetGame()->GetCollisionAsset(0)), world.layer->GetCollisionId());
    ASSERT_EQ(late->GetCollisionId(), id);
    source->SetPosition(99.0f, 99.0f);
    source->Destroy();
    world.Frame();
    ASSERT_NE(late->GetDynamicObject(), nullptr);
    EXPECT_TRUE(Near(late->GetDynamicObject()->position, -7.0f, -7.0f));
}

// The queries over a frame's results, on results written by hand: partners found through
// their collision ids, user ids of the partner's shapes and of the object's own shapes,
// tile-map entries through the filters.
TEST(GameObject, QueriesReadTheFramesResults)
{
    Orvane::GameObject *a = nullptr, *b = nullptr;
    World world(1000.0 / 60.0, [&](Orvane::Layer& layer) {
        Orvane::GetGame()->AddCollisionAssets(CircleActor(3.0f));
        a = new ("GameObjectTest", __LINE__) Orvane::GameObject();
        b = new ("GameObjectTest", __LINE__) Orvane::GameObject();
        b->SetName("door");
        for (Orvane::GameObject* o : {a, b}) {
            o->AttachCollisionObject(CircleProxy(Orvane::GetGame()->GetCollisionAsset(0)), layer.GetCollisionId());
            layer.AddGameObject(o);
        }
    });
    Collision2D::CollisionResults* results = a->GetCollisionResults();
    ASSERT_NE(results, nullptr);
    results->Reset();
    EXPECT_FALSE(a->ObjectInCollision());
    EXPECT_EQ(a->GetCollidedSprite(0, true), nullptr);

    const auto bId = static_cast<Collision2D::CollisionId>(b->GetCollisionId());
    Collision2D::BRECT_C& rect = results->PendingRectangleResult();
    rect.id = bId;
    results->CommitRectangleResult();
    Collision2D::DGEO_C& geo = results->PendingGeometryResult();
    geo.id = bId;
    Collision2D::LNS_C& spriteSegment = geo.WorkingLineSegment();
    spriteSegment.userId = 21;
    spriteSegment.numberOfIntersectedPoints = 1;
    spriteSegment.myCircleUserId[0] = 5;
    geo.CommitLineSegmentResult();
    results->CommitGeometryResult();
    Collision2D::CIR_C& staticCircle = results->PendingCircleResult();
    staticCircle.userId = 31;
    staticCircle.numberOfIntersectedPoints = 2;
    staticCircle.myLineSegmentUserId[0] = 7;
    staticCircle.myLineSegmentUserId[1] = 8;
    staticCircle.myLineSegmentUserId[2] = 9;  // past the point count: not a contact
    results->CommitCircleResult();
    Collision2D::TMAP_C& map = results->PendingTileMapResult();
    Collision2D::TMAP_DATA entry;
    for (int i = 0; i < 4; ++i) {
        entry.id = static_cast<uint8_t>(i < 2 ? 3 : 4);
        entry.cellX = i;
        entry.cellY = 1;
        entry.collisionSide = i % 2 ? 2 : 1;
        map.AddNewEntry(entry);
    }
    results->CommitTileMapResult();

    EXPECT_TRUE(a->ObjectInCollision());
    EXPECT_EQ(a->GetNumberOfCollidedSprites(false), 1);
    EXPECT_EQ(a->GetNumberOfCollidedSprites(true), 1);
    EXPECT_EQ(a->GetNumberOfCollidedCircles(), 1);
    EXPECT_EQ(a->GetNumberOfCollidedLineSegments(), 0);
    EXPECT_EQ(a->GetNumberOfCollidedTileMaps(), 1);
    EXPECT_EQ(a->GetCollidedSprite(0, true), b);
    EXPECT_EQ(a->GetCollidedSprite(0, false), b);
    EXPECT_EQ(a->GetCollidedSprite(1, true), nullptr);  // past the count

    struct Query {
        const char* what;
        bool answer;
        bool expected;
    };
    const Query queries[] = {
        {"sprite by name, geometric", a->IsCollidedWithSprite("door", true), true},
        {"sprite by name, rectangles", a->IsCollidedWithSprite("door", false), true},
        {"sprite of another name", a->IsCollidedWithSprite("guard", true), false},
        {"partner sprite's segment", a->IsCollidedWithSpriteLineSegment(21), true},
        {"partner sprite's circle with that id", a->IsCollidedWithSpriteCircle(21), false},
        {"static circle", a->IsCollidedWithCircle(31), true},
        {"static segment", a->IsCollidedWithLineSegment(31), false},
        {"own segment among the points", a->IsMyLineSegmentCollided(8), true},
        {"own segment past the points", a->IsMyLineSegmentCollided(9), false},
        {"own segment with the partner's id", a->IsMyLineSegmentCollided(7, 31), true},
        {"own segment with another partner", a->IsMyLineSegmentCollided(7, 32), false},
        {"own circle in a sprite contact", a->IsMyCircleCollided(5), true},
        {"own circle with the sprite shape's id", a->IsMyCircleCollided(5, 21), true},
    };
    for (const Query& q : queries)
        EXPECT_EQ(q.answer, q.expected) << q.what;

    struct EntryQuery {
        const char* what;
        Orvane::GameObject::TileMapEntryFilter filter;
        int32_t first;
        std::vector<uint8_t> expected;
    };
    Orvane::GameObject::TileMapEntryFilter all;
    Orvane::GameObject::TileMapEntryFilter id3 = all;
    id3.id = 3;
    Orvane::GameObject::TileMapEntryFilter side2 = all;
    side2.collisionSide = 2;
    Orvane::GameObject::TileMapEntryFilter cell2 = all;
    cell2.cellX = 2;
    cell2.cellY = 1;
    const EntryQuery entryQueries[] = {
        {"every filter off", all, 0, {0, 1, 2, 3}},
        {"from entry 2", all, 2, {2, 3}},
        {"tile id 3", id3, 0, {0, 1}},
        {"side 2", side2, 0, {1, 3}},
        {"cell (2, 1)", cell2, 0, {2}},
    };
    for (const EntryQuery& q : entryQueries) {
        std::vector<uint8_t> indices;
        EXPECT_EQ(a->GetTileMapEntries(true, q.filter, 0, q.first, indices), !q.expected.empty()) << q.what;
        EXPECT_EQ(indices, q.expected) << q.what;
    }
    std::vector<uint8_t> none;
    EXPECT_FALSE(a->GetTileMapEntries(true, all, 1, 0, none));  // no such result
    EXPECT_FALSE(a->GetTileMapEntries(false, all, 0, 0, none)); // no static entries
}

namespace {

// Objects mounted in a shape, all at the origin unturned: the root first.
struct Shape {
    const char* what;
    std::vector<Orvane::GameObject*> objects;
    std::vector<Core::RefPtr<Orvane::GameObject>> held;
    Orvane::GameObject* Add()
    {
        held.emplace_back(new ("GameObjectTest", __LINE__) Orvane::GameObject());
        objects.push_back(held.back().Get());
        return objects.back();
    }
};

// A top, two sides each on the top, and a bottom on both sides; the bottom is the next
// diamond's top. One diamond is the plain case; 24 stacked reach the last bottom by 2^24
// ways.
void StackDiamonds(Shape& shape, int diamonds)
{
    Orvane::GameObject* top = shape.Add();
    for (int i = 0; i < diamonds; ++i) {
        Orvane::GameObject* left = shape.Add();
        Orvane::GameObject* right = shape.Add();
        Orvane::GameObject* bottom = shape.Add();
        top->Mount(left);
        top->Mount(right);
        left->Mount(bottom);
        right->Mount(bottom);
        top = bottom;
    }
}

} // namespace

// Every move of the root reaches each object once, whatever number of ways lead to it: the
// translation and the turn each object takes are the root's (a move that reached an object
// twice would show twice the change; the stacked diamonds' bottom would show 2^24 times).
TEST(GameObject, EveryMountedObjectMovesOnceWhateverWaysLeadToIt)
{
    World world(1000.0 / 60.0, nullptr);
    struct Build {
        const char* what;
        int diamonds;
    };
    for (const Build& build : {Build {"one diamond", 1}, Build {"24 stacked diamonds", 24}}) {
        SCOPED_TRACE(build.what);
        Shape shape;
        StackDiamonds(shape, build.diamonds);
        ASSERT_EQ(std::size_t(1 + 3 * build.diamonds), shape.objects.size());
        Orvane::GameObject* root = shape.objects[0];

        root->SetPosition(3.0f, -2.0f);
        for (std::size_t i = 1; i < shape.objects.size(); ++i)
            ASSERT_TRUE(Near(shape.objects[i]->GetPosition(), 3.0f, -2.0f)) << "object " << i;
        root->SetRotationAngle(30.0f);
        for (std::size_t i = 1; i < shape.objects.size(); ++i)
            ASSERT_FLOAT_EQ(30.0f, shape.objects[i]->GetRotationAngle()) << "object " << i;
        // Everything stands on the root's position, so the turn moved nothing.
        EXPECT_TRUE(Near(shape.objects.back()->GetPosition(), 3.0f, -2.0f));
        // A move started below the root reaches what is below it once, and nothing above.
        shape.objects[1]->MoveMounted(Math::Vector2D(0.0f, 0.0f), Math::Vector2D(1.0f, 0.0f), 0.0f);
        EXPECT_TRUE(Near(shape.objects[1]->GetPosition(), 4.0f, -2.0f));
        EXPECT_TRUE(Near(shape.objects[2]->GetPosition(), 3.0f, -2.0f));
        EXPECT_TRUE(Near(shape.objects.back()->GetPosition(), 4.0f, -2.0f));
        EXPECT_TRUE(Near(root->GetPosition(), 3.0f, -2.0f));
    }
}

// Mount makes no loop and no group a saved game could not hold (one line on stderr for each
// refusal, nothing changed); mounting an object again on the same parent lists it once and
// makes that parent its support again.
TEST(GameObject, MountRefusesLoopsAndGroupsPastTheLimit)
{
    World world(1000.0 / 60.0, nullptr);
    const uint32_t limit = Orvane::GameObject::kMaxMountGroup;
    struct Case {
        const char* what;
        std::function<void(Shape&)> build;
        int from, to; // the mount tried last: objects[from]->Mount(objects[to])
        bool taken;
    };
    const auto chain = [](Shape& s, uint32_t length) {
        s.Add();
        for (uint32_t i = 1; i < length; ++i)
            s.objects[i - 1]->Mount(s.Add());
    };
    const Case cases[] = {
        {"a loop of two", [&](Shape& s) { chain(s, 2); }, 1, 0, false},
        {"a loop of five", [&](Shape& s) { chain(s, 5); }, 4, 0, false},
        {"a loop through a diamond", [&](Shape& s) { StackDiamonds(s, 2); }, 6, 1, false},
        {"the same parent again", [&](Shape& s) { chain(s, 3); }, 0, 1, true},
        {"a chain reaching the limit", [&](Shape& s) { chain(s, limit - 1); s.Add(); }, int(limit - 2), int(limit - 1),
         true},
        {"a chain one past the limit", [&](Shape& s) { chain(s, limit); s.Add(); }, int(limit - 1), int(limit), false},
        {"two groups that together pass the limit",
         [&](Shape& s) {
             chain(s, limit / 2);
             Orvane::GameObject* first = s.Add();
             for (uint32_t i = 1; i < limit / 2 + 1; ++i)
                 s.objects[s.objects.size() - 1]->Mount(s.Add());
             (void)first;
         },
         0, int(limit / 2), false},
        // The chain's objects mounted on a second parent each: a tree of the limit's size.
        {"a second parent inside the group", [&](Shape& s) { chain(s, limit); }, 0, int(limit - 1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Shape shape;
        c.build(shape);
        Orvane::GameObject* parent = shape.objects[static_cast<std::size_t>(c.from)];
        Orvane::GameObject* child = shape.objects[static_cast<std::size_t>(c.to)];
        const uint32_t listed = parent->GetMountsCount();
        const bool listedAlready = listed > 0 && parent->GetMount(listed - 1) == child;
        const Orvane::GameObject* support = child->GetMountSupport();
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.taken, parent->Mount(child));
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.taken) {
            EXPECT_EQ("", said);
            EXPECT_EQ(parent, child->GetMountSupport());
            EXPECT_EQ(listedAlready ? listed : listed + 1, parent->GetMountsCount());
            // Whatever way it was mounted, a move reaches the child once.
            shape.objects[0]->SetPosition(1.0f, 0.0f);
            EXPECT_TRUE(Near(child->GetPosition(), 1.0f, 0.0f));
        } else {
            EXPECT_EQ(1, std::count(said.begin(), said.end(), '\n')) << said;
            EXPECT_EQ(listed, parent->GetMountsCount());
            EXPECT_EQ(support, child->GetMountSupport());
        }
    }
}

// An object on two parents: off one, the other stays its support; when it goes, it leaves
// every list; when a parent goes, the other parent becomes its support.
TEST(GameObject, AnObjectOnTwoParentsLeavesEveryListItIsIn)
{
    World world(1000.0 / 60.0, nullptr);
    struct Case {
        const char* what;
        std::function<void(Orvane::GameObject& a, Orvane::GameObject& b, Orvane::GameObject& child)> act;
        uint32_t aLists, bLists;
        int support; // 0 none, 1 a, 2 b
    };
    const Case cases[] = {
        {"off its support", [](auto&, auto& b, auto& child) { b.UnMount(&child); }, 1, 0, 1},
        {"off the other parent", [](auto& a, auto&, auto& child) { a.UnMount(&child); }, 0, 1, 2},
        {"the child cleaned up", [](auto&, auto&, auto& child) { child.Cleanup(); }, 0, 0, 0},
        {"its support cleaned up", [](auto&, auto& b, auto&) { b.Cleanup(); }, 1, 0, 1},
        {"the other parent cleaned up", [](auto& a, auto&, auto&) { a.Cleanup(); }, 0, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Shape shape;
        Orvane::GameObject* a = shape.Add();
        Orvane::GameObject* b = shape.Add();
        Orvane::GameObject* child = shape.Add();
        a->Mount(child);
        b->Mount(child);
        ASSERT_EQ(b, child->GetMountSupport());
        c.act(*a, *b, *child);
        EXPECT_EQ(c.aLists, a->GetMountsCount());
        EXPECT_EQ(c.bLists, b->GetMountsCount());
        Orvane::GameObject* const supports[] = {nullptr, a, b};
        EXPECT_EQ(supports[c.support], child->GetMountSupport());
        // The child freed first: no list keeps it (a parent moved afterwards reads nothing freed).
        shape.held.back().Release();
        a->SetPosition(5.0f, 5.0f);
        b->SetPosition(6.0f, 6.0f);
        EXPECT_EQ(0u, a->GetMountsCount());
        EXPECT_EQ(0u, b->GetMountsCount());
    }
}
