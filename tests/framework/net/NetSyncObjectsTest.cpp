// The object flows between a host and a client, in one process: each side's NetObjects has
// a peer that records what it sends, and the test hands the host's messages to the
// client's receivers (and back). Both sides place their objects in the layers of one
// running game's level, as two machines would in theirs.
#include "FrameTestSupport.h"

#include "framework/net/Orvane_NetObjectID.h"
#include "framework/net/Orvane_NetObjects.h"
#include "framework/net/Orvane_OrvNet.h"
#include "framework/net/Orvane_OrvPlayer.h"
#include "framework/Orvane_Text.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Orvane;
using FrameTest::GameHolder;
using FrameTest::TestFactory;

namespace {

using Bytes = std::vector<uint8_t>;

struct Sent {
    uint32_t kind;
    Bytes bytes;
    int32_t to; // -1: to all (host) or to the host (client)
    bool reliable;
};

class RecordingPeer : public NetObjectsPeer {
public:
    RecordingPeer(int32_t id, bool host) : localId(id), server(host), hosting(host), joined(!host) { }

    bool HasLocalPlayer() const override { return hasLocal; }
    int32_t GetLocalPlayerId() const override { return localId; }
    bool IsLocalPlayerReady() const override { return ready; }
    void SetLocalPlayerReady() override { ready = true; }
    bool IsServer() const override { return server; }
    bool IsHosting() const override { return hosting; }
    bool IsJoined() const override { return joined; }
    bool SendToAll(uint32_t kind, const void* data, uint32_t size, bool reliable) override
    {
        Record(kind, data, size, -1, reliable);
        return true;
    }
    bool SendToPlayer(uint32_t kind, const void* data, uint32_t size, int32_t playerId, bool reliable) override
    {
        Record(kind, data, size, playerId, reliable);
        return true;
    }
    void Record(uint32_t kind, const void* data, uint32_t size, int32_t to, bool reliable)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        sent.push_back({kind, Bytes(bytes, bytes + size), to, reliable});
    }
    std::vector<Sent> Take()
    {
        std::vector<Sent> out;
        out.swap(sent);
        return out;
    }

    bool hasLocal = true;
    int32_t localId;
    bool server;
    bool hosting;
    bool joined;
    bool ready = false;
    std::vector<Sent> sent;
};

Bytes Int32s(std::initializer_list<int32_t> values)
{
    Bytes out;
    for (int32_t v : values) {
        uint8_t b[4];
        std::memcpy(b, &v, 4);
        out.insert(out.end(), b, b + 4);
    }
    return out;
}

// A game whose level has two layers; a host side (player 1) and a client side (player 2)
// that both know the templates "bee" (a game object) and "label" (a text).
class NetSyncObjects : public ::testing::Test {
protected:
    NetSyncObjects()
    {
        factory = new ("NetSyncObjectsTest", __LINE__) TestFactory();
        factory->build = [this](uint32_t) -> Level* {
            auto* level = new ("NetSyncObjectsTest", __LINE__) Level();
            for (Layer*& layer : layers) {
                layer = new ("NetSyncObjectsTest", __LINE__) Layer(0.0f);
                level->AddLayer(layer);
            }
            return level;
        };
        game.reset(new GameHolder<>(factory.Get()));
        (*game)->Frame();
        for (NetObjects* side : {&host, &client}) {
            Core::RefPtr<GameObject> bee(new ("NetSyncObjectsTest", __LINE__) GameObject());
            bee->SetName("bee");
            EXPECT_TRUE(side->AddBaseNetObject(bee.Get(), "bee"));
            Core::RefPtr<Text> label(new ("NetSyncObjectsTest", __LINE__) Text("", ""));
            EXPECT_TRUE(side->AddBaseNetObject(label.Get(), "label"));
        }
    }
    ~NetSyncObjects() override
    {
        host.Clear();
        client.Clear();
        game.reset();
    }

    // A networked object on the host, made from its template, standing in that layer.
    GameObject* HostObject(const char* templateName, uint32_t layer, Math::Vector2D at, int32_t owner = 0)
    {
        Core::RefPtr<GameObject> object(dynamic_cast<GameObject*>(host.FindNetworkObjectByName(templateName)->Clone()));
        object->SetNetworkTemplateName(templateName);
        object->SetPosition(at);
        EXPECT_TRUE(layers[layer]->AddGameObject(object.Get()));
        EXPECT_TRUE(host.AddNetworkObject(object.Get(), static_cast<int32_t>(layer), owner));
        return object.Get();
    }

    // The client asks for the full state and applies the host's answer.
    void MakeClientReady()
    {
        ASSERT_TRUE(client.RequestFullState());
        std::vector<Sent> asked = clientPeer.Take();
        ASSERT_EQ(asked.size(), 1u);
        host.OnHostLevelChanged(asked[0].bytes.data(), static_cast<uint32_t>(asked[0].bytes.size()), 2);
        std::vector<Sent> answer = hostPeer.Take();
        ASSERT_EQ(answer.size(), 1u);
        ASSERT_EQ(answer[0].kind, 13u);
        client.OnClientAllObjects(answer[0].bytes.data(), static_cast<uint32_t>(answer[0].bytes.size()));
        ASSERT_TRUE(clientPeer.ready);
    }

    // Every message the host sent, handed to the client's receivers.
    void Deliver()
    {
        for (const Sent& m : hostPeer.Take()) {
            const uint32_t n = static_cast<uint32_t>(m.bytes.size());
            switch (m.kind) {
            case 7:
                client.OnClientCreate(m.bytes.data(), n);
                break;
            case 8:
                client.OnClientRemove(m.bytes.data(), n);
                break;
            case 9:
                client.OnClientSync(m.bytes.data(), n);
                break;
            case 13:
                client.OnClientAllObjects(m.bytes.data(), n);
                break;
            default:
                ADD_FAILURE() << "kind " << m.kind;
            }
        }
    }

    // The objects standing in a layer after the layers took in their queues.
    size_t Standing(uint32_t layer)
    {
        std::vector<GameObject*> objects;
        layers[layer]->GetGameObjects(objects);
        return objects.size();
    }

    Core::RefPtr<TestFactory> factory;
    std::unique_ptr<GameHolder<>> game;
    Layer* layers[2] = {nullptr, nullptr};
    RecordingPeer hostPeer {1, true};
    RecordingPeer clientPeer {2, false};
    NetObjects host {hostPeer};
    NetObjects client {clientPeer};
};

} // namespace

TEST_F(NetSyncObjects, ObjectNumbersCountFromOneWhoeverOwnsThem)
{
    GameObject* first = HostObject("bee", 0, Math::Vector2D(0, 0), 3);
    GameObject* second = HostObject("bee", 0, Math::Vector2D(1, 0));
    ASSERT_NE(first->GetNetworkIdentity(), nullptr);
    EXPECT_TRUE(first->GetNetworkIdentity()->Is(3, 1));
    EXPECT_TRUE(second->GetNetworkIdentity()->Is(1, 2)); // no owner given: the host's player
    std::vector<Sent> sent = hostPeer.Take();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].kind, 7u);
    EXPECT_TRUE(sent[0].reliable);
    EXPECT_EQ(sent[0].to, -1);

    // A second registration of the same object is refused and sends nothing.
    EXPECT_FALSE(host.AddNetworkObject(first, 0, 0));
    EXPECT_TRUE(hostPeer.sent.empty());
    EXPECT_EQ(host.GetNetworkObjects().size(), 2u);
    EXPECT_EQ(host.GetNextObjectNumber(), 3);
}

TEST_F(NetSyncObjects, OnlyAHostingHostWithAPlayerMakesObjectsNetworked)
{
    struct Case {
        const char* what;
        bool hasLocal, server, hosting;
    };
    const Case cases[] = {
        {"a client", true, false, false},
        {"a host not hosting", true, true, false},
        {"no local player", false, true, true},
    };
    for (const Case& c : cases) {
        RecordingPeer peer(1, c.server);
        peer.hasLocal = c.hasLocal;
        peer.hosting = c.hosting;
        NetObjects side(peer);
        Core::RefPtr<GameObject> object(new ("NetSyncObjectsTest", __LINE__) GameObject());
        EXPECT_FALSE(side.AddNetworkObject(object.Get(), 0, 0)) << c.what;
        EXPECT_FALSE(object->IsNetworkObject()) << c.what;
        EXPECT_TRUE(peer.sent.empty()) << c.what;
        EXPECT_TRUE(side.GetNetworkObjects().empty()) << c.what;
    }
}

TEST_F(NetSyncObjects, TemplatesKeepTheirFirstOwnerOfAName)
{
    GameObject* first = host.FindNetworkObjectByName("bee");
    Core::RefPtr<GameObject> other(new ("NetSyncObjectsTest", __LINE__) GameObject());
    EXPECT_FALSE(host.AddBaseNetObject(other.Get(), "bee"));
    EXPECT_EQ(host.FindNetworkObjectByName("bee"), first);
    EXPECT_EQ(host.FindNetworkObjectByName("wasp"), nullptr);
    HostObject("bee", 0, Math::Vector2D(0, 0));
    host.Clear();
    EXPECT_EQ(host.GetTemplatesCount(), 0u);
    EXPECT_TRUE(host.GetNetworkObjects().empty());
}

// A client takes creations only once a full state was applied, and the host answers a
// request even when it has no objects, so a client that joined always becomes ready.
TEST_F(NetSyncObjects, ClientIsReadyAfterTheFullStateEvenAnEmptyOne)
{
    GameObject* early = HostObject("bee", 0, Math::Vector2D(2, 2));
    host.SendRemoveObject(early); // the host has no objects now
    hostPeer.Take();
    EXPECT_TRUE(host.GetNetworkObjects().empty());

    // Before the full state: a creation is dropped.
    HostObject("bee", 1, Math::Vector2D(1, 1));
    Deliver();
    EXPECT_TRUE(client.GetNetworkObjects().empty());
    host.SendRemoveObject(host.GetNetworkObjects()[0].Get());
    hostPeer.Take();

    // The request names its sender; one naming another player gets no answer.
    ASSERT_TRUE(client.RequestFullState());
    std::vector<Sent> asked = clientPeer.Take();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, 16u);
    EXPECT_TRUE(asked[0].reliable);
    EXPECT_EQ(asked[0].bytes, Int32s({2}));
    host.OnHostLevelChanged(asked[0].bytes.data(), 4, 3);
    EXPECT_TRUE(hostPeer.sent.empty());

    host.OnHostLevelChanged(asked[0].bytes.data(), 4, 2);
    std::vector<Sent> answer = hostPeer.Take();
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0].kind, 13u);
    EXPECT_EQ(answer[0].to, 2);
    EXPECT_TRUE(answer[0].reliable);
    EXPECT_EQ(answer[0].bytes, Int32s({0})); // count 0
    client.OnClientAllObjects(answer[0].bytes.data(), 4);
    EXPECT_TRUE(clientPeer.ready);

    GameObject* later = HostObject("label", 1, Math::Vector2D(-4, 8), 2);
    Deliver();
    ASSERT_EQ(client.GetNetworkObjects().size(), 1u);
    GameObject* copy = client.GetNetworkObjects()[0].Get();
    EXPECT_TRUE(copy->GetNetworkIdentity()->Is(2, later->GetNetworkIdentity()->GetNumber()));
    EXPECT_EQ(copy->GetNetworkTemplateName(), Core::String("label"));
    EXPECT_NE(dynamic_cast<Text*>(copy), nullptr);
    EXPECT_EQ(copy->GetPosition(), Math::Vector2D(-4, 8));
    EXPECT_EQ(copy->GetLayer(), layers[1]);
    (*game)->Frame();
    EXPECT_EQ(layers[1]->FindGameObject(copy->GetID()), copy);
}

TEST_F(NetSyncObjects, FullStateRecreatesEveryObjectInItsLayerOnce)
{
    HostObject("bee", 0, Math::Vector2D(1, 0));
    HostObject("label", 1, Math::Vector2D(2, 0));
    HostObject("bee", 1, Math::Vector2D(3, 0), 2);
    hostPeer.Take();
    (*game)->Frame();
    ASSERT_EQ(Standing(0) + Standing(1), 3u);

    MakeClientReady();
    ASSERT_EQ(client.GetNetworkObjects().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const GameObject* original = host.GetNetworkObjects()[i].Get();
        const GameObject* copy = client.GetNetworkObjects()[i].Get();
        EXPECT_EQ(copy->GetLayer(), original->GetLayer()) << i;
        EXPECT_EQ(copy->GetPosition(), original->GetPosition()) << i;
        EXPECT_EQ(copy->GetNetworkTemplateName(), original->GetNetworkTemplateName()) << i;
        EXPECT_TRUE(copy->GetNetworkIdentity()->Is(original->GetNetworkIdentity()->GetOwner(),
                                                   original->GetNetworkIdentity()->GetNumber()))
            << i;
    }
    (*game)->Frame();
    EXPECT_EQ(Standing(0) + Standing(1), 6u);

    // Asked again in the same level: the copies are replaced, not doubled.
    MakeClientReady();
    (*game)->Frame();
    EXPECT_EQ(client.GetNetworkObjects().size(), 3u);
    EXPECT_EQ(Standing(0) + Standing(1), 6u);
}

TEST_F(NetSyncObjects, ClientTakesNoMoreObjectsFromItsHostThanItsCap)
{
    client.SetMaxHostObjects(4);
    MakeClientReady();
    // Creations one by one: the fifth and later are refused, and the refusal is noted.
    for (int i = 0; i < 7; ++i)
        HostObject("bee", 0, Math::Vector2D(static_cast<float>(i), 0));
    EXPECT_FALSE(client.HasRefusedHostObjects());
    Deliver();
    EXPECT_EQ(client.GetNetworkObjects().size(), 4u);
    EXPECT_TRUE(client.HasRefusedHostObjects());
    (*game)->Frame();
    EXPECT_EQ(Standing(0), 7u + 4u) << "the host's seven and the client's four copies";
    // A full state of all seven makes four copies again (the earlier ones are replaced).
    MakeClientReady();
    (*game)->Frame();
    EXPECT_EQ(client.GetNetworkObjects().size(), 4u);
    EXPECT_EQ(Standing(0), 7u + 4u);
    // The first four are the host's first four, in its order.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(client.GetNetworkObjects()[i]->GetPosition(), host.GetNetworkObjects()[i]->GetPosition()) << i;
}

TEST_F(NetSyncObjects, SyncRecordsPlaceTheCopiesThenSetWhereTheyHead)
{
    GameObject* a = HostObject("bee", 0, Math::Vector2D(1, 1));
    GameObject* b = HostObject("label", 1, Math::Vector2D(2, 2));
    hostPeer.Take();
    MakeClientReady();
    a->SetPosition(Math::Vector2D(10, -5));
    b->SetRotationAngle(45.0f);
    const uint64_t bytes = host.SendSyncRecords();
    std::vector<Sent> ticks = hostPeer.sent;
    ASSERT_EQ(ticks.size(), 2u);
    uint64_t total = 0;
    for (const Sent& m : ticks) {
        EXPECT_EQ(m.kind, 9u);
        EXPECT_FALSE(m.reliable);
        total += m.bytes.size();
    }
    EXPECT_EQ(bytes, total);
    // count, owner, number lead each record
    EXPECT_EQ(Bytes(ticks[0].bytes.begin(), ticks[0].bytes.begin() + 12), Int32s({2, 1, 1}));
    EXPECT_EQ(Bytes(ticks[1].bytes.begin(), ticks[1].bytes.begin() + 12), Int32s({2, 1, 2}));
    Deliver();
    const GameObject* copyA = client.GetNetworkObjects()[0].Get();
    const GameObject* copyB = client.GetNetworkObjects()[1].Get();
    EXPECT_EQ(copyA->GetPosition(), Math::Vector2D(10, -5));
    EXPECT_EQ(copyB->GetRotationAngle(), 45.0f);

    a->SetPosition(Math::Vector2D(20, -5));
    host.SendSyncRecords();
    Deliver();
    EXPECT_EQ(copyA->GetPosition(), Math::Vector2D(10, -5));
    EXPECT_EQ(copyA->GetNetworkTargetPosition(), Math::Vector2D(20, -5));
}

// Messages that name what the client does not have, or that end early, change nothing and
// leave the flows working.
TEST_F(NetSyncObjects, MalformedObjectMessagesAreDropped)
{
    MakeClientReady();
    GameObject* object = HostObject("bee", 1, Math::Vector2D(7, 7));
    const Bytes creation = hostPeer.Take()[0].bytes;
    host.SendSyncRecords();
    const Bytes sync = hostPeer.Take()[0].bytes;
    // creation: int32 layer, string template name ("bee": 4 + 3 bytes), the record
    auto withLayer = [&](int32_t layer) {
        Bytes b = creation;
        std::memcpy(b.data(), &layer, 4);
        return b;
    };
    Bytes unknownTemplate = creation;
    unknownTemplate[8] = 'X';
    auto cut = [](const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + n); };
    Bytes foreignSync = sync;
    const int32_t otherNumber = 55;
    std::memcpy(foreignSync.data() + 8, &otherNumber, 4);

    struct Case {
        const char* what;
        uint32_t kind;
        Bytes bytes;
    };
    const Case cases[] = {
        {"creation, layer -1", 7, withLayer(-1)},
        {"creation, layer 2 of 2", 7, withLayer(2)},
        {"creation, layer 1000000", 7, withLayer(1000000)},
        {"creation, unknown template", 7, unknownTemplate},
        {"creation, record cut short", 7, cut(creation, creation.size() - 1)},
        {"creation, only the layer", 7, cut(creation, 4)},
        {"creation, empty", 7, {}},
        {"full state, count beyond the bytes", 13, Int32s({1000})},
        {"full state, entry cut short", 13,
         [&] {
             Bytes b = Int32s({1});
             b.insert(b.end(), creation.begin(), creation.end() - 2);
             return b;
         }()},
        {"sync, unknown object", 9, foreignSync},
        {"sync, cut short", 9, cut(sync, sync.size() - 1)},
        {"sync, header only", 9, cut(sync, 12)},
        {"removal, short", 8, Int32s({1})},
        {"removal, unknown object", 8, Int32s({1, 99})},
    };
    Bytes withCopy = Int32s({1});
    withCopy.insert(withCopy.end(), creation.begin(), creation.end());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from one copy at (7, 7).
        client.OnClientAllObjects(withCopy.data(), static_cast<uint32_t>(withCopy.size()));
        ASSERT_EQ(client.GetNetworkObjects().size(), 1u);
        Core::RefPtr<GameObject> copy = client.GetNetworkObjects()[0];
        const uint32_t n = static_cast<uint32_t>(c.bytes.size());
        switch (c.kind) {
        case 7:
            client.OnClientCreate(c.bytes.data(), n);
            break;
        case 8:
            client.OnClientRemove(c.bytes.data(), n);
            break;
        case 9:
            client.OnClientSync(c.bytes.data(), n);
            break;
        case 13:
            client.OnClientAllObjects(c.bytes.data(), n);
            break;
        }
        if (c.kind == 13 && n > 4) {
            // A full state that could be read up to a broken entry replaced the copies.
            EXPECT_TRUE(client.GetNetworkObjects().empty());
        } else {
            ASSERT_EQ(client.GetNetworkObjects().size(), 1u);
            EXPECT_EQ(client.GetNetworkObjects()[0], copy);
            EXPECT_EQ(copy->GetPosition(), Math::Vector2D(7, 7));
            EXPECT_EQ(copy->GetNetworkTargetPosition(), Math::Vector2D(7, 7));
        }
        // And the flows still work: a sync from the host reaches a copy.
        object->SetPosition(Math::Vector2D(8, 8));
        client.OnClientAllObjects(withCopy.data(), static_cast<uint32_t>(withCopy.size()));
        host.SendSyncRecords();
        Deliver();
        ASSERT_EQ(client.GetNetworkObjects().size(), 1u);
        EXPECT_EQ(client.GetNetworkObjects()[0]->GetPosition(), Math::Vector2D(8, 8));
        object->SetPosition(Math::Vector2D(7, 7));
    }
}

TEST_F(NetSyncObjects, RemovalReachesTheClientAndAClientRemovesOnlyWhatItOwns)
{
    GameObject* hosts = HostObject("bee", 0, Math::Vector2D(0, 0));
    GameObject* theirs = HostObject("bee", 0, Math::Vector2D(1, 0), 2);
    GameObject* others = HostObject("bee", 1, Math::Vector2D(2, 0), 3);
    hostPeer.Take();
    MakeClientReady();
    (*game)->Frame();
    ASSERT_EQ(client.GetNetworkObjects().size(), 3u);

    // The host removes its object: kind 8 to all, out of its list; the client's copy goes.
    EXPECT_TRUE(host.SendRemoveObject(hosts));
    layers[0]->QueueGameObjectRemoval(hosts); // what the layer's removal does next
    EXPECT_EQ(hostPeer.sent.size(), 1u);
    EXPECT_EQ(hostPeer.sent[0].bytes, Int32s({1, 1}));
    EXPECT_EQ(host.GetNetworkObjects().size(), 2u);
    Deliver();
    EXPECT_EQ(client.GetNetworkObjects().size(), 2u);
    EXPECT_FALSE(client.FindNetworkObject(1, 1));

    // Player 2 asks to remove player 3's object: refused, nothing relayed.
    const Bytes foreign = Int32s({3, others->GetNetworkIdentity()->GetNumber()});
    host.OnHostRemove(foreign.data(), 8, 2);
    EXPECT_TRUE(hostPeer.sent.empty());
    EXPECT_TRUE(host.FindNetworkObject(3, 3));

    // Its own: removed on the host and relayed to all.
    const Bytes own = Int32s({2, theirs->GetNetworkIdentity()->GetNumber()});
    host.OnHostRemove(own.data(), 8, 2);
    EXPECT_FALSE(host.FindNetworkObject(2, 2));
    ASSERT_EQ(hostPeer.sent.size(), 1u);
    EXPECT_EQ(hostPeer.sent[0].kind, 8u);
    EXPECT_EQ(hostPeer.sent[0].bytes, own);
    Deliver();
    (*game)->Frame();
    EXPECT_EQ(client.GetNetworkObjects().size(), 1u);
    // The layers: the host's "others" and its copy stand in layer 1; layer 0 is empty.
    EXPECT_EQ(Standing(0), 0u);
    EXPECT_EQ(Standing(1), 2u);

    // A client's removal goes to the host; the client keeps its list.
    EXPECT_FALSE(client.SendRemoveObject(client.GetNetworkObjects()[0].Get()));
    ASSERT_EQ(clientPeer.sent.size(), 1u);
    EXPECT_EQ(clientPeer.sent[0].kind, 8u);
    EXPECT_EQ(client.GetNetworkObjects().size(), 1u);

    // Removing the objects of a player who owns none changes nothing.
    host.RemoveNetObjectsControlledBy(9);
    EXPECT_EQ(host.GetNetworkObjects().size(), 1u);
}

// The session ended: every copy leaves its layer.
TEST_F(NetSyncObjects, RemoveAllNetworkObjectsTakesTheCopiesOut)
{
    HostObject("bee", 0, Math::Vector2D(0, 0));
    HostObject("label", 1, Math::Vector2D(0, 0));
    hostPeer.Take();
    MakeClientReady();
    (*game)->Frame();
    ASSERT_EQ(Standing(0) + Standing(1), 4u);
    client.RemoveAllNetworkObjects();
    EXPECT_TRUE(client.GetNetworkObjects().empty());
    (*game)->Frame();
    EXPECT_EQ(Standing(0) + Standing(1), 2u);
}

namespace {

Core::RefPtr<OrvPlayer> RemotePlayer(const char* name, uint32_t id, const Network::NetAddress& address)
{
    Core::RefPtr<OrvPlayer> player(new ("NetSyncObjectsTest", __LINE__) OrvPlayer(name, false, false, address));
    player->SetId(id);
    return player;
}

class CountingObject : public GameObject {
public:
    void PreUpdate(float) override { ++preUpdates; }
    int preUpdates = 0;
};

} // namespace

// On a host, a networked object answers to the devices of the player who owns it; the
// owner changes keeping the object number.
TEST_F(NetSyncObjects, ObjectsAnswerToTheirOwnersDevicesOnTheHost)
{
    OrvNet* net = (*game)->GetNetworkEngine();
    ASSERT_TRUE(net->StartDetached(true, nullptr, "Ann", Network::NetAddress("127.0.0.1", 5000), 1));
    Core::RefPtr<OrvPlayer> bob = RemotePlayer("Bob", 2, Network::NetAddress("127.0.0.2", 6000));
    ASSERT_TRUE(net->AddSessionPlayer(bob.Get()));
    Input::Keyboard* gameKeyboard = (*game)->GetKeyboard().Get();
    Input::Mouse* gameMouse = (*game)->GetMouse().Get();
    ASSERT_NE(bob->GetKeyboard(), nullptr);
    ASSERT_NE(bob->GetKeyboard(), gameKeyboard);

    Core::RefPtr<GameObject> object(new ("NetSyncObjectsTest", __LINE__) GameObject());
    EXPECT_EQ(object->GetNetworkKeyboard(), gameKeyboard); // not networked
    EXPECT_FALSE(object->ChangeNetworkOwner(bob.Get()));
    struct Case {
        int32_t owner;
        Input::Keyboard* keyboard;
        Input::Mouse* mouse;
    };
    const Case cases[] = {
        {2, bob->GetKeyboard(), bob->GetMouse()},
        {1, gameKeyboard, gameMouse}, // the host's own player
        {7, gameKeyboard, gameMouse}, // nobody in the session
    };
    for (const Case& c : cases) {
        Core::RefPtr<NetObjectID> identity(new ("NetSyncObjectsTest", __LINE__) NetObjectID(c.owner, 5));
        object->SetNetworkIdentity(identity.Get());
        EXPECT_EQ(object->GetNetworkKeyboard(), c.keyboard) << c.owner;
        EXPECT_EQ(object->GetNetworkMouse(), c.mouse) << c.owner;
    }

    EXPECT_TRUE(object->ChangeNetworkOwner(bob.Get()));
    EXPECT_TRUE(object->GetNetworkIdentity()->Is(2, 5));
    EXPECT_EQ(object->GetNetworkKeyboard(), bob->GetKeyboard());
    EXPECT_TRUE(object->ChangeNetworkOwner(nullptr)); // the local player
    EXPECT_TRUE(object->GetNetworkIdentity()->Is(1, 5));

    // Once the session is closed the object answers to the game's own devices.
    ASSERT_TRUE(object->ChangeNetworkOwner(bob.Get()));
    net->CloseSession();
    EXPECT_EQ(object->GetNetworkKeyboard(), gameKeyboard);
    EXPECT_EQ(object->GetNetworkMouse(), gameMouse);
}

// On a client, a copy moves half-way to where the host's records say it is, every frame,
// skips the pre-update passes and does not age; outside the session it is an object again.
TEST_F(NetSyncObjects, ClientCopyMovesHalfwayEachFrameAndDoesNotAge)
{
    OrvNet* net = (*game)->GetNetworkEngine();
    ASSERT_TRUE(net->StartDetached(false, nullptr, "Bob", Network::NetAddress("127.0.0.2", 6000), 2));
    Core::RefPtr<GameObject> original(new ("NetSyncObjectsTest", __LINE__) GameObject());
    Core::RefPtr<NetObjectID> identity(new ("NetSyncObjectsTest", __LINE__) NetObjectID(1, 1));
    original->SetNetworkIdentity(identity.Get());
    original->SetLifeTime(0.001f);
    Core::RefPtr<CountingObject> copy(new ("NetSyncObjectsTest", __LINE__) CountingObject());
    Core::RefPtr<CountingObject> local(new ("NetSyncObjectsTest", __LINE__) CountingObject());
    {
        Core::MemoryFile creation;
        original->NetworkSave(creation);
        Core::MemoryFile in(creation.GetData(), static_cast<size_t>(creation.GetSize()));
        copy->NetworkLoad(in);
        ASSERT_FALSE(in.Failed());
    }
    const auto sync = [&](float x) {
        original->SetPosition(Math::Vector2D(x, 0.0f));
        Core::MemoryFile out;
        original->NetworkSyncSend(out);
        Core::MemoryFile in(out.GetData(), static_cast<size_t>(out.GetSize()));
        copy->NetworkSyncReceive(in);
    };
    sync(0.0f);
    sync(10.0f);
    ASSERT_TRUE(copy->IsRemoteDriven());
    ASSERT_FALSE(local->IsRemoteDriven());
    ASSERT_TRUE(layers[0]->AddGameObject(copy.Get()));
    ASSERT_TRUE(layers[0]->AddGameObject(local.Get()));
    const float expected[] = {5.0f, 7.5f, 8.75f};
    for (float x : expected) {
        (*game)->Frame();
        EXPECT_EQ(copy->GetPosition(), Math::Vector2D(x, 0.0f));
    }
    EXPECT_EQ(copy->GetAge(), 0.0f);
    EXPECT_FALSE(copy->IsDestroyRequested());
    EXPECT_EQ(copy->preUpdates, 0);
    EXPECT_GT(local->preUpdates, 0);

    // Session over: the copy ages like any object, and its life time of 1 ms ends it.
    net->CloseSession();
    (*game)->Frame();
    EXPECT_FALSE(copy->IsRemoteDriven());
    EXPECT_TRUE(copy->IsDestroyRequested());
    (*game)->Frame();
    EXPECT_EQ(layers[0]->FindGameObject(copy->GetID()), nullptr);
    EXPECT_TRUE(copy->IsDestroyed());
}

// The layer's network paths: on a host it makes networked objects from templates and tells
// the clients of a removal; on a client it neither makes nor removes networked objects.
TEST_F(NetSyncObjects, LayerNetworkPathsFollowTheSide)
{
    OrvNet* net = (*game)->GetNetworkEngine();
    ASSERT_TRUE(net->StartDetached(true, nullptr, "Ann", Network::NetAddress("127.0.0.1", 5000), 1));
    Core::RefPtr<OrvPlayer> bob = RemotePlayer("Bob", 2, Network::NetAddress("127.0.0.2", 6000));
    ASSERT_TRUE(net->AddSessionPlayer(bob.Get()));
    Core::RefPtr<GameObject> bee(new ("NetSyncObjectsTest", __LINE__) GameObject());
    ASSERT_TRUE(net->AddBaseNetObject(bee.Get(), "bee"));

    GameObject* made = layers[1]->AddNetworkGameObject("bee", nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, bee.Get());
    EXPECT_EQ(made->GetLayer(), layers[1]);
    EXPECT_EQ(made->GetNetworkTemplateName(), Core::String("bee"));
    const int32_t number = made->GetNetworkIdentity()->GetNumber();
    EXPECT_TRUE(made->GetNetworkIdentity()->Is(1, number));
    GameObject* bobs = layers[0]->AddNetworkGameObject("bee", bob.Get());
    ASSERT_NE(bobs, nullptr);
    EXPECT_TRUE(bobs->GetNetworkIdentity()->Is(2, number + 1));
    EXPECT_EQ(layers[0]->AddNetworkGameObject("wasp", nullptr), nullptr);
    EXPECT_EQ(net->GetObjects().GetNetworkObjects().size(), 2u);
    (*game)->Frame();

    layers[1]->RemoveGameObject(made);
    EXPECT_FALSE(net->FindNetworkObject(1, number));
    net->RemoveNetObjectsControlledBy(bob.Get());
    EXPECT_TRUE(net->GetObjects().GetNetworkObjects().empty());
    (*game)->Frame();
    EXPECT_EQ(Standing(0) + Standing(1), 0u);
    net->CloseSession();

    ASSERT_TRUE(net->StartDetached(false, nullptr, "Bob", Network::NetAddress("127.0.0.2", 6000), 2));
    ASSERT_TRUE(net->AddBaseNetObject(bee.Get(), "bee"));
    EXPECT_EQ(layers[0]->AddNetworkGameObject("bee", nullptr), nullptr);
    Core::RefPtr<GameObject> plain(new ("NetSyncObjectsTest", __LINE__) GameObject());
    EXPECT_FALSE(layers[0]->AddGameObject(plain.Get(), true));
    EXPECT_EQ(plain->GetLayer(), nullptr);
    Core::RefPtr<GameObject> copy(new ("NetSyncObjectsTest", __LINE__) GameObject());
    Core::RefPtr<NetObjectID> identity(new ("NetSyncObjectsTest", __LINE__) NetObjectID(1, 40));
    copy->SetNetworkIdentity(identity.Get());
    ASSERT_TRUE(layers[0]->AddGameObject(copy.Get()));
    (*game)->Frame();
    layers[0]->RemoveGameObject(copy.Get());
    copy->Destroy();
    (*game)->Frame();
    EXPECT_EQ(layers[0]->FindGameObject(copy->GetID()), copy.Get());
    net->CloseSession();
}
