// Saved games: a populated level saved and read back is the game it was, hostile files
// leave the running game as it was, the requests and the Saves folder's listings.
#include "TestSupport_Bytes.h"
#include "SavesTestSupport.h"
#include "TestSupport_ScriptGlobals.h"

#include "collision2d/Collision_Engine.h"
#include "collision2d/Collision_Results.h"
#include "core/Core_File.h"
#include "framework/Orvane_Camera.h"
#include "framework/Orvane_CircleEmitter.h"
#include "framework/Orvane_GameContext.h"
#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Level.h"
#include "framework/Orvane_ManagedObjects.h"
#include "framework/Orvane_ParticleEmitter.h"
#include "framework/Orvane_ParticleSystem.h"
#include "framework/Orvane_Sprite.h"
#include "physics2d/Physics_MassProperties.h"
#include "physics2d/Physics_PhysicsEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace SavesTest;
using TestSupport::FirstDifference;
using TestSupport::ScriptGlobalHeld;
using TestSupport::ScriptGlobalObject;

Orvane::GameObject* Named(Orvane::Game& game, const char* name)
{
    std::vector<Orvane::GameObject*> found;
    game.GetCurrentLevel()->GetGameObjectsByName(name, found);
    return found.empty() ? nullptr : found[0];
}

// Adds a bee with a body after the frame, so it waits in the layer's additions.
Orvane::GameObject* QueueLateBee(Orvane::Game& game)
{
    Orvane::Layer* layer = game.GetCurrentLevel()->GetLayer(0);
    auto* late = new Orvane::Sprite();
    late->SetName("late");
    late->SetPosition(Math::Vector2D(300.0f, 30.0f));
    late->AddPhysicalProperties(Physics2D::MassProperties(1.0f, 100.0f, Math::Vector2D(0.0f, 0.0f)),
                                Physics2D::IntegratorEuler);
    layer->AddGameObject(late);
    return late;
}

void ExpectBodiesLinked(Orvane::Game& game)
{
    std::vector<Orvane::GameObject*> objects;
    game.GetCurrentLevel()->GetGameObjects(objects);
    for (uint32_t i = 0; i < game.GetCurrentLevel()->GetLayersCount(); ++i)
        for (const auto& queued : game.GetCurrentLevel()->GetLayer(i)->GetPendingAdditions())
            objects.push_back(queued.Get());
    int linked = 0;
    for (Orvane::GameObject* object : objects) {
        if (object->GetPhysicsId() == 0)
            continue;
        Physics2D::RigidBody* body = game.GetPhysicsEngine()->GetRigidBody(static_cast<int>(object->GetPhysicsId()));
        ASSERT_NE(nullptr, body) << object->GetName();
        EXPECT_EQ(object->AsOwner(), body->GetUserData()) << object->GetName();
        EXPECT_EQ(&Orvane::GameObject::OnRigidBodyPose, body->GetPoseCallback()) << object->GetName();
        EXPECT_EQ(&Orvane::GameObject::OnRigidBodyOldPose, body->GetOldPoseCallback()) << object->GetName();
        ++linked;
    }
    EXPECT_EQ(9, linked); // six bees, two boxes and the queued one
}

// The populated level after 30 frames (bees in contact, particles flying) with one bee
// queued: read back, the bodies point at their objects again (the queued one too) with
// the pose callbacks in place, the rider is on its bee, identifiers go on past the loaded
// ones, and a second save and load changes nothing more.
TEST(SavedGame, APopulatedLevelReadBackHasItsLinks)
{
    World world;
    world.Frames(30);
    Orvane::GameObject* late = QueueLateBee(*world.game);
    const uint32_t lateId = late->GetID();
    const Bytes saved = SaveBytes(*world.game);
    Orvane::GameObject* box0 = Named(*world.game, "box0");
    ASSERT_EQ(1, box0->GetNumberOfCollidedSprites(false)) << "the boxes should touch";
    ASSERT_TRUE(LoadBytes(*world.game, saved));
    ExpectBodiesLinked(*world.game);
    box0 = Named(*world.game, "box0");
    ASSERT_EQ(1, box0->GetNumberOfCollidedSprites(false));
    EXPECT_EQ(Named(*world.game, "box1")->AsOwner(), box0->GetCollisionResults()->rectangleResults[0].partnerOwner)
        << "a rectangle partner came back";
    EXPECT_EQ(world->GetCurrentLevel()->GetLayer(0)->GetPendingAdditionsCount(), 1u);
    Orvane::GameObject* rider = Named(*world.game, "rider");
    ASSERT_NE(nullptr, rider);
    EXPECT_EQ(Named(*world.game, "bee0"), rider->GetMountSupport());
    EXPECT_GT(Orvane::GameObject::GetIdentifierCounter(), lateId);
    const Bytes once = SaveBytes(*world.game);
    ASSERT_TRUE(LoadBytes(*world.game, once));
    const Bytes twice = SaveBytes(*world.game);
    EXPECT_TRUE(once == twice) << FirstDifference(once, twice);
}

// An object on two parents, each listing it (the game's own content mounts so): the saved
// game is taken, both parents list it again and it names the one it was mounted on last;
// the loaded game saves the same bytes. While that graph is held, a refused load reads the
// running game back with every body linked to its object.
TEST(SavedGame, AnObjectOnTwoParentsIsReadBack)
{
    World world;
    world.Frames(10);
    Named(*world.game, "bee3")->Mount(Named(*world.game, "bee5"));
    Named(*world.game, "bee4")->Mount(Named(*world.game, "bee5"));
    world.Frames(5);
    QueueLateBee(*world.game);
    const Bytes saved = SaveBytes(*world.game);
    ASSERT_TRUE(LoadBytes(*world.game, saved));
    Orvane::GameObject* child = Named(*world.game, "bee5");
    Orvane::GameObject* first = Named(*world.game, "bee3");
    Orvane::GameObject* second = Named(*world.game, "bee4");
    ASSERT_EQ(1u, first->GetMountsCount());
    ASSERT_EQ(1u, second->GetMountsCount());
    EXPECT_EQ(child, first->GetMount(0));
    EXPECT_EQ(child, second->GetMount(0));
    EXPECT_EQ(second, child->GetMountSupport());
    const Bytes again = SaveBytes(*world.game);
    EXPECT_TRUE(saved == again) << FirstDifference(saved, again);

    testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadBytes(*world.game, Bytes(saved.begin(), saved.begin() + static_cast<long>(saved.size() / 2))));
    testing::internal::GetCapturedStderr();
    const Bytes restored = SaveBytes(*world.game);
    EXPECT_TRUE(saved == restored) << FirstDifference(saved, restored);
    ExpectBodiesLinked(*world.game);
}

// Saved, read back and saved again gives the same bytes; and with the bees apart and not
// animated, 60 frames from the loaded game end where 60 frames of the running game ended,
// so positions, proxies, bodies and their pose callbacks, particles and the random
// generator all came back.
TEST(SavedGame, APopulatedLevelReadBackIsTheGameItWas)
{
    World world;
    world.factory->apart = true;
    world.Frames(30);
    QueueLateBee(*world.game);
    const Bytes saved = SaveBytes(*world.game);
    world.Frames(60);
    const Bytes runOn = PlaySections(*world.game, SaveBytes(*world.game));
    ASSERT_TRUE(LoadBytes(*world.game, saved));
    const Bytes again = SaveBytes(*world.game);
    EXPECT_TRUE(saved == again) << FirstDifference(saved, again);
    world.Frames(60);
    const Bytes loadedOn = PlaySections(*world.game, SaveBytes(*world.game));
    ASSERT_NE(PlaySections(*world.game, saved), loadedOn);
    EXPECT_TRUE(runOn == loadedOn) << "the loaded game ran differently: " << FirstDifference(runOn, loadedOn);
}

// A proxy turns about its object's pivot, which the collision engine's record of the proxy
// leaves out. Read back, live and queued proxies alike keep their pivots: moved on, the loaded
// game's proxies stand where the running game's do.
TEST(SavedGame, CollisionProxiesReadBackKeepTheirPivots)
{
    World world;
    world.factory->apart = true;
    world.Frames(10);
    Orvane::GameObject* live = Named(*world.game, "bee1");
    live->SetCenter(Math::Vector2D(12.0f, -7.0f));
    Core::RefPtr<Orvane::GameObject> queued(static_cast<Orvane::GameObject*>(Named(*world.game, "bee2")->Clone()));
    queued->SetName("twin");
    queued->SetCenter(Math::Vector2D(-5.0f, 9.0f));
    queued->SetPosition(Math::Vector2D(250.0f, 40.0f));
    ASSERT_TRUE(world->GetCurrentLevel()->GetLayer(0u)->AddGameObject(queued.Get()));
    ASSERT_NE(nullptr, queued->GetDynamicObject());
    const Bytes saved = SaveBytes(*world.game);
    world.Frames(20);
    const Bytes runOn = PlaySections(*world.game, SaveBytes(*world.game));
    ASSERT_TRUE(LoadBytes(*world.game, saved));
    const struct {
        const char* name;
        Math::Vector2D pivot;
    } pivots[] = {{"bee1", Math::Vector2D(12.0f, -7.0f)}, {"twin", Math::Vector2D(-5.0f, 9.0f)}};
    for (const auto& expected : pivots) {
        SCOPED_TRACE(expected.name);
        Orvane::GameObject* object = Named(*world.game, expected.name);
        ASSERT_NE(nullptr, object);
        Math::Vector2D pivot;
        ASSERT_TRUE(world->GetCollisionEngine()->GetObjectOffset(object->GetLinkedCollisionId(), pivot));
        EXPECT_EQ(expected.pivot.x, pivot.x);
        EXPECT_EQ(expected.pivot.y, pivot.y);
    }
    world.Frames(20);
    EXPECT_TRUE(runOn == PlaySections(*world.game, SaveBytes(*world.game)));
}

// With the bees touching and animated the saved bytes come back the same, and a loaded
// game runs on the same way every time.
TEST(SavedGame, ALevelInContactReadBackRunsTheSameEveryTime)
{
    World world;
    world.Frames(30);
    const Bytes saved = SaveBytes(*world.game);
    ASSERT_TRUE(LoadBytes(*world.game, saved));
    const Bytes again = SaveBytes(*world.game);
    EXPECT_TRUE(saved == again) << FirstDifference(saved, again);
    world.Frames(60);
    const Bytes first = PlaySections(*world.game, SaveBytes(*world.game));
    ASSERT_TRUE(LoadBytes(*world.game, saved));
    world.Frames(60);
    const Bytes second = PlaySections(*world.game, SaveBytes(*world.game));
    EXPECT_TRUE(first == second) << FirstDifference(first, second);
}

// Offsets of one object's identifier, collision id and rigid-body id in a saved game: its
// record's name is the second place the name occurs (the first is the layer's name index).
std::size_t IdFieldOf(const Bytes& bytes, const std::string& name)
{
    Bytes pattern(4, 0);
    pattern[0] = static_cast<uint8_t>(name.size());
    pattern.insert(pattern.end(), name.begin(), name.end());
    std::size_t found = 0;
    int seen = 0;
    for (std::size_t i = 0; i + pattern.size() <= bytes.size(); ++i) {
        if (std::memcmp(&bytes[i], pattern.data(), pattern.size()) == 0 && ++seen == 2) {
            found = i + pattern.size();
            break;
        }
    }
    // scale x, y, opacity, colour, visible, life time, age, z order, then the identifier.
    return found == 0 ? 0 : found + 12 + 16 + 1 + 12;
}

uint32_t Word(const Bytes& bytes, std::size_t at)
{
    uint32_t v = 0;
    std::memcpy(&v, &bytes[at], 4);
    return v;
}

Bytes WithWord(Bytes bytes, std::size_t at, uint32_t value)
{
    std::memcpy(&bytes[at], &value, 4);
    return bytes;
}

Bytes Cut(const Bytes& bytes, std::size_t size)
{
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

// A level whose one layer holds a chain of `depth` game objects, each the only mounted
// object of the one before: every link is a record nested in the previous one.
Bytes DeepChain(const Bytes& head, int depth)
{
    Core::MemoryFile f;
    f.Write(head.data(), head.size());
    f.WriteByte(1);
    Core::WriteString(f, "Orvane::Level");
    f.WriteInt32(1);
    f.WriteUInt32(1); // one layer
    f.WriteByte(1);
    Core::WriteString(f, "Orvane::Layer");
    f.WriteInt32(2);
    Core::WriteString(f, "deep");
    for (int i = 0; i < 4; ++i)
        f.WriteFloat(0.0f);
    f.WriteUInt32(0);
    f.WriteBool(false);
    f.WriteByte(0);
    f.WriteUInt32(1); // one name
    Core::WriteString(f, "x");
    f.WriteUInt32(1);
    for (int i = 0; i < depth; ++i) {
        f.WriteByte(1);
        Core::WriteString(f, "Orvane::GameObject");
        f.WriteInt32(3 + i);
        for (int k = 0; k < 5; ++k)
            f.WriteFloat(0.0f);
        f.WriteUInt32(1); // one mounted object, nested
    }
    return Bytes(f.GetData(), f.GetData() + f.GetSize());
}

Bytes ReplaceText(Bytes bytes, const std::string& from, const std::string& to, int nth = 1)
{
    int seen = 0;
    for (std::size_t i = 0; i + from.size() <= bytes.size(); ++i) {
        if (std::memcmp(&bytes[i], from.data(), from.size()) == 0 && ++seen == nth) {
            std::memcpy(&bytes[i], to.data(), to.size());
            break;
        }
    }
    return bytes;
}

// Mount refuses the links below; this sprite makes them as a damaged or forged saved game
// would give them, each end kept so the objects still let go of each other when they go.
// It saves as the sprite it is.
class LooseSprite : public Orvane::Sprite {
public:
    static LooseSprite* Add(Orvane::Game& game)
    {
        auto* sprite = new LooseSprite();
        game.GetCurrentLevel()->GetLayer(0)->AddGameObject(sprite);
        return sprite;
    }
    void Link(LooseSprite* child, bool named)
    {
        m_mounted.push_back(child);
        if (std::find(child->m_parents.begin(), child->m_parents.end(), this) == child->m_parents.end())
            child->m_parents.push_back(this);
        if (named)
            child->m_mount = this;
    }
};

// Each hostile saved game fails to load, and the game is the one it was before (the same
// bytes saved) and runs on with its level.
TEST(SavedGame, HostileFilesLeaveTheRunningGameAsItWas)
{
    World world;
    world.Frames(20);
    world->SetTitle("Velmora saves");
    const Bytes good = SaveBytes(*world.game);
    const std::vector<std::size_t> s = SectionStarts(*world.game, good);
    ASSERT_EQ(s.back(), good.size());
    ASSERT_EQ(320u, Word(good, s[4])) << "the five values are not where the sections say";
    const std::size_t bee1 = IdFieldOf(good, "bee1");
    const std::size_t bee2 = IdFieldOf(good, "bee2");
    ASSERT_NE(0u, bee1);
    ASSERT_EQ(Named(*world.game, "bee1")->GetID(), Word(good, bee1));
    ASSERT_EQ(Named(*world.game, "bee2")->GetPhysicsId(), Word(good, bee2 + 8));

    struct Row {
        std::string what;
        Bytes bytes;
    };
    std::vector<Row> rows;
    static const char* const kSections[] = {
        "actors", "collision engine", "level",   "time",  "five values",    "three bytes", "HUD",
        "title",  "listener",         "counter", "flags", "physics engine", "random state"};
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        rows.push_back({std::string("cut at the start of ") + kSections[i], Cut(good, s[i])});
        rows.push_back({std::string("cut inside ") + kSections[i], Cut(good, (s[i] + s[i + 1]) / 2)});
    }
    rows.push_back({"cut one byte short", Cut(good, good.size() - 1)});
    rows.push_back({"empty file", Bytes()});
    rows.push_back({"huge actor count", WithWord(good, 0, 0x7FFFFFFF)});
    rows.push_back({"negative actor count", WithWord(good, 0, 0xFFFFFFFF)});
    rows.push_back({"huge layer count", WithWord(good, s[2] + 1 + 4 + 13 + 4, 0xFFFFFFF0u)});
    rows.push_back({"a layer where the level belongs", ReplaceText(good, "Orvane::Level", "Orvane::Layer")});
    rows.push_back({"unknown class for the physics engine",
                    ReplaceText(good, "Physics2D::PhysicsEngine", "Physics2D::PhysicsEngin_")});
    rows.push_back({"a camera record that is a circle", ReplaceText(good, "Orvane::Camera", "Orvane::Circle", 2)});
    rows.push_back({"objects nested past the cap", DeepChain(Cut(good, s[2]), 3000)});
    Bytes nan = good;
    std::memset(&nan[s[3]], 0xFF, 8);
    rows.push_back({"elapsed time not a number", nan});
    rows.push_back({"current level index past the levels", WithWord(good, s[4] + 8, 99)});
    rows.push_back({"pending level index past the levels", WithWord(good, s[4] + 16, 2)});
    rows.push_back({"callback flag neither 0 nor 1", WithWord(good, s[10], 7)});
    Bytes hud = good;
    std::memset(&hud[s[6]], 0xEE, std::min<std::size_t>(16, s[7] - s[6]));
    rows.push_back({"HUD overwritten", hud});
    // The HUD ends with the pointer's x and y (floats), right before the title.
    rows.push_back({"HUD pointer x not a number", WithWord(good, s[7] - 8, 0x7FC00000u)});
    rows.push_back({"HUD pointer y at 3e9", WithWord(good, s[7] - 4, 0x4F32D05Eu)});
    rows.push_back({"HUD pointer x at -3e9", WithWord(good, s[7] - 8, 0xCF32D05Eu)});
    rows.push_back({"two objects of one identifier", WithWord(good, bee2, Word(good, bee1))});
    rows.push_back({"two objects of one rigid body", WithWord(good, bee2 + 8, Word(good, bee1 + 8))});
    rows.push_back({"a rigid body that does not exist", WithWord(good, bee2 + 8, 999)});
    rows.push_back({"a collision id in a layer that does not exist", WithWord(good, bee2 + 4, 0xC8002537u)});

    // Graphs the game's own calls can make but no loader may take: each made on the good
    // game, saved, and the good game read back.
    struct Damage {
        const char* what;
        std::function<void(Orvane::Game&)> make;
    };
    const Damage damages[] = {
        {"a mount loop",
         [](Orvane::Game& g) {
             LooseSprite* a = LooseSprite::Add(g);
             LooseSprite* b = LooseSprite::Add(g);
             a->Link(b, true);
             b->Link(a, true);
         }},
        // A list holds an object that names no mount.
        {"a mount one side knows of",
         [](Orvane::Game& g) { LooseSprite::Add(g)->Link(LooseSprite::Add(g), false); }},
        {"one object mounted twice",
         [](Orvane::Game& g) {
             LooseSprite* a = LooseSprite::Add(g);
             LooseSprite* b = LooseSprite::Add(g);
             a->Link(b, true);
             a->Link(b, true);
         }},
        {"a group one larger than Mount makes",
         [](Orvane::Game& g) {
             LooseSprite* root = LooseSprite::Add(g);
             for (uint32_t i = 0; i < Orvane::GameObject::kMaxMountGroup; ++i)
                 root->Link(LooseSprite::Add(g), true);
         }},
        {"a listener outside the level",
         [](Orvane::Game&) {
             auto* camera = new Orvane::Camera(45.0f);
             camera->MakeActiveListener();
             static std::vector<Core::RefPtr<Orvane::Camera>> kept;
             kept.emplace_back(camera);
         }},
        {"an object outside every layer with a rigid body",
         [](Orvane::Game& g) {
             auto* stray = new Orvane::Sprite();
             stray->AddPhysicalProperties(Physics2D::MassProperties(1.0f, 100.0f, Math::Vector2D(0.0f, 0.0f)),
                                          Physics2D::IntegratorEuler);
             Named(g, "bee5")->Mount(stray);
             static std::vector<Core::RefPtr<Orvane::Sprite>> kept;
             kept.emplace_back(stray);
         }},
    };
    // A save refuses these games (and a load from one): each is made in a game of its own
    // and written as it is.
    for (const Damage& damage : damages) {
        World damaged;
        damaged.Frames(20);
        damage.make(*damaged.game);
        Core::MemoryFile file;
        damaged->SaveUnchecked(file);
        rows.push_back({damage.what, Bytes(file.GetData(), file.GetData() + file.GetSize())});
    }
    // (The other games moved the counters every game shares.)
    ASSERT_TRUE(LoadBytes(*world.game, good));
    ASSERT_EQ(good, SaveBytes(*world.game));

    WriteSeed("populated", good);
    for (const Row& row : rows)
        if (row.what == "a mount loop")
            WriteSeed("mount_loop", row.bytes);
    WriteSeed("cut_inside_level", rows[5].bytes);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(LoadBytes(*world.game, row.bytes));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(1u, std::count(said.begin(), said.end(), '\n')) << said;
        const Bytes now = SaveBytes(*world.game);
        EXPECT_TRUE(good == now) << FirstDifference(good, now);
        EXPECT_STREQ("Velmora saves", world->GetTitle().c_str());
    }
    // The game runs on as the saved game runs on.
    world.Frames(10);
    const Bytes afterTable = PlaySections(*world.game, SaveBytes(*world.game));
    ASSERT_TRUE(LoadBytes(*world.game, good));
    world.Frames(10);
    EXPECT_EQ(afterTable, PlaySections(*world.game, SaveBytes(*world.game)));
    EXPECT_NE(PlaySections(*world.game, good), afterTable);
}

// Adds a sprite to layer 0 that runs the script.
Orvane::Sprite* AddScripted(Orvane::Game& game, const char* name, const char* script)
{
    auto* sprite = new Orvane::Sprite();
    sprite->SetName(name);
    sprite->SetPosition(Math::Vector2D(-200.0f, 40.0f));
    sprite->SetScript(script);
    sprite->SetScriptEnabled(true);
    sprite->RunScript(false);
    game.GetCurrentLevel()->GetLayer(0)->AddGameObject(sprite);
    return sprite;
}

// Save hooks that rename, destroy or copy their own object while its layer is written: each
// save ends, and the program goes on (the layer is walked as it was when the save began).
TEST(SavedGame, SaveHooksThatChangeTheirLayerDoNotBreakTheSave)
{
    for (const char* script : {"save_renames.lua", "save_destroys.lua", "save_copies.lua"}) {
        SCOPED_TRACE(script);
        World world;
        world.Frames(5);
        AddScripted(*world.game, "hooked", script);
        world.Frames(2);
        const std::size_t before = world->GetCurrentLevel()->GetLayer(0)->GetGameObjectsCount();
        const Bytes first = SaveBytes(*world.game);
        const Bytes second = SaveBytes(*world.game);
        EXPECT_FALSE(first.empty());
        EXPECT_FALSE(second.empty());
        world.Frames(2);
        const std::size_t after = world->GetCurrentLevel()->GetLayer(0)->GetGameObjectsCount();
        // Each save adds at most one copy per object written then.
        EXPECT_LE(after, before + 3);
    }
}

// A saved game whose object or level names a script that is not there is refused with one
// line, and the program goes on with the game it was running (the script engine would have
// stopped it).
TEST(SavedGame, ASavedScriptThatIsNotThereIsRefused)
{
    const std::function<void(World&)> runners[] = {
        [](World& world) { AddScripted(*world.game, "scripted", "saved_script.lua"); },
        [](World& world) {
            Orvane::GameScope scope(world.game.Get());
            world->GetCurrentLevel()->SetScript("saved_script.lua");
            world->GetCurrentLevel()->RunScript();
        },
    };
    for (const auto& run : runners) {
        SCOPED_TRACE(&run == &runners[0] ? "an object's script" : "the level's script");
        World world;
        world.Frames(5);
        run(world);
        world.Frames(2);
        const Bytes good = SaveBytes(*world.game);
        ASSERT_TRUE(LoadBytes(*world.game, good)) << "the script is there: the load is taken";
        const Bytes missing = ReplaceText(good, "saved_script.lua", "saved_scripz.lua");
        ASSERT_NE(good, missing);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(LoadBytes(*world.game, missing));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(1, std::count(said.begin(), said.end(), '\n')) << said;
        const Bytes now = SaveBytes(*world.game);
        EXPECT_TRUE(good == now) << FirstDifference(good, now);
        world.Frames(3);
        EXPECT_NE(nullptr, world->GetCurrentLevel());
    }
}

// A chain of mounted sprites in layer 0, "link0" the root, each on the one before.
std::vector<Orvane::GameObject*> AddChain(Orvane::Game& game, uint32_t length)
{
    std::vector<Orvane::GameObject*> chain;
    for (uint32_t i = 0; i < length; ++i) {
        auto* link = new Orvane::Sprite();
        link->SetName(("link" + std::to_string(i)).c_str());
        link->SetPosition(Math::Vector2D(static_cast<float>(i), 100.0f));
        game.GetCurrentLevel()->GetLayer(0)->AddGameObject(link);
        if (!chain.empty()) {
            EXPECT_TRUE(chain.back()->Mount(link));
        }
        chain.push_back(link);
    }
    return chain;
}

// The longest chain Mount makes is saved and read back whole, and the game saves the bytes
// it read; one link more is refused with one line and the game saves and loads as before.
TEST(SavedGame, TheLongestMountChainSavesAndReadsBack)
{
    World world;
    world.Frames(5);
    std::vector<Orvane::GameObject*> chain = AddChain(*world.game, Orvane::GameObject::kMaxMountGroup);
    world.Frames(2);
    const Bytes saved = SaveBytes(*world.game);
    ASSERT_TRUE(LoadBytes(*world.game, saved));
    uint32_t length = 1;
    for (Orvane::GameObject* link = Named(*world.game, "link0"); link->GetMountsCount() == 1; link = link->GetMount(0))
        ++length;
    EXPECT_EQ(Orvane::GameObject::kMaxMountGroup, length);
    EXPECT_EQ(saved, SaveBytes(*world.game));
    // A move of the root still carries the whole chain, each link once.
    Orvane::GameObject* root = Named(*world.game, "link0");
    Orvane::GameObject* last = Named(*world.game, ("link" + std::to_string(length - 1)).c_str());
    const Math::Vector2D lastAt = last->GetPosition();
    root->SetPosition(root->GetPosition() + Math::Vector2D(2.0f, 0.0f));
    EXPECT_FLOAT_EQ(lastAt.x + 2.0f, last->GetPosition().x);

    auto* extra = new Orvane::Sprite();
    world->GetCurrentLevel()->GetLayer(0)->AddGameObject(extra);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(last->Mount(extra));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(1, std::count(said.begin(), said.end(), '\n')) << said;
    EXPECT_FALSE(extra->IsMounted());
    const Bytes again = SaveBytes(*world.game);
    EXPECT_TRUE(LoadBytes(*world.game, again));
    EXPECT_EQ(again, SaveBytes(*world.game));
}

// Every object the level's layers hold, live and queued, one line each: layer, identifier,
// name, pose, mounts, proxy and body.
std::vector<std::string> DescribeLevel(Orvane::Game& game)
{
    std::vector<std::string> lines;
    Orvane::Level* level = game.GetCurrentLevel();
    for (uint32_t i = 0; i < level->GetLayersCount(); ++i) {
        Orvane::Layer* layer = level->GetLayer(i);
        std::vector<Orvane::GameObject*> objects;
        layer->GetGameObjects(objects);
        for (const auto& queued : layer->GetPendingAdditions())
            objects.push_back(queued.Get());
        for (Orvane::GameObject* o : objects) {
            char line[256];
            std::snprintf(line, sizeof(line), "%u %u %s %a %a %a %u %u %u", i, o->GetID(), o->GetName().c_str(),
                          static_cast<double>(o->GetPosition().x), static_cast<double>(o->GetPosition().y),
                          static_cast<double>(o->GetRotationAngle()), o->GetMountsCount(), o->GetCollisionId(),
                          o->GetPhysicsId());
            lines.push_back(line);
        }
    }
    return lines;
}

// Running games a refused file must leave as they were, though reading them back from their
// own copy once failed: an object, or the level itself, whose script file has gone since it
// started (reading it back starts the script again; the level's keeps its state in a managed
// object whose record follows the script's start), the longest mount chain, and a bee whose
// "Save" hook adds a copy of itself to the layer while the copy of the running game is
// written; managed objects a script adds from its Update, not its Constructor (one copy, a
// chain of 100 each managing the next, one the level's script adds), whose game's own save
// also reads back; an emitter's script managing a copy; a chain the level's script hangs
// below the emitter of a copy of the particle system it manages, which ends at the depth a
// saved game keeps to (the emitter's managed objects stand one link below the system) and
// whose game's own save reads back; the games whose save is refused
// (WriteUnsaveableScripts, and links the reader of the game's own copy would refuse: a
// layer-less listener, a layer-less mounted copy with a body, a managed object its layer
// holds); and an object whose Constructor adds to its layer, which reads back; an object's,
// the level's and an emitter's script that keeps a managed copy made by its Constructor and is
// then stopped in its Update, by an error or by spending the call's budget, each stopped again
// before every load: the game's own save reads back with the copy, which the script started
// again knows by its name; the level's script keeping a managed copy and renamed to nothing,
// or to a name that is no plain file name, whose saves say nothing of the name and whose game
// read back keeps the copy without the script. After the refusal the game is the one it was,
// never the start level again: it saves the same bytes (the hook's game adds another copy at
// every save, so it is held to its objects: the same, each where it was).
TEST(SavedGame, ARefusedLoadKeepsTheRunningGameWhateverItRuns)
{
    const std::string goneName = UniqueName("gone_script") + ".lua";
    const std::string gonePath = std::string(Orvane::GetDirectory().c_str()) + "/Resources/Scripts/" + goneName;
    const std::string levelGoneName = UniqueName("gone_level_script") + ".lua";
    const std::string levelGonePath =
        std::string(Orvane::GetDirectory().c_str()) + "/Resources/Scripts/" + levelGoneName;
    // The level's script keeps a copy of the rider as its managed "store" and walks it a unit
    // every frame: the store's record is in the level's, read only once the script started.
    const char* const levelScript = "function Constructor()\n"
                                    "  store = self:GetGameObjectsByName('rider')[1]:Clone()\n"
                                    "  store:SetName('levelstore')\n"
                                    "  self:AddManagedObject(store, 'store')\n"
                                    "end\n"
                                    "function Update(dt)\n"
                                    "  local p = store:GetPosition()\n"
                                    "  p.X = p.X + 1\n"
                                    "  store:SetPosition(p)\n"
                                    "end\n";
    // From its first Update on, the object keeps a chain of `length` copies of itself, each
    // managing the next; the level keeps a copy of the rider.
    const auto updateChain = [](int length) {
        return "function Update(dt)\n"
               "  if built or self:GetName() == 'link' then return end\n"
               "  built = true\n"
               "  local seed = self:Clone() seed:SetName('link')\n"
               "  local tail = self\n"
               "  for i = 1, " +
            std::to_string(length) +
            " do local link = seed:Clone() tail:AddManagedObject(link, 'link') tail = link end\n"
            "end\n"
            "function Load() built = true end\n";
    };
    const char* const levelUpdateScript = "function Update(dt)\n"
                                          "  if built then return end\n"
                                          "  built = true\n"
                                          "  local kept = self:GetGameObjectsByName('rider')[1]:Clone()\n"
                                          "  kept:SetName('kept')\n"
                                          "  self:AddManagedObject(kept, 'kept')\n"
                                          "end\n"
                                          "function Load() built = true end\n";
    const auto writeScript = [](const std::string& stem, const std::string& text) {
        const std::string name = UniqueName(stem) + ".lua";
        std::ofstream(std::string(Orvane::GetDirectory().c_str()) + "/Resources/Scripts/" + name) << text;
        return name;
    };
    const std::string oneFromUpdate = writeScript("managed_from_update_1", updateChain(1));
    const std::string chainFromUpdate = writeScript("managed_from_update_100", updateChain(100));
    const std::string levelFromUpdate = writeScript("level_managed_from_update", levelUpdateScript);
    // The particle system's emitter runs a script (without starting it again on load) and
    // manages a copy of the rider.
    const std::string emitterFromUpdate =
        writeScript("emitter_managed_from_update",
                    "function Update(dt)\n"
                    "  if built then return end\n"
                    "  built = true\n"
                    "  local emitter = self:GetGameObjectsByName('sparks')[1]:GetEmitter()\n"
                    "  emitter:SetScript('saved_script.lua') emitter:RunScript()\n"
                    "  emitter:AddManagedObject(self:GetGameObjectsByName('rider')[1]:Clone(), 'copy')\n"
                    "end\n"
                    "function Load() built = true end\n");
    // From its first Update on, the level's script manages a copy of the particle system and
    // hangs copies of the object "chained" below the copy's emitter, each managing the next,
    // 300 asked for.
    const std::string chainBelowEmitter = writeScript(
        "chain_below_emitter",
        "function Update(dt)\n"
        "  local chained = self:GetGameObjectsByName('chained')[1]\n"
        "  if built or chained == nil then return end\n"
        "  built = true\n"
        "  local seed = chained:Clone() seed:SetName('link')\n"
        "  local system = self:GetGameObjectsByName('sparks')[1]:Clone()\n"
        "  self:AddManagedObject(system, 'system')\n"
        "  local tail = system:GetEmitter()\n"
        "  for i = 1, 300 do local link = seed:Clone() tail:AddManagedObject(link, 'link') tail = link end\n"
        "end\n"
        "function Load() built = true end\n");
    const std::vector<std::string> unsaveable = WriteUnsaveableScripts();
    // Links the reader of the running game's own copy would refuse, made by a level's script
    // from Update: a layer-less copy of the camera made the listener; a layer-less copy of a
    // bee (its proxy and body copied) mounted on the rider; a bee its layer holds managed
    // by the level as well (read back, the record would make a second bee naming the same
    // proxy and body).
    const std::string layerlessListener = writeScript("layerless_listener",
                                                      "function Update(dt)\n"
                                                      "  if built then return end\n"
                                                      "  built = true\n"
                                                      "  heard = self:GetGameObjectsByName('camera01')[1]:Clone()\n"
                                                      "  heard:MakeActiveListener()\n"
                                                      "end\n"
                                                      "function Load() built = true end\n");
    const std::string layerlessMounted = writeScript("layerless_mounted",
                                                     "function Update(dt)\n"
                                                     "  if built then return end\n"
                                                     "  built = true\n"
                                                     "  carried = self:GetGameObjectsByName('bee1')[1]:Clone()\n"
                                                     "  self:GetGameObjectsByName('rider')[1]:Mount(carried)\n"
                                                     "end\n"
                                                     "function Load() built = true end\n");
    const std::string heldAndManaged =
        writeScript("held_and_managed", "function Update(dt)\n"
                                        "  if built then return end\n"
                                        "  built = true\n"
                                        "  self:AddManagedObject(self:GetGameObjectsByName('bee1')[1], 'held')\n"
                                        "end\n"
                                        "function Load() built = true end\n");
    // Scripts whose Constructor keeps a managed copy, "store" (of the object itself, of the
    // level's rider, of the emitter), and whose Update walks a game object's copy a unit and
    // then stops the script: an ordinary error, or an endless loop that spends the budget.
    const std::string stops[] = {"local missing = nil missing.x = 1", "while true do end"};
    std::vector<std::string> objectStops, levelStops, emitterStops;
    for (const std::string& stop : stops) {
        const std::string how = std::to_string(objectStops.size());
        objectStops.push_back(writeScript("object_stops_" + how,
                                          "function Constructor()\n"
                                          "  if self:GetName() ~= 'stopper' then return end\n"
                                          "  store = self:Clone() store:SetName('stopperstore')\n"
                                          "  self:AddManagedObject(store, 'store')\n"
                                          "end\n"
                                          "function Update(dt)\n"
                                          "  if self:GetName() ~= 'stopper' then return end\n"
                                          "  local p = store:GetPosition() p.X = p.X + 1 store:SetPosition(p)\n"
                                          "  " + stop + "\n"
                                          "end\n"));
        levelStops.push_back(writeScript("level_stops_" + how,
                                         "function Constructor()\n"
                                         "  store = self:GetGameObjectsByName('rider')[1]:Clone()\n"
                                         "  store:SetName('levelstore')\n"
                                         "  self:AddManagedObject(store, 'store')\n"
                                         "end\n"
                                         "function Update(dt)\n"
                                         "  local p = store:GetPosition() p.Y = p.Y + 1 store:SetPosition(p)\n"
                                         "  " + stop + "\n"
                                         "end\n"));
        emitterStops.push_back(writeScript("emitter_stops_" + how, "function Constructor()\n"
                                                                   "  store = self:Clone()\n"
                                                                   "  self:AddManagedObject(store, 'store')\n"
                                                                   "end\n"
                                                                   "function Update(dt) " + stop + " end\n"));
    }
    // The level's script keeps a managed copy of the rider, "store", and from its first Update
    // on names itself by nothing, or by a name that is no plain file name: no reader could
    // start it from that name.
    std::vector<std::string> levelRenamedTo;
    for (const char* name : {"", "../x.lua"})
        levelRenamedTo.push_back(writeScript("level_renamed_" + std::to_string(levelRenamedTo.size()),
                                             "function Constructor()\n"
                                             "  store = self:GetGameObjectsByName('rider')[1]:Clone()\n"
                                             "  store:SetName('levelstore')\n"
                                             "  self:AddManagedObject(store, 'store')\n"
                                             "end\n"
                                             "function Update(dt) self:SetScript('" +
                                                 std::string(name) + "') end\n"));
    const auto sparksEmitter = [](World& world) {
        auto* sparks = dynamic_cast<Orvane::ParticleSystem*>(Named(*world.game, "sparks"));
        return sparks != nullptr ? sparks->GetEmitter() : nullptr;
    };
    // The particle system's emitter runs the script, started again whenever it is read.
    const auto runEmitterScript = [&](const std::string& script) {
        return [&sparksEmitter, script](World& world) {
            Orvane::GameScope scope(world.game.Get());
            Orvane::ParticleEmitter* emitter = sparksEmitter(world);
            ASSERT_NE(nullptr, emitter);
            emitter->SetScriptFileName(script.c_str());
            emitter->SetReloadScriptOnLoad(true);
            emitter->RunScript();
            ASSERT_EQ(1u, emitter->GetManagedObjectsCount());
        };
    };
    // The owner's script runs (started again from its file by the load) and knows its one
    // managed object, "store", by that name.
    const auto expectStoreKept = [](LuaScript* script, Orvane::ManagedObjects& managed) {
        ASSERT_NE(nullptr, script);
        EXPECT_FALSE(script->IsNotLoaded());
        ASSERT_EQ(1u, managed.GetCount());
        EXPECT_STREQ("store", managed.GetName(0).c_str());
        EXPECT_EQ(static_cast<Core::Base*>(managed.Get(0)), ScriptGlobalHeld(script, "store"));
    };
    const std::function<void(World&)> objectKeepsStore = [&](World& world) {
        Orvane::GameObject* stopper = Named(*world.game, "stopper");
        ASSERT_NE(nullptr, stopper);
        expectStoreKept(stopper->GetScriptEngine(), stopper->GetManagedObjects());
        Orvane::GameObject* store = ScriptGlobalObject(stopper, "store");
        ASSERT_NE(nullptr, store);
        EXPECT_STREQ("stopperstore", store->GetName().c_str());
    };
    const std::function<void(World&)> levelKeepsStore = [&](World& world) {
        Orvane::Level* level = world->GetCurrentLevel();
        expectStoreKept(level->GetScriptEngine(), level->GetManagedObjects());
        Orvane::GameObject* store = ScriptGlobalObject(level->GetScriptEngine(), "store");
        ASSERT_NE(nullptr, store);
        EXPECT_STREQ("levelstore", store->GetName().c_str());
    };
    const std::function<void(World&)> emitterKeepsStore = [&](World& world) {
        Orvane::ParticleEmitter* emitter = sparksEmitter(world);
        ASSERT_NE(nullptr, emitter);
        expectStoreKept(emitter->GetScriptEngine(), emitter->GetManagedObjects());
        EXPECT_NE(nullptr, dynamic_cast<Orvane::CircleEmitter*>(ScriptGlobalHeld(emitter->GetScriptEngine(), "store")));
    };
    // The level read back keeps its "store", and no script starts from its name.
    const std::function<void(World&)> levelKeepsStoreUnscripted = [](World& world) {
        Orvane::Level* level = world->GetCurrentLevel();
        EXPECT_EQ(nullptr, level->GetScriptEngine());
        const Orvane::ManagedObjects& managed = level->GetManagedObjects();
        ASSERT_EQ(1u, managed.GetCount());
        EXPECT_STREQ("store", managed.GetName(0).c_str());
        auto* store = dynamic_cast<Orvane::GameObject*>(managed.Get(0));
        ASSERT_NE(nullptr, store);
        EXPECT_STREQ("levelstore", store->GetName().c_str());
    };
    // A frame: the script a load started again stops again.
    const std::function<void(World&)> stopAgain = [](World& world) { world.Frames(1); };
    // An object whose Constructor adds a copy of itself to its layer (it runs again when
    // the object is read).
    const std::string constructorAdds = writeScript("constructor_adds", "function Constructor()\n"
                                                                        "  local layer = self:GetLayer()\n"
                                                                        "  if layer == nil or self:GetName() ~= "
                                                                        "'builder' then return end\n"
                                                                        "  local copy = self:Clone()\n"
                                                                        "  copy:SetName('built')\n"
                                                                        "  layer:AddGameObject(copy)\n"
                                                                        "end\n");
    struct Case {
        const char* what;
        std::function<void(World&)> make; // before the frames that start what it adds
        std::function<void()> afterSave;  // after the game's first save
        bool hookCopies;
        bool readsBack = false; // the game's first save is read back whole
        // An emitter's script that is not started again on load (as its record asks) stops
        // at the first load, the game's read back after a refusal too: it is held to its
        // objects, as the hook's game.
        bool scriptStops = false;
        // Holds after every refused load, and after the game's own save is read back,
        // besides the objects and bytes.
        std::function<void(World&)> check = [](World&) {};
        // Before each refused load: brings the game back to the state the row is about.
        std::function<void(World&)> settle = [](World&) {};
    };
    const Case cases[] = {
        {"a script whose file has gone",
         [&](World& world) {
             std::ofstream(gonePath) << "function Constructor() end\nfunction Update(dt) end\n";
             AddScripted(*world.game, "scripted", goneName.c_str());
         },
         [&] { ASSERT_EQ(0, std::remove(gonePath.c_str())); }, false},
        {"a level script whose file has gone",
         [&](World& world) {
             std::ofstream(levelGonePath) << levelScript;
             Orvane::GameScope scope(world.game.Get());
             Orvane::Level* level = world->GetCurrentLevel();
             level->SetScript(levelGoneName.c_str());
             level->RunScript();
             ASSERT_EQ(1u, level->GetManagedObjectsCount());
         },
         [&] { ASSERT_EQ(0, std::remove(levelGonePath.c_str())); }, false},
        {"the longest mount chain",
         [](World& world) { AddChain(*world.game, Orvane::GameObject::kMaxMountGroup); }, [] {}, false},
        {"a save hook that copies its bee",
         [](World& world) {
             Orvane::GameObject* bee = Named(*world.game, "bee2");
             bee->SetScript("save_copies.lua");
             bee->SetScriptEnabled(true);
             bee->RunScript(false);
         },
         [] {}, true},
        {"a managed copy added from Update",
         [&](World& world) { AddScripted(*world.game, "scripted", oneFromUpdate.c_str()); }, [] {}, false, true},
        {"a chain of 100 managed copies added from Update",
         [&](World& world) { AddScripted(*world.game, "scripted", chainFromUpdate.c_str()); }, [] {}, false, true},
        {"a managed copy the level's script adds from Update",
         [&](World& world) { RunLevelScript(world, levelFromUpdate); }, [] {}, false, true},
        {"an emitter's script that manages a copy", [&](World& world) { RunLevelScript(world, emitterFromUpdate); },
         [] {}, false, false, true},
        {"a chain below the emitter of a copy of the particle system the level manages",
         [&](World& world) {
             // The emitter (and so its copy's) runs a script that starts again when read back,
             // so its managed objects' records are written and read.
             auto* sparks = dynamic_cast<Orvane::ParticleSystem*>(Named(*world.game, "sparks"));
             ASSERT_NE(nullptr, sparks);
             sparks->GetEmitter()->SetScriptFileName("saved_script.lua");
             sparks->GetEmitter()->SetReloadScriptOnLoad(true);
             sparks->GetEmitter()->RunScript();
             AddScripted(*world.game, "chained", "saved_script.lua");
             RunLevelScript(world, chainBelowEmitter);
         },
         [] {}, false, true, false,
         [](World& world) {
             // The level's copy of the system, then each first managed object below its emitter.
             const Orvane::ManagedObjects& managed = world->GetCurrentLevel()->GetManagedObjects();
             ASSERT_EQ(1u, managed.GetCount());
             auto* system = dynamic_cast<Orvane::ParticleSystem*>(managed.Get(0));
             ASSERT_NE(nullptr, system);
             uint32_t links = 1;
             for (const Orvane::ManagedObjects* list = &system->GetEmitter()->GetManagedObjects();
                  list != nullptr && list->GetCount() > 0; ++links)
                 list = Orvane::ManagedObjectsOf(list->Get(0));
             EXPECT_EQ(256u, links);
         }},
        {"the level's script managing its layer", [&](World& world) { RunLevelScript(world, unsaveable[0]); },
         [] {}, false},
        {"a managed copy mounted on the rider", [&](World& world) { RunLevelScript(world, unsaveable[1]); }, [] {},
         false},
        {"a script renamed to one that is not there",
         [&](World& world) { AddScripted(*world.game, "renamed", unsaveable[2].c_str()); }, [] {}, false},
        {"a layer-less copy of the camera made the listener",
         [&](World& world) { RunLevelScript(world, layerlessListener); }, [] {}, false},
        {"a layer-less copy of a bee mounted on the rider",
         [&](World& world) { RunLevelScript(world, layerlessMounted); }, [] {}, false},
        {"a bee its layer holds managed by the level",
         [&](World& world) { RunLevelScript(world, heldAndManaged); }, [] {}, false, false, false,
         [](World& world) {
             Orvane::ManagedObjects& managed = world->GetCurrentLevel()->GetManagedObjects();
             ASSERT_EQ(1u, managed.GetCount());
             EXPECT_EQ(Named(*world.game, "bee1"), managed.Get(0));
         }},
        {"a Constructor that adds to its layer",
         [&](World& world) {
             auto* builder = new Orvane::Sprite();
             builder->SetName("builder");
             world->GetCurrentLevel()->GetLayer(0)->AddGameObject(builder);
             builder->SetScript(constructorAdds.c_str());
             builder->SetScriptEnabled(true);
             builder->RunScript(false);
         },
         [] {}, false, true},
        {"an object's script keeping a managed copy, stopped by an error",
         [&](World& world) { AddScripted(*world.game, "stopper", objectStops[0].c_str()); }, [] {}, false, true,
         false, objectKeepsStore, stopAgain},
        {"an object's script keeping a managed copy, stopped by the budget",
         [&](World& world) { AddScripted(*world.game, "stopper", objectStops[1].c_str()); }, [] {}, false, true,
         false, objectKeepsStore, stopAgain},
        {"the level's script keeping a managed copy, stopped by an error",
         [&](World& world) { RunLevelScript(world, levelStops[0]); }, [] {}, false, true, false, levelKeepsStore,
         stopAgain},
        {"the level's script keeping a managed copy, stopped by the budget",
         [&](World& world) { RunLevelScript(world, levelStops[1]); }, [] {}, false, true, false, levelKeepsStore,
         stopAgain},
        {"an emitter's script keeping a managed copy, stopped by an error", runEmitterScript(emitterStops[0]), [] {},
         false, true, false, emitterKeepsStore, stopAgain},
        {"an emitter's script keeping a managed copy, stopped by the budget", runEmitterScript(emitterStops[1]),
         [] {}, false, true, false, emitterKeepsStore, stopAgain},
        {"the level's script keeping a managed copy, renamed to nothing",
         [&](World& world) { RunLevelScript(world, levelRenamedTo[0]); }, [] {}, false, true, false,
         levelKeepsStoreUnscripted},
        {"the level's script keeping a managed copy, renamed to a name that is no plain file name",
         [&](World& world) { RunLevelScript(world, levelRenamedTo[1]); }, [] {}, false, true, false,
         levelKeepsStoreUnscripted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        world.Frames(5);
        const Bytes earlier = SaveBytes(*world.game);
        c.make(world);
        world.Frames(2);
        // A game whose save is refused is handed the last file it saved, cut.
        Core::MemoryFile first;
        world->SaveToFile(first);
        const Bytes before = first.Failed() ? earlier : Bytes(first.GetData(), first.GetData() + first.GetSize());
        const std::size_t levelEnd = SectionStarts(*world.game, before)[3];
        c.afterSave();
        if (c.hookCopies) {
            // The game's own save, copies and all, is taken.
            const Bytes own = SaveBytes(*world.game);
            ASSERT_TRUE(LoadBytes(*world.game, own));
        }
        for (const std::size_t cut : {before.size() / 2, levelEnd}) {
            SCOPED_TRACE("cut at " + std::to_string(cut));
            c.settle(world);
            const std::vector<std::string> objects = DescribeLevel(*world.game);
            const bool sameBytes = !c.hookCopies && !c.scriptStops;
            const Bytes running = sameBytes ? SaveBytes(*world.game) : Bytes();
            testing::internal::CaptureStderr();
            EXPECT_FALSE(LoadBytes(*world.game, Bytes(before.begin(), before.begin() + static_cast<long>(cut))));
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_EQ(1, std::count(said.begin(), said.end(), '\n')) << said;
            EXPECT_EQ(0, world->restoresFailed);
            EXPECT_EQ(objects, DescribeLevel(*world.game));
            c.check(world);
            if (sameBytes) {
                const Bytes now = SaveBytes(*world.game);
                EXPECT_TRUE(running == now) << FirstDifference(running, now);
            }
        }
        if (c.readsBack) {
            EXPECT_TRUE(LoadBytes(*world.game, before));
            c.check(world);
            const Bytes again = SaveBytes(*world.game);
            EXPECT_TRUE(before == again) << FirstDifference(before, again);
        }
        world.Frames(3);
        EXPECT_EQ(0, world->restoresFailed);
        ASSERT_NE(nullptr, Named(*world.game, "bee2"));
    }
    std::vector<std::string> written = unsaveable;
    written.insert(written.end(),
                   {oneFromUpdate, chainFromUpdate, levelFromUpdate, emitterFromUpdate, chainBelowEmitter,
                    layerlessListener, layerlessMounted, heldAndManaged, constructorAdds});
    for (const auto* stopping : {&objectStops, &levelStops, &emitterStops, &levelRenamedTo})
        written.insert(written.end(), stopping->begin(), stopping->end());
    for (const std::string& name : written)
        std::remove((std::string(Orvane::GetDirectory().c_str()) + "/Resources/Scripts/" + name).c_str());
}

bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// Requests wait for the next frame; the last one of a frame wins; a file that cannot be
// opened changes nothing and says nothing, a damaged one is said once.
TEST(SavedGame, RequestsAreServedAtTheNextFrameAndTheLastWins)
{
    World world;
    world.Frames(5);
    const std::string a = UniqueName("requests_a");
    const std::string b = UniqueName("requests_b");
    const std::string path = SavesFolder() + "/" + a;
    std::remove(path.c_str());

    world->Save(a.c_str());
    EXPECT_EQ(Orvane::Game::Request::kSave, world->GetPendingRequest());
    EXPECT_FALSE(Exists(path)) << "a save waits for the next frame";
    const Bytes before = SaveBytes(*world.game);
    world.Frames(1);
    EXPECT_EQ(Orvane::Game::Request::kNone, world->GetPendingRequest());
    EXPECT_EQ(before, ReadFile(path));

    // Save then load in one frame: only the load runs (the missing file: nothing at all).
    std::remove((SavesFolder() + "/" + b).c_str());
    world->Save(b.c_str());
    world->Load(UniqueName("requests_missing").c_str());
    EXPECT_EQ(Orvane::Game::Request::kLoad, world->GetPendingRequest());
    testing::internal::CaptureStderr();
    const Bytes running = SaveBytes(*world.game);
    world.Frames(1);
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    EXPECT_FALSE(Exists(SavesFolder() + "/" + b));
    world.Frames(3);
    EXPECT_NE(running, SaveBytes(*world.game));

    // Load the first save: the game is back where it was when it was written, then the
    // frame that served the load runs once from there.
    world->Load(a.c_str());
    world.Frames(1);
    const Bytes oneOn = SaveBytes(*world.game);
    ASSERT_TRUE(LoadBytes(*world.game, before));
    world.Frames(1);
    EXPECT_EQ(oneOn, SaveBytes(*world.game));

    // A damaged file in the folder: one line on stderr, the game as it was.
    Bytes damaged = before;
    damaged.resize(damaged.size() / 2);
    WriteFile(path, damaged);
    const Bytes kept = SaveBytes(*world.game);
    world->Load(a.c_str());
    testing::internal::CaptureStderr();
    world.Frames(1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(1u, std::count(said.begin(), said.end(), '\n')) << said;
    EXPECT_NE(std::string::npos, said.find(a)) << said;
    const Bytes after = SaveBytes(*world.game);
    ASSERT_TRUE(LoadBytes(*world.game, kept));
    world.Frames(1);
    EXPECT_EQ(after, SaveBytes(*world.game)) << "the damaged file changed the game";
    std::remove(path.c_str());
}

// Names are single file names of letters, digits, '_' and '-': anything else is refused
// by every request, so none reaches outside the Saves folder.
TEST(SavedGame, NamesOutsideTheRuleAreRefused)
{
    World world;
    world.Frames(2);
    const std::vector<std::string> bad = {"",
                                          "../escape",
                                          "a/b",
                                          "a\\b",
                                          "with space",
                                          ".",
                                          "..",
                                          "name.ext",
                                          "tab\tname",
                                          std::string(201, 'x'),
                                          std::string("nul\0x", 5)};
    for (const std::string& name : bad) {
        SCOPED_TRACE(name);
        const Core::String n(name.data(), name.size());
        world->Save(n);
        EXPECT_EQ(Orvane::Game::Request::kNone, world->GetPendingRequest());
        world->Load(n);
        EXPECT_EQ(Orvane::Game::Request::kNone, world->GetPendingRequest());
        world->ReplayRecordingStart(n);
        EXPECT_FALSE(world->IsRecording());
        world->ReplayStart(n);
        EXPECT_FALSE(world->IsPlaying());
        EXPECT_EQ(Orvane::Game::Request::kNone, world->GetPendingRequest());
    }
    for (const char* good : {"slot1", "My_Save-2", "Z"}) {
        world->Save(good);
        EXPECT_EQ(Orvane::Game::Request::kSave, world->GetPendingRequest()) << good;
    }
}

// The listings: saved games are every plain file but the two files of a replay; replays
// are the "_replayData" files without the suffix; the suffixes match in any case; folders
// are left out.
TEST(SavedGame, ListingsSortSavedGamesFromReplays)
{
    const std::string u = UniqueName("list");
    const std::string folder = SavesFolder();
    const std::vector<std::string> files = {u + "_plain",           u + "_run_gameSaved", u + "_run_replayData",
                                            u + "_Loud_REPLAYDATA", u + "_x_GameSaved",   u + "_replayData_not_last"};
    for (const std::string& f : files)
        WriteFile(folder + "/" + f, Bytes {1});
    mkdir((folder + "/" + u + "_folder").c_str(), 0755);
    if (!Exists(folder + "/gameSaved_OnReplayStart"))
        WriteFile(folder + "/gameSaved_OnReplayStart", Bytes {1});

    auto mine = [&](const std::vector<Core::String>& names) {
        std::vector<std::string> out;
        for (const Core::String& n : names)
            if (std::string(n.c_str()).rfind(u, 0) == 0 || n == "gameSaved_OnReplayStart")
                out.emplace_back(n.c_str());
        std::sort(out.begin(), out.end());
        return out;
    };
    std::vector<Core::String> names;
    Orvane::Game::GetSavedGames(names);
    EXPECT_EQ((std::vector<std::string> {"gameSaved_OnReplayStart", u + "_plain", u + "_replayData_not_last"}),
              mine(names));
    names.push_back("stale");
    Orvane::Game::GetReplayFiles(names);
    EXPECT_EQ((std::vector<std::string> {u + "_Loud", u + "_run"}), mine(names));
    EXPECT_EQ(names.end(), std::find(names.begin(), names.end(), Core::String("stale"))) << "the list is emptied first";

    for (const std::string& f : files)
        std::remove((folder + "/" + f).c_str());
    rmdir((folder + "/" + u + "_folder").c_str());
}

// A saved game as the program wrote it before managed objects' records were counted: the
// level's script and a sprite's ("keeper", running managed_store.lua) each keep a managed
// copy made by their Constructor, walked 7 frames, the level's down from the rider's place,
// the keeper's right from its own. It reads back with both copies where they were, runs on,
// and saved again (now counted) reads back to the same bytes.
TEST(SavedGame, ASavedGameOfTheEarlierFormReadsBackWithItsManagedObjects)
{
    World world;
    world.Frames(2);
    const Bytes earlier = ReadFile(std::string(VELMORA_SOURCE_DIR) + "/tests/framework/saves/fixtures/EarlierManagedRecords.sav");
    ASSERT_EQ(33529u, earlier.size());
    ASSERT_TRUE(LoadBytes(*world.game, earlier));
    Orvane::GameObject* keeper = Named(*world.game, "keeper");
    ASSERT_NE(nullptr, keeper);
    Orvane::GameObject* kept = ScriptGlobalObject(keeper->GetScriptEngine(), "store");
    Orvane::GameObject* levelKept = ScriptGlobalObject(world->GetCurrentLevel()->GetScriptEngine(), "store");
    ASSERT_NE(nullptr, kept);
    ASSERT_NE(nullptr, levelKept);
    EXPECT_EQ(1u, keeper->GetManagedObjectsCount());
    EXPECT_EQ(1u, world->GetCurrentLevel()->GetManagedObjectsCount());
    EXPECT_STREQ("kept", kept->GetName().c_str());
    EXPECT_EQ(Math::Vector2D(-193.0f, 40.0f), kept->GetPosition());
    EXPECT_STREQ("levelkept", levelKept->GetName().c_str());
    EXPECT_EQ(Math::Vector2D(0x1.4aaaa8p+5f, 87.0f), levelKept->GetPosition());

    world.Frames(3);
    EXPECT_EQ(Math::Vector2D(-190.0f, 40.0f), kept->GetPosition());
    EXPECT_EQ(Math::Vector2D(0x1.4aaaa8p+5f, 90.0f), levelKept->GetPosition());
    const Bytes now = SaveBytes(*world.game);
    ASSERT_TRUE(LoadBytes(*world.game, now));
    const Bytes again = SaveBytes(*world.game);
    EXPECT_TRUE(now == again) << FirstDifference(now, again);

    // For the saved-game fuzz target, which runs no scripts: the counted records with the
    // objects' scripts off and the level's named by a name no script may have, so that they
    // are read without a script.
    Bytes unscripted = ReplaceText(now, "managed_store_level.lua", "/anaged_store_level.lua");
    const std::string objectScript = "managed_store.lua";
    for (std::size_t i = 5; i + objectScript.size() <= unscripted.size(); ++i)
        if (std::memcmp(&unscripted[i], objectScript.data(), objectScript.size()) == 0 &&
            Word(unscripted, i - 4) == objectScript.size())
            unscripted[i - 5] = 0; // the script-enabled byte
    WriteSeed("managed_records", unscripted);
}

// An object of a kind no saved game can make again (no class registry entry).
class UnregisteredKind : public Core::Object {
public:
    const char* GetClassName() const override { return "SavedGameTest::UnregisteredKind"; }
    std::size_t GetClassSize() const override { return sizeof(UnregisteredKind); }
};

// Games whose saved game a reader could not read back: the level's script manages the
// level's own layer (read into the live layer, its objects would be held twice), a managed
// copy is mounted on the rider or carries a copy mounted on it (the mount's record would
// make a second copy), the level manages a bee its layer holds, the level manages an object
// of a kind no reader can make, managed objects nest past 256 through an emitter handed to a
// particle system (not checked), an object's, an emitter's or the level's script is renamed
// after it started to a file that is not there (an object's or the level's also when the
// script has stopped since: a reader starts it again all the same). Each save is refused
// with one line that says why in words the script's author can act on, and the file that was
// there is kept.
TEST(SavedGame, ASaveItsReaderCouldNotReadBackIsRefusedAndTheFileKept)
{
    const std::vector<std::string> scripts = WriteUnsaveableScripts();
    const auto writeScript = [](const std::string& stem, const std::string& text) {
        const std::string name = UniqueName(stem) + ".lua";
        std::ofstream(std::string(Orvane::GetDirectory().c_str()) + "/Resources/Scripts/" + name) << text;
        return name;
    };
    const std::string missing = UniqueName("not_there") + ".lua";
    const std::vector<std::string> more = {
        writeScript("carries_mounted", "function Constructor()\n"
                                       "  local rider = self:GetGameObjectsByName('rider')[1]\n"
                                       "  store = rider:Clone() store:SetName('carrier')\n"
                                       "  self:AddManagedObject(store, 'store')\n"
                                       "  local passenger = rider:Clone() passenger:SetName('passenger')\n"
                                       "  store:Mount(passenger)\n"
                                       "end\n"),
        writeScript("held_and_managed_refused",
                    "function Constructor() self:AddManagedObject(self:GetGameObjectsByName('bee1')[1], 'held') end\n"),
        writeScript("emitter_renamed", "function Constructor()\n"
                                       "  local emitter = self:GetGameObjectsByName('sparks')[1]:GetEmitter()\n"
                                       "  emitter:SetScript('saved_script.lua') emitter:RunScript()\n"
                                       "  emitter:SetScript('" +
                                           missing +
                                           "')\n"
                                           "end\n"),
        writeScript("plain_level", "function Update(dt) end\n"),
        writeScript("level_renamed", "function Update(dt) self:SetScript('" + missing + "') end\n"),
        writeScript("renamed_and_stopped",
                    "function Update(dt) self:SetScript('" + missing + "') local missing = nil missing.x = 1 end\n"),
        writeScript("level_renamed_and_stopped",
                    "function Update(dt) self:SetScript('" + missing + "') while true do end end\n"),
    };
    struct Case {
        const char* what;
        std::function<void(World&)> make;
        const char* says; // in the line, besides "could not be written"
    };
    const Case cases[] = {
        {"the level's script manages its layer", [&](World& world) { RunLevelScript(world, scripts[0]); },
         "manages the layer \"layer1\" as \"ground\", which its level saves itself"},
        {"a managed copy mounted on the rider", [&](World& world) { RunLevelScript(world, scripts[1]); },
         "manages \"mountedstore\" as \"store\", which is mounted on \"rider\" (a managed object is saved only "
         "unmounted)"},
        {"a managed copy carrying the rider", [&](World& world) { RunLevelScript(world, more[0]); },
         "manages \"carrier\" as \"store\", which carries mounted objects"},
        {"a bee its layer holds managed by the level", [&](World& world) { RunLevelScript(world, more[1]); },
         "manages \"bee1\" as \"held\", which the layer \"layer1\" holds as well"},
        {"an object of a kind no reader makes",
         [&](World& world) {
             // A level's managed objects are saved while its script runs.
             RunLevelScript(world, more[3]);
             Orvane::GameScope scope(world.game.Get());
             ASSERT_TRUE(world->GetCurrentLevel()->AddManagedObject(new UnregisteredKind(), "odd"));
         },
         "manages an object of class SavedGameTest::UnregisteredKind as \"odd\", which is of a class a saved game "
         "cannot make again"},
        {"managed objects nesting past 256 through an emitter handed to a particle system",
         [&](World& world) {
             // Each owner's script runs, so each writes its managed objects: 200 objects below
             // the level and a copy of the particle system below them, 100 below an emitter
             // handed to that copy afterwards (which is not checked).
             RunLevelScript(world, more[3]);
             Orvane::GameScope scope(world.game.Get());
             const auto scriptedBelow = [](Orvane::ManagedObjects& owner, const char* name) {
                 auto* link = new Orvane::Sprite();
                 link->SetName(name);
                 link->SetScript("saved_script.lua");
                 link->SetScriptEnabled(true);
                 link->RunScript(false);
                 EXPECT_TRUE(owner.Add(link, name));
                 return &link->GetManagedObjects();
             };
             Orvane::ManagedObjects* tail = &world->GetCurrentLevel()->GetManagedObjects();
             for (int i = 0; i < 200; ++i)
                 tail = scriptedBelow(*tail, "above");
             auto* system = static_cast<Orvane::ParticleSystem*>(Named(*world.game, "sparks")->Clone());
             ASSERT_TRUE(tail->Add(system, "system"));
             Core::RefPtr<Orvane::ParticleEmitter> emitter(new Orvane::ParticleEmitter());
             emitter->SetScriptFileName("saved_script.lua");
             emitter->RunScript();
             tail = &emitter->GetManagedObjects();
             for (int i = 0; i < 100; ++i)
                 tail = scriptedBelow(*tail, "below");
             system->SetEmitter(emitter);
         },
         "managed objects nest more than 256 deep below \"below\""},
        {"an object's script renamed to one that is not there",
         [&](World& world) { AddScripted(*world.game, "renamed", scripts[2].c_str()); },
         "\"renamed\" runs the script not_there"},
        {"an object's script renamed to one that is not there, then stopped",
         [&](World& world) { AddScripted(*world.game, "renamed", more[5].c_str()); },
         "\"renamed\" runs the script not_there"},
        {"the level's script renamed to one that is not there", [&](World& world) { RunLevelScript(world, more[4]); },
         "the level \"Populated\" runs the script not_there"},
        {"the level's script renamed to one that is not there, then stopped",
         [&](World& world) { RunLevelScript(world, more[6]); }, "the level \"Populated\" runs the script not_there"},
        {"an emitter's script renamed to one that is not there",
         [&](World& world) {
             RunLevelScript(world, more[2]);
             Orvane::GameScope scope(world.game.Get());
             auto* sparks = dynamic_cast<Orvane::ParticleSystem*>(Named(*world.game, "sparks"));
             ASSERT_NE(nullptr, sparks);
             sparks->GetEmitter()->SetReloadScriptOnLoad(true);
         },
         "a particle emitter runs the script not_there"},
    };
    const std::string name = UniqueName("refused_save");
    const std::string path = SavesFolder() + "/" + name;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        world.Frames(5);
        const Bytes kept = SaveBytes(*world.game);
        WriteFile(path, kept);
        c.make(world);
        world.Frames(2);
        world->Save(name.c_str());
        testing::internal::CaptureStderr();
        world.Frames(1);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(1, std::count(said.begin(), said.end(), '\n')) << said;
        EXPECT_NE(std::string::npos, said.find(name + " could not be written: ")) << said;
        EXPECT_NE(std::string::npos, said.find(c.says)) << said;
        EXPECT_TRUE(kept == ReadFile(path));
    }
    std::vector<std::string> written = scripts;
    written.insert(written.end(), more.begin(), more.end());
    for (const std::string& script : written)
        std::remove((std::string(Orvane::GetDirectory().c_str()) + "/Resources/Scripts/" + script).c_str());
    std::remove(path.c_str());
}

// A particle system's emitter asked, by the level's script, to manage the system (whose copy
// copies the emitter, and the emitter's managed objects with it): the link is refused with
// one line, and the system copies, saves and reads back. In a process of its own, which a
// watchdog ends after two minutes (the test takes a fraction of a second): the copy used to
// copy itself without end, filling memory.
TEST(SavedGame, AnEmitterIsNotHandedTheParticleSystemThatHoldsIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string script = UniqueName("emitter_holds_its_system") + ".lua";
    std::ofstream(std::string(Orvane::GetDirectory().c_str()) + "/Resources/Scripts/" + script)
        << "function Constructor()\n"
           "  local sparks = self:GetGameObjectsByName('sparks')[1]\n"
           "  local emitter = sparks:GetEmitter()\n"
           "  emitter:SetScript('saved_script.lua') emitter:RunScript()\n"
           "  emitter:AddManagedObject(sparks, 'system')\n"
           "end\n";
    EXPECT_EXIT(
        {
            alarm(120);
            World world;
            world.Frames(2);
            testing::internal::CaptureStderr();
            RunLevelScript(world, script);
            const std::string said = testing::internal::GetCapturedStderr();
            Core::RefPtr<Orvane::GameObject> copy(static_cast<Orvane::GameObject*>(Named(*world.game, "sparks")->Clone()));
            world.Frames(2);
            const Bytes saved = SaveBytes(*world.game);
            const bool readBack = LoadBytes(*world.game, saved);
            std::fprintf(stderr, "%scopied %s, read back %d\n", said.c_str(), copy->GetName().c_str(), readBack ? 1 : 0);
            // The child runs the test from its start, so it wrote a script of its own name.
            std::remove((std::string(Orvane::GetDirectory().c_str()) + "/Resources/Scripts/" + script).c_str());
            std::_Exit(0);
        },
        testing::ExitedWithCode(0),
        "Velmora: \"sparks\" was not handed to a particle emitter: it holds that object already\ncopied sparks, read back 1\n");
    std::remove((std::string(Orvane::GetDirectory().c_str()) + "/Resources/Scripts/" + script).c_str());
}

} // namespace
