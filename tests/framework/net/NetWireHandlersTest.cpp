// Malformed and misdirected messages reaching a session's handlers, one row per case: the
// message is dropped (nothing the game or the session can see changes) and the session goes
// on working (the well-formed message of the same row, sent next, is taken). Sessions are
// made without sockets; the rows name the socket and the source address a datagram or
// connection would have.
#include "framework/net/Orvane_NetMessage.h"
#include "framework/net/Orvane_NetWire.h"
#include "framework/net/Orvane_OrvGroup.h"
#include "framework/net/Orvane_OrvNet.h"
#include "framework/net/Orvane_OrvPlayer.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using Orvane::NetWire;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Sockets as the handlers know them.
constexpr int kHostTcp = 2;
// The host's pair (2 and 4) and the client's pair (3 and 5) are told apart by number alone; rows
// marked "by datagram" send a kind that belongs on the connection through the UDP number instead.
constexpr int kHostUdp = 4;
constexpr int kClientTcp = 3;
constexpr int kClientUdp = 5;

// Who a message comes from: the host, the two remote players, an address no player has.
enum Source { Host, Two, Three, Stranger };

const Network::NetAddress& AddressOf(Source source)
{
    static const Network::NetAddress addresses[] = {
        Network::NetAddress("127.0.0.1", 5001),
        Network::NetAddress("127.0.0.2", 5002),
        Network::NetAddress("127.0.0.3", 5003),
        Network::NetAddress("127.0.0.9", 5009),
    };
    return addresses[source];
}

// Kinds handed to the game callback, in order. The Session constructor clears it, so only one
// Session may be alive at a time.
std::vector<std::uint32_t> g_events;

// Passed to StartDetached as the game's message callback. It answers true for every message, so no
// row depends on the game refusing one.
bool Record(Orvane::NetMessage* message)
{
    g_events.push_back(message->GetKind());
    return true;
}

// One handler call: the socket number, the sender's address, the wire kind (a plain int so rows
// can pass kinds NetWire does not name, such as 19 or 0) and the payload bytes.
struct Message {
    int socket;
    Source source;
    std::int32_t kind;
    Bytes payload;
};

// `host` picks which side's Session and handler the row runs on. `before` builds the state that
// both `bad` and `good` meet.
struct Row {
    const char* what;
    bool host;
    std::vector<Message> before; // sent first, taken as they are
    Message bad;
    Message good;
};

// A session of one side with players 1 (the host), 2 and 3; the client is player 2.
class Session {
public:
    // The events are cleared twice: before starting, and again after the players are added and the
    // taken numbers are used up. State() then shows only what the row's own messages caused.
    explicit Session(bool host) : m_host(host)
    {
        g_events.clear();
        const Source local = host ? Host : Two;
        // The local player is player 1 on the host and player 2 on the client, matching the fixed
        // ids that Add gives the others.
        EXPECT_TRUE(m_net.StartDetached(host, &Record, host ? "host" : "two", AddressOf(local), host ? 1 : 2));
        if (host) {
            Add("two", 2, false, Two);
            Add("three", 3, false, Three);
            PassTheTakenIds();
        } else {
            Add("host", 1, true, Host);
            Add("three", 3, false, Three);
        }
        g_events.clear();
    }
    // Closes the session so the next row's Session starts without this one's players or groups.
    ~Session() { m_net.CloseSession(); }

    void Send(const Message& message)
    {
        // An empty payload reaches the handler as a null pointer with size 0, not as whatever
        // data() returns for an empty vector.
        const std::uint8_t* bytes = message.payload.empty() ? nullptr : message.payload.data();
        const auto size = static_cast<std::uint32_t>(message.payload.size());
        // The same Message reaches a different handler depending on the side, so a host row's
        // socket numbers must be the host's.
        if (m_host) {
            m_net.HandleHostMessage(message.socket, AddressOf(message.source), message.kind, bytes, size);
        } else {
            m_net.HandleClientMessage(message.socket, AddressOf(message.source), message.kind, bytes, size);
        }
    }

    // Everything a dropped message must leave as it was.
    std::string State() const
    {
        // A one-line fingerprint that RunRows compares as a string before and after each message.
        // Every part a dropped message must not touch has to appear here, or a row could pass
        // without checking it.
        std::ostringstream out;
        out << "events";
        for (std::uint32_t kind : g_events) {
            out << ' ' << kind;
        }
        out << " | network game " << m_net.IsNetworkGame() << " | players";
        for (const auto& player : m_net.GetSessionPlayers()) {
            // Joined players take numbers from a process-wide counter: only theirs vary.
            if (player->GetId() <= 3) {
                out << ' ' << player->GetId() << ':' << player->GetName();
            } else {
                out << " n:" << player->GetName();
            }
        }
        out << " | groups";
        for (const auto& group : m_net.GetGroups()) {
            // All_Players' own number comes from a process-wide counter.
            if (group.Get() == m_net.GetAllPlayers()) {
                out << " all";
            } else {
                out << ' ' << group->GetId();
            }
            out << '/' << (group->GetOwner() ? group->GetOwner()->GetId() : 0u) << '/' << group->GetSize();
        }
        // Player two's network input is part of the fingerprint only on the host, where keyboard
        // and mouse rows arrive. The key shows as 0 or 1; the mouse x shows -1 when two has no
        // network mouse.
        if (Orvane::OrvPlayer* two = m_net.FindPlayerById(2); two != nullptr && m_host) {
            const Input::Keyboard* keyboard = two->GetNetworkKeyboard();
            const Input::Mouse* mouse = two->GetNetworkMouse();
            out << " | two's key A " << (keyboard && keyboard->AnyKey()) << " mouse x "
                << (mouse ? mouse->GetPositionX() : -1);
        }
        // On the client, the ready flag shows whether a full-state message was taken.
        if (!m_host && m_net.GetLocalPlayer() != nullptr) {
            out << " | ready " << m_net.GetLocalPlayer()->IsReady();
        }
        return out.str();
    }

private:
    // The host numbers joining players from a process-wide counter, and answers "identifier
    // taken" when the next number is one this session's players were given by hand. Join
    // requests from a spare address use up those numbers; the player that finally joins
    // leaves again.
    void PassTheTakenIds()
    {
        // The spare address belongs to no player in the rows, so the player it finally adds can be
        // found and removed again.
        const Network::NetAddress spare("127.0.0.50", 5050);
        Bytes join;
        NetWire::EncodeJoinRequest({"", {0, false, spare, "spare"}}, join);
        // Each refused attempt uses up one number. Eight attempts leave room for the three taken
        // ids; the loop stops as soon as the spare address has a player.
        for (int attempt = 0; attempt < 8 && m_net.GetAllPlayers()->FindPlayerByAddress(spare) == nullptr; ++attempt) {
            m_net.HandleHostMessage(kHostTcp, spare, NetWire::JoinRequest, join.data(),
                                    static_cast<std::uint32_t>(join.size()));
        }
        Orvane::OrvPlayer* joined = m_net.GetAllPlayers()->FindPlayerByAddress(spare);
        // An ASSERT here returns only from this method, so the constructor goes on to clear the
        // events even when it fails.
        ASSERT_NE(nullptr, joined);
        EXPECT_GT(joined->GetId(), 3u);
        EXPECT_TRUE(m_net.RemoveSessionPlayer(joined));
    }

    // The id is set before the player is added, so the session holds players 1, 2 and 3 under
    // exactly the numbers the rows name as senders.
    void Add(const char* name, std::uint32_t id, bool isHost, Source source)
    {
        auto* player = new Orvane::OrvPlayer(name, false, isHost, AddressOf(source));
        player->SetId(id);
        EXPECT_TRUE(m_net.AddSessionPlayer(player));
    }

    Orvane::OrvNet m_net;
    bool m_host;
};

// The record always carries Two's address and id 0. goodJoin sends it from Stranger, a new
// address, so the host takes it as a new player named "four".
Bytes Join(const char* password, const char* name)
{
    Bytes out;
    NetWire::EncodeJoinRequest({password, {0, false, AddressOf(Two), name}}, out);
    return out;
}
// Members default to players 2 and 3, so a taken group prints with size 2.
Bytes Group(std::int32_t sender, std::int32_t id, std::vector<std::uint32_t> members = {2, 3})
{
    Bytes out;
    NetWire::EncodeGroupCreation({sender, id, "red", members}, out);
    return out;
}
Bytes GroupGone(std::int32_t sender, std::int32_t id)
{
    Bytes out;
    NetWire::EncodeGroupRemoval({sender, id}, out);
    return out;
}
Bytes Text(std::int32_t sender, std::int32_t group, const char* text = "hello")
{
    Bytes out;
    NetWire::EncodeText({sender, group, text}, out);
    return out;
}
// Encodes three real bytes, then writes claimedSize little-endian over bytes 12 to 15, the field
// the rows treat as the size. Data(2, 1, 4) claims one byte more than follows; -1 writes ff ff ff
// ff; 3 matches and is the good case.
Bytes Data(std::int32_t sender, std::int32_t group, std::int32_t claimedSize)
{
    static const std::uint8_t bytes[3] = {7, 8, 9};
    Bytes out;
    NetWire::EncodeData({sender, group, 42, 3, bytes}, out);
    out[12] = static_cast<std::uint8_t>(claimedSize);
    out[13] = static_cast<std::uint8_t>(claimedSize >> 8);
    out[14] = static_cast<std::uint8_t>(claimedSize >> 16);
    out[15] = static_cast<std::uint8_t>(claimedSize >> 24);
    return out;
}
// One 12-byte entry whose last four bytes hold the key index, little-endian. 0x41 gives 41 00 00
// 00, 256 gives 00 01 00 00, and -1 gives ff ff ff ff.
Bytes Keys(std::uint32_t sender, std::int32_t key)
{
    const std::uint8_t entry[12] = {1,
                                    1,
                                    0,
                                    1,
                                    0,
                                    0,
                                    0,
                                    0,
                                    static_cast<std::uint8_t>(key),
                                    static_cast<std::uint8_t>(key >> 8),
                                    static_cast<std::uint8_t>(key >> 16),
                                    static_cast<std::uint8_t>(key >> 24)};
    Bytes out;
    NetWire::EncodeInputState(sender, entry, sizeof(entry), out);
    return out;
}
// A zeroed state whose byte 16 holds the low byte of x when the state has at least 20 bytes. The
// good row's 77 shows in State as "mouse x 77"; rows use 27 and 29 bytes around the default size.
Bytes MouseAt(std::uint32_t sender, int x, std::size_t stateSize = NetWire::kMouseStateSize)
{
    Bytes state(stateSize, 0);
    if (stateSize >= 20) {
        state[16] = static_cast<std::uint8_t>(x);
    }
    Bytes out;
    NetWire::EncodeInputState(sender, state.data(), state.size(), out);
    return out;
}
// Every record carries Three's address; only the id, the host flag and the name vary between rows.
Bytes PlayerRecord(std::uint32_t id, bool isHost, const char* name)
{
    Bytes out;
    NetWire::EncodePlayerMessage({id, isHost, AddressOf(Three), name}, out);
    return out;
}
// Only the four-byte little-endian count, with no objects after it. AllObjects(1000) gives e8 03
// 00 00 and claims more than the empty rest holds.
Bytes AllObjects(std::uint32_t count)
{
    return {static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8),
            static_cast<std::uint8_t>(count >> 16), static_cast<std::uint8_t>(count >> 24)};
}

// Takes its argument by value and resizes it; every row passes a size smaller than the record, so
// it only cuts.
Bytes Cut(Bytes bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}
// Overwrites the last byte with 'x', so the bytes must not be empty. Rows apply it to records
// ending in a string's terminating NUL.
Bytes WithoutLastNul(Bytes bytes)
{
    bytes.back() = 'x';
    return bytes;
}
// Appends raw bytes. Plus(Group(2, 7), {3, 0}) leaves two bytes after the member list, fewer than
// one id needs.
Bytes Plus(Bytes bytes, std::initializer_list<std::uint8_t> more)
{
    bytes.insert(bytes.end(), more);
    return bytes;
}

// GCC 12 at -O3 reports the vectors inside these long brace-built tables as maybe used
// uninitialized (a known false positive of aggregate initialisation); nothing here is.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// The good messages are shared between rows, and each bad message differs from its good one by one
// thing: its length, a byte, the socket, the source or a named id.
std::vector<Row> HostRows()
{
    const Message goodGroup {kHostTcp, Two, NetWire::GroupCreation, Group(2, 7)};
    const Message goodText {kHostTcp, Two, NetWire::TextMessage, Text(2, 1)};
    const Message goodData {kHostTcp, Two, NetWire::DataMessage, Data(2, 1, 3)};
    const Message goodKeys {kHostUdp, Two, NetWire::KeyboardState, Keys(2, 0x41)};
    const Message goodMouse {kHostUdp, Two, NetWire::MouseState, MouseAt(2, 77)};
    // Sent from Stranger because a join from an address that already has a player is one of the
    // bad rows.
    const Message goodJoin {kHostTcp, Stranger, NetWire::JoinRequest, Join("", "four")};
    // One row a line: what is wrong, the side, messages sent first, the bad one, the good one.
    // clang-format off
    return {
        {"join: short of the record", true, {}, {kHostTcp, Stranger, NetWire::JoinRequest, Cut(Join("", ""), 22)}, goodJoin},
        {"join: name without its NUL", true, {}, {kHostTcp, Stranger, NetWire::JoinRequest, WithoutLastNul(Join("", "four"))}, goodJoin},
        {"join: password without its NUL", true, {}, {kHostTcp, Stranger, NetWire::JoinRequest, Bytes(30, 'p')}, goodJoin},
        {"join: by datagram", true, {}, {kHostUdp, Stranger, NetWire::JoinRequest, Join("", "four")}, goodJoin},
        {"join: a second time on a player's connection", true, {}, {kHostTcp, Two, NetWire::JoinRequest, Join("", "again")}, goodJoin},

        {"group: short", true, {}, {kHostTcp, Two, NetWire::GroupCreation, Cut(Group(2, 7), 8)}, goodGroup},
        {"group: name without its NUL", true, {}, {kHostTcp, Two, NetWire::GroupCreation, WithoutLastNul(Cut(Group(2, 7, {}), 12))}, goodGroup},
        {"group: member list cut inside an id", true, {}, {kHostTcp, Two, NetWire::GroupCreation, Plus(Group(2, 7), {3, 0})}, goodGroup},
        {"group: names another player as sender", true, {}, {kHostTcp, Two, NetWire::GroupCreation, Group(3, 7)}, goodGroup},
        {"group: from an address no player has", true, {}, {kHostTcp, Stranger, NetWire::GroupCreation, Group(2, 7)}, goodGroup},
        {"group: by datagram", true, {}, {kHostUdp, Two, NetWire::GroupCreation, Group(2, 7)}, goodGroup},
        {"group: takes All_Players' id", true, {}, {kHostTcp, Two, NetWire::GroupCreation, Group(2, 1)}, goodGroup},

        {"group removal: short", true, {goodGroup}, {kHostTcp, Two, NetWire::GroupRemoval, Cut(GroupGone(2, 7), 7)},
         {kHostTcp, Two, NetWire::GroupRemoval, GroupGone(2, 7)}},
        {"group removal: by a player who did not make it", true, {goodGroup},
         {kHostTcp, Three, NetWire::GroupRemoval, GroupGone(3, 7)}, {kHostTcp, Two, NetWire::GroupRemoval, GroupGone(2, 7)}},
        {"group removal: of All_Players", true, {}, {kHostTcp, Two, NetWire::GroupRemoval, GroupGone(2, 1)}, goodGroup},

        {"text: short", true, {}, {kHostTcp, Two, NetWire::TextMessage, Cut(Text(2, 1), 8)}, goodText},
        {"text: without its NUL", true, {}, {kHostTcp, Two, NetWire::TextMessage, WithoutLastNul(Text(2, 1))}, goodText},
        {"text: names another player as sender", true, {}, {kHostTcp, Two, NetWire::TextMessage, Text(3, 1)}, goodText},
        {"text: names the host as sender", true, {}, {kHostTcp, Two, NetWire::TextMessage, Text(1, 1)}, goodText},
        {"text: datagram from a spoofed source", true, {}, {kHostUdp, Stranger, NetWire::TextMessage, Text(2, 1)},
         {kHostUdp, Two, NetWire::TextMessage, Text(2, 1)}},
        {"text: to a group that does not exist", true, {}, {kHostTcp, Two, NetWire::TextMessage, Text(2, 99)}, goodText},

        {"data: size beyond the payload", true, {}, {kHostTcp, Two, NetWire::DataMessage, Data(2, 1, 4)}, goodData},
        {"data: negative size", true, {}, {kHostTcp, Two, NetWire::DataMessage, Data(2, 1, -1)}, goodData},
        {"data: names another player as sender", true, {}, {kHostTcp, Two, NetWire::DataMessage, Data(3, 1, 3)}, goodData},

        {"keyboard: key index 256", true, {}, {kHostUdp, Two, NetWire::KeyboardState, Keys(2, 256)}, goodKeys},
        {"keyboard: key index -1", true, {}, {kHostUdp, Two, NetWire::KeyboardState, Keys(2, -1)}, goodKeys},
        {"keyboard: half an entry", true, {}, {kHostUdp, Two, NetWire::KeyboardState, Cut(Keys(2, 0x41), 10)}, goodKeys},
        {"keyboard: names another player", true, {}, {kHostUdp, Two, NetWire::KeyboardState, Keys(3, 0x41)}, goodKeys},
        {"keyboard: datagram from a spoofed source", true, {}, {kHostUdp, Stranger, NetWire::KeyboardState, Keys(2, 0x41)}, goodKeys},
        {"keyboard: short of the sender", true, {}, {kHostUdp, Two, NetWire::KeyboardState, Cut(Keys(2, 0x41), 3)}, goodKeys},

        {"mouse: 27 state bytes", true, {}, {kHostUdp, Two, NetWire::MouseState, MouseAt(2, 77, 27)}, goodMouse},
        {"mouse: 29 state bytes", true, {}, {kHostUdp, Two, NetWire::MouseState, MouseAt(2, 77, 29)}, goodMouse},
        {"mouse: names another player", true, {}, {kHostUdp, Two, NetWire::MouseState, MouseAt(3, 77)}, goodMouse},
        {"mouse: datagram from a spoofed source", true, {}, {kHostUdp, Stranger, NetWire::MouseState, MouseAt(2, 77)}, goodMouse},

        {"unknown kind 19", true, {}, {kHostTcp, Two, 19, Text(2, 1)}, goodText},
        {"kind 0 on a player's connection", true, {}, {kHostTcp, Two, 0, Text(2, 1)}, goodText},
    };
    // clang-format on
}

// Client rows all come from the host's address over kClientTcp unless the row is about a datagram
// or a foreign source.
std::vector<Row> ClientRows()
{
    // Id 4 is new to the session, so taking it adds a player; id 3 is the bad case of an id
    // already present.
    const Message goodAdded {kClientTcp, Host, NetWire::PlayerAdded, PlayerRecord(4, false, "four")};
    const Message goodRemoved {kClientTcp, Host, NetWire::PlayerRemoved, PlayerRecord(3, false, "three")};
    const Message goodText {kClientTcp, Host, NetWire::TextMessage, Text(1, 1)};
    // A count of zero with no objects is complete, and taking it makes the client ready.
    const Message goodFullState {kClientTcp, Host, NetWire::AllObjects, AllObjects(0)};
    // clang-format off
    return {
        {"player added: short", false, {}, {kClientTcp, Host, NetWire::PlayerAdded, Cut(PlayerRecord(4, false, ""), 21)}, goodAdded},
        {"player added: name without its NUL", false, {}, {kClientTcp, Host, NetWire::PlayerAdded, WithoutLastNul(PlayerRecord(4, false, "four"))}, goodAdded},
        {"player added: by datagram from the host's address", false, {}, {kClientUdp, Host, NetWire::PlayerAdded, PlayerRecord(4, false, "four")}, goodAdded},
        {"player added: an id already in the session", false, {}, {kClientTcp, Host, NetWire::PlayerAdded, PlayerRecord(3, false, "again")}, goodAdded},

        {"player removed: name without its NUL", false, {}, {kClientTcp, Host, NetWire::PlayerRemoved, WithoutLastNul(PlayerRecord(3, false, "three"))}, goodRemoved},
        {"player removed: the local player", false, {}, {kClientTcp, Host, NetWire::PlayerRemoved, PlayerRecord(2, false, "two")}, goodRemoved},
        {"player removed: the host, by a spoofed datagram", false, {}, {kClientUdp, Stranger, NetWire::PlayerRemoved, PlayerRecord(1, true, "host")}, goodRemoved},
        {"player removed: the host, by datagram from the host's address", false, {}, {kClientUdp, Host, NetWire::PlayerRemoved, PlayerRecord(1, true, "host")}, goodRemoved},

        {"text: short", false, {}, {kClientTcp, Host, NetWire::TextMessage, Cut(Text(1, 1), 5)}, goodText},
        {"text: without its NUL", false, {}, {kClientTcp, Host, NetWire::TextMessage, WithoutLastNul(Text(1, 1))}, goodText},
        {"text: from a player not in the session", false, {}, {kClientTcp, Host, NetWire::TextMessage, Text(9, 1)}, goodText},
        {"text: naming the local player as sender", false, {}, {kClientTcp, Host, NetWire::TextMessage, Text(2, 1)}, goodText},
        {"text: datagram from a spoofed source", false, {}, {kClientUdp, Stranger, NetWire::TextMessage, Text(1, 1)},
         {kClientUdp, Host, NetWire::TextMessage, Text(1, 1)}},
        {"text: datagram from another player's address", false, {}, {kClientUdp, Three, NetWire::TextMessage, Text(3, 1)},
         {kClientUdp, Host, NetWire::TextMessage, Text(3, 1)}},

        {"full state: count beyond what the bytes hold", false, {}, {kClientTcp, Host, NetWire::AllObjects, AllObjects(1000)}, goodFullState},
        {"full state: short of its count", false, {}, {kClientTcp, Host, NetWire::AllObjects, Cut(AllObjects(0), 3)}, goodFullState},
        {"full state: by datagram from the host's address", false, {}, {kClientUdp, Host, NetWire::AllObjects, AllObjects(0)}, goodFullState},

        {"unknown kind 19", false, {}, {kClientTcp, Host, 19, Text(1, 1)}, goodText},
    };
    // clang-format on
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// The good message must change the fingerprint, which proves the session still works after the bad
// one. A bad message that changed nothing only because it was a no-op would be caught by the good
// message also doing nothing.
void RunRows(const std::vector<Row>& rows)
{
    for (const Row& row : rows) {
        // Tags any failure with the row's description.
        SCOPED_TRACE(row.what);
        // A fresh Session for each row, so no row sees the groups, players or events another row
        // left behind.
        Session session(row.host);
        for (const Message& message : row.before) {
            session.Send(message);
        }
        // Taken after `before`, so in the removal rows group 7 is part of the baseline the bad
        // message must leave alone.
        const std::string before = session.State();
        session.Send(row.bad);
        EXPECT_EQ(before, session.State()) << "the message was not dropped";
        session.Send(row.good);
        EXPECT_NE(before, session.State()) << "the session did not take the well-formed message after it";
    }
}

} // namespace

TEST(NetWireHandlers, HostDropsMalformedAndMisdirectedMessagesAndGoesOn)
{
    // Each host row covers one case; RunRows reports failures per row through SCOPED_TRACE.
    RunRows(HostRows());
}

TEST(NetWireHandlers, ClientDropsMalformedAndMisdirectedMessagesAndGoesOn)
{
    // The client side runs its own table against a session whose local player is 2.
    RunRows(ClientRows());
}

TEST(NetWireHandlers, TheWellFormedMessagesDoWhatTheySay)
{
    // The rows' good messages, checked once for what they change, so a row's "taken" means
    // the message did its work.
    {
        // All five good host messages go to one session, so their effects add up in a single
        // expected string.
        Session host(true);
        host.Send({kHostTcp, Two, NetWire::GroupCreation, Group(2, 7)});
        host.Send({kHostTcp, Two, NetWire::TextMessage, Text(2, 1)});
        host.Send({kHostUdp, Two, NetWire::KeyboardState, Keys(2, 0x41)});
        host.Send({kHostUdp, Two, NetWire::MouseState, MouseAt(2, 77)});
        host.Send({kHostTcp, Stranger, NetWire::JoinRequest, Join("", "four")});
        // All_Players now holds four players, because "four" joined. Group 7 is owned by 2 with
        // two members, and two's key and mouse came through. The event list holds three kinds.
        EXPECT_EQ("events 6 2 4 | network game 1 | players 1:host 2:two 3:three n:four | groups all/0/4 7/2/2"
                  " | two's key A 1 mouse x 77",
                  host.State());
    }
    {
        // The client rows' good messages, in the same spirit, on one client session.
        Session client(false);
        client.Send({kClientTcp, Host, NetWire::TextMessage, Text(1, 1)});
        client.Send({kClientTcp, Host, NetWire::PlayerAdded, PlayerRecord(4, false, "four")});
        client.Send({kClientTcp, Host, NetWire::PlayerRemoved, PlayerRecord(3, false, "three")});
        client.Send({kClientTcp, Host, NetWire::AllObjects, AllObjects(0)});
        // Player three is gone and four is present, All_Players holds three, and the empty full
        // state set the ready flag.
        EXPECT_EQ("events 6 4 5 | network game 1 | players 1:host 2:two n:four | groups all/0/3 | ready 1",
                  client.State());
        // The host's removal record over the connection ends the session.
        client.Send({kClientTcp, Host, NetWire::PlayerRemoved, PlayerRecord(1, true, "host")});
        // Passes whether no current network remains or the one left is no longer a network game.
        EXPECT_FALSE(Orvane::OrvNet::GetCurrentNetwork() != nullptr &&
                     Orvane::OrvNet::GetCurrentNetwork()->IsNetworkGame());
    }
}
