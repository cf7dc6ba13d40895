/*
 * Encodes and decodes the session's payloads as little-endian 32-bit integers, single bytes,
 * NUL-terminated texts and an IPv4 address record. Decoders read through Reader, a bounded cursor
 * that fails for good on its first short read. Each decoder builds into a local value and assigns
 * its output only when every field fit, so a failed decode leaves the caller's value as it was.
 * Encoders append through Writer, which first clears the output vector, so each encode replaces
 * what was there. The object-flow functions at the end use a NetworkFile instead, and its failure
 * flag plays the part of Reader's.
 */
#include "framework/net/Orvane_NetWire.h"

#include <cstring>

#include "framework/net/Orvane_NetworkFile.h"

namespace Orvane {

namespace {

// The address family word of an IPv4 socket address record as peers write it.
constexpr std::uint16_t kFamilyIPv4 = 2;

// A bounded cursor over a received payload: every read checks the bytes left first, and the
// first read that does not fit leaves the cursor failed for good.
class Reader {
public:
    // A null buffer counts as zero bytes, so every read on it fails instead of touching memory.
    Reader(const std::uint8_t* bytes, std::size_t size) : m_bytes(bytes), m_size(bytes == nullptr ? 0 : size) { }

    bool Ok() const { return m_ok; }
    // Left is 0 once the cursor has failed, so the size and text checks that use it fail as well.
    std::size_t Left() const { return m_ok ? m_size - m_position : 0; }
    const std::uint8_t* Here() const { return m_bytes + m_position; }

    // Low byte first. For example, bytes 01 02 03 04 give 0x04030201; a short read gives 0 and
    // fails the cursor.
    std::uint32_t UInt32()
    {
        if (!Take(4)) {
            return 0;
        }
        const std::uint8_t* in = m_bytes + m_position - 4;
        return static_cast<std::uint32_t>(in[0]) | (static_cast<std::uint32_t>(in[1]) << 8) |
            (static_cast<std::uint32_t>(in[2]) << 16) | (static_cast<std::uint32_t>(in[3]) << 24);
    }
    // A plain reinterpretation: bytes FF FF FF FF give -1.
    std::int32_t Int32() { return static_cast<std::int32_t>(UInt32()); }
    std::uint8_t Byte() { return Take(1) ? m_bytes[m_position - 1] : 0; }

    // Raw bytes in place.
    const std::uint8_t* Bytes(std::size_t count)
    {
        // The pointer is into the payload itself and is valid only as long as that buffer lives.
        if (!Take(count)) {
            return nullptr;
        }
        return m_bytes + m_position - count;
    }

    // A NUL-terminated text: the NUL must lie inside the payload; the cursor moves past it.
    bool Text(Core::String& text)
    {
        const std::size_t left = Left();
        // An empty remainder cannot hold even the NUL.
        if (left == 0) {
            m_ok = false;
            return false;
        }
        // The search covers only the bytes left, so a text can never run past the payload.
        const void* end = std::memchr(Here(), 0, left);
        if (end == nullptr) {
            m_ok = false;
            return false;
        }
        const std::size_t length = static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - Here());
        text.assign(reinterpret_cast<const char*>(Here()), length);
        // For example, "ab\0" gives a length of 2 and moves the cursor 3 bytes.
        m_position += length + 1;
        return true;
    }

    // The IPv4 socket address record; the family word is not trusted and not kept.
    void Address(Network::NetAddress& address)
    {
        // The family word at bytes 0-1 is skipped; the port at bytes 2-3 and the address at bytes
        // 4-7 are copied in the byte order they arrive in, and the remaining bytes are ignored.
        const std::uint8_t* in = Bytes(NetWire::kAddressSize);
        if (in == nullptr) {
            return;
        }
        // The record is built separately and assigned only after a full read, so a short payload
        // leaves the caller's address untouched.
        Network::NetAddress fresh;
        fresh.address.sin_family = AF_INET;
        std::memcpy(&fresh.address.sin_port, in + 2, 2);
        std::memcpy(&fresh.address.sin_addr.s_addr, in + 4, 4);
        fresh.UpdateText();
        address = fresh;
    }

private:
    bool Take(std::size_t count)
    {
        // The check compares against the bytes left instead of adding count to the position, so a
        // huge count cannot wrap the sum.
        if (!m_ok || count > m_size - m_position) {
            m_ok = false;
            return false;
        }
        m_position += count;
        return true;
    }

    const std::uint8_t* m_bytes;
    std::size_t m_size;
    std::size_t m_position = 0;
    bool m_ok = true;
};

class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& out) : m_out(out) { m_out.clear(); }

    // Low byte first, the mirror of Reader::UInt32.
    void UInt32(std::uint32_t value)
    {
        m_out.push_back(static_cast<std::uint8_t>(value));
        m_out.push_back(static_cast<std::uint8_t>(value >> 8));
        m_out.push_back(static_cast<std::uint8_t>(value >> 16));
        m_out.push_back(static_cast<std::uint8_t>(value >> 24));
    }
    void Int32(std::int32_t value) { UInt32(static_cast<std::uint32_t>(value)); }
    void Byte(std::uint8_t value) { m_out.push_back(value); }
    void Bytes(const std::uint8_t* bytes, std::size_t count)
    {
        if (bytes != nullptr && count > 0) {
            m_out.insert(m_out.end(), bytes, bytes + count);
        }
    }
    // The text up to its first NUL, then one NUL.
    void Text(const Core::String& text)
    {
        // strlen stops at the first embedded NUL, so what Reader::Text reads back is exactly what
        // was written.
        Bytes(reinterpret_cast<const std::uint8_t*>(text.c_str()), std::strlen(text.c_str()));
        Byte(0);
    }
    void Address(const Network::NetAddress& address)
    {
        // The family is written as 2, low byte first, and then 14 bytes: the port, the address,
        // and zeros after them.
        Byte(static_cast<std::uint8_t>(kFamilyIPv4));
        Byte(static_cast<std::uint8_t>(kFamilyIPv4 >> 8));
        std::uint8_t rest[14] = {};
        std::memcpy(rest, &address.address.sin_port, 2);
        std::memcpy(rest + 2, &address.address.sin_addr.s_addr, 4);
        Bytes(rest, sizeof(rest));
    }

private:
    std::vector<std::uint8_t>& m_out;
};

bool ReadPlayerRecord(Reader& in, NetWire::PlayerRecord& out)
{
    NetWire::PlayerRecord record;
    // The fields are read without checks in between: a failed Reader returns zeros, so a single Ok
    // check after Address covers all of them.
    record.id = in.UInt32();
    record.isHost = in.Byte() != 0;
    in.Address(record.address);
    if (!in.Ok() || !in.Text(record.name)) {
        return false;
    }
    out = record;
    return true;
}

void WritePlayerRecord(Writer& out, const NetWire::PlayerRecord& record)
{
    out.UInt32(record.id);
    out.Byte(record.isHost ? 1 : 0);
    out.Address(record.address);
    out.Text(record.name);
}

bool DecodeTextKind(const std::uint8_t* bytes, std::size_t size, NetWire::TextMessageRecord& out)
{
    Reader in(bytes, size);
    NetWire::TextMessageRecord message;
    // The layout is sender, group, then the text.
    message.sender = in.Int32();
    message.group = in.Int32();
    if (!in.Ok() || !in.Text(message.text)) {
        return false;
    }
    out = message;
    return true;
}

// Kinds 14 and 15 share the leading sender; the state is everything after it.
bool DecodeInputState(const std::uint8_t* bytes, std::size_t size, NetWire::InputStateMessage& out)
{
    Reader in(bytes, size);
    NetWire::InputStateMessage message;
    // Shared by kinds 14 and 15.
    message.sender = in.UInt32();
    if (!in.Ok()) {
        return false;
    }
    // The state is a pointer into the payload, not a copy; it is null when nothing follows the
    // sender.
    message.size = static_cast<std::uint32_t>(in.Left());
    message.state = message.size > 0 ? in.Here() : nullptr;
    out = message;
    return true;
}

// The caller must make sure four bytes are readable at the pointer.
std::uint32_t GetUInt32At(const std::uint8_t* in)
{
    return static_cast<std::uint32_t>(in[0]) | (static_cast<std::uint32_t>(in[1]) << 8) |
        (static_cast<std::uint32_t>(in[2]) << 16) | (static_cast<std::uint32_t>(in[3]) << 24);
}

} // namespace

std::size_t NetWire::MinimumSize(std::int32_t kind)
{
    // Each case is a floor in bytes for the fixed fields; an unknown kind gives 0. For example,
    // TextMessage is 9 because sender and group take 8 and even an empty text takes its NUL.
    // LevelName is 1 for the NUL of an empty name, and JoinRequest adds 1 for an empty password's
    // NUL.
    switch (kind) {
    case JoinRequest:
        return 1 + kPlayerRecordSize;
    case JoinAnswer:
        return 4;
    case PlayerAdded:
    case PlayerRemoved:
        return kPlayerRecordSize;
    case GroupCreation:
        return 9;
    case GroupRemoval:
    case ObjectRemoval:
        return 8;
    case ObjectCreation:
        return 8; // layer index and the template name's length; the record follows
    case ObjectSync:
        return 12;
    case TextMessage:
        return 9;
    case DataMessage:
        return 16;
    case LevelName:
        return 1;
    case AllObjects:
        return 4;
    case KeyboardState:
        return 4;
    case MouseState:
        return 4 + kMouseStateSize;
    case LevelChanged:
    case Ping:
    case PingAnswer:
        return 4;
    default:
        return 0;
    }
}

// ---- decoders ----------------------------------------------------------------------------

bool NetWire::DecodePlayerRecord(const std::uint8_t* bytes, std::size_t size, PlayerRecord& out)
{
    Reader in(bytes, size);
    return ReadPlayerRecord(in, out);
}

bool NetWire::DecodeJoinRequest(const std::uint8_t* bytes, std::size_t size, JoinRequestMessage& out)
{
    Reader in(bytes, size);
    JoinRequestMessage message;
    // The password text comes first, then the player record.
    if (!in.Text(message.password) || !ReadPlayerRecord(in, message.player)) {
        return false;
    }
    out = message;
    return true;
}

bool NetWire::DecodeJoinAnswer(const std::uint8_t* bytes, std::size_t size, std::int32_t& result)
{
    Reader in(bytes, size);
    const std::int32_t value = in.Int32();
    if (!in.Ok()) {
        return false;
    }
    result = value;
    return true;
}

bool NetWire::DecodePlayerMessage(const std::uint8_t* bytes, std::size_t size, PlayerRecord& out)
{
    return DecodePlayerRecord(bytes, size, out);
}

bool NetWire::DecodeGroupCreation(const std::uint8_t* bytes, std::size_t size, GroupCreationMessage& out)
{
    Reader in(bytes, size);
    GroupCreationMessage message;
    message.sender = in.Int32();
    message.group = in.Int32();
    // After the name, the rest must be whole 4-byte member identifiers. For example, 8 bytes left
    // give two members, and 10 bytes fail.
    if (!in.Ok() || !in.Text(message.name) || in.Left() % 4 != 0) {
        return false;
    }
    const std::size_t count = in.Left() / 4;
    message.members.reserve(count);
    // These reads cannot fail, because the count comes from the bytes left.
    for (std::size_t i = 0; i < count; ++i) {
        message.members.push_back(in.UInt32());
    }
    out = message;
    return true;
}

bool NetWire::DecodeGroupRemoval(const std::uint8_t* bytes, std::size_t size, GroupRemovalMessage& out)
{
    Reader in(bytes, size);
    GroupRemovalMessage message;
    message.sender = in.Int32();
    message.group = in.Int32();
    if (!in.Ok()) {
        return false;
    }
    out = message;
    return true;
}

bool NetWire::DecodeObjectRemoval(const std::uint8_t* bytes, std::size_t size, ObjectRemovalMessage& out)
{
    Reader in(bytes, size);
    ObjectRemovalMessage message;
    message.owner = in.Int32();
    message.number = in.Int32();
    if (!in.Ok()) {
        return false;
    }
    out = message;
    return true;
}

bool NetWire::DecodeText(const std::uint8_t* bytes, std::size_t size, TextMessageRecord& out)
{
    return DecodeTextKind(bytes, size, out);
}

bool NetWire::DecodeData(const std::uint8_t* bytes, std::size_t size, DataMessageRecord& out)
{
    Reader in(bytes, size);
    DataMessageRecord message;
    message.sender = in.Int32();
    message.group = in.Int32();
    message.value = in.Int32();
    const std::int32_t dataSize = in.Int32();
    // A negative or oversized length fails before any bytes are taken.
    if (!in.Ok() || dataSize < 0 || static_cast<std::size_t>(dataSize) > in.Left()) {
        return false;
    }
    message.size = static_cast<std::uint32_t>(dataSize);
    // A length of 0 gives null data; otherwise the data points into the payload.
    message.data = dataSize > 0 ? in.Bytes(message.size) : nullptr;
    out = message;
    return true;
}

bool NetWire::DecodeLevelName(const std::uint8_t* bytes, std::size_t size, Core::String& name)
{
    Reader in(bytes, size);
    Core::String text;
    if (!in.Text(text)) {
        return false;
    }
    name = text;
    return true;
}

bool NetWire::DecodeKeyboardState(const std::uint8_t* bytes, std::size_t size, InputStateMessage& out)
{
    InputStateMessage message;
    // The size must be whole key entries, no more than kKeyCount of them.
    if (!DecodeInputState(bytes, size, message) || message.size % kKeyEntrySize != 0 ||
        message.size / kKeyEntrySize > static_cast<std::size_t>(kKeyCount)) {
        return false;
    }
    for (std::size_t offset = 0; offset < message.size; offset += kKeyEntrySize) {
        // The word at offset 8 of each entry must lie in 0..kKeyCount-1, or the whole state is
        // refused.
        const std::int32_t key = static_cast<std::int32_t>(GetUInt32At(message.state + offset + 8));
        if (key < 0 || key >= kKeyCount) {
            return false;
        }
    }
    out = message;
    return true;
}

bool NetWire::DecodeMouseState(const std::uint8_t* bytes, std::size_t size, InputStateMessage& out)
{
    InputStateMessage message;
    // A mouse state must be exactly kMouseStateSize bytes.
    if (!DecodeInputState(bytes, size, message) || message.size != kMouseStateSize) {
        return false;
    }
    out = message;
    return true;
}

bool NetWire::DecodePlayerId(const std::uint8_t* bytes, std::size_t size, std::int32_t& player)
{
    // The same single 4-byte integer layout as a join answer.
    return DecodeJoinAnswer(bytes, size, player);
}

bool NetWire::DecodeAnnouncement(const std::uint8_t* bytes, std::size_t size, AnnouncementRecord& out)
{
    Reader in(bytes, size);
    AnnouncementRecord record;
    in.Address(record.address);
    record.maxPlayers = in.Int32();
    record.playerCount = in.Int32();
    record.passwordProtected = in.Byte() != 0;
    const std::int32_t nameLength = in.Int32();
    // The name length must be at least 1 and fit in what is left. A zero length fails, because the
    // encoder always counts the NUL.
    if (!in.Ok() || nameLength <= 0 || static_cast<std::size_t>(nameLength) > in.Left()) {
        return false;
    }
    // The name is the text of its L bytes up to their first NUL.
    const std::uint8_t* name = in.Bytes(static_cast<std::size_t>(nameLength));
    const void* end = std::memchr(name, 0, static_cast<std::size_t>(nameLength));
    const std::size_t length = end == nullptr ? static_cast<std::size_t>(nameLength)
                                              : static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - name);
    record.sessionName.assign(reinterpret_cast<const char*>(name), length);
    // The network identifier follows directly after the L name bytes.
    if (!in.Text(record.networkId)) {
        return false;
    }
    out = record;
    return true;
}

bool NetWire::ReadObjectEntry(NetworkFile& file, const Bounds& bounds, ObjectEntry& out)
{
    ObjectEntry entry;
    entry.layer = file.ReadInt32();
    // For example, with 3 layers an index of 3 fails. The file is marked failed, so any further
    // read of the message fails too.
    if (file.Failed() || entry.layer < 0 || entry.layer >= bounds.layerCount) {
        file.MarkFailed();
        return false;
    }
    if (!file.ReadString(entry.templateName)) {
        return false;
    }
    out = entry;
    return true;
}

bool NetWire::ReadAllObjectsCount(NetworkFile& file, std::uint32_t& count)
{
    const std::uint32_t value = file.ReadUInt32();
    // Each entry takes at least 8 bytes, so a count above left/8 cannot be real. For example, 40
    // bytes left allow at most 5 entries.
    if (file.Failed() || value > file.GetBytesLeft() / 8) {
        file.MarkFailed();
        return false;
    }
    count = value;
    return true;
}

bool NetWire::ReadObjectSyncHeader(NetworkFile& file, ObjectSyncHeader& out)
{
    ObjectSyncHeader header;
    // All three fields are read before a single failure check.
    header.objectCount = file.ReadInt32();
    header.owner = file.ReadInt32();
    header.number = file.ReadInt32();
    if (file.Failed()) {
        return false;
    }
    out = header;
    return true;
}

// ---- encoders ----------------------------------------------------------------------------

void NetWire::EncodePlayerRecord(const PlayerRecord& record, std::vector<std::uint8_t>& out)
{
    Writer writer(out);
    WritePlayerRecord(writer, record);
}

void NetWire::EncodeJoinRequest(const JoinRequestMessage& message, std::vector<std::uint8_t>& out)
{
    Writer writer(out);
    writer.Text(message.password);
    WritePlayerRecord(writer, message.player);
}

void NetWire::EncodeJoinAnswer(std::int32_t result, std::vector<std::uint8_t>& out)
{
    Writer writer(out);
    writer.Int32(result);
}

void NetWire::EncodePlayerMessage(const PlayerRecord& record, std::vector<std::uint8_t>& out)
{
    EncodePlayerRecord(record, out);
}

void NetWire::EncodeGroupCreation(const GroupCreationMessage& message, std::vector<std::uint8_t>& out)
{
    Writer writer(out);
    writer.Int32(message.sender);
    writer.Int32(message.group);
    writer.Text(message.name);
    for (std::uint32_t member : message.members) {
        writer.UInt32(member);
    }
}

void NetWire::EncodeGroupRemoval(const GroupRemovalMessage& message, std::vector<std::uint8_t>& out)
{
    Writer writer(out);
    writer.Int32(message.sender);
    writer.Int32(message.group);
}

void NetWire::EncodeObjectRemoval(const ObjectRemovalMessage& message, std::vector<std::uint8_t>& out)
{
    Writer writer(out);
    writer.Int32(message.owner);
    writer.Int32(message.number);
}

void NetWire::EncodeText(const TextMessageRecord& message, std::vector<std::uint8_t>& out)
{
    Writer writer(out);
    writer.Int32(message.sender);
    writer.Int32(message.group);
    writer.Text(message.text);
}

void NetWire::EncodeData(const DataMessageRecord& message, std::vector<std::uint8_t>& out)
{
    Writer writer(out);
    // Null data is sent as an empty block, so the length written always matches the bytes that
    // follow.
    const std::uint32_t size = message.data != nullptr ? message.size : 0;
    writer.Int32(message.sender);
    writer.Int32(message.group);
    writer.Int32(message.value);
    writer.UInt32(size);
    writer.Bytes(message.data, size);
}

void NetWire::EncodeLevelName(const Core::String& name, std::vector<std::uint8_t>& out)
{
    Writer writer(out);
    writer.Text(name);
}

void NetWire::EncodeInputState(std::uint32_t sender, const std::uint8_t* state, std::size_t size,
                               std::vector<std::uint8_t>& out)
{
    Writer writer(out);
    writer.UInt32(sender);
    writer.Bytes(state, size);
}

void NetWire::EncodePlayerId(std::int32_t player, std::vector<std::uint8_t>& out)
{
    EncodeJoinAnswer(player, out);
}

void NetWire::EncodeAnnouncement(const AnnouncementRecord& record, std::vector<std::uint8_t>& out)
{
    Writer writer(out);
    writer.Address(record.address);
    writer.Int32(record.maxPlayers);
    writer.Int32(record.playerCount);
    writer.Byte(record.passwordProtected ? 1 : 0);
    const std::size_t nameLength = std::strlen(record.sessionName.c_str());
    // The length counts the NUL. For example, "Arena" writes 6, then 5 bytes and a NUL, which
    // DecodeAnnouncement reads as L bytes cut at the first NUL.
    writer.Int32(static_cast<std::int32_t>(nameLength + 1));
    writer.Text(record.sessionName);
    writer.Text(record.networkId);
}

void NetWire::WriteObjectEntry(NetworkFile& file, const ObjectEntry& entry)
{
    file.WriteInt32(entry.layer);
    // The template name uses NetworkFile's own string format, which ReadObjectEntry reads back
    // with ReadString.
    file.WriteString(entry.templateName);
}

void NetWire::WriteAllObjectsCount(NetworkFile& file, std::uint32_t count)
{
    file.WriteUInt32(count);
}

void NetWire::WriteObjectSyncHeader(NetworkFile& file, const ObjectSyncHeader& header)
{
    // The same order that ReadObjectSyncHeader reads: count, owner, number.
    file.WriteInt32(header.objectCount);
    file.WriteInt32(header.owner);
    file.WriteInt32(header.number);
}

} // namespace Orvane
