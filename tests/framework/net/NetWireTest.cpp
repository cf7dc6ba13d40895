// The messages a host and its clients exchange, byte by byte: every kind encodes to its
// layout and decodes back, and a payload that is short, lacks a text's NUL or names an index
// out of range is refused without reading past it. Decoders get exact-size heap copies, so
// the sanitizer build sees any read beyond the payload.
#include "framework/net/Orvane_AnnouncedSessions.h"
#include "framework/Orvane_GameObject.h"
#include "framework/net/Orvane_NetWire.h"
#include "framework/net/Orvane_NetworkFile.h"
#include "framework/net/Orvane_OrvBroadcast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

using Orvane::NetWire;
using Orvane::NetworkFile;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Each int is cut to its low eight bits, so B({-1}) gives 0xFF and B({256}) gives 0. Callers mask
// multi-byte fields themselves before passing them in.
Bytes B(std::initializer_list<int> values)
{
    Bytes bytes;
    for (int value : values) {
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    return bytes;
}

// Appends the parts in the order given, so a payload can be written field by field in wire order.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Str("hi") gives the three bytes 'h', 'i', 0. Str("hi", false) gives only the two letters, which
// is how the malformed rows build a text with no closing NUL.
Bytes Str(const char* text, bool withNul = true)
{
    Bytes bytes(text, text + std::strlen(text));
    if (withNul) {
        bytes.push_back(0);
    }
    return bytes;
}

// The address record of ip:port as peers write it: family 2, port and address big-endian.
Bytes AddressRecord(int a, int b, int c, int d, int port)
{
    // Sixteen bytes in all: two for the family, two for the port, four for the address and eight
    // zeros. For port 40000 (0x9C40), (40000 >> 8) & 0xFF is 0x9C and 40000 & 0xFF is 0x40.
    return B({2, 0, (port >> 8) & 0xFF, port & 0xFF, a, b, c, d, 0, 0, 0, 0, 0, 0, 0, 0});
}

Network::NetAddress Address(const char* ip, int port)
{
    return Network::NetAddress(ip, port);
}

// The same record feeds both the encoder and the comparison of the decoded result, so a case
// checks that a value survives a full round trip.
NetWire::PlayerRecord Player(std::uint32_t id, bool isHost, const char* ip, int port, const char* name)
{
    NetWire::PlayerRecord record;
    record.id = id;
    record.isHost = isHost;
    record.address = Address(ip, port);
    record.name = name;
    return record;
}

// The address is compared both by value and by its text form. A decode that gets the numbers right
// but leaves the text wrong still counts as different.
bool SamePlayer(const NetWire::PlayerRecord& a, const NetWire::PlayerRecord& b)
{
    return a.id == b.id && a.isHost == b.isHost && a.address == b.address &&
        a.address.GetText() == b.address.GetText() && a.name == b.name;
}

// One kind: its golden payload, how to encode the record it holds, and a decoder that says
// whether the payload was taken (`same`: and gave that record back).
struct WireCase {
    // Shown through SCOPED_TRACE, so a failing expectation names its case.
    const char* name;
    // The kind whose MinimumSize is checked against the golden payload and whose coverage the
    // first test counts.
    std::int32_t kind;
    // The exact bytes the encoder must produce and the decoder must accept.
    Bytes golden;
    // Writes the case's record into the buffer it is given; the first test checks that it replaces
    // whatever was there.
    std::function<void(Bytes&)> encode;
    // Receives the payload pointer and size. It returns whether the payload was taken and sets
    // `same` to whether the decoded fields match the record.
    std::function<bool(const std::uint8_t*, std::size_t, bool& same)> decode;
    // The payload ends in a text's NUL: no shorter prefix is a valid message.
    bool endsWithText;
};

// The layers the receiver has in the object-kind cases.
constexpr std::int32_t kLayers = 3;

// Builds the table anew on each call. Lambdas capture their records by value, so each test gets
// its own copies.
std::vector<WireCase> Cases()
{
    std::vector<WireCase> cases;

    // A join request is the NUL-terminated password followed by a player record. That record is an
    // int32 id, one isHost byte, the 16-byte address record and the NUL-terminated name.
    const NetWire::JoinRequestMessage join {"pw", Player(0, false, "127.0.0.1", 0x1234, "bee")};
    cases.push_back({"join request", NetWire::JoinRequest,
                     Cat({Str("pw"), B({0, 0, 0, 0, 0}), AddressRecord(127, 0, 0, 1, 0x1234), Str("bee")}),
                     [join](Bytes& out) { NetWire::EncodeJoinRequest(join, out); },
                     [join](const std::uint8_t* p, std::size_t n, bool& same) {
                         NetWire::JoinRequestMessage m;
                         const bool ok = NetWire::DecodeJoinRequest(p, n, m);
                         same = m.password == join.password && SamePlayer(m.player, join.player);
                         return ok;
                     },
                     true});

    const NetWire::JoinRequestMessage emptyJoin {"", Player(0, false, "127.0.0.1", 0x1234, "")};
    cases.push_back({"join request, empty password and name", NetWire::JoinRequest,
                     Cat({B({0}), B({0, 0, 0, 0, 0}), AddressRecord(127, 0, 0, 1, 0x1234), B({0})}),
                     [emptyJoin](Bytes& out) { NetWire::EncodeJoinRequest(emptyJoin, out); },
                     [emptyJoin](const std::uint8_t* p, std::size_t n, bool& same) {
                         NetWire::JoinRequestMessage m;
                         // The output starts with a non-empty password, so the check shows the
                         // decoder writes the empty password rather than keeping the old text.
                         m.password = "stale";
                         const bool ok = NetWire::DecodeJoinRequest(p, n, m);
                         same = m.password.empty() && SamePlayer(m.player, emptyJoin.player);
                         return ok;
                     },
                     true});

    // JoinWrongPassword goes out as the little-endian int32 -2: 0xFE 0xFF 0xFF 0xFF, which the
    // decode check compares against -2.
    cases.push_back({"join answer", NetWire::JoinAnswer, B({0xFE, 0xFF, 0xFF, 0xFF}),
                     [](Bytes& out) { NetWire::EncodeJoinAnswer(NetWire::JoinWrongPassword, out); },
                     [](const std::uint8_t* p, std::size_t n, bool& same) {
                         std::int32_t result = 0;
                         const bool ok = NetWire::DecodeJoinAnswer(p, n, result);
                         same = result == -2;
                         return ok;
                     },
                     false});

    // Id 2 is the first four bytes 2 0 0 0, and isHost false is the fifth byte 0. Port 40000 lands
    // in the address record as 0x9C 0x40.
    const NetWire::PlayerRecord added = Player(2, false, "10.0.0.5", 40000, "ann");
    cases.push_back({"player added", NetWire::PlayerAdded,
                     Cat({B({2, 0, 0, 0, 0}), AddressRecord(10, 0, 0, 5, 40000), Str("ann")}),
                     [added](Bytes& out) { NetWire::EncodePlayerMessage(added, out); },
                     [added](const std::uint8_t* p, std::size_t n, bool& same) {
                         NetWire::PlayerRecord m;
                         const bool ok = NetWire::DecodePlayerMessage(p, n, m);
                         same = SamePlayer(m, added);
                         return ok;
                     },
                     true});

    // Same layout as a player added, but isHost true makes the fifth byte 1, and the empty name is
    // a lone NUL. Together these are the 22-byte minimum.
    const NetWire::PlayerRecord host = Player(1, true, "10.0.0.1", 3001, "");
    cases.push_back({"player removed (the host, empty name)", NetWire::PlayerRemoved,
                     Cat({B({1, 0, 0, 0, 1}), AddressRecord(10, 0, 0, 1, 3001), B({0})}),
                     [host](Bytes& out) { NetWire::EncodePlayerMessage(host, out); },
                     [host](const std::uint8_t* p, std::size_t n, bool& same) {
                         NetWire::PlayerRecord m;
                         const bool ok = NetWire::DecodePlayerMessage(p, n, m);
                         same = SamePlayer(m, host);
                         return ok;
                     },
                     true});

    // Sender 2 and group 7 are int32s, the name is NUL-terminated, and then each member is an
    // int32 up to the end of the payload. Because the members follow the name, the payload does
    // not end in a text, and endsWithText is false.
    const NetWire::GroupCreationMessage group {2, 7, "red", {1, 2}};
    cases.push_back({"group creation", NetWire::GroupCreation,
                     Cat({B({2, 0, 0, 0, 7, 0, 0, 0}), Str("red"), B({1, 0, 0, 0, 2, 0, 0, 0})}),
                     [group](Bytes& out) { NetWire::EncodeGroupCreation(group, out); },
                     [group](const std::uint8_t* p, std::size_t n, bool& same) {
                         NetWire::GroupCreationMessage m;
                         const bool ok = NetWire::DecodeGroupCreation(p, n, m);
                         same = m.sender == 2 && m.group == 7 && m.name == "red" && m.members == group.members;
                         return ok;
                     },
                     false});

    cases.push_back({"group removal", NetWire::GroupRemoval, B({2, 0, 0, 0, 7, 0, 0, 0}),
                     [](Bytes& out) {
                         // A group removal carries only the sender and group int32s, so its eight
                         // bytes are also its minimum size.
                         NetWire::EncodeGroupRemoval({2, 7}, out);
                     },
                     [](const std::uint8_t* p, std::size_t n, bool& same) {
                         NetWire::GroupRemovalMessage m;
                         const bool ok = NetWire::DecodeGroupRemoval(p, n, m);
                         same = m.sender == 2 && m.group == 7;
                         return ok;
                     },
                     false});

    // The creation record of the object follows the fixed fields; "R" stands for it here.
    cases.push_back({"object creation", NetWire::ObjectCreation,
                     Cat({B({1, 0, 0, 0, 3, 0, 0, 0}), Str("Bee", false), B({'R'})}),
                     [](Bytes& out) {
                         // The entry is written through a NetworkFile because the object's
                         // creation record follows it in the same stream. The layer is an int32,
                         // and the name is a uint32 length (3 for "Bee") followed by the bytes,
                         // with no NUL.
                         NetworkFile file;
                         NetWire::WriteObjectEntry(file, {1, "Bee"});
                         file.WriteByte('R');
                         out.assign(file.GetData(), file.GetData() + file.GetSize());
                     },
                     [](const std::uint8_t* p, std::size_t n, bool& same) {
                         NetworkFile file(p, n);
                         NetWire::ObjectEntry entry;
                         // {kLayers} tells the reader how many layers the receiver has, so a layer
                         // outside 0..2 is refused. One byte left shows the reader stopped right
                         // at the 'R' record.
                         const bool ok = NetWire::ReadObjectEntry(file, {kLayers}, entry);
                         same = entry.layer == 1 && entry.templateName == "Bee" && file.GetBytesLeft() == 1;
                         return ok;
                     },
                     false});

    cases.push_back({"object removal", NetWire::ObjectRemoval, B({1, 0, 0, 0, 0x2C, 0x01, 0, 0}),
                     [](Bytes& out) {
                         // Number 300 is 0x012C, written little-endian as 0x2C 0x01 after the
                         // owner's four bytes.
                         NetWire::EncodeObjectRemoval({1, 300}, out);
                     },
                     [](const std::uint8_t* p, std::size_t n, bool& same) {
                         NetWire::ObjectRemovalMessage m;
                         const bool ok = NetWire::DecodeObjectRemoval(p, n, m);
                         same = m.owner == 1 && m.number == 300;
                         return ok;
                     },
                     false});

    cases.push_back({"object sync", NetWire::ObjectSync, B({5, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 'S'}),
                     [](Bytes& out) {
                         NetworkFile file;
                         // The header is three int32s in the order objectCount, owner, number: 5,
                         // 1, 3 here. The 'S' stands in for the sync data that follows.
                         NetWire::WriteObjectSyncHeader(file, {5, 1, 3});
                         file.WriteByte('S');
                         out.assign(file.GetData(), file.GetData() + file.GetSize());
                     },
                     [](const std::uint8_t* p, std::size_t n, bool& same) {
                         NetworkFile file(p, n);
                         NetWire::ObjectSyncHeader header;
                         const bool ok = NetWire::ReadObjectSyncHeader(file, header);
                         same = header.objectCount == 5 && header.owner == 1 && header.number == 3 &&
                             file.GetBytesLeft() == 1;
                         return ok;
                     },
                     false});

    // Sender and group come first, then the NUL-terminated text. The empty text's lone NUL makes 9
    // the minimum size.
    cases.push_back({"text", NetWire::TextMessage, Cat({B({2, 0, 0, 0, 1, 0, 0, 0}), Str("hi")}),
                     [](Bytes& out) {
                         NetWire::EncodeText({2, 1, "hi"}, out);
                     },
                     [](const std::uint8_t* p, std::size_t n, bool& same) {
                         NetWire::TextMessageRecord m;
                         const bool ok = NetWire::DecodeText(p, n, m);
                         same = m.sender == 2 && m.group == 1 && m.text == "hi";
                         return ok;
                     },
                     true});

    cases.push_back({"empty text", NetWire::TextMessage, B({2, 0, 0, 0, 1, 0, 0, 0, 0}),
                     [](Bytes& out) {
                         NetWire::EncodeText({2, 1, ""}, out);
                     },
                     [](const std::uint8_t* p, std::size_t n, bool& same) {
                         NetWire::TextMessageRecord m;
                         // As with the join request, the preset text shows the decoder clears the
                         // output to the empty string.
                         m.text = "stale";
                         const bool ok = NetWire::DecodeText(p, n, m);
                         same = m.sender == 2 && m.group == 1 && m.text.empty();
                         return ok;
                     },
                     true});

    // Static, so the capture-less encode lambda can name it, and the pointer outlives Cases().
    static const std::uint8_t kData[] = {0xAA, 0xBB, 0xCC};
    cases.push_back({"data", NetWire::DataMessage,
                     B({2, 0, 0, 0, 1, 0, 0, 0, 0xF9, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0, 0xAA, 0xBB, 0xCC}),
                     [](Bytes& out) {
                         // The value -7 becomes 0xF9 0xFF 0xFF 0xFF and the size 3 becomes 3 0 0
                         // 0, followed by the three bytes.
                         NetWire::EncodeData({2, 1, -7, 3, kData}, out);
                     },
                     [](const std::uint8_t* p, std::size_t n, bool& same) {
                         NetWire::DataMessageRecord m;
                         const bool ok = NetWire::DecodeData(p, n, m);
                         // m.data == p + 16 shows the decoder points into the payload it was given
                         // rather than copying, so the record is only usable while that payload
                         // lives.
                         same = m.sender == 2 && m.group == 1 && m.value == -7 && m.size == 3 && m.data == p + 16;
                         return ok;
                     },
                     false});

    cases.push_back({"data of size 0 (no data pointer)", NetWire::DataMessage,
                     B({2, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0}),
                     [](Bytes& out) {
                         NetWire::EncodeData({2, 1, 9, 0, nullptr}, out);
                     },
                     [](const std::uint8_t* p, std::size_t n, bool& same) {
                         NetWire::DataMessageRecord m;
                         const bool ok = NetWire::DecodeData(p, n, m);
                         // With size 0, the data pointer must come back null rather than pointing
                         // at offset 16, one past the end.
                         same = m.value == 9 && m.size == 0 && m.data == nullptr;
                         return ok;
                     },
                     false});

    // The whole payload is the NUL-terminated name, so the minimum is the single NUL of an empty
    // name.
    cases.push_back({"level name", NetWire::LevelName, Str("Level01"),
                     [](Bytes& out) { NetWire::EncodeLevelName("Level01", out); },
                     [](const std::uint8_t* p, std::size_t n, bool& same) {
                         Core::String name;
                         const bool ok = NetWire::DecodeLevelName(p, n, name);
                         same = name == "Level01";
                         return ok;
                     },
                     true});

    // A uint32 count, then each object's entry followed by its record, which 'r' stands for here.
    // The second entry has layer 2 and a zero name length.
    cases.push_back({"all objects", NetWire::AllObjects,
                     B({2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 'A', 'r', 2, 0, 0, 0, 0, 0, 0, 0, 'r'}),
                     [](Bytes& out) {
                         NetworkFile file;
                         NetWire::WriteAllObjectsCount(file, 2);
                         NetWire::WriteObjectEntry(file, {0, "A"});
                         file.WriteByte('r');
                         NetWire::WriteObjectEntry(file, {2, ""});
                         file.WriteByte('r');
                         out.assign(file.GetData(), file.GetData() + file.GetSize());
                     },
                     [](const std::uint8_t* p, std::size_t n, bool& same) {
                         NetworkFile file(p, n);
                         std::uint32_t count = 0;
                         NetWire::ObjectEntry first, second;
                         // Preset so the check shows the empty name is written, not left as
                         // "stale" or copied from the first entry.
                         second.templateName = "stale";
                         bool ok = NetWire::ReadAllObjectsCount(file, count) &&
                             NetWire::ReadObjectEntry(file, {kLayers}, first) && file.ReadByte() == 'r' &&
                             NetWire::ReadObjectEntry(file, {kLayers}, second) && file.ReadByte() == 'r';
                         // The stream's failed flag must also stay clear, on top of each read
                         // reporting success.
                         ok = ok && !file.Failed();
                         // The empty name of the second entry is empty, not the first's.
                         same = count == 2 && first.layer == 0 && first.templateName == "A" && second.layer == 2 &&
                             second.templateName.empty();
                         return ok;
                     },
                     false});

    // The same twelve bytes KeyEntry(0x41) builds: one keyboard entry. The decoder passes the
    // entries through as a pointer at p + 4 with size 12.
    static const std::uint8_t kKeys[] = {1, 1, 0, 1, 0, 0, 0, 0, 0x41, 0, 0, 0};
    cases.push_back({"keyboard state", NetWire::KeyboardState, B({2, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0x41, 0, 0, 0}),
                     [](Bytes& out) { NetWire::EncodeInputState(2, kKeys, sizeof(kKeys), out); },
                     [](const std::uint8_t* p, std::size_t n, bool& same) {
                         NetWire::InputStateMessage m;
                         const bool ok = NetWire::DecodeKeyboardState(p, n, m);
                         same = m.sender == 2 && m.size == 12 && m.state == p + 4;
                         return ok;
                     },
                     false});

    // The mouse state is kMouseStateSize bytes, 28 according to the decode check. After the
    // sender's four bytes that gives the 32-byte minimum. The bytes are filled 0, 1, 2, ... so any
    // shift or truncation shows in the comparison.
    Bytes mouse(NetWire::kMouseStateSize);
    for (std::size_t i = 0; i < mouse.size(); ++i) {
        mouse[i] = static_cast<std::uint8_t>(i);
    }
    cases.push_back({"mouse state", NetWire::MouseState, Cat({B({3, 0, 0, 0}), mouse}),
                     [mouse](Bytes& out) { NetWire::EncodeInputState(3, mouse.data(), mouse.size(), out); },
                     [](const std::uint8_t* p, std::size_t n, bool& same) {
                         NetWire::InputStateMessage m;
                         const bool ok = NetWire::DecodeMouseState(p, n, m);
                         same = m.sender == 3 && m.size == 28 && m.state == p + 4;
                         return ok;
                     },
                     false});

    // Three kinds share one payload: a lone int32 player id. 10000 is 0x2710, so the bytes are
    // 0x10 0x27 0 0.
    for (std::int32_t kind : {NetWire::LevelChanged, NetWire::Ping, NetWire::PingAnswer}) {
        cases.push_back({"player id", kind, B({0x10, 0x27, 0, 0}),
                         [](Bytes& out) { NetWire::EncodePlayerId(10000, out); },
                         [](const std::uint8_t* p, std::size_t n, bool& same) {
                             std::int32_t id = 0;
                             const bool ok = NetWire::DecodePlayerId(p, n, id);
                             same = id == 10000;
                             return ok;
                         },
                         false});
    }

    // Layout in order: the address record, maxPlayers 4 and playerCount 1 as int32s, the password
    // byte 1, the name length 5 ("Hive" and its NUL), the name, and the NUL-terminated network id.
    // Because it ends in that id, no shorter prefix is valid.
    NetWire::AnnouncementRecord announcement;
    announcement.address = Address("10.0.0.5", 8080);
    announcement.maxPlayers = 4;
    announcement.playerCount = 1;
    announcement.passwordProtected = true;
    announcement.sessionName = "Hive";
    announcement.networkId = "velmora";
    cases.push_back({"announcement", NetWire::Announcement,
                     Cat({AddressRecord(10, 0, 0, 5, 8080), B({4, 0, 0, 0, 1, 0, 0, 0, 1, 5, 0, 0, 0}), Str("Hive"),
                          Str("velmora")}),
                     [announcement](Bytes& out) { NetWire::EncodeAnnouncement(announcement, out); },
                     [](const std::uint8_t* p, std::size_t n, bool& same) {
                         NetWire::AnnouncementRecord m;
                         const bool ok = NetWire::DecodeAnnouncement(p, n, m);
                         same = m.address == Address("10.0.0.5", 8080) && m.address.GetText() == "10.0.0.5" &&
                             m.maxPlayers == 4 && m.playerCount == 1 && m.passwordProtected &&
                             m.sessionName == "Hive" && m.networkId == "velmora";
                         return ok;
                     },
                     true});
    return cases;
}

// Decodes an exact-size heap copy of the first `size` bytes.
bool DecodePrefix(const WireCase& c, const Bytes& bytes, std::size_t size, bool& same)
{
    // An exact-size heap copy, so any read past the payload's last byte lands outside the
    // allocation, where the sanitizer build flags it.
    const Bytes exact(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    // Reset first, so a decoder that refuses without touching `same` counts as not matching.
    same = false;
    // An empty prefix is passed as a null pointer with size 0, so every decoder is checked on that
    // input too.
    return c.decode(exact.empty() ? nullptr : exact.data(), exact.size(), same);
}

} // namespace

TEST(NetWire, EveryKindEncodesToItsLayoutAndDecodesBack)
{
    std::vector<std::int32_t> kindsSeen;
    for (const WireCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        Bytes encoded {0xEE}; // encoders replace what the buffer held
        c.encode(encoded);
        // The comparison covers every byte, so a leftover 0xEE before the message, or any extra
        // byte, fails the case.
        EXPECT_EQ(c.golden, encoded);
        bool same = false;
        EXPECT_TRUE(DecodePrefix(c, c.golden, c.golden.size(), same));
        EXPECT_TRUE(same);
        // Ties MinimumSize to a real message of the kind: a minimum above a valid golden payload
        // would refuse good traffic.
        EXPECT_GE(c.golden.size(), NetWire::MinimumSize(c.kind));
        kindsSeen.push_back(c.kind);
    }
    // Every kind from 0 through kLastKind must appear among the cases, so adding a kind without a
    // golden case fails here.
    for (std::int32_t kind = 0; kind <= NetWire::kLastKind; ++kind) {
        EXPECT_NE(std::find(kindsSeen.begin(), kindsSeen.end(), kind), kindsSeen.end()) << "kind " << kind;
    }
}

TEST(NetWire, PayloadsShorterThanTheFixedPartAreRefused)
{
    for (const WireCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // For an announcement the bound is kAnnouncementFixedSize, the part before its variable
        // name and id, rather than MinimumSize.
        const std::size_t fixed =
            c.kind == NetWire::Announcement ? NetWire::kAnnouncementFixedSize : NetWire::MinimumSize(c.kind);
        // Every prefix shorter than the fixed part must be refused, starting with size 0 and its
        // null pointer.
        for (std::size_t size = 0; size < fixed; ++size) {
            bool same = false;
            EXPECT_FALSE(DecodePrefix(c, c.golden, size, same)) << size << " bytes";
        }
        if (c.endsWithText) {
            // Cutting anywhere loses the closing NUL.
            for (std::size_t size = 0; size < c.golden.size(); ++size) {
                bool same = false;
                EXPECT_FALSE(DecodePrefix(c, c.golden, size, same)) << size << " bytes";
            }
        }
    }
}

TEST(NetWire, MinimumSizesOfTheFixedKinds)
{
    // The sizes follow from the layouts above. A join request is 23 = password NUL 1 + id 4 +
    // isHost 1 + address 16 + name NUL 1, and a player message is 22 without the password. A group
    // creation is 9 = two int32s + name NUL, an object sync is 12 = three int32s, and a data
    // message is 16 = four int32s. The last three rows expect 0.
    const std::vector<std::pair<std::int32_t, std::size_t>> sizes = {
        {NetWire::JoinRequest, 23},
        {NetWire::JoinAnswer, 4},
        {NetWire::PlayerAdded, 22},
        {NetWire::PlayerRemoved, 22},
        {NetWire::GroupCreation, 9},
        {NetWire::GroupRemoval, 8},
        {NetWire::ObjectCreation, 8},
        {NetWire::ObjectRemoval, 8},
        {NetWire::ObjectSync, 12},
        {NetWire::TextMessage, 9},
        {NetWire::DataMessage, 16},
        {NetWire::LevelName, 1},
        {NetWire::AllObjects, 4},
        {NetWire::KeyboardState, 4},
        {NetWire::MouseState, 32},
        {NetWire::LevelChanged, 4},
        {NetWire::Ping, 4},
        {NetWire::PingAnswer, 4},
        {0, 0},
        {19, 0},
        {-1, 0},
    };
    for (const auto& entry : sizes) {
        EXPECT_EQ(entry.second, NetWire::MinimumSize(entry.first)) << "kind " << entry.first;
    }
}

namespace {

// One row: what it breaks, a decoder reduced to accept or refuse, and the bytes it gets.
struct Malformed {
    const char* what;
    std::function<bool(const std::uint8_t*, std::size_t)> decode;
    Bytes bytes;
};

// Each wrapper decodes into a fresh output and keeps only whether the payload was taken.
bool Join(const std::uint8_t* p, std::size_t n)
{
    NetWire::JoinRequestMessage m;
    return NetWire::DecodeJoinRequest(p, n, m);
}
bool PlayerMsg(const std::uint8_t* p, std::size_t n)
{
    NetWire::PlayerRecord m;
    return NetWire::DecodePlayerMessage(p, n, m);
}
bool Group(const std::uint8_t* p, std::size_t n)
{
    NetWire::GroupCreationMessage m;
    return NetWire::DecodeGroupCreation(p, n, m);
}
bool Text(const std::uint8_t* p, std::size_t n)
{
    NetWire::TextMessageRecord m;
    return NetWire::DecodeText(p, n, m);
}
bool Data(const std::uint8_t* p, std::size_t n)
{
    NetWire::DataMessageRecord m;
    return NetWire::DecodeData(p, n, m);
}
bool Level(const std::uint8_t* p, std::size_t n)
{
    Core::String name;
    return NetWire::DecodeLevelName(p, n, name);
}
bool Keys(const std::uint8_t* p, std::size_t n)
{
    NetWire::InputStateMessage m;
    return NetWire::DecodeKeyboardState(p, n, m);
}
bool Mouse(const std::uint8_t* p, std::size_t n)
{
    NetWire::InputStateMessage m;
    return NetWire::DecodeMouseState(p, n, m);
}
bool Announce(const std::uint8_t* p, std::size_t n)
{
    NetWire::AnnouncementRecord m;
    return NetWire::DecodeAnnouncement(p, n, m);
}
// Besides the result, the stream's failed flag must agree with it: set exactly when the entry is
// refused.
bool Creation(const std::uint8_t* p, std::size_t n)
{
    NetworkFile file(p, n);
    NetWire::ObjectEntry entry;
    const bool ok = NetWire::ReadObjectEntry(file, {kLayers}, entry);
    EXPECT_EQ(!ok, file.Failed());
    return ok;
}
// Only the count is read. Refusing a count the remaining bytes cannot hold is the check under
// test.
bool AllObjects(const std::uint8_t* p, std::size_t n)
{
    NetworkFile file(p, n);
    std::uint32_t count = 0;
    return NetWire::ReadAllObjectsCount(file, count);
}

// The address record, maxPlayers 4, playerCount 1 and password byte 0, then the name length as a
// little-endian int32. For example, -5 gives 0xFB 0xFF 0xFF 0xFF. The caller appends the name and
// id.
Bytes AnnouncementHead(int nameLength)
{
    return Cat(
        {AddressRecord(10, 0, 0, 5, 8080), B({4, 0, 0, 0, 1, 0, 0, 0, 0}),
         B({nameLength & 0xFF, (nameLength >> 8) & 0xFF, (nameLength >> 16) & 0xFF, (nameLength >> 24) & 0xFF})});
}

// Eight fixed bytes, then the key index as a little-endian int32. KeyEntry(256) ends 0 1 0 0 and
// KeyEntry(-1) ends 0xFF 0xFF 0xFF 0xFF.
Bytes KeyEntry(int key)
{
    return B({1, 1, 0, 1, 0, 0, 0, 0, key & 0xFF, (key >> 8) & 0xFF, (key >> 16) & 0xFF, (key >> 24) & 0xFF});
}

} // namespace

TEST(NetWire, MalformedPayloadsAreRefused)
{
    // kKeyCount + 1 entries after the sender. i % kKeyCount keeps every index in range, so the
    // only thing wrong is the number of entries.
    Bytes tooManyKeys = B({2, 0, 0, 0});
    for (int i = 0; i < NetWire::kKeyCount + 1; ++i) {
        const Bytes entry = KeyEntry(i % NetWire::kKeyCount);
        tooManyKeys.insert(tooManyKeys.end(), entry.begin(), entry.end());
    }
    // A player record with no name: id 0, isHost 0 and the address. Rows append a name with or
    // without its NUL.
    const Bytes record = Cat({B({0, 0, 0, 0, 0}), AddressRecord(127, 0, 0, 1, 0x1234)});
    // Each row breaks one rule while the rest of its shape stays valid. The rules are: a text
    // missing its NUL, a length or count beyond the bytes left, a member or key area that is not a
    // whole number of fields, or a layer or key index outside its range.
    const std::vector<Malformed> table = {
        {"join: password without NUL", Join, Str("secret", false)},
        {"join: name without NUL", Join, Cat({Str("pw"), record, Str("bee", false)})},
        {"join: record cut in the address", Join, Cat({Str("pw"), B({0, 0, 0, 0, 0, 2, 0})})},
        {"player: name without NUL", PlayerMsg, Cat({record, Str("ann", false)})},
        {"group: name without NUL", Group, Cat({B({2, 0, 0, 0, 7, 0, 0, 0}), Str("red", false)})},
        {"group: member cut to 3 bytes", Group, Cat({B({2, 0, 0, 0, 7, 0, 0, 0}), Str("red"), B({1, 0, 0})})},
        {"group: 5 member bytes", Group, Cat({B({2, 0, 0, 0, 7, 0, 0, 0}), Str("r"), B({1, 0, 0, 0, 2})})},
        {"text without NUL", Text, Cat({B({2, 0, 0, 0, 1, 0, 0, 0}), Str("hi", false)})},
        {"data size beyond the payload", Data, B({2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 1, 2, 3})},
        {"data size negative", Data, B({2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1})},
        {"data size 2^31-1", Data, B({2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1})},
        {"level name without NUL", Level, Str("Level01", false)},
        {"keyboard: key index 256", Keys, Cat({B({2, 0, 0, 0}), KeyEntry(256)})},
        {"keyboard: key index -1", Keys, Cat({B({2, 0, 0, 0}), KeyEntry(0x41), KeyEntry(-1)})},
        {"keyboard: half an entry", Keys, Cat({B({2, 0, 0, 0}), KeyEntry(0x41), B({1, 1, 0, 1, 0, 0})})},
        {"keyboard: more entries than keys", Keys, tooManyKeys},
        {"mouse: 27 state bytes", Mouse, Cat({B({3, 0, 0, 0}), Bytes(27, 0)})},
        {"mouse: 29 state bytes", Mouse, Cat({B({3, 0, 0, 0}), Bytes(29, 0)})},
        {"announcement: name length 0", Announce, Cat({AnnouncementHead(0), Str("id")})},
        {"announcement: name length negative", Announce, Cat({AnnouncementHead(-5), Str("Hive"), Str("id")})},
        {"announcement: name longer than the datagram", Announce, Cat({AnnouncementHead(6), Str("Hive")})},
        {"announcement: name length 2^31-1", Announce, Cat({AnnouncementHead(0x7FFFFFFF), Str("Hive"), Str("id")})},
        {"announcement: no network identifier", Announce, Cat({AnnouncementHead(5), Str("Hive")})},
        {"announcement: identifier without NUL", Announce, Cat({AnnouncementHead(5), Str("Hive"), Str("id", false)})},
        {"creation: layer -1", Creation, Cat({B({0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0}), Str("A", false)})},
        {"creation: layer = layer count", Creation, Cat({B({kLayers, 0, 0, 0, 1, 0, 0, 0}), Str("A", false)})},
        {"creation: name longer than the payload", Creation, Cat({B({0, 0, 0, 0, 9, 0, 0, 0}), Str("A", false)})},
        {"creation: name length 2^32-1", Creation, Cat({B({0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}), Str("A", false)})},
        {"all objects: count beyond what the bytes hold", AllObjects, Cat({B({2, 0, 0, 0}), Bytes(15, 0)})},
        {"all objects: count 2^32-1", AllObjects, Cat({B({0xFF, 0xFF, 0xFF, 0xFF}), Bytes(64, 0)})},
    };
    for (const Malformed& m : table) {
        // An exact copy of the row's bytes. Each row is decoded from its own allocation, so a read
        // past the end shows in the sanitizer build.
        const Bytes exact = m.bytes;
        EXPECT_FALSE(m.decode(exact.data(), exact.size())) << m.what;
    }
    // The same shapes made whole are taken, so each row fails for the reason it names.
    EXPECT_TRUE(Group(Cat({B({2, 0, 0, 0, 7, 0, 0, 0}), Str("red"), B({1, 0, 0, 0})}).data(), 16));
    // Key index 255 is taken, so with 256 and -1 refused above, the accepted range ends at 255.
    EXPECT_TRUE(Keys(Cat({B({2, 0, 0, 0}), KeyEntry(255)}).data(), 16));
    // Dropping the last 12-byte entry leaves exactly kKeyCount entries, which must be taken.
    const Bytes fullKeyboard(tooManyKeys.begin(), tooManyKeys.end() - 12);
    EXPECT_TRUE(Keys(fullKeyboard.data(), fullKeyboard.size()));
    // Layer kLayers - 1 = 2 is the highest accepted; -1 and kLayers were refused above.
    const Bytes layerTwo = Cat({B({kLayers - 1, 0, 0, 0, 1, 0, 0, 0}), Str("A", false)});
    EXPECT_TRUE(Creation(layerTwo.data(), layerTwo.size()));
    // Two entries in 16 bytes are taken, while 15 were refused, so each announced entry needs at
    // least 8 bytes.
    const Bytes countTwo = Cat({B({2, 0, 0, 0}), Bytes(16, 0)});
    EXPECT_TRUE(AllObjects(countTwo.data(), countTwo.size()));
    // Size 3 with exactly three data bytes is taken, where size 4 over the same three bytes was
    // refused.
    const Bytes data = B({2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 1, 2, 3});
    EXPECT_TRUE(Data(data.data(), data.size()));
}

TEST(NetWire, RefusedPayloadLeavesTheOutputAsItWas)
{
    NetWire::TextMessageRecord text {5, 6, "kept"};
    const Bytes noNul = Cat({B({2, 0, 0, 0, 1, 0, 0, 0}), Str("hi", false)});
    // The text has no closing NUL, so the decoder refuses it, and the three checks below show no
    // field was overwritten.
    EXPECT_FALSE(NetWire::DecodeText(noNul.data(), noNul.size(), text));
    EXPECT_EQ(5, text.sender);
    EXPECT_EQ(6, text.group);
    EXPECT_EQ("kept", text.text);
}

TEST(NetWire, AnnouncementNameIsCutAtItsFirstNulWithinItsLength)
{
    // L = 6 covers "Hi\0xyz"; the identifier starts after all six bytes.
    const Bytes payload = Cat({AnnouncementHead(6), B({'H', 'i', 0, 'x', 'y', 'z'}), Str("net")});
    NetWire::AnnouncementRecord record;
    // The length 6 is consumed whole, so the id is read from after "xyz". The name is the part
    // before the first NUL inside those six bytes.
    ASSERT_TRUE(NetWire::DecodeAnnouncement(payload.data(), payload.size(), record));
    EXPECT_EQ("Hi", record.sessionName);
    EXPECT_EQ("net", record.networkId);
    // A name that fills its L bytes without a NUL is still whole.
    const Bytes unterminated = Cat({AnnouncementHead(4), Str("Hive", false), Str("net")});
    ASSERT_TRUE(NetWire::DecodeAnnouncement(unterminated.data(), unterminated.size(), record));
    EXPECT_EQ("Hive", record.sessionName);
}

// ---- NetworkFile ---------------------------------------------------------------------------

TEST(NetworkFile, WritesStringsAsLengthThenBytes)
{
    // A string goes out as a uint32 length and its bytes with no NUL, so the empty string is just
    // four zero bytes. The int32 -2 follows as 0xFE 0xFF 0xFF 0xFF.
    NetworkFile file;
    file.WriteString("abc");
    file.WriteString("");
    file.WriteInt32(-2);
    EXPECT_EQ(B({3, 0, 0, 0, 'a', 'b', 'c', 0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}),
              Bytes(file.GetData(), file.GetData() + file.GetSize()));
}

TEST(NetworkFile, ReadsStringsBounded)
{
    struct Row {
        const char* what;
        Bytes bytes;
        bool ok;
        const char* text; // the target afterwards (it starts as "old")
        std::size_t left;
    };
    // A refused read leaves the target as "old" and sets the failed flag. Bytes left show how much
    // was consumed. With length 5 and two bytes, only the four length bytes are consumed, leaving
    // 2. In the NUL row, all four counted bytes are consumed though the text stops at "a".
    const std::vector<Row> rows = {
        {"three bytes", B({3, 0, 0, 0, 'a', 'b', 'c', 'Z'}), true, "abc", 1},
        {"length 0 clears the target", B({0, 0, 0, 0, 'Z'}), true, "", 1},
        {"cut at the first NUL, all bytes consumed", B({4, 0, 0, 0, 'a', 0, 'b', 'c', 'Z'}), true, "a", 1},
        {"length beyond the bytes left", B({5, 0, 0, 0, 'a', 'b'}), false, "old", 2},
        {"length 2^32-1", B({0xFF, 0xFF, 0xFF, 0xFF, 'a'}), false, "old", 1},
        {"length cut short", B({2, 0, 0}), false, "old", 0},
        {"nothing", B({}), false, "old", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row gets its own file over its bytes; the empty row passes a vector's data() with
        // size 0.
        NetworkFile file(row.bytes.data(), row.bytes.size());
        Core::String text = "old";
        EXPECT_EQ(row.ok, file.ReadString(text));
        EXPECT_EQ(!row.ok, file.Failed());
        EXPECT_EQ(row.text, text);
        EXPECT_EQ(row.left, file.GetBytesLeft());
    }
}

TEST(NetworkFile, ReceivingCopiesThePayload)
{
    Bytes payload = B({1, 0, 0, 0});
    NetworkFile file(payload.data(), payload.size());
    // The file copied the payload when it was built, so changing the caller's buffer afterwards
    // does not change what is read.
    payload[0] = 9;
    EXPECT_EQ(1, file.ReadInt32());
    EXPECT_EQ(0u, file.GetBytesLeft());
}

TEST(NetworkFile, NullAndUnreadableObjectRecords)
{
    struct Row {
        const char* what;
        Bytes bytes;
        bool fails;
    };
    // A leading byte 0 is a null object and is not a failure. A 1 is followed by a uint32
    // class-name length and the name. Every other row yields null with the stream marked failed.
    const std::vector<Row> rows = {
        {"null object", B({0}), false},
        {"nothing at all", B({}), true},
        {"unknown class", Cat({B({1, 8, 0, 0, 0}), Str("No::Such", false), B({0, 0, 0, 0})}), true},
        {"a class that is no game object", Cat({B({1, 6, 0, 0, 0}), Str("Object", false)}), true},
        {"empty class name", B({1, 0, 0, 0, 0}), true},
        {"class name cut short", Cat({B({1, 20, 0, 0, 0}), Str("Orvane::", false)}), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        NetworkFile file(row.bytes.data(), row.bytes.size());
        EXPECT_EQ(nullptr, file.ReadObject());
        EXPECT_EQ(row.fails, file.Failed());
    }
}

TEST(NetworkFile, WritesANullObjectAsOneZeroByte)
{
    NetworkFile file;
    // A null object becomes the single 0 byte that the first row above reads back as null without
    // failing.
    file.WriteNetworkObject(nullptr);
    EXPECT_EQ(B({0}), Bytes(file.GetData(), file.GetData() + file.GetSize()));
}

namespace {

// A game object whose network record is one int32, and which notes whether it was given the
// file as its current network stream while the record ran.
class Probe : public Orvane::GameObject {
    CORE_OBJECT_CLASS(Probe, "NetWireTest::Probe")
public:
    // Records whether the stream being written was set as the object's current network stream
    // during the save.
    void NetworkSave(Core::File& file) override
    {
        sawStream = GetCurrentNetworkStream() == &file;
        file.WriteInt32(value);
    }
    // The same check on load: the object being read sees the stream it is read from as current.
    void NetworkLoad(Core::File& file) override
    {
        sawStream = GetCurrentNetworkStream() == &file;
        value = file.ReadInt32();
    }
    std::int32_t value = 0;
    bool sawStream = false;
};

// Registering the name lets ReadObject create a Probe from the class name it reads off the stream.
Core::ClassRegistrar s_probe("NetWireTest::Probe", &Core::CreateInstance<Probe>);

} // namespace

TEST(NetworkFile, ObjectTravelsAsClassNameAndItsNetworkRecord)
{
    Core::RefPtr<Probe> sent(new Probe());
    sent->value = 0x01020304;
    NetworkFile out;
    out.WriteNetworkObject(sent.Get());
    out.WriteNetworkObject(sent.Get()); // whole again: no once-only rule
    // One object's bytes are: the marker 1, the name length 18, the 18 characters of
    // "NetWireTest::Probe", and the record 0x01020304 as 4 3 2 1. The object was written twice, so
    // the two copies must sit back to back.
    const Bytes one = Cat({B({1, 18, 0, 0, 0}), Str("NetWireTest::Probe", false), B({4, 3, 2, 1})});
    EXPECT_EQ(Cat({one, one}), Bytes(out.GetData(), out.GetData() + out.GetSize()));
    EXPECT_TRUE(sent->sawStream);
    // Once writing is done, the object no longer has a current stream.
    EXPECT_EQ(nullptr, sent->GetCurrentNetworkStream());

    NetworkFile in(out.GetData(), static_cast<std::size_t>(out.GetSize()));
    Core::RefPtr<Probe> first(dynamic_cast<Probe*>(in.ReadObject()));
    ASSERT_NE(nullptr, first.Get());
    EXPECT_EQ(1, first->GetReferenceCount()); // handed out with count 0: this holder is the one
    EXPECT_EQ(0x01020304, first->value);
    EXPECT_TRUE(first->sawStream);
    EXPECT_EQ(nullptr, first->GetCurrentNetworkStream());
    // A second read of the same bytes builds a separate object, not the first one again.
    Core::RefPtr<Probe> second(dynamic_cast<Probe*>(in.ReadObject()));
    ASSERT_NE(nullptr, second.Get());
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_FALSE(in.Failed());
}

TEST(NetworkFile, ObjectWithItsRecordCutShortReadsAsNull)
{
    // Only two of the record's four bytes are present, so loading the Probe runs out of data.
    const Bytes cut = Cat({B({1, 18, 0, 0, 0}), Str("NetWireTest::Probe", false), B({4, 3})});
    // Not taken by anyone: freed with the file (the sanitizer build's leak check sees it).
    NetworkFile in(cut.data(), cut.size());
    // The half-loaded object is not returned, and the stream reports the failure.
    EXPECT_EQ(nullptr, in.ReadObject());
    EXPECT_TRUE(in.Failed());
}

namespace {

// A game object whose network record holds another object's record.
class Nest : public Orvane::GameObject {
    CORE_OBJECT_CLASS(Nest, "NetWireTest::Nest")
public:
    // Loading reads another object from the same stream, so each Nest record contains the next
    // one's.
    void NetworkLoad(Core::File& file) override { inner = file.ReadObject(); }
    Core::RefPtr<Core::Object> inner;
};

Core::ClassRegistrar s_nest("NetWireTest::Nest", &Core::CreateInstance<Nest>);

} // namespace

TEST(NetworkFile, RecordsNestedTooDeeplyFailTheStream)
{
    // Marker 1, name length 17 and the class name, with nothing else. Repeating it depth times and
    // ending with a 0 byte makes depth Nests, each holding the next, with the innermost holding
    // null.
    const Bytes one = Cat({B({1, 17, 0, 0, 0}), Str("NetWireTest::Nest", false)});
    const auto nested = [&one](int depth) {
        Bytes bytes;
        for (int i = 0; i < depth; ++i) {
            bytes.insert(bytes.end(), one.begin(), one.end());
        }
        bytes.push_back(0); // the innermost holds nothing
        return bytes;
    };
    // Exactly kMaxObjectNesting levels must still read as an object without failing the stream.
    const Bytes deepest = nested(Core::File::kMaxObjectNesting);
    NetworkFile fits(deepest.data(), deepest.size());
    // The RefPtr takes the returned object so it is released at the end of the statement.
    EXPECT_NE(nullptr, Core::RefPtr<Core::Object>(fits.ReadObject()).Get());
    EXPECT_FALSE(fits.Failed());
    // Far deeper than any stack would take without the bound.
    const Bytes tooDeep = nested(200000);
    NetworkFile deep(tooDeep.data(), tooDeep.size());
    // At 200000 levels the read gives up with null and a failed stream.
    EXPECT_EQ(nullptr, deep.ReadObject());
    EXPECT_TRUE(deep.Failed());
}

// ---- announced sessions --------------------------------------------------------------------

namespace {

// Every announcement here says at most 4 players, no password and network id "velmora"; only
// address, port, name and player count vary.
Bytes Announcement(const char* ip, int port, const char* name, int players)
{
    Bytes out;
    Orvane::OrvBroadcast::BuildAnnouncement(Network::NetAddress(ip, port), 4, players, false, name, "velmora", out);
    return out;
}

// Finds a session by its name among those currently listed.
bool Lists(const Orvane::AnnouncedSessions& sessions, const char* name)
{
    for (const Orvane::OrvBroadcast& s : sessions.GetSessions()) {
        if (s.GetName() == name)
            return true;
    }
    return false;
}

} // namespace

TEST(AnnouncedSessions, ASessionHeardAgainReplacesItsRecordAndIsYoungAgain)
{
    Orvane::AnnouncedSessions sessions;
    const Bytes first = Announcement("10.0.0.5", 4000, "Hive", 1);
    ASSERT_TRUE(sessions.Hear(first.data(), first.size()));
    const Bytes other = Announcement("10.0.0.6", 4000, "Nest", 1);
    ASSERT_TRUE(sessions.Hear(other.data(), other.size()));
    // Both sessions are now 0.4 s old, 0.1 s short of the 0.5 s time-out checked in the next test.
    sessions.Age(0.4f);
    // Same address, new count and name: replaces the first record in place.
    const Bytes again = Announcement("10.0.0.5", 4000, "Hive 2", 3);
    // Same address and port as the first: the record's name and count change, it keeps the first
    // place, and its age goes back to 0.
    ASSERT_TRUE(sessions.Hear(again.data(), again.size()));
    ASSERT_EQ(2u, sessions.GetSessions().size());
    const Orvane::OrvBroadcast& hive = sessions.GetSessions()[0];
    EXPECT_EQ("Hive 2", hive.GetName());
    EXPECT_EQ(3, hive.GetPlayerCount());
    EXPECT_EQ(4, hive.GetMaxPlayers());
    EXPECT_EQ("velmora", hive.GetNetworkId());
    EXPECT_EQ(0.0f, hive.GetAge());
    // The same IP on another port is another session.
    const Bytes otherPort = Announcement("10.0.0.5", 4001, "Hive", 1);
    ASSERT_TRUE(sessions.Hear(otherPort.data(), otherPort.size()));
    EXPECT_EQ(3u, sessions.GetSessions().size());
    // 0.1 s later the one not heard again reaches the time-out and goes; the others stay.
    sessions.Age(0.1f);
    ASSERT_EQ(2u, sessions.GetSessions().size());
    EXPECT_EQ("Hive 2", sessions.GetSessions()[0].GetName());
    EXPECT_EQ(4001, sessions.GetSessions()[1].GetAddress().GetPort());
}

TEST(AnnouncedSessions, DroppedOnceNotHeardForTheTimeOut)
{
    Orvane::AnnouncedSessions sessions;
    const Bytes hive = Announcement("10.0.0.5", 4000, "Hive", 1);
    ASSERT_TRUE(sessions.Hear(hive.data(), hive.size()));
    for (int frame = 0; frame < 7; ++frame) {
        // 1/16 is exact in binary floating point, so seven steps reach exactly 0.4375 and the
        // eighth exactly 0.5.
        sessions.Age(1.0f / 16); // 0.4375 s
    }
    EXPECT_EQ(1u, sessions.GetSessions().size());
    // An age equal to the time-out is enough to drop the session.
    sessions.Age(1.0f / 16); // 0.5 s: not below the time-out
    EXPECT_TRUE(sessions.GetSessions().empty());
    EXPECT_EQ(0.5f, sessions.GetTimeOut());
}

TEST(AnnouncedSessions, MalformedAnnouncementAddsNothing)
{
    Orvane::AnnouncedSessions sessions;
    const Bytes hive = Announcement("10.0.0.5", 4000, "Hive", 1);
    // Every proper prefix of a valid announcement must be refused, down to the empty one.
    for (std::size_t size = 0; size < hive.size(); ++size) {
        const Bytes cut(hive.begin(), hive.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_FALSE(sessions.Hear(cut.data(), cut.size())) << size;
    }
    EXPECT_TRUE(sessions.GetSessions().empty());
}

TEST(AnnouncedSessions, MadeUpSessionsFromOneMachineLeaveARealHostListedAndTheListBounded)
{
    // Two seconds of 60 frames a second: one machine sends 200 made-up sessions a frame
    // (a new listener address in each), a real host on another machine announces every
    // 0.25 s like a hosting session does.
    Orvane::AnnouncedSessions sessions;
    // All made-up sessions come from this one sending machine, each naming a new listener address.
    // The real host sends from a different machine.
    const Network::NetAddress faker("10.0.0.66", 3000);
    const Network::NetAddress realHost("10.0.0.5", 3000);
    const Bytes real = Announcement("10.0.0.5", 4000, "Hive", 1);
    int fake = 0;
    int framesListed = 0;
    std::size_t mostListed = 0;
    for (int frame = 0; frame < 120; ++frame) {
        for (int i = 0; i < 200; ++i, ++fake) {
            const std::string ip = "10.1." + std::to_string((fake >> 8) & 255) + "." + std::to_string(fake & 255);
            const Bytes bytes = Announcement(ip.c_str(), 5000 + (fake % 1000), "Fake", 1);
            // The result is ignored: most of the faker's datagrams are meant to be refused once it
            // is past its rate.
            sessions.Hear(bytes.data(), bytes.size(), faker);
        }
        // Every 15 frames at 60 a second is the 0.25 s a hosting session announces at.
        if (frame % 15 == 0) {
            EXPECT_TRUE(sessions.Hear(real.data(), real.size(), realHost)) << "frame " << frame;
        }
        mostListed = std::max(mostListed, sessions.GetSessions().size());
        framesListed += Lists(sessions, "Hive") ? 1 : 0;
        sessions.Age(1.0f / 60);
    }
    EXPECT_EQ(120, framesListed) << "the real host was missing from the list on some frames";
    // The faker is held to its rate: its burst plus what the rate gives back within the
    // time-out, far below the bound, and the real host beside it.
    const auto perSource = static_cast<std::size_t>(Orvane::AnnouncedSessions::kPerSourceBurst +
                                                    Orvane::AnnouncedSessions::kPerSourceRate * 0.5f) +
        1;
    EXPECT_LE(mostListed, perSource + 1);

    // Many machines each within its rate fill the list up to its bound and no further; a
    // session already listed is still merged in place when the list is full.
    sessions.Clear();
    // 28 more machines than the list has places, each sending one session under its own address.
    const int machines = static_cast<int>(Orvane::AnnouncedSessions::kMaxSessions) + 28;
    for (int machine = 0; machine < machines; ++machine) {
        const std::string source = "10.2." + std::to_string(machine / 250) + "." + std::to_string(machine % 250 + 1);
        const Bytes bytes = Announcement(source.c_str(), 4000, "Many", 1);
        sessions.Hear(bytes.data(), bytes.size(), Network::NetAddress(source.c_str(), 3000));
    }
    ASSERT_EQ(Orvane::AnnouncedSessions::kMaxSessions, sessions.GetSessions().size());
    sessions.Age(0.1f);
    const std::size_t lastPlace = sessions.GetSessions().size() - 1;
    const std::string lastMachine = "10.2." + std::to_string((machines - 1) / 250) + "." +
        std::to_string((machines - 1) % 250 + 1);
    // The last machine heard holds the last place when the list is full.
    ASSERT_EQ(lastMachine, sessions.GetSessions()[lastPlace].GetAddress().GetText().c_str());
    const Bytes lastAgain = Announcement(lastMachine.c_str(), 4000, "Again", 2);
    // Announcing again from a listed session's own machine is merged in place even though the list
    // is full. It renames the session, and its age goes back to 0 while the first stays at 0.1.
    EXPECT_TRUE(
        sessions.Hear(lastAgain.data(), lastAgain.size(), Network::NetAddress(lastMachine.c_str(), 3000)));
    ASSERT_EQ(Orvane::AnnouncedSessions::kMaxSessions, sessions.GetSessions().size());
    EXPECT_EQ("Again", sessions.GetSessions()[lastPlace].GetName());
    EXPECT_EQ(0.0f, sessions.GetSessions()[lastPlace].GetAge());
    EXPECT_EQ(0.1f, sessions.GetSessions()[0].GetAge());
    // Those not heard again age out; the list then takes new sessions again.
    sessions.Age(0.45f);
    ASSERT_EQ(1u, sessions.GetSessions().size());
    const Bytes late = Announcement("10.2.0.99", 4000, "Late", 1);
    EXPECT_TRUE(sessions.Hear(late.data(), late.size(), Network::NetAddress("10.2.0.99", 3000)));
    EXPECT_EQ(2u, sessions.GetSessions().size());
}

TEST(AnnouncedSessions, MachinesShareThePlacesAndNoneCanPushOutAnothersSession)
{
    struct Heard {
        const char* source;   // the datagram's sending machine
        const char* listener; // the announced host address
        int port;
        const char* name;
        bool taken;
    };
    constexpr int kFull = static_cast<int>(Orvane::AnnouncedSessions::kMaxSessions);
    struct Case {
        const char* what;
        // Filler machine N sends from 10.3.(N/250).(N%250) and names its session FillerNa, or
        // FillerNb for its second.
        int fillers;    // machines 10.3.0.1.. each announcing one session of its own first
        bool doubled;   // and a second one each
        bool keptAlive; // then each heard again, in the same order
        std::vector<Heard> heard;
        std::vector<std::string> listed; // names expected among the sessions afterwards
        std::vector<std::string> gone;   // names no longer listed
    };
    // Each case fills the list with filler sessions, then feeds the heard datagrams in order. It
    // expects each datagram to be taken or refused as marked, and the named sessions to be listed
    // or gone afterwards.
    const std::vector<Case> cases = {
        {"a machine past its share replaces only its own sessions, stalest first",
         0, false, false,
         {{"10.0.0.5", "10.0.0.5", 4000, "Host", true},
          {"10.0.0.66", "10.9.0.1", 5000, "Fake1", true},
          {"10.0.0.66", "10.9.0.2", 5000, "Fake2", true}},
         {"Host", "Fake1", "Fake2"}, {}},
        {"another machine cannot take over a listed session",
         0, false, false,
         {{"10.0.0.5", "10.0.0.5", 4000, "Host", true}, {"10.0.0.66", "10.0.0.5", 4000, "Forged", false}},
         {"Host"}, {"Forged"}},
        {"the host a session names speaks for it even when another machine brought it",
         0, false, false,
         {{"10.0.0.66", "10.0.0.5", 4000, "Squatted", true}, {"10.0.0.5", "10.0.0.5", 4000, "Host", true}},
         {"Host"}, {"Squatted"}},
        {"a full list: a newcomer takes the stalest place of a machine holding more",
         kFull / 2, true, false,
         {{"10.0.0.5", "10.0.0.5", 4000, "Host", true}},
         {"Host", "Filler1b", "Filler2a"}, {"Filler1a"}},
        {"a full list of single sessions: a newcomer takes the stalest, a machine holding one is refused a second",
         kFull, false, false,
         {{"10.0.0.5", "10.0.0.5", 4000, "Host", true}, {"10.0.0.5", "10.0.0.5", 4001, "Host2", false}},
         {"Host", "Filler2a"}, {"Filler1a", "Host2"}},
        {"a full list of sessions kept alive: a newcomer takes the place of the one announced since last, not the "
         "stalest",
         kFull, false, true,
         {{"10.0.0.5", "10.0.0.5", 4000, "Host", true}},
         {"Host", "Filler1a"}, {"Filler" + std::to_string(kFull) + "a"}},
        {"a host pushed out before its second announcement comes back as heard again and keeps its place against "
         "a newcomer while a session heard only once is listed",
         kFull - 2, false, true,
         {{"10.0.0.5", "10.0.0.5", 4000, "Host", true},
          {"10.0.0.77", "10.0.0.77", 4000, "Once", true},
          {"10.0.0.78", "10.0.0.78", 4000, "Push", true},  // takes the host's place (heard once, stalest)
          {"10.0.0.5", "10.0.0.5", 4000, "Host", true},    // takes Once's
          {"10.0.0.79", "10.0.0.79", 4000, "Late", true},  // takes Push's
          {"10.0.0.80", "10.0.0.80", 4000, "Visitor", true}},
         {"Host", "Visitor", "Filler1a"}, {"Once", "Push", "Late"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Orvane::AnnouncedSessions sessions;
        // The machines' first sessions, their second ones when doubled, then the first ones
        // heard again when kept alive.
        std::vector<int> rounds = {0};
        if (c.doubled)
            rounds.push_back(1);
        if (c.keptAlive)
            rounds.push_back(0);
        for (int round : rounds) {
            for (int machine = 1; machine <= c.fillers; ++machine) {
                // The same formula as the filler names in the table, so "Filler1a" is the session
                // of machine 10.3.0.1.
                const std::string source =
                    "10.3." + std::to_string(machine / 250) + "." + std::to_string(machine % 250);
                const std::string name = "Filler" + std::to_string(machine) + (round == 0 ? "a" : "b");
                // Round 1 uses port 4001, so a doubled machine holds two sessions. The repeated
                // round 0 re-announces port 4000 and refreshes the first session.
                const Bytes bytes = Announcement(source.c_str(), 4000 + round, name.c_str(), 1);
                ASSERT_TRUE(sessions.Hear(bytes.data(), bytes.size(), Network::NetAddress(source.c_str(), 3000)));
                // Each heard a little after the one before, so the first is the stalest
                // (a full list of them all within a tenth of the time-out).
                sessions.Age(0.0001f);
            }
        }
        // Every filler datagram must have been taken before the heard ones start: one or two
        // sessions per machine.
        ASSERT_EQ(static_cast<std::size_t>(c.fillers * (c.doubled ? 2 : 1)), sessions.GetSessions().size());
        for (const Heard& h : c.heard) {
            const Bytes bytes = Announcement(h.listener, h.port, h.name, 1);
            // Each heard datagram comes from its source machine, which can differ from the
            // listener address it announces. Whether it is taken must match the row.
            EXPECT_EQ(h.taken, sessions.Hear(bytes.data(), bytes.size(), Network::NetAddress(h.source, 3000)))
                << h.name;
            sessions.Age(0.001f);
        }
        EXPECT_LE(sessions.GetSessions().size(), Orvane::AnnouncedSessions::kMaxSessions);
        const auto listed = [&](const std::string& name) {
            for (const Orvane::OrvBroadcast& s : sessions.GetSessions()) {
                if (name == s.GetName().c_str())
                    return true;
            }
            return false;
        };
        for (const std::string& name : c.listed)
            EXPECT_TRUE(listed(name)) << name << " is missing";
        for (const std::string& name : c.gone)
            EXPECT_FALSE(listed(name)) << name << " is listed";
    }

    // One machine's made-up sessions, however many, leave at most its share listed beside a
    // host heard every 0.25 s.
    Orvane::AnnouncedSessions sessions;
    const Bytes host = Announcement("10.0.0.5", 4000, "Host", 1);
    std::size_t most = 0;
    int missing = 0;
    // 1000 made-up sessions from one machine and the host every 250 datagrams. Ageing 0.001 s
    // every ten datagrams gives 0.1 s in all, well inside the time-out.
    for (int i = 0; i < 1000; ++i) {
        if (i % 250 == 0) {
            ASSERT_TRUE(sessions.Hear(host.data(), host.size(), Network::NetAddress("10.0.0.5", 3000)));
        }
        const std::string ip = "10.9." + std::to_string(i / 250) + "." + std::to_string(i % 250);
        const Bytes fake = Announcement(ip.c_str(), 5000, "Fake", 1);
        sessions.Hear(fake.data(), fake.size(), Network::NetAddress("10.0.0.66", 3000));
        most = std::max(most, sessions.GetSessions().size());
        // Counts each step where the list is empty or the host is not in the first place.
        missing += sessions.GetSessions().empty() || !(sessions.GetSessions()[0].GetName() == "Host") ? 1 : 0;
        if (i % 10 == 9)
            sessions.Age(0.001f);
    }
    // The host plus the two places the faker's share allows.
    EXPECT_EQ(1 + std::size_t{2}, most);
    EXPECT_EQ(0, missing);

    // A machine that keeps its two sessions alive and brings a third replaces its own
    // stalest one.
    sessions.Clear();
    const Network::NetAddress faker("10.0.0.66", 3000);
    const Bytes fake1 = Announcement("10.9.0.1", 5000, "Fake1", 1);
    const Bytes fake2 = Announcement("10.9.0.2", 5000, "Fake2", 1);
    const Bytes fake3 = Announcement("10.9.0.3", 5000, "Fake3", 1);
    // Nine rounds of 0.25 s. Fake1 is last heard in round 7, so the two later Age calls take it to
    // 0.5 s, the time-out.
    for (int round = 0; round < 9; ++round) {
        ASSERT_TRUE(sessions.Hear(host.data(), host.size(), Network::NetAddress("10.0.0.5", 3000)));
        if (round < 8) {
            ASSERT_TRUE(sessions.Hear(fake1.data(), fake1.size(), faker));
        }
        ASSERT_TRUE(sessions.Hear(fake2.data(), fake2.size(), faker));
        sessions.Age(0.25f);
    }
    // Two seconds on, the machine may bring a new session again.
    ASSERT_TRUE(sessions.Hear(fake3.data(), fake3.size(), faker));
    std::vector<std::string> names;
    for (const Orvane::OrvBroadcast& s : sessions.GetSessions())
        names.push_back(s.GetName().c_str());
    // The host and Fake2 keep their places, and Fake3 follows them.
    EXPECT_EQ(std::vector<std::string>({"Host", "Fake2", "Fake3"}), names);
}

TEST(AnnouncedSessions, ARealHostIsListedAtOnceAndStaysWhileSixtyFourMachinesMakeUpSessions)
{
    // Four seconds of 60 frames a second. 64 machines each send made-up sessions (a new
    // listener address in each) at more than their whole rate; a real host starts after
    // one second and announces every 0.25 s like a hosting session does.
    Orvane::AnnouncedSessions sessions;
    const Network::NetAddress realHost("10.0.0.5", 3000);
    const Bytes real = Announcement("10.0.0.5", 4000, "Hive", 1);
    int fake = 0;
    int framesMissing = 0;
    std::size_t mostListed = 0;
    for (int frame = 0; frame < 240; ++frame) {
        // 64 sending machines with two new listener addresses each per frame: 128 made-up sessions
        // a frame.
        for (int machine = 1; machine <= 64; ++machine) {
            const std::string source = "10.4.0." + std::to_string(machine);
            for (int i = 0; i < 2; ++i, ++fake) {
                const std::string ip = "10.1." + std::to_string((fake >> 8) & 255) + "." + std::to_string(fake & 255);
                const Bytes bytes = Announcement(ip.c_str(), 5000 + (fake % 1000), "Fake", 1);
                sessions.Hear(bytes.data(), bytes.size(), Network::NetAddress(source.c_str(), 3000));
            }
        }
        // The host starts at frame 60, one second in; frames before it are not checked for it.
        if (frame >= 60 && frame % 15 == 0)
            sessions.Hear(real.data(), real.size(), realHost);
        mostListed = std::max(mostListed, sessions.GetSessions().size());
        if (frame >= 60)
            framesMissing += Lists(sessions, "Hive") ? 0 : 1;
        sessions.Age(1.0f / 60);
    }
    EXPECT_EQ(0, framesMissing) << "the real host was missing from the list on some frames";
    // The made-up sessions must actually get listed, so the host staying listed is not down to
    // every fake being refused.
    EXPECT_GE(mostListed, 16u) << "the made-up sessions did not reach the list";
    EXPECT_LE(mostListed, Orvane::AnnouncedSessions::kMaxSessions);
}

TEST(AnnouncedSessions, ARealHostStaysListedBesideMachinesThatKeepTheirOwnSessionsAlive)
{
    // Frames of 1/60 s, Age once a frame, the list looked at once a frame after that frame's
    // datagrams. Steady machines each re-announce sessions of their own (each naming its
    // machine, as a host's does) at the highest rate a machine is heard, 16 a second over
    // its sessions, evenly or in one burst a second; a steady machine may hand over to a new
    // address now and then. Passing machines each announce one made-up session once and are
    // never heard again. A real host announces every 0.25 s like a hosting session, its
    // datagram first in its frame so that the others' of that frame come after it.
    struct Crowd {
        const char* what;
        // Each steady machine's sessions name its own address, as a host's do.
        int steady;        // steady machines
        // Sessions per machine: its datagrams cycle through ports 4000 to 4000 + each - 1.
        int each;          // sessions each keeps alive
        bool burst;        // a steady machine sends its second's datagrams at once
        float handOver;    // seconds after which a steady machine moves to a new address (0: never)
        int passingRate;   // passing machines a second
        float hostAfter;   // seconds from the machines' start to the host's
        // Its second announcement is queued for six frames later: 0.1 s at 60 frames a second.
        bool passingTwice = false; // a passing machine announces its session again 0.1 s later
    };
    const std::vector<Crowd> crowds = {
        {"40 machines, one session each, host started with them", 40, 1, false, 0.0f, 0, 0.0f},
        {"40 machines, one session each, host started 10 s after them", 40, 1, false, 0.0f, 0, 10.0f},
        {"128 machines, one session each, host started with them", 128, 1, false, 0.0f, 0, 0.0f},
        {"128 machines, one session each, host started 10 s after them", 128, 1, false, 0.0f, 0, 10.0f},
        {"128 machines, two sessions each, host started 10 s after them", 128, 2, false, 0.0f, 0, 10.0f},
        {"128 machines, two sessions each in bursts, host started 10 s after them", 128, 2, true, 0.0f, 0, 10.0f},
        {"128 machines, two sessions each, new addresses every 2 s, host started 10 s after them", 128, 2, false,
         2.0f, 0, 10.0f},
        {"128 steady machines and 300 new passing machines a second, host started 10 s after them", 128, 1, false,
         0.0f, 300, 10.0f},
        {"128 steady machines and 1000 new passing machines a second each heard twice, host started 10 s after them",
         128, 1, false, 0.0f, 1000, 10.0f, true},
    };
    constexpr int kFramesPerSecond = 60;
    constexpr float kDt = 1.0f / kFramesPerSecond;
    constexpr int kWatchedFrames = 20 * kFramesPerSecond;
    const Network::NetAddress realHost("10.0.0.5", 3000);
    const Bytes real = Announcement("10.0.0.5", 4000, "Hive", 1);
    // The index wraps at 62500 = 250 * 250, and the last octet runs from 1 to 250. For example,
    // ip(5, 0) is 10.5.0.1.
    const auto ip = [](int net, int index) {
        index %= 62500;
        return "10." + std::to_string(net) + "." + std::to_string(index / 250) + "." + std::to_string(index % 250 + 1);
    };
    for (const Crowd& crowd : crowds) {
        SCOPED_TRACE(crowd.what);
        // A steady machine: its address (a new one at each hand-over) and what it has sent.
        struct Machine {
            int address = 0;
            float credit = 0.0f;
            int sent = 0;
        };
        std::vector<Machine> machines(static_cast<std::size_t>(crowd.steady));
        int addresses = 0;
        for (std::size_t m = 0; m < machines.size(); ++m) {
            machines[m].address = addresses++;
            // The machines' datagrams spread over a second (or their bursts over the second).
            machines[m].credit = static_cast<float>(m) / static_cast<float>(machines.size());
        }
        // Hand-over period in frames: 2 s gives 120, and 0 turns hand-overs off.
        const int handOverFrames = static_cast<int>(crowd.handOver * kFramesPerSecond);
        float passingCredit = 0.0f;
        int passed = 0;
        // Entries are pushed in frame order, so the front is always the next one due.
        std::deque<std::pair<int, int>> again; // {frame, passing machine} heard again then

        Orvane::AnnouncedSessions sessions;
        const int hostStart = static_cast<int>(crowd.hostAfter * kFramesPerSecond);
        int listedFrames = 0;
        int firstListed = -1;
        int gap = 0;
        int longestGap = 0;
        std::size_t mostListed = 0;
        std::size_t mostSenders = 0;
        for (int frame = 0; frame < hostStart + kWatchedFrames; ++frame) {
            // The host's datagram comes before the machines' in its frame.
            if (frame >= hostStart && (frame - hostStart) % 15 == 0)
                sessions.Hear(real.data(), real.size(), realHost);
            for (std::size_t m = 0; m < machines.size(); ++m) {
                Machine& machine = machines[m];
                // Adding m staggers the hand-overs, so the machines do not all move to new
                // addresses in the same frame.
                if (handOverFrames > 0 && frame > 0 && (frame + static_cast<int>(m)) % handOverFrames == 0)
                    machine.address = addresses++;
                const std::string address = ip(5, machine.address);
                const Network::NetAddress from(address.c_str(), 3000);
                const auto send = [&] {
                    // machine.sent++ % crowd.each steps through the machine's ports in turn,
                    // spreading its 16 datagrams a second over its sessions.
                    const Bytes bytes = Announcement(address.c_str(), 4000 + machine.sent++ % crowd.each, "Steady", 1);
                    sessions.Hear(bytes.data(), bytes.size(), from);
                };
                if (crowd.burst) {
                    machine.credit += kDt;
                    // In burst mode the credit fills by one over a second, and then all 16
                    // datagrams go in the same frame.
                    if (machine.credit >= 1.0f) {
                        machine.credit -= 1.0f;
                        for (int i = 0; i < 16; ++i)
                            send();
                    }
                } else {
                    // Otherwise 16 * kDt of credit a frame, each whole unit one datagram: 16 a
                    // second in total. For example, machine 0 starts at credit 0 and sends in
                    // frames 3, 7, 11, ...
                    for (machine.credit += 16.0f * kDt; machine.credit >= 1.0f; machine.credit -= 1.0f)
                        send();
                }
            }
            passingCredit += static_cast<float>(crowd.passingRate) * kDt;
            const auto pass = [&](int machine) {
                const Bytes bytes = Announcement(ip(7, machine).c_str(), 5000, "Passing", 1);
                // A passing machine sends from an address in 10.6 but names one in 10.7, so its
                // session never names its own sender.
                sessions.Hear(bytes.data(), bytes.size(), Network::NetAddress(ip(6, machine).c_str(), 3000));
            };
            // The rate's fraction carries over between frames. At 300 a second that is 5 new
            // passing machines a frame.
            for (; passingCredit >= 1.0f; passingCredit -= 1.0f, ++passed) {
                pass(passed);
                if (crowd.passingTwice)
                    again.push_back({frame + 6, passed});
            }
            for (; !again.empty() && again.front().first == frame; again.pop_front())
                pass(again.front().second);
            mostListed = std::max(mostListed, sessions.GetSessions().size());
            // The most senders the list followed at once, bounded below by kMaxSources.
            mostSenders = std::max(mostSenders, sessions.GetFollowedSenders());
            if (frame >= hostStart) {
                if (Lists(sessions, "Hive")) {
                    ++listedFrames;
                    // Kept as frames after the host's start, so 0 means listed in its first frame.
                    firstListed = firstListed < 0 ? frame - hostStart : firstListed;
                    gap = 0;
                } else {
                    // The length of the current run of frames without the host; the longest run is
                    // kept.
                    longestGap = std::max(longestGap, ++gap);
                }
            }
            sessions.Age(kDt);
        }
        const double listedShare = 100.0 * listedFrames / kWatchedFrames;
        // firstListed stays -1 when the host is never listed, and -1/60 s prints as -0.02.
        std::printf("steady announcers: %s: host listed in %.1f%% of frames, first after %.2f s (-0.02: never), "
                    "longest out %.2f s; at most %zu sessions listed, %zu senders followed, %d addresses in all\n",
                    crowd.what, listedShare, firstListed / double(kFramesPerSecond),
                    longestGap / double(kFramesPerSecond), mostListed, mostSenders, addresses + passed + 1);
        // The host must be listed in at least 95% of the watched frames, within 5 s of starting,
        // and never missing for more than a second at a time.
        EXPECT_GE(listedShare, 95.0);
        EXPECT_GE(firstListed, 0) << "never listed";
        EXPECT_LE(firstListed, 5 * kFramesPerSecond) << "first listed too late";
        EXPECT_LE(longestGap, kFramesPerSecond) << "out of the list for more than a second";
        EXPECT_LE(mostListed, Orvane::AnnouncedSessions::kMaxSessions);
        EXPECT_LE(mostSenders, Orvane::AnnouncedSessions::kMaxSources);
    }
}
