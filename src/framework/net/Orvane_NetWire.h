#pragma once
// Orvane::NetWire: the byte layouts of the messages a host and its clients exchange, with one
// bounded decoder and one encoder per kind, and the session announcement.
//
// Every payload is little-endian and packed; the transport frames it behind an 8-byte header
// whose message identifier is the kind. Peers are machines on the local network that are not
// trusted, so every decoder checks before it reads:
//   - a payload shorter than its kind's fixed fields is refused (MinimumSize), never read;
//   - every text must end in a NUL inside the payload; the text is the bytes before it;
//   - counts and lengths are checked against the bytes left;
//   - layer indices against the receiver's layers (Bounds), key indices against the keyboard.
// A refused payload changes nothing in the output record; callers drop the message.
//
//   Orvane::NetWire::Text text;
//   if (Orvane::NetWire::DecodeText(payload, size, text)) { ... text.sender, text.text ... }
//
//   std::vector<std::uint8_t> bytes;
//   Orvane::NetWire::EncodeText({localId, 1, "hello"}, bytes);   // 9 + 5 bytes
//
// Object records (kinds 7, 9, 13) carry no length: their fixed fields are read from and
// written to an Orvane::NetworkFile, which is then left at the record for the object's own
// NetworkLoad / NetworkSyncReceive.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Core_String.h"
#include "network/Network_NetAddress.h"

namespace Orvane {

class NetworkFile;

class NetWire {
public:
    enum Kind : std::int32_t {
        Announcement = 0, // UDP broadcast on the discovery port
        JoinRequest = 1,
        JoinAnswer = 2,
        PlayerAdded = 3,
        PlayerRemoved = 4,
        GroupCreation = 5,
        GroupRemoval = 6,
        ObjectCreation = 7,
        ObjectRemoval = 8,
        ObjectSync = 9,
        TextMessage = 10,
        DataMessage = 11,
        LevelName = 12,
        AllObjects = 13,
        KeyboardState = 14,
        MouseState = 15,
        LevelChanged = 16,
        Ping = 17,
        PingAnswer = 18,
    };
    static constexpr std::int32_t kFirstKind = JoinRequest;
    static constexpr std::int32_t kLastKind = PingAnswer;

    // Sizes of the fixed parts.
    static constexpr std::size_t kAddressSize = 16;      // IPv4 socket address record
    static constexpr std::size_t kPlayerRecordSize = 22; // with an empty name (its NUL)
    static constexpr std::size_t kAnnouncementFixedSize = 29;
    // One saved key: record bytes 0-4, three zero bytes, int32 key index.
    static constexpr std::size_t kKeyEntrySize = 12;
    static constexpr std::int32_t kKeyCount = 256;
    static constexpr std::size_t kMouseStateSize = 28;

    // The smallest payload a kind can have (0 for a kind outside 1..18).
    static std::size_t MinimumSize(std::int32_t kind);

    // What the receiver checks indices against: the layers of its current level.
    struct Bounds {
        std::int32_t layerCount = 0;
    };

    // Answers of a host to a join request.
    enum JoinResult : std::int32_t {
        JoinFull = -1,
        JoinWrongPassword = -2,
        JoinIdentifierTaken = -3,
        JoinRefused = -4,
    };

    // ---- records ---------------------------------------------------------------------------
    // The 22 + n byte player record: uint32 id, uint8 is host, the address (family 2, port
    // and IPv4 address in network byte order, 8 zero bytes), the name with its NUL.
    struct PlayerRecord {
        std::uint32_t id = 0;
        bool isHost = false;
        Network::NetAddress address; // text rebuilt from the address on decoding
        Core::String name;
    };

    // Kind 1: the password with its NUL, then the joining player's record.
    struct JoinRequestMessage {
        Core::String password;
        PlayerRecord player;
    };
    // Kind 5: sender, group id, group name with its NUL, one uint32 per member.
    struct GroupCreationMessage {
        std::int32_t sender = 0;
        std::int32_t group = 0;
        Core::String name;
        std::vector<std::uint32_t> members;
    };
    // Kind 6: sender, group id.
    struct GroupRemovalMessage {
        std::int32_t sender = 0;
        std::int32_t group = 0;
    };
    // Kind 7 (fixed fields) and each entry of kind 13: layer index and network template name.
    struct ObjectEntry {
        std::int32_t layer = 0;
        Core::String templateName;
    };
    // Kind 8: owner's player id, object number.
    struct ObjectRemovalMessage {
        std::int32_t owner = 0;
        std::int32_t number = 0;
    };
    // Kind 9 (fixed fields): the host's network object count (not used), owner, number.
    struct ObjectSyncHeader {
        std::int32_t objectCount = 0;
        std::int32_t owner = 0;
        std::int32_t number = 0;
    };
    // Kind 10: sender, group id (or the target player's id), the text with its NUL.
    struct TextMessageRecord {
        std::int32_t sender = 0;
        std::int32_t group = 0;
        Core::String text;
    };
    // Kind 11: sender, group id, value, int32 size s, s bytes. `data` points into the
    // decoded payload (null when s is 0) and lives as long as it.
    struct DataMessageRecord {
        std::int32_t sender = 0;
        std::int32_t group = 0;
        std::int32_t value = 0;
        std::uint32_t size = 0;
        const std::uint8_t* data = nullptr;
    };
    // Kinds 14 and 15: uint32 sender, then the packed device state. `state` points into the
    // decoded payload.
    struct InputStateMessage {
        std::uint32_t sender = 0;
        std::uint32_t size = 0;
        const std::uint8_t* state = nullptr;
    };
    // The session announcement: listener address, maximum players, player count, password
    // flag, int32 L = name length + 1, the session name in L bytes, the network identifier
    // with its NUL.
    struct AnnouncementRecord {
        Network::NetAddress address;
        std::int32_t maxPlayers = 0;
        std::int32_t playerCount = 0;
        bool passwordProtected = false;
        Core::String sessionName;
        Core::String networkId;
    };

    // ---- decoders: false = malformed, drop the message -------------------------------------
    static bool DecodePlayerRecord(const std::uint8_t* bytes, std::size_t size, PlayerRecord& out);
    static bool DecodeJoinRequest(const std::uint8_t* bytes, std::size_t size, JoinRequestMessage& out);
    static bool DecodeJoinAnswer(const std::uint8_t* bytes, std::size_t size, std::int32_t& result);
    // Kinds 3 and 4.
    static bool DecodePlayerMessage(const std::uint8_t* bytes, std::size_t size, PlayerRecord& out);
    // Also refuses a member list that is not whole 4-byte identifiers.
    static bool DecodeGroupCreation(const std::uint8_t* bytes, std::size_t size, GroupCreationMessage& out);
    static bool DecodeGroupRemoval(const std::uint8_t* bytes, std::size_t size, GroupRemovalMessage& out);
    static bool DecodeObjectRemoval(const std::uint8_t* bytes, std::size_t size, ObjectRemovalMessage& out);
    static bool DecodeText(const std::uint8_t* bytes, std::size_t size, TextMessageRecord& out);
    // Also refuses a data size beyond the payload.
    static bool DecodeData(const std::uint8_t* bytes, std::size_t size, DataMessageRecord& out);
    static bool DecodeLevelName(const std::uint8_t* bytes, std::size_t size, Core::String& name);
    // Kind 14: whole 12-byte entries, no more of them than keys, every key index in 0..255.
    static bool DecodeKeyboardState(const std::uint8_t* bytes, std::size_t size, InputStateMessage& out);
    // Kind 15: exactly the mouse's 28-byte state.
    static bool DecodeMouseState(const std::uint8_t* bytes, std::size_t size, InputStateMessage& out);
    // Kinds 16, 17 and 18: one player id.
    static bool DecodePlayerId(const std::uint8_t* bytes, std::size_t size, std::int32_t& player);
    // Refuses a payload shorter than 29 bytes, a name length that does not fit, and a
    // network identifier without its NUL.
    static bool DecodeAnnouncement(const std::uint8_t* bytes, std::size_t size, AnnouncementRecord& out);

    // Object kinds, read from a NetworkFile built from the payload; the file is then at the
    // object record. A false answer leaves the file failed.
    // Kind 7 and each entry of kind 13: a layer index outside 0..layerCount-1 is refused.
    static bool ReadObjectEntry(NetworkFile& file, const Bounds& bounds, ObjectEntry& out);
    // Kind 13's count: each entry takes at least 8 bytes, so a count above bytes left / 8
    // is refused.
    static bool ReadAllObjectsCount(NetworkFile& file, std::uint32_t& count);
    static bool ReadObjectSyncHeader(NetworkFile& file, ObjectSyncHeader& out);

    // ---- encoders: `out` is replaced by the payload ----------------------------------------
    // Texts are written up to their first NUL, then the NUL.
    static void EncodePlayerRecord(const PlayerRecord& record, std::vector<std::uint8_t>& out);
    static void EncodeJoinRequest(const JoinRequestMessage& message, std::vector<std::uint8_t>& out);
    static void EncodeJoinAnswer(std::int32_t result, std::vector<std::uint8_t>& out);
    static void EncodePlayerMessage(const PlayerRecord& record, std::vector<std::uint8_t>& out);
    static void EncodeGroupCreation(const GroupCreationMessage& message, std::vector<std::uint8_t>& out);
    static void EncodeGroupRemoval(const GroupRemovalMessage& message, std::vector<std::uint8_t>& out);
    static void EncodeObjectRemoval(const ObjectRemovalMessage& message, std::vector<std::uint8_t>& out);
    static void EncodeText(const TextMessageRecord& message, std::vector<std::uint8_t>& out);
    static void EncodeData(const DataMessageRecord& message, std::vector<std::uint8_t>& out);
    static void EncodeLevelName(const Core::String& name, std::vector<std::uint8_t>& out);
    // Kinds 14 and 15.
    static void EncodeInputState(std::uint32_t sender, const std::uint8_t* state, std::size_t size,
                                 std::vector<std::uint8_t>& out);
    static void EncodePlayerId(std::int32_t player, std::vector<std::uint8_t>& out);
    static void EncodeAnnouncement(const AnnouncementRecord& record, std::vector<std::uint8_t>& out);

    // Object kinds, appended to a NetworkFile (the object's record follows).
    static void WriteObjectEntry(NetworkFile& file, const ObjectEntry& entry);
    static void WriteAllObjectsCount(NetworkFile& file, std::uint32_t count);
    static void WriteObjectSyncHeader(NetworkFile& file, const ObjectSyncHeader& header);
};

} // namespace Orvane
