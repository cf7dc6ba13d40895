// The engine: identifiers, binding of joints and contacts, the step, contact persistence,
// the position pass's choice of joints, and whole-scene behaviour with known answers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "PileScene.h"
#include "physics2d/Physics_GravityForce.h"
#include "physics2d/Physics_JointNail.h"
#include "physics2d/Physics_JointSpring.h"
#include "physics2d/Physics_PhysicsEngine.h"

namespace {

using namespace Physics2D;

RigidBody* NewBody(float mass = 1.0f, const Math::Vector2D& at = Math::Vector2D())
{
    // The mass is used for the inertia too, and the centre of mass sits at the local origin.
    RigidBody* body = new RigidBody(MassProperties(mass, mass, Math::Vector2D()), 0, nullptr, nullptr, nullptr);
    body->SetPosition(at);
    return body;
}

Contact* NewContact(float depth = 0.0f)
{
    // Every contact here has normal (0, 1) and the same fixed trailing arguments; only the depth
    // varies.
    return new Contact(Math::Vector2D(), Math::Vector2D(0.0f, 1.0f), Math::Vector2D(), Math::Vector2D(), depth, 0.3f,
                       0.5f, 1);
}

// Lets a test supply the contacts of the next post-collision pass.
struct ContactFeed {
    std::function<void(PhysicsEngine&)> add;
    // A plain function that fits the engine's callback type. The engine hands back the feed as a
    // void pointer, and an empty add does nothing.
    static void Call(PhysicsEngine* engine, void* self)
    {
        ContactFeed* feed = static_cast<ContactFeed*>(self);
        if (feed->add)
            feed->add(*engine);
    }
};

Core::RefPtr<PhysicsEngine> MakeEngine(ContactFeed* feed = nullptr)
{
    Core::RefPtr<PhysicsEngine> engine(new PhysicsEngine());
    if (feed) {
        // Both the callback and its data must be set: Call casts the data back to a ContactFeed.
        engine->SetContactListUpdate(&ContactFeed::Call);
        engine->SetContactListUpdateData(feed);
    }
    return engine;
}

TEST(PhysicsEngine, BodyIdentifiersReuseTheMostRecentlyFreed)
{
    Core::RefPtr<PhysicsEngine> engine = MakeEngine();
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(engine->AddRigidBody(NewBody()), i);
    // A null body is refused and 0 is returned as the failure value.
    EXPECT_EQ(engine->AddRigidBody(nullptr), 0);
    EXPECT_TRUE(engine->RemoveRigidBody(3));
    EXPECT_TRUE(engine->RemoveRigidBody(5));
    EXPECT_EQ(engine->GetRigidBody(3), nullptr);
    for (int bad : {0, -1, 3, 5, 6})
        EXPECT_FALSE(engine->RemoveRigidBody(bad)) << bad;
    // Ids are reused last freed first: 5 was freed after 3, so 5 comes back first, then 3, and
    // only then a new 6.
    EXPECT_EQ(engine->AddRigidBody(NewBody()), 5);
    EXPECT_EQ(engine->AddRigidBody(NewBody()), 3);
    EXPECT_EQ(engine->AddRigidBody(NewBody()), 6);
    // Cloning an unknown id yields 0. Cloning a known id takes the next id, 7.
    EXPECT_EQ(engine->CloneRigidBody(42, nullptr), 0);
    EXPECT_EQ(engine->CloneRigidBody(2, nullptr), 7);
    Math::Vector2D v;
    // The engine accessors report failure for id 0 and for ids never issued.
    EXPECT_FALSE(engine->GetRigidBodyVelocity(0, v));
    EXPECT_FALSE(engine->SetRigidBodyPosition(99, v));
}

TEST(PhysicsEngine, RemovingABodyRepointsItsJointsAndDropsItsContacts)
{
    Core::RefPtr<PhysicsEngine> engine = MakeEngine();
    const int a = engine->AddRigidBody(NewBody(1.0f, Math::Vector2D(0, 0)));
    const int b = engine->AddRigidBody(NewBody(1.0f, Math::Vector2D(3, 0)));
    const int c = engine->AddRigidBody(NewBody(1.0f, Math::Vector2D(6, 0)));
    Core::RefPtr<Joint> ab(engine->AddJoint(a, b, new JointNail()));
    Core::RefPtr<Joint> bc(engine->AddJoint(b, c, new JointNail()));
    engine->AddContact(a, b, NewContact());
    engine->AddContact(a, c, NewContact());
    // Joints that reached b are rebound to the static body rather than removed. Contacts touching
    // b are dropped.
    ASSERT_TRUE(engine->RemoveRigidBody(b));
    EXPECT_EQ(ab->GetBody2(), engine->GetStaticBody());
    EXPECT_EQ(bc->GetBody1(), engine->GetStaticBody());
    EXPECT_EQ(bc->GetBody2(), engine->GetRigidBody(c));
    ASSERT_EQ(engine->GetContacts().size(), 1u);
    EXPECT_EQ(engine->GetContacts()[0]->GetBody2(), engine->GetRigidBody(c));
}

TEST(PhysicsEngine, UnknownIdentifiersBindToTheStaticBody)
{
    Core::RefPtr<PhysicsEngine> engine = MakeEngine();
    const int a = engine->AddRigidBody(NewBody(1.0f, Math::Vector2D(2.0f, 3.0f)));
    Contact* contact = new Contact(Math::Vector2D(), Math::Vector2D(0.0f, 2.0f), Math::Vector2D(2.0f, 3.0f),
                                   Math::Vector2D(7.0f, 7.0f), 0.5f, 0.3f, 0.5f, 0);
    // The unknown second id falls back to the static body, and the contact is still added.
    ASSERT_EQ(engine->AddContact(a, 99, contact), contact);
    EXPECT_EQ(contact->GetBody2(), engine->GetStaticBody());
    // Binding a side to the static body zeroes its reference point and offset, and the normal (0,
    // 2) comes out of length 1 as (0, 1).
    EXPECT_EQ(contact->GetReferencePoint2(), Math::Vector2D(0.0f, 0.0f));
    EXPECT_EQ(contact->GetOffset2(), Math::Vector2D(0.0f, 0.0f));
    EXPECT_EQ(contact->GetNormal(), Math::Vector2D(0.0f, 1.0f));
    Core::RefPtr<Contact> orphan(NewContact());
    // When both sides resolve to the static body, the contact or joint is refused and nullptr is
    // returned, so neither list grows.
    EXPECT_EQ(engine->AddContact(0, 99, orphan.Get()), nullptr);
    Core::RefPtr<Joint> lonely(new JointNail());
    EXPECT_EQ(engine->AddJoint(0, 0, lonely.Get()), nullptr);
    EXPECT_EQ(engine->GetContacts().size(), 1u);
    EXPECT_TRUE(engine->GetJoints().empty());
}

TEST(PhysicsEngine, StepIsLimitedAndNeverNegative)
{
    Core::RefPtr<PhysicsEngine> engine = MakeEngine();
    struct Case { float dt; float step; float inverse; } cases[] = {
        {0.05f, 0.02f, 50.0f}, {0.01f, 0.01f, 100.0f}, {0.0f, 0.0f, 0.0f}, {-0.5f, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        engine->Update(c.dt);
        EXPECT_EQ(engine->GetSimulationStep(), c.step) << c.dt;
        EXPECT_EQ(engine->GetSimulationInverseStep(), c.inverse) << c.dt;
        // PostCollisionUpdate reuses the step worked out by Update, whatever frame time it is
        // given.
        engine->PostCollisionUpdate(c.dt);
        EXPECT_EQ(engine->GetSimulationStep(), c.step) << c.dt;
    }
    engine->SetMaximumSimulationStep(0.0f);
    engine->SetMaximumSimulationStep(-1.0f);
    // Non-positive maximum steps are ignored, and the default 0.02 stays.
    EXPECT_EQ(engine->GetMaximumSimulationStep(), 0.02f);
    engine->SetScale(0.0f);
    // A scale of 0 is ignored, and the default of 1 stays.
    EXPECT_EQ(engine->GetScale(), 1.0f);
}

TEST(PhysicsEngine, NegativeFrameTimeMovesNothing)
{
    Core::RefPtr<PhysicsEngine> engine = MakeEngine();
    RigidBody* body = NewBody();
    body->SetVelocity(Math::Vector2D(3.0f, 4.0f));
    engine->AddRigidBody(body);
    // A negative frame time is clamped to a step of 0, so the body's velocity of (3, 4) moves it
    // nowhere.
    engine->Update(-0.02f);
    EXPECT_EQ(body->GetPosition(), Math::Vector2D(0.0f, 0.0f));
}

// Older contacts are kept when they share the first body as first body or the second
// body as second body with a new contact, never through the static body.
TEST(PhysicsEngine, ContactPersistenceKeepsOlderContactsSharingABody)
{
    ContactFeed feed;
    Core::RefPtr<PhysicsEngine> engine = MakeEngine(&feed);
    int ids[5];
    for (int i = 0; i < 5; ++i)
        ids[i] = engine->AddRigidBody(NewBody(1.0f, Math::Vector2D(10.0f * i, 0.0f)));
    const int A = ids[0], B = ids[1], C = ids[2], D = ids[3], E = ids[4];
    std::vector<Contact*> old;
    feed.add = [&](PhysicsEngine& e) {
        // old[0] to old[6] are (A,B), (C,A), (A,D), (D,B), (C,D), (E,static), (static,E).
        const int pairs[][2] = {{A, B}, {C, A}, {A, D}, {D, B}, {C, D}, {E, 0}, {0, E}};
        for (const auto& p : pairs)
            old.push_back(e.AddContact(p[0], p[1], NewContact()));
    };
    // The first pass has no older contacts to weigh against, so all seven stay.
    engine->PostCollisionUpdate(0.01f);
    ASSERT_EQ(engine->GetContacts().size(), 7u);

    Contact* fresh[2] = {nullptr, nullptr};
    feed.add = [&](PhysicsEngine& e) {
        fresh[0] = e.AddContact(A, B, NewContact());
        fresh[1] = e.AddContact(E, 0, NewContact());   // shares E as first body; static as second
    };
    engine->PostCollisionUpdate(0.01f);
    std::vector<Contact*> now;
    for (const Core::RefPtr<Contact>& c : engine->GetContacts())
        now.push_back(c.Get());
    // New ones first, then the kept ones in the order they were kept: for (A, B) the
    // contacts with A first or B second; for (E, static) the one with E first. (C, A) has
    // A only as its second body and (0, E) only shares the static body: both dropped.
    EXPECT_EQ(now, (std::vector<Contact*>{fresh[0], fresh[1], old[0], old[2], old[3], old[5]}));
}

TEST(PhysicsEngine, ContactPersistenceStopsAt25PerContactAnd500InAll)
{
    ContactFeed feed;
    Core::RefPtr<PhysicsEngine> engine = MakeEngine(&feed);
    std::vector<int> firsts;
    for (int i = 0; i < 23; ++i)
        firsts.push_back(engine->AddRigidBody(NewBody(1.0f, Math::Vector2D(10.0f * i, 0.0f))));
    // Old contacts: 30 on each first body except the 20th, which has 24.
    feed.add = [&](PhysicsEngine& e) {
        for (size_t i = 0; i < firsts.size(); ++i) {
            // Index 19 is the 20th first body: 19 x 30 + 24 older contacts, of which at most 25
            // per body can be kept.
            const int count = i == 19 ? 24 : 30;
            for (int k = 0; k < count; ++k)
                e.AddContact(firsts[i], 0, NewContact());
        }
    };
    engine->PostCollisionUpdate(0.01f);
    // One new contact per first body: 19 x 25 + 24 = 499 kept, so the 21st new contact is
    // still examined and takes the total to 524; the 22nd and 23rd keep nothing.
    feed.add = [&](PhysicsEngine& e) {
        for (int id : firsts)
            e.AddContact(id, 0, NewContact());
    };
    engine->PostCollisionUpdate(0.01f);
    // The 23 new contacts plus the 524 kept: 499 after twenty bodies, and 25 more from the 21st.
    EXPECT_EQ(engine->GetContacts().size(), 23u + 524u);
    size_t keptOnLast = 0;
    for (const Core::RefPtr<Contact>& c : engine->GetContacts())
        keptOnLast += c->GetBody1() == engine->GetRigidBody(firsts[22]) ? 1 : 0;
    EXPECT_EQ(keptOnLast, 1u);   // only its new contact
}

TEST(PhysicsEngine, PositionPassTakesJointsConnectedToTouchedBodies)
{
    ContactFeed feed;
    Core::RefPtr<PhysicsEngine> engine = MakeEngine(&feed);
    int A = engine->AddRigidBody(NewBody(1.0f, Math::Vector2D(0, 0)));
    int B = engine->AddRigidBody(NewBody(1.0f, Math::Vector2D(2, 0)));
    int C = engine->AddRigidBody(NewBody(1.0f, Math::Vector2D(4, 0)));
    int D = engine->AddRigidBody(NewBody(1.0f, Math::Vector2D(6, 0)));
    Contact* contact = nullptr;
    feed.add = [&](PhysicsEngine& e) { contact = e.AddContact(A, B, NewContact()); };
    Joint* cd = engine->AddJoint(C, D, new JointNail());
    // Nothing touches C or D, so the C-D joint stays out of the position pass, and only the
    // contact is taken.
    engine->PostCollisionUpdate(0.01f);
    std::vector<Joint*> constraints;
    for (const Core::RefPtr<Joint>& j : engine->GetConstraints())
        constraints.push_back(j.Get());
    EXPECT_EQ(constraints, (std::vector<Joint*>{contact}));

    feed.add = [&](PhysicsEngine& e) { contact = e.AddContact(A, B, NewContact()); };
    engine->GetSolver();   // (no change of settings)
    // B-C links the touched body B to C. Through C the C-D joint is reached as well.
    Joint* bc = engine->AddJoint(B, C, new JointNail());
    engine->PostCollisionUpdate(0.01f);
    constraints.clear();
    for (const Core::RefPtr<Joint>& j : engine->GetConstraints())
        constraints.push_back(j.Get());
    // The old contact survives (same bodies) after the new one; then B-C, then C-D.
    ASSERT_EQ(constraints.size(), 4u);
    // constraints[1] is the surviving older A-B contact.
    EXPECT_EQ(constraints[0], contact);
    EXPECT_EQ(constraints[2], bc);
    EXPECT_EQ(constraints[3], cd);
}

TEST(PhysicsEngine, PendulumOnAHingeKeepsItsLength)
{
    Core::RefPtr<PhysicsEngine> engine = MakeEngine();
    engine->SetAccuracy(150);
    const float length = 5.0f;
    RigidBody* bob = NewBody(1.0f, Math::Vector2D(length, 0.0f));
    bob->AddForce(new GravityForce(Math::Vector2D(0.0f, -1.0f), 9.8f));
    const int id = engine->AddRigidBody(bob);
    JointNail* hinge = new JointNail();
    // Both anchors are at the origin, which puts the pivot at the world origin on the static body
    // (id 0), five units from the bob.
    hinge->SetAnchors(Math::Vector2D(0.0f, 0.0f), Math::Vector2D(0.0f, 0.0f));
    hinge->SetAxis(Math::Vector2D(1.0f, 0.0f));
    hinge->SetAngleLimit(1000.0f);
    hinge->SetErrorReduction(0.2f);
    engine->AddJoint(0, id, hinge);
    float lowest = 0.0f, worst = 0.0f;
    // 600 frames of 1/60 s is 10 seconds of swinging, and each frame runs Update and then the
    // post-collision pass.
    for (int frame = 0; frame < 600; ++frame) {
        engine->Update(1.0f / 60.0f);
        engine->PostCollisionUpdate(1.0f / 60.0f);
        const Math::Vector2D p = bob->GetPosition();
        worst = std::max(worst, std::fabs(p.Length() - length));
        lowest = std::min(lowest, p.y);
    }
    // The distance from the pivot drifts by less than 0.05 at any frame.
    EXPECT_LT(worst, 0.01f * length);
    // The bob starts level with the pivot and must pass below y = -4.95.
    EXPECT_LT(lowest, -0.99f * length);   // it did swing through the bottom
}

TEST(PhysicsEngine, SpringOscillatesWithItsNaturalPeriod)
{
    Core::RefPtr<PhysicsEngine> engine = MakeEngine();
    engine->SetAccuracy(150);
    // Expected period 2 pi sqrt(2 / 80) = about 0.9935 s. 1500 steps of 0.004 cover 6 s, about six
    // periods.
    const float mass = 2.0f, stiffness = 80.0f, h = 0.004f;
    RigidBody* bob = NewBody(mass, Math::Vector2D(1.0f, 0.0f));
    const int id = engine->AddRigidBody(bob);
    JointSpring* spring = new JointSpring();
    spring->SetAnchors(Math::Vector2D(0.0f, 0.0f), Math::Vector2D(1.0f, 0.0f));   // rest length 0
    spring->SetAxis(Math::Vector2D(1.0f, 0.0f));
    spring->SetSpring(stiffness, 0.0f);
    spring->SetAngleLimit(1000.0f);
    spring->SetErrorReduction(0.2f);
    engine->AddJoint(0, id, spring);
    std::vector<float> upCrossings;
    float previous = bob->GetPosition().x;
    for (int i = 1; i <= 1500; ++i) {
        engine->Update(h);
        const float x = bob->GetPosition().x;
        // An upward zero crossing happens once per period, so the mean spacing of the crossings is
        // the period.
        if (previous < 0.0f && x >= 0.0f)
            upCrossings.push_back(h * i);
        previous = x;
        EXPECT_NEAR(bob->GetPosition().y, 0.0f, 1e-3f);   // the rigid row across the axis
    }
    ASSERT_GE(upCrossings.size(), 3u);
    // n crossings span n - 1 periods.
    const float measured = (upCrossings.back() - upCrossings.front()) / (upCrossings.size() - 1);
    const float expected = 2.0f * 3.14159265f * std::sqrt(mass / stiffness);
    EXPECT_NEAR(measured, expected, 0.02f * expected);
}

TEST(PhysicsEngine, RestingBodiesDoNotSink)
{
    PhysicsTest::PileSettings settings;
    settings.bodyCount = 40;
    PhysicsTest::PileScene pile(settings);
    const float r = settings.radius;
    float lowest = 1e9f;
    for (int frame = 0; frame < 900; ++frame) {
        pile.Frame(1.0f / 60.0f);
        // The first 300 frames (5 s) let the pile fall and settle, and only the last 600 frames
        // are measured.
        if (frame < 300)
            continue;
        for (int id : pile.BodyIds())
            lowest = std::min(lowest, pile.Engine().GetRigidBody(id)->GetPosition().y);
    }
    // The floor is at 0: a resting body's centre stays within a tenth of a radius of r.
    EXPECT_GT(lowest, 0.9f * r);
    // And the pile has settled: nothing moves fast any more.
    for (int id : pile.BodyIds())
        EXPECT_LT(pile.Engine().GetRigidBody(id)->GetVelocity().Length(), 2.0f * r) << id;
}

TEST(PhysicsEngine, TwoIdenticalRunsGiveBitIdenticalPoses)
{
    PhysicsTest::PileSettings settings;
    settings.bodyCount = 60;
    // The hash covers the final state of a 60-body pile after 1200 frames (20 s). Equal hashes
    // from fresh scenes show the step depends only on its inputs.
    uint64_t hashes[2] = {0, 0};
    for (uint64_t& hash : hashes) {
        PhysicsTest::PileScene pile(settings);
        for (int frame = 0; frame < 1200; ++frame)
            pile.Frame(1.0f / 60.0f);
        hash = pile.StateHash();
    }
    EXPECT_EQ(hashes[0], hashes[1]);
}

} // namespace
