// The session's rules for what it takes from peers, driven through its message handlers
// without sockets: a message speaks only for the player bound to the connection or address
// it came from; a client hears only its host; group identifiers are scoped by owner and
// All_Players stays; input reaches only the sender's devices; events nobody listens to are
// dropped. Then, on loopback: hosting again after a close, and a join that gets no answer.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "framework/net/Orvane_NetMessage.h"
#include "framework/net/Orvane_NetWire.h"
#include "framework/net/Orvane_OrvGroup.h"
#include "framework/net/Orvane_OrvNet.h"
#include "framework/net/Orvane_OrvPlayer.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "network/Network_Session.h"

using Orvane::NetWire;
using Orvane::OrvNet;

namespace {

std::vector<std::string> g_events;

std::string Id(const Orvane::OrvPlayer* player)
{
    return player != nullptr ? std::to_string(player->GetId()) : "?";
}

bool Record(Orvane::NetMessage* message)
{
    switch (message->GetKind()) {
    case Orvane::NetMessage::TextMessage:
        g_events.push_back("text " + Id(message->GetSender()) + " " + message->GetText().c_str());
        break;
    case Orvane::NetMessage::DataMessage:
        g_events.push_back("data " + Id(message->GetSender()) + " " + std::to_string(message->GetValue()) + " " +
                           std::to_string(message->GetData().size()) +
                           (message->GetDataPointer() == nullptr ? " null" : ""));
        break;
    case Orvane::NetMessage::PlayerRemoved:
        g_events.push_back("removed " + Id(message->GetPlayer()));
        break;
    case Orvane::NetMessage::PlayerAdded:
        g_events.push_back("added " + Id(message->GetPlayer()));
        break;
    case Orvane::NetMessage::SessionClosed:
        g_events.push_back("closed");
        break;
    default:
        g_events.push_back("kind " + std::to_string(message->GetKind()));
        break;
    }
    return true;
}

using Bytes = std::vector<uint8_t>;

Bytes Text(int32_t sender, int32_t group, const char* text)
{
    Bytes out;
    NetWire::EncodeText({sender, group, text}, out);
    return out;
}

Bytes Data(int32_t sender, int32_t group, int32_t value, const Bytes& data)
{
    NetWire::DataMessageRecord record;
    record.sender = sender;
    record.group = group;
    record.value = value;
    record.size = static_cast<uint32_t>(data.size());
    record.data = data.empty() ? nullptr : data.data();
    Bytes out;
    NetWire::EncodeData(record, out);
    return out;
}

Bytes Group(int32_t sender, int32_t group, const char* name, std::vector<uint32_t> members)
{
    NetWire::GroupCreationMessage message;
    message.sender = sender;
    message.group = group;
    message.name = name;
    message.members = std::move(members);
    Bytes out;
    NetWire::EncodeGroupCreation(message, out);
    return out;
}

Bytes Ungroup(int32_t sender, int32_t group)
{
    Bytes out;
    NetWire::EncodeGroupRemoval({sender, group}, out);
    return out;
}

// One held key (virtual key 65) in the keyboard's saved form, after the sender's id.
Bytes KeyHeld(uint32_t sender)
{
    uint8_t entry[12] = {1, 0, 0, 1, 0, 0, 0, 0, 65, 0, 0, 0};
    Bytes out;
    NetWire::EncodeInputState(sender, entry, sizeof(entry), out);
    return out;
}

// A mouse at x = 123 (the 28-byte state: three button records, x at 16, y at 20, flags).
Bytes MouseAt123(uint32_t sender)
{
    uint8_t state[28] = {};
    state[16] = 123;
    state[24] = 1; // in the window
    Bytes out;
    NetWire::EncodeInputState(sender, state, sizeof(state), out);
    return out;
}

const Network::NetAddress kHost("127.0.0.1", 5000);
const Network::NetAddress kBob("127.0.0.2", 6000);
const Network::NetAddress kCid("127.0.0.3", 7000);
const Network::NetAddress kStranger("127.0.0.9", 6000);
constexpr int kTcp = 2; // the host's connections
constexpr int kUdp = 4; // the host's datagram socket

Core::RefPtr<Orvane::OrvPlayer> Player(const char* name, uint32_t id, bool isHost, const Network::NetAddress& address)
{
    Core::RefPtr<Orvane::OrvPlayer> player(new ("NetSessionRulesTest", __LINE__)
                                               Orvane::OrvPlayer(name, false, isHost, address));
    player->SetId(id);
    return player;
}

// A host with players Bob (2) and Cid (3) bound to their addresses. Group identifiers of
// the tests are far above the group counter, which every layer made in this process moves.
struct Host {
    OrvNet net;
    Core::RefPtr<Orvane::OrvPlayer> bob = Player("Bob", 2, false, kBob);
    Core::RefPtr<Orvane::OrvPlayer> cid = Player("Cid", 3, false, kCid);

    Host()
    {
        EXPECT_TRUE(net.StartDetached(true, &Record, "Ann", kHost, 1));
        net.AddSessionPlayer(bob.Get());
        net.AddSessionPlayer(cid.Get());
        g_events.clear();
    }
    ~Host() { net.CloseSession(); }

    void Hear(int socket, const Network::NetAddress& from, int32_t kind, const Bytes& bytes)
    {
        net.HandleHostMessage(socket, from, kind, bytes.data(), static_cast<uint32_t>(bytes.size()));
    }

    // "id:name:owner:members" of every group but All_Players.
    std::vector<std::string> Groups() const
    {
        std::vector<std::string> groups;
        for (const Core::RefPtr<Orvane::OrvGroup>& g : net.GetGroups()) {
            if (g.Get() == net.GetAllPlayers())
                continue;
            std::string line = std::to_string(g->GetId()) + ":" + g->GetName().c_str() + ":" + Id(g->GetOwner()) + ":";
            for (const Core::RefPtr<Orvane::OrvPlayer>& m : g->Members())
                line += Id(m.Get()) + ",";
            groups.push_back(line);
        }
        return groups;
    }
};

} // namespace

TEST(NetSessionRules, HostTakesAMessageOnlyFromThePlayerBoundToItsSource)
{
    struct Case {
        const char* what;
        int socket;
        Network::NetAddress from;
        int32_t kind;
        Bytes payload;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {"text on Bob's connection naming Bob", kTcp, kBob, 10, Text(2, 1, "hi"), {"text 2 hi"}},
        {"text by datagram from Bob's address", kUdp, kBob, 10, Text(2, 1, "hi"), {"text 2 hi"}},
        {"text on Bob's connection naming Cid", kTcp, kBob, 10, Text(3, 1, "hi"), {}},
        {"text naming the host's own player", kTcp, kBob, 10, Text(1, 1, "hi"), {}},
        {"text from an address no player has", kTcp, kStranger, 10, Text(2, 1, "hi"), {}},
        {"text from the host's own address", kUdp, kHost, 10, Text(1, 1, "hi"), {}},
        {"text on an unknown socket", 7, kBob, 10, Text(2, 1, "hi"), {}},
        {"text to a group that does not exist", kTcp, kBob, 10, Text(2, 99, "hi"), {}},
        {"data with bytes", kTcp, kBob, 11, Data(2, 1, 7, {1, 2, 3}), {"data 2 7 3"}},
        {"data without bytes", kTcp, kBob, 11, Data(2, 1, 7, {}), {"data 2 7 0 null"}},
        {"data naming Cid", kUdp, kBob, 11, Data(3, 1, 7, {1}), {}},
        {"a kind nobody sends", kTcp, kBob, 42, Text(2, 1, "hi"), {}},
    };
    Host host;
    for (const Case& c : cases) {
        g_events.clear();
        host.Hear(c.socket, c.from, c.kind, c.payload);
        EXPECT_EQ(g_events, c.events) << c.what;
    }
    // Nothing above moved anyone out.
    EXPECT_EQ(host.net.GetAllPlayers()->GetSize(), 3u);
}

TEST(NetSessionRules, GroupIdentifiersAreTheOwnersAndAllPlayersStays)
{
    Host host;
    const int32_t allPlayers = host.net.GetAllPlayers()->GetId();
    struct Step {
        const char* what;
        int socket;
        Network::NetAddress from;
        int32_t kind;
        Bytes payload;
        std::vector<std::string> groups; // after the step
    };
    const std::vector<Step> steps = {
        {"Bob makes group 1005", kTcp, kBob, 5, Group(2, 1005, "scouts", {1, 2, 77}), {"1005:scouts:2:1,2,"}},
        {"Bob's second group 1005 is refused", kTcp, kBob, 5, Group(2, 1005, "again", {2}), {"1005:scouts:2:1,2,"}},
        {"group 1 (All_Players on the wire) is refused",
         kTcp,
         kBob,
         5,
         Group(2, 1, "all", {2}),
         {"1005:scouts:2:1,2,"}},
        {"the host's All_Players identifier is refused",
         kTcp,
         kBob,
         5,
         Group(2, allPlayers, "all", {2}),
         {"1005:scouts:2:1,2,"}},
        {"a group made in Cid's name on Bob's connection",
         kTcp,
         kBob,
         5,
         Group(3, 1006, "fake", {3}),
         {"1005:scouts:2:1,2,"}},
        {"a group sent by datagram", kUdp, kBob, 5, Group(2, 1006, "udp", {2}), {"1005:scouts:2:1,2,"}},
        {"Cid may have a group 1005 of his own",
         kTcp,
         kCid,
         5,
         Group(3, 1005, "guards", {3}),
         {"1005:scouts:2:1,2,", "1005:guards:3:3,"}},
        {"Cid removes his group 1005, not Bob's", kTcp, kCid, 6, Ungroup(3, 1005), {"1005:scouts:2:1,2,"}},
        {"Cid cannot remove Bob's group", kTcp, kCid, 6, Ungroup(3, 1005), {"1005:scouts:2:1,2,"}},
        {"nobody removes All_Players", kTcp, kBob, 6, Ungroup(2, 1), {"1005:scouts:2:1,2,"}},
        {"nor by its local identifier", kTcp, kBob, 6, Ungroup(2, allPlayers), {"1005:scouts:2:1,2,"}},
        {"a removal in Bob's name from Cid", kTcp, kCid, 6, Ungroup(2, 1005), {"1005:scouts:2:1,2,"}},
        {"Bob removes his group", kTcp, kBob, 6, Ungroup(2, 1005), {}},
    };
    for (const Step& s : steps) {
        host.Hear(s.socket, s.from, s.kind, s.payload);
        EXPECT_EQ(host.Groups(), s.groups) << s.what;
    }
    EXPECT_FALSE(host.net.DestroyGroup(host.net.GetAllPlayers()));
    EXPECT_EQ(host.net.GetGroups().size(), 1u);
    EXPECT_EQ(host.net.GetGroups()[0].Get(), host.net.GetAllPlayers());
}

TEST(NetSessionRules, APlayerOwnsABoundedNumberOfGroupsWithShortNames)
{
    Host host;
    const auto owned = [&host](uint32_t owner) {
        std::size_t count = 0;
        for (const Core::RefPtr<Orvane::OrvGroup>& g : host.net.GetGroups())
            count += (g->GetOwner() != nullptr && g->GetOwner()->GetId() == owner) ? 1 : 0;
        return count;
    };
    // Bob asks for many more groups than a player may own: the first ones up to the cap stay.
    const std::size_t cap = OrvNet::kMaxGroupsPerPlayer;
    for (int32_t i = 0; i < static_cast<int32_t>(cap) + 40; ++i)
        host.Hear(kTcp, kBob, 5, Group(2, 2000 + i, "bees", {1, 2}));
    EXPECT_EQ(owned(2), cap);
    EXPECT_NE(host.net.FindGroupById(2000 + static_cast<int32_t>(cap) - 1, host.bob.Get()), nullptr);
    EXPECT_EQ(host.net.FindGroupById(2000 + static_cast<int32_t>(cap), host.bob.Get()), nullptr);
    // The cap is each player's: Cid still makes one, with an identifier Bob also uses, and
    // each finds his own under it.
    host.Hear(kTcp, kCid, 5, Group(3, 2000, "guards", {3}));
    ASSERT_EQ(owned(3), 1u);
    ASSERT_NE(host.net.FindGroupById(2000, host.cid.Get()), nullptr);
    EXPECT_EQ(host.net.FindGroupById(2000, host.cid.Get())->GetName(), "guards");
    EXPECT_EQ(host.net.FindGroupById(2000, host.bob.Get())->GetName(), "bees");
    // A removal makes room for one more.
    host.Hear(kTcp, kBob, 6, Ungroup(2, 2005));
    host.Hear(kTcp, kBob, 5, Group(2, 3000, "again", {2}));
    host.Hear(kTcp, kBob, 5, Group(2, 3001, "past the cap", {2}));
    EXPECT_EQ(owned(2), cap);
    EXPECT_NE(host.net.FindGroupById(3000, host.bob.Get()), nullptr);
    EXPECT_EQ(host.net.FindGroupById(3001, host.bob.Get()), nullptr);

    struct Name {
        std::size_t bytes;
        bool kept;
    };
    const std::vector<Name> names = {
        {1, true},
        {OrvNet::kMaxGroupNameBytes, true},
        {OrvNet::kMaxGroupNameBytes + 1, false},
        {1024 * 1024, false},
    };
    int32_t id = 4000;
    for (const Name& n : names) {
        const std::string name(n.bytes, 'n');
        host.Hear(kTcp, kCid, 5, Group(3, ++id, name.c_str(), {3}));
        EXPECT_EQ(host.net.FindGroupById(id, host.cid.Get()) != nullptr, n.kept) << n.bytes << " bytes";
    }
    // The host's own groups hold to the same name cap.
    Core::RefPtr<Orvane::OrvGroup> longName(new ("NetSessionRulesTest", __LINE__) Orvane::OrvGroup(
        std::string(OrvNet::kMaxGroupNameBytes + 1, 'h').c_str(), nullptr));
    EXPECT_FALSE(host.net.CreateGroup(longName.Get()));
}

TEST(NetSessionRules, AConnectionThatHasNotJoinedMaySendOnlyAFewJoinRequests)
{
    // The game's answer to each join request, and how many it was asked.
    static bool s_consent = false;
    static int s_asked = 0;
    const auto gate = [](Orvane::NetMessage* message) {
        if (message->GetKind() != Orvane::NetMessage::PlayerJoinRequest)
            return true;
        ++s_asked;
        return s_consent;
    };
    Bytes join;
    NetWire::EncodeJoinRequest({"", {0, false, kStranger, "Eve"}}, join);
    Bytes bigJoin;
    NetWire::EncodeJoinRequest({"", {0, false, kStranger, std::string(OrvNet::kBytesBeforeJoining, 'e').c_str()}},
                               bigJoin);
    struct Message {
        int32_t kind;
        Bytes payload;
        bool consent;
    };
    struct Case {
        const char* what;
        std::vector<Message> first; // before the request the game would consent to
        int asked;                  // join requests the game is asked about in all
        bool joins;
    };
    std::vector<Message> refusedOnes;
    for (int i = 0; i < OrvNet::kJoinRequestsPerConnection - 1; ++i)
        refusedOnes.push_back({NetWire::JoinRequest, join, false});
    std::vector<Message> tooMany = refusedOnes;
    tooMany.push_back({NetWire::JoinRequest, join, false});
    const std::vector<Case> cases = {
        {"a join request at once", {}, 1, true},
        {"joins after refused requests within the allowance", refusedOnes, OrvNet::kJoinRequestsPerConnection, true},
        {"one request past the allowance", tooMany, OrvNet::kJoinRequestsPerConnection, false},
        {"a text before joining", {{NetWire::TextMessage, Text(2, 1, "hi"), false}}, 0, false},
        {"a group before joining", {{NetWire::GroupCreation, Group(2, 9000, "g", {2}), false}}, 0, false},
        {"a kind nobody sends", {{42, Text(2, 1, "hi"), false}}, 0, false},
        {"a join request past the byte allowance", {{NetWire::JoinRequest, bigJoin, false}}, 0, false},
    };
    for (const Case& c : cases) {
        OrvNet net;
        // The local player's identifier lies far from those the host hands out.
        ASSERT_TRUE(net.StartDetached(true, gate, "Ann", kHost, 100000));
        s_asked = 0;
        for (const Message& m : c.first) {
            s_consent = m.consent;
            net.HandleHostMessage(kTcp, kStranger, m.kind, m.payload.data(), static_cast<uint32_t>(m.payload.size()));
        }
        s_consent = true;
        net.HandleHostMessage(kTcp, kStranger, NetWire::JoinRequest, join.data(), static_cast<uint32_t>(join.size()));
        EXPECT_EQ(s_asked, c.asked) << c.what;
        EXPECT_EQ(net.GetAllPlayers()->FindPlayerByAddress(kStranger) != nullptr, c.joins) << c.what;
        // A player is no stranger; a refused connection stays refused until it closes.
        EXPECT_EQ(net.GetStrangerCount(), c.joins ? 0u : 1u) << c.what;
        net.CloseSession();
    }
}

TEST(NetSessionRules, GroupTextReachesTheHostOnlyWhenItIsAMember)
{
    Host host;
    host.Hear(kTcp, kBob, 5, Group(2, 1005, "with host", {1, 2}));
    host.Hear(kTcp, kBob, 5, Group(2, 1006, "without host", {2, 3}));
    ASSERT_EQ(host.Groups().size(), 2u);
    host.Hear(kTcp, kBob, 10, Text(2, 1005, "to five"));
    host.Hear(kTcp, kBob, 10, Text(2, 1006, "to six"));
    // Cid has no group 1005: his text to it finds nothing.
    host.Hear(kTcp, kCid, 10, Text(3, 1005, "cid to five"));
    EXPECT_EQ(g_events, std::vector<std::string>({"text 2 to five"}));
}

TEST(NetSessionRules, InputReachesOnlyTheSendersDevices)
{
    Host host;
    // Cid's key state, sent from Bob's address, loads nothing.
    host.Hear(kUdp, kBob, 14, KeyHeld(3));
    EXPECT_FALSE(host.cid->GetKeyboard()->AnyKey());
    EXPECT_FALSE(host.bob->GetKeyboard()->AnyKey());
    host.Hear(kUdp, kBob, 14, KeyHeld(2));
    EXPECT_TRUE(host.bob->GetKeyboard()->AnyKey());
    EXPECT_FALSE(host.cid->GetKeyboard()->AnyKey());
    // A frame later the networked keyboards hold only what new messages bring.
    host.net.Update(0.016f);
    EXPECT_FALSE(host.bob->GetKeyboard()->AnyKey());

    host.Hear(kUdp, kCid, 15, MouseAt123(2)); // Bob's mouse, from Cid's address
    EXPECT_NE(host.bob->GetMouse()->GetPositionX(), 123);
    host.Hear(kUdp, kStranger, 15, MouseAt123(2));
    EXPECT_NE(host.bob->GetMouse()->GetPositionX(), 123);
    host.Hear(kUdp, kBob, 15, MouseAt123(2));
    EXPECT_EQ(host.bob->GetMouse()->GetPositionX(), 123);
    EXPECT_NE(host.cid->GetMouse()->GetPositionX(), 123);
}

TEST(NetSessionRules, ClientHearsOnlyItsHost)
{
    OrvNet net;
    ASSERT_TRUE(net.StartDetached(false, &Record, "Bob", kBob, 2));
    net.AddSessionPlayer(Player("Ann", 1, true, kHost).Get());
    net.AddSessionPlayer(Player("Cid", 3, false, kCid).Get());
    g_events.clear();
    const auto hear = [&](int socket, const Network::NetAddress& from, int32_t kind, const Bytes& bytes) {
        net.HandleClientMessage(socket, from, kind, bytes.data(), static_cast<uint32_t>(bytes.size()));
    };
    Bytes hostRecord;
    NetWire::EncodePlayerMessage({1, true, kHost, "Ann"}, hostRecord);
    Bytes cidRecord;
    NetWire::EncodePlayerMessage({3, false, kCid, "Cid"}, cidRecord);

    hear(3, kHost, 10, Text(3, 1, "relayed"));
    hear(5, kHost, 10, Text(1, 1, "by datagram"));
    hear(5, kStranger, 10, Text(1, 1, "forged source"));
    hear(5, kCid, 10, Text(3, 1, "from Cid directly"));
    hear(3, kHost, 10, Text(2, 1, "my own, echoed back"));
    hear(3, kHost, 10, Text(9, 1, "unknown sender"));
    hear(3, kHost, 11, Data(3, 1, 7, {4, 5}));
    hear(5, kStranger, 11, Data(3, 1, 8, {4, 5}));
    // A host removal by datagram (even from the host's address) is not taken.
    hear(5, kHost, 4, hostRecord);
    EXPECT_EQ(g_events, std::vector<std::string>({"text 3 relayed", "text 1 by datagram", "data 3 7 2"}));
    EXPECT_TRUE(net.IsNetworkGame());

    // Another player's removal removes only that player.
    g_events.clear();
    hear(3, kHost, 4, cidRecord);
    EXPECT_EQ(g_events, std::vector<std::string>({"removed 3"}));
    EXPECT_TRUE(net.IsNetworkGame());
    EXPECT_EQ(net.GetAllPlayers()->GetSize(), 2u);

    // The host's own removal on its connection ends the session.
    g_events.clear();
    hear(3, kHost, 4, hostRecord);
    EXPECT_EQ(g_events, std::vector<std::string>({"removed 1", "closed"}));
    EXPECT_FALSE(net.IsNetworkGame());
    EXPECT_EQ(net.GetLocalPlayer(), nullptr);
    EXPECT_EQ(net.GetAllPlayers()->GetSize(), 0u);
    net.CloseSession();
}

TEST(NetSessionRules, EventsWithoutACallbackAreDropped)
{
    OrvNet net;
    ASSERT_TRUE(net.StartDetached(true, nullptr, "Ann", kHost, 1));
    Core::RefPtr<Orvane::OrvPlayer> bob = Player("Bob", 2, false, kBob);
    ASSERT_TRUE(net.AddSessionPlayer(bob.Get()));
    Bytes text = Text(2, 1, "nobody listens");
    net.HandleHostMessage(kTcp, kBob, 10, text.data(), static_cast<uint32_t>(text.size()));
    EXPECT_FALSE(net.Raise(new ("NetSessionRulesTest", __LINE__) Orvane::NetMessage(Orvane::NetMessage::TextMessage)));
    // Sending without a transport fails and echoes nothing; the session goes on.
    EXPECT_FALSE(net.SendTextMessage("hello", true, true));
    EXPECT_TRUE(net.IsNetworkGame());
    EXPECT_TRUE(net.CloseSession());
    EXPECT_FALSE(net.CloseSession());
}

namespace {

struct Loopback {
    Loopback() { Network::Orv_Session::SetLocalAddressOverride("127.0.0.1"); }
    ~Loopback() { Network::Orv_Session::SetLocalAddressOverride(nullptr); }
};

uint16_t DiscoveryPort()
{
    return static_cast<uint16_t>(30000 + getpid() % 20000);
}

} // namespace

TEST(NetSessionRules, HostingAgainAfterClosingWorks)
{
    Loopback loopback;
    OrvNet net;
    EXPECT_FALSE(net.HostSession("Ann", 4, 1, 0.25f)) << "hosting before starting";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(net.Start(true, &Record, "Meadow", "", 5, 3, 60, DiscoveryPort(), 0));
        EXPECT_FALSE(net.Start(true, &Record, "Meadow", "", 5, 3, 60, DiscoveryPort(), 0)) << "one session at a time";
        EXPECT_FALSE(net.IsNetworkGame()) << "started, not yet hosting";
        ASSERT_TRUE(net.HostSession("Ann", 4, 1, 0.25f));
        EXPECT_FALSE(net.HostSession("Ann", 4, 1, 0.25f)) << "hosting twice";
        EXPECT_TRUE(net.IsNetworkGame());
        EXPECT_TRUE(net.IsServer());
        ASSERT_NE(net.GetLocalPlayer(), nullptr);
        EXPECT_TRUE(net.GetLocalPlayer()->IsHost());
        EXPECT_EQ(net.GetHostAddress().GetText(), Core::String("127.0.0.1"));
        EXPECT_NE(net.GetHostAddress().GetPort(), 0);
        net.SyncUpdate(0.016f);
        EXPECT_TRUE(net.CloseSession());
        EXPECT_FALSE(net.IsNetworkGame());
        EXPECT_FALSE(net.IsServer());
        EXPECT_EQ(net.GetLocalPlayer(), nullptr);
        EXPECT_EQ(net.GetAllPlayers()->GetSize(), 0u);
    }
}

TEST(NetSessionRules, AJoinThatGetsNoAnswerGivesUp)
{
    Loopback loopback;
    // A listener that accepts (the system does) and never answers.
    const int silent = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(silent, 4), 0);
    socklen_t length = sizeof(address);
    ASSERT_EQ(getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);

    OrvNet net;
    ASSERT_TRUE(net.Start(false, &Record, "", "", 5, 3, 60, static_cast<uint16_t>(DiscoveryPort() + 1), 0));
    g_events.clear();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(net.JoinSession("Bob", Network::NetAddress("127.0.0.1", ntohs(address.sin_port)), ""));
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // It waited for the answer, and not for ever (the wait is bounded by the join time-out).
    EXPECT_GE(waited, OrvNet::kJoinTimeoutMs / 1000.0 * 0.9);
    EXPECT_LT(waited, OrvNet::kJoinTimeoutMs / 1000.0 + 2.0);
    EXPECT_FALSE(net.IsNetworkGame());
    EXPECT_EQ(net.GetLocalPlayer(), nullptr);
    EXPECT_EQ(net.GetAllPlayers()->GetSize(), 0u);
    // No "joined" event (kind 1) and no join answer (kind 3) was raised.
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "kind 1"), 0) << ::testing::PrintToString(g_events);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "kind 3"), 0) << ::testing::PrintToString(g_events);
    close(silent);
    EXPECT_TRUE(net.CloseSession());
}

TEST(NetSessionRules, AJoinWhoseConnectionIsNotTakenGivesUp)
{
    Loopback loopback;
    // A listener whose queue of connections waiting to be accepted is full: the system
    // drops further connection requests, so a connect waits for the peer for minutes.
    const int full = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(full, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(full, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(full, 0), 0);
    socklen_t length = sizeof(address);
    ASSERT_EQ(getsockname(full, reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::vector<int> waiting;
    for (int i = 0; i < 4; ++i) {
        const int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        waiting.push_back(s);
    }
    usleep(100000);

    OrvNet net;
    ASSERT_TRUE(net.Start(false, &Record, "", "", 5, 3, 60, static_cast<uint16_t>(DiscoveryPort() + 2), 0));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(net.JoinSession("Bob", Network::NetAddress("127.0.0.1", ntohs(address.sin_port)), ""));
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Bounded by the join time-out: the connect and the wait for the answer each take at most it.
    EXPECT_LT(waited, 2.0 * OrvNet::kJoinTimeoutMs / 1000.0 + 2.0);
    EXPECT_FALSE(net.IsNetworkGame());
    EXPECT_EQ(net.GetLocalPlayer(), nullptr);
    for (int s : waiting)
        close(s);
    close(full);
    EXPECT_TRUE(net.CloseSession());
}

TEST(NetSessionRules, APlayerTheHostReadsMoreSlowlyIsReportedOnce)
{
    Loopback loopback;
    OrvNet net;
    ASSERT_TRUE(net.Start(true, &Record, "Meadow", "", 5, 3, 60, DiscoveryPort(), 0));
    ASSERT_TRUE(net.HostSession("Ann", 4, 1, 0.25f));
    Core::RefPtr<Orvane::OrvPlayer> bob = Player("Bob", 2, false, kBob);
    ASSERT_TRUE(net.AddSessionPlayer(bob.Get()));
    // Data events of Bob's connection as the transport hands them over; the flag marks the
    // one that filled his lane (the host reads no more of him until the game catches up).
    Bytes text = Text(2, 1, "fast");
    const auto deliver = [&](bool filled, const Network::NetAddress& from) {
        Network::NetEvent event;
        event.kind = Network::NetEvent::kDataReceived;
        event.session = net.GetSession();
        event.socketId = kTcp;
        event.peer = from;
        event.messageId = NetWire::TextMessage;
        event.payload = text.data();
        event.payloadLength = static_cast<int32_t>(text.size());
        event.flag = filled;
        OrvNet::OnHostEvent(event);
    };
    testing::internal::CaptureStderr();
    deliver(false, kBob);
    const bool beforeFilled = net.WasReportedSlow(2);
    deliver(true, kBob);
    deliver(true, kBob);
    deliver(true, kCid); // no player: nothing to say
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(beforeFilled);
    EXPECT_TRUE(net.WasReportedSlow(2));
    EXPECT_FALSE(net.WasReportedSlow(3));
    std::size_t lines = 0;
    for (std::size_t at = said.find("sends faster"); at != std::string::npos; at = said.find("sends faster", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << said;
    EXPECT_NE(said.find("Bob"), std::string::npos) << said;
    EXPECT_TRUE(net.CloseSession());
}
