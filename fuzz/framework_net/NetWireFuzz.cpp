// Every message decoder, the announcement and the object record stream on arbitrary bytes:
// the first byte picks the reader, the rest is the payload (an exact-size copy, so a read
// past it is a read past the allocation). A payload a decoder takes must encode again and
// decode to the same record, so a decoder cannot take what it misreads.
//   bash tools/fuzz.sh fuzz_framework_net_wire 60
#include "framework/Orvane_GameObject.h"
#include "framework/net/Orvane_NetWire.h"
#include "framework/net/Orvane_NetworkFile.h"
#include "framework/net/Orvane_OrvBroadcast.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

using Orvane::NetWire;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Aborts on a false condition so that libFuzzer reports the input as a crash; unlike assert, the
// check still runs in builds with NDEBUG.
void Require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// Field-by-field equality of two player records (id, host flag, address, name), shared by the
// join-request and player-message cases.
bool SamePlayer(const NetWire::PlayerRecord& a, const NetWire::PlayerRecord& b)
{
    return a.id == b.id && a.isHost == b.isHost && a.address == b.address && a.name == b.name;
}

// Decodes, and when taken encodes and decodes again: the record must come back the same.
template <class Record, class Decode, class Encode, class Same>
void RoundTrip(const Bytes& payload, Decode decode, Encode encode, Same same)
{
    Record first;
    // A payload the decoder refuses is not an error here; only a payload it takes has to survive
    // the round trip.
    if (!decode(payload.data(), payload.size(), first)) {
        return;
    }
    Bytes again;
    encode(first, again);
    Record second;
    // The bytes the encoder wrote must decode again, so a decoder that rejects its own encoder's
    // output aborts the run.
    Require(decode(again.data(), again.size(), second));
    // The second decode must give back every field the first one read, which catches a decoder
    // that takes bytes but misreads them.
    Require(same(first, second));
}

void Objects(const Bytes& payload)
{
    // Kind 13's shape: count, then entries whose records are read as objects.
    Orvane::NetworkFile file(payload.data(), payload.size());
    std::uint32_t count = 0;
    // When the count is refused, the file must also be marked failed, so a refusal never leaves
    // the stream looking healthy.
    if (!NetWire::ReadAllObjectsCount(file, count)) {
        Require(file.Failed());
        return;
    }
    // A count larger than one entry per 8 payload bytes must already have been refused: a 20-byte
    // payload allows at most 2 entries.
    Require(count <= payload.size() / 8);
    for (std::uint32_t i = 0; i < count && !file.Failed(); ++i) {
        NetWire::ObjectEntry entry;
        // The reader is told there are 4 layers, so any entry it takes must name a layer from 0 to
        // 3.
        if (!NetWire::ReadObjectEntry(file, {4}, entry)) {
            break;
        }
        Require(entry.layer >= 0 && entry.layer < 4);
        // Whatever the stream builds is held only for this iteration and released when the pointer
        // goes out of scope; it must be null or a game object.
        Core::RefPtr<Core::Object> object(file.ReadObject());
        Require(object.Get() == nullptr || dynamic_cast<Orvane::GameObject*>(object.Get()) != nullptr);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const Bytes payload(data + 1, data + size);
    // Cases 0 to 9 are decode, encode and decode checks. Case 10 only parses an announcement
    // session, and the default branch (11) reads the object stream.
    switch (data[0] % 12) {
    case 0:
        RoundTrip<NetWire::JoinRequestMessage>(
            payload, NetWire::DecodeJoinRequest, NetWire::EncodeJoinRequest,
            [](const auto& a, const auto& b) { return a.password == b.password && SamePlayer(a.player, b.player); });
        break;
    case 1:
        RoundTrip<NetWire::PlayerRecord>(payload, NetWire::DecodePlayerMessage, NetWire::EncodePlayerMessage,
                                         SamePlayer);
        break;
    case 2:
        RoundTrip<NetWire::GroupCreationMessage>(
            payload, NetWire::DecodeGroupCreation, NetWire::EncodeGroupCreation, [](const auto& a, const auto& b) {
                return a.sender == b.sender && a.group == b.group && a.name == b.name && a.members == b.members;
            });
        break;
    case 3:
        RoundTrip<NetWire::TextMessageRecord>(payload, NetWire::DecodeText, NetWire::EncodeText,
                                              [](const auto& a, const auto& b) {
                                                  return a.sender == b.sender && a.group == b.group && a.text == b.text;
                                              });
        break;
    case 4:
        RoundTrip<NetWire::DataMessageRecord>(
            payload, NetWire::DecodeData, NetWire::EncodeData, [](const auto& a, const auto& b) {
                // The data bytes are compared only when there are any, so an empty record needs no
                // valid data pointer.
                return a.sender == b.sender && a.group == b.group && a.value == b.value && a.size == b.size &&
                    (a.size == 0 || std::equal(a.data, a.data + a.size, b.data));
            });
        break;
    case 5:
        RoundTrip<Core::String>(payload, NetWire::DecodeLevelName, NetWire::EncodeLevelName,
                                [](const auto& a, const auto& b) { return a == b; });
        break;
    case 6:
    case 7: {
        // Selector 6 reads a keyboard state and 7 a mouse state; both go back through the one
        // input-state encoder, which takes the sender, the state bytes and their size.
        const bool keyboard = data[0] % 12 == 6;
        RoundTrip<NetWire::InputStateMessage>(
            payload, keyboard ? NetWire::DecodeKeyboardState : NetWire::DecodeMouseState,
            [](const NetWire::InputStateMessage& m, Bytes& out) {
                NetWire::EncodeInputState(m.sender, m.state, m.size, out);
            },
            [](const auto& a, const auto& b) {
                return a.sender == b.sender && a.size == b.size && std::equal(a.state, a.state + a.size, b.state);
            });
        break;
    }
    case 8:
        RoundTrip<NetWire::AnnouncementRecord>(
            payload, NetWire::DecodeAnnouncement, NetWire::EncodeAnnouncement, [](const auto& a, const auto& b) {
                return a.address == b.address && a.maxPlayers == b.maxPlayers && a.playerCount == b.playerCount &&
                    a.passwordProtected == b.passwordProtected && a.sessionName == b.sessionName &&
                    a.networkId == b.networkId;
            });
        break;
    case 9:
        RoundTrip<NetWire::GroupRemovalMessage>(
            payload, NetWire::DecodeGroupRemoval, NetWire::EncodeGroupRemoval,
            [](const auto& a, const auto& b) { return a.sender == b.sender && a.group == b.group; });
        break;
    case 10: {
        Orvane::OrvBroadcast session;
        // The parse result is ignored: this case only requires that parsing stays inside the
        // payload.
        Orvane::OrvBroadcast::Parse(payload.data(), payload.size(), session);
        break;
    }
    default:
        Objects(payload);
        break;
    }
    return 0;
}
