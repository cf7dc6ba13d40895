/*
 * Encodes and decodes the 8-byte frame header one byte at a time, least significant first, so the
 * wire layout does not depend on host byte order or alignment. IsWholeDatagram combines Read with
 * the length bounds.
 */
#include "network/Network_FrameHeader.h"

namespace Network {

namespace {

std::int32_t ReadInt32(const unsigned char* p)
{
    // Example: bytes 10 00 00 00 give 16. Bytes FF FF FF FF give 0xFFFFFFFF, which the cast turns
    // into -1.
    const std::uint32_t value = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
        (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    return static_cast<std::int32_t>(value);
}

void WriteInt32(unsigned char* p, std::int32_t value)
{
    const std::uint32_t bits = static_cast<std::uint32_t>(value);
    p[0] = static_cast<unsigned char>(bits & 0xFFu);
    p[1] = static_cast<unsigned char>((bits >> 8) & 0xFFu);
    p[2] = static_cast<unsigned char>((bits >> 16) & 0xFFu);
    p[3] = static_cast<unsigned char>((bits >> 24) & 0xFFu);
}

} // namespace

bool FrameHeader::Read(const void* bytes, std::size_t count, FrameHeader& out)
{
    if (bytes == nullptr || count < static_cast<std::size_t>(kSize)) {
        return false;
    }
    const auto* p = static_cast<const unsigned char*>(bytes);
    out.messageId = ReadInt32(p);
    out.totalLength = ReadInt32(p + 4);
    return true;
}

void FrameHeader::Write(void* out, std::int32_t messageId, std::int32_t totalLength)
{
    auto* p = static_cast<unsigned char*>(out);
    WriteInt32(p, messageId);
    WriteInt32(p + 4, totalLength);
}

bool FrameHeader::IsWholeDatagram(const void* bytes, std::size_t count)
{
    FrameHeader header;
    // Example: a 20-byte datagram whose header says 16 is refused, as is any count below 8, which
    // Read already rejects.
    return Read(bytes, count, header) && IsAcceptableLength(header.totalLength) &&
        static_cast<std::size_t>(header.totalLength) == count;
}

} // namespace Network
