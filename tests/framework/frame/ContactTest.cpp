// Contacts from collision results: one physics contact per contact point, each asked of
// the game's hook, the one-way rule, and a contact made by the frame itself.
#include "FrameTestSupport.h"

#include "collision2d/Collision_Results.h"
#include "physics2d/Physics_PhysicsEngine.h"

#include <gtest/gtest.h>

using namespace FrameTest;

namespace {

struct HookCall {
    Orvane::GameObject* object;
    Orvane::GameObject* other;
    bool oneWayAtEntry;
};

// Per call: the coefficients to write, whether to make the contact one-way, the answer.
struct HookAnswer {
    float a;
    float b;
    bool oneWay;
    bool make;
};

class ContactGame : public Orvane::Game {
public:
    using Game::Game;
    bool OnCollisionContact(Orvane::GameObject* object, Orvane::GameObject* other, float* a, float* b) override
    {
        calls.push_back(HookCall{object, other, GetOneWayCollision()});
        Game::OnCollisionContact(object, other, a, b);
        const std::size_t i = calls.size() - 1;
        if (i < answers.size()) {
            *a = answers[i].a;
            *b = answers[i].b;
            if (answers[i].oneWay)
                SetOneWayCollision(true);
            return answers[i].make;
        }
        if (restitution >= 0.0f)
            *a = restitution;
        return true;
    }
    float restitution = -1.0f;
    std::vector<HookCall> calls;
    std::vector<HookAnswer> answers;
};

void FillShape(Collision2D::SHAPE_C& record, int points, float x, float depth)
{
    record.numberOfIntersectedPoints = points;
    record.penetrationDistance = depth;
    record.contactPosition = Math::Vector2D(x, -x);
    for (int j = 0; j < points; ++j) {
        record.contactPoint[j] = Math::Vector2D(x + static_cast<float>(j), 1.0f);
        record.normal[j] = Math::Vector2D(0.0f, 1.0f);
    }
}

} // namespace

// Object A touches B (one circle record of two points) and static shapes (a circle record
// of two points, a segment record of one). Each point asks the hook once and, when it
// answers yes, makes one contact with the hook's coefficients; a one-way answer binds that
// contact to the static body; the flag is cleared before the next point.
TEST(Contacts, OnePerContactPointAndTheOneWayRule)
{
    Orvane::GameObject *a = nullptr, *b = nullptr, *bodyOnly = nullptr;
    Core::RefPtr<TestFactory> factory(new ("FrameTest", __LINE__) TestFactory());
    factory->build = [&](uint32_t) -> Orvane::Level* {
        auto* level = new ("ContactTest", __LINE__) Orvane::Level();
        auto* layer = new ("ContactTest", __LINE__) Orvane::Layer(0.0f);
        level->AddLayer(layer);
        Orvane::GetGame()->AddCollisionAssets(CircleActor(5.0f));
        Collision2D::CollisionActor* actor = Orvane::GetGame()->GetCollisionAsset(0);
        a = new ("ContactTest", __LINE__) Orvane::GameObject();
        b = new ("ContactTest", __LINE__) Orvane::GameObject();
        bodyOnly = new ("ContactTest", __LINE__) Orvane::GameObject();
        a->SetPosition(10.0f, 10.0f);
        b->SetPosition(40.0f, 10.0f);
        for (Orvane::GameObject* o : {a, b}) {
            o->AttachCollisionObject(CircleProxy(actor), layer->GetCollisionId());
            o->AddPhysicalProperties(UnitMass(), Physics2D::IntegratorEuler);
            layer->AddGameObject(o);
        }
        bodyOnly->AddPhysicalProperties(UnitMass(), Physics2D::IntegratorEuler);
        layer->AddGameObject(bodyOnly);
        return level;
    };
    GameHolder<ContactGame> game(factory.Get());
    game->Frame();
    Physics2D::PhysicsEngine* physics = game->GetPhysicsEngine();
    ASSERT_EQ(physics->GetContactListUpdate(), &Orvane::Game::OnContactList);
    ASSERT_EQ(physics->GetContactListUpdateData(), static_cast<void*>(game.game.Get()));

    Collision2D::CollisionResults* mine = a->GetCollisionResults();
    Collision2D::CollisionResults* theirs = b->GetCollisionResults();
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(theirs, nullptr);
    mine->Reset();
    theirs->Reset();
    {
        Collision2D::DGEO_C& g = mine->PendingGeometryResult();
        g.id = static_cast<Collision2D::CollisionId>(b->GetCollisionId());
        g.partnerOwner = b->AsOwner();
        g.contactPosition = Math::Vector2D(11.0f, 12.0f);
        FillShape(g.WorkingCircle(), 2, 20.0f, 0.5f);
        g.CommitCircleResult();
        mine->CommitGeometryResult();
    }
    {
        // B's own record of A: its contact position is the reference point of A's contacts.
        Collision2D::DGEO_C& g = theirs->PendingGeometryResult();
        g.id = static_cast<Collision2D::CollisionId>(a->GetCollisionId());
        g.partnerOwner = a->AsOwner();
        g.contactPosition = Math::Vector2D(77.0f, 88.0f);
        theirs->CommitGeometryResult();
    }
    FillShape(mine->PendingCircleResult(), 2, 30.0f, 0.75f);
    mine->CommitCircleResult();
    FillShape(mine->PendingLineSegmentResult(), 1, 50.0f, 0.25f);
    mine->CommitLineSegmentResult();

    game->answers = {
        {0.9f, 0.1f, false, true},   // A-B point 0: own coefficients
        {0.3f, 0.5f, true, true},    // A-B point 1: one-way
        {0.3f, 0.5f, false, true},   // segment point 0 (static shapes: segments, then circles)
        {0.3f, 0.5f, false, false},  // circle point 0: refused
        {0.2f, 0.4f, false, true},   // circle point 1
    };
    Orvane::Game::OnContactList(physics, game.game.Get());

    struct CallRow {
        Orvane::GameObject* other;
        bool oneWayAtEntry;
    };
    const CallRow expectedCalls[] = {{b, false}, {b, false}, {nullptr, false}, {nullptr, false}, {nullptr, false}};
    ASSERT_EQ(game->calls.size(), 5u);  // nothing for B (no points) or the body without a proxy
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(game->calls[i].object, a) << i;
        EXPECT_EQ(game->calls[i].other, expectedCalls[i].other) << i;
        EXPECT_EQ(game->calls[i].oneWayAtEntry, expectedCalls[i].oneWayAtEntry) << i;
    }

    Physics2D::RigidBody* bodyA = physics->GetRigidBody(static_cast<int>(a->GetPhysicsId()));
    Physics2D::RigidBody* bodyB = physics->GetRigidBody(static_cast<int>(b->GetPhysicsId()));
    Physics2D::RigidBody* fixed = physics->GetStaticBody();
    struct ContactRow {
        Physics2D::RigidBody* second;
        float pointX;
        float depth;
        float a;
        float b;
        Math::Vector2D reference1;
        Math::Vector2D reference2;
    };
    const Math::Vector2D zero(0.0f, 0.0f);
    const ContactRow expected[] = {
        {bodyB, 20.0f, 0.5f, 0.9f, 0.1f, Math::Vector2D(11.0f, 12.0f), Math::Vector2D(77.0f, 88.0f)},
        {fixed, 21.0f, 0.5f, 0.3f, 0.5f, Math::Vector2D(11.0f, 12.0f), zero},
        {fixed, 50.0f, 0.25f, 0.3f, 0.5f, Math::Vector2D(50.0f, -50.0f), zero},
        {fixed, 31.0f, 0.75f, 0.2f, 0.4f, Math::Vector2D(30.0f, -30.0f), zero},
    };
    const auto& contacts = physics->GetContacts();
    ASSERT_EQ(contacts.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const Physics2D::Contact& c = *contacts[i];
        EXPECT_EQ(c.GetBody1(), bodyA) << i;
        EXPECT_EQ(c.GetBody2(), expected[i].second) << i;
        EXPECT_EQ(c.GetContactPoint().x, expected[i].pointX) << i;
        EXPECT_EQ(c.GetDepth(), expected[i].depth) << i;
        EXPECT_EQ(c.GetRestitution(), expected[i].a) << i;
        EXPECT_EQ(c.GetFriction(), expected[i].b) << i;
        EXPECT_EQ(c.GetReferencePoint1(), expected[i].reference1) << i;
        EXPECT_EQ(c.GetReferencePoint2(), expected[i].reference2) << i;
    }
}

// Through the frame: a circle falling onto a static segment gets contacts from the
// collision results and comes to rest on the segment instead of passing through it.
TEST(Contacts, FallingCircleRestsOnAStaticSegment)
{
    Orvane::GameObject* ball = nullptr;
    Core::RefPtr<TestFactory> factory(new ("FrameTest", __LINE__) TestFactory());
    factory->build = [&](uint32_t) -> Orvane::Level* {
        auto* level = new ("ContactTest", __LINE__) Orvane::Level();
        auto* layer = new ("ContactTest", __LINE__) Orvane::Layer(0.0f);
        level->AddLayer(layer);
        layer->SetCollisionProperties(Math::Vector2D(-200.0f, -200.0f), 400, 400, 100);
        layer->AddStaticLineSegment(Math::Vector2D(-100.0f, 0.0f), Math::Vector2D(100.0f, 0.0f), 0, 1);
        Orvane::GetGame()->AddCollisionAssets(CircleActor(10.0f));
        ball = new ("ContactTest", __LINE__) Orvane::GameObject();
        ball->SetPosition(0.0f, 40.0f);
        ball->AttachCollisionObject(CircleProxy(Orvane::GetGame()->GetCollisionAsset(0)), layer->GetCollisionId());
        ball->AddPhysicalProperties(UnitMass(), Physics2D::IntegratorEuler);
        layer->AddGameObject(ball);
        return level;
    };
    GameHolder<ContactGame> game(factory.Get());
    game->restitution = 0.0f;
    game->Frame();
    Physics2D::PhysicsEngine* physics = game->GetPhysicsEngine();
    physics->SetRigidBodyVelocity(static_cast<int>(ball->GetPhysicsId()), Math::Vector2D(0.0f, -300.0f));
    for (int frame = 0; frame < 120; ++frame)
        game->Frame();
    EXPECT_FALSE(game->calls.empty());
    for (const HookCall& call : game->calls)
        EXPECT_EQ(call.other, nullptr);
    EXPECT_GT(ball->GetPositionY(), 5.0f);   // above the segment (radius 10)
    EXPECT_LT(ball->GetPositionY(), 15.0f);  // and it did come down to it
    EXPECT_LT(ball->GetSpeed(), 30.0f);      // and stopped there
}
