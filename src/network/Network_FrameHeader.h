// Network::FrameHeader: the 8-byte header in front of every message the transport sends.
//
//   offset 0  int32 message id      (little-endian)
//   offset 4  int32 total length    (little-endian) = 8 + payload length
//   offset 8  payload
//
// Frames follow each other in a TCP stream with no separator; a UDP datagram holds exactly
// one frame. Peers are not trusted: a total length below 8 or above kMaxTotalLength is
// never a frame (see IsAcceptableLength).
#ifndef VELMORA_NETWORK_FRAMEHEADER_H
#define VELMORA_NETWORK_FRAMEHEADER_H

#include <cstddef>
#include <cstdint>

namespace Network {

struct FrameHeader {
    static constexpr std::int32_t kSize = 8;
    // The largest message the game framework sends is the list of every networked object
    // of a level (a few hundred bytes per object); 8 MiB leaves a wide margin and keeps
    // what one hostile connection can make us hold bounded.
    static constexpr std::int32_t kMaxTotalLength = 8 * 1024 * 1024;

    std::int32_t messageId = 0;
    std::int32_t totalLength = 0;

    // Reads the header from the first 8 bytes; false when fewer are given.
    static bool Read(const void* bytes, std::size_t count, FrameHeader& out);
    // Writes id and total length, little-endian, into 8 bytes at `out`.
    static void Write(void* out, std::int32_t messageId, std::int32_t totalLength);
    static bool IsAcceptableLength(std::int32_t totalLength)
    {
        return totalLength >= kSize && totalLength <= kMaxTotalLength;
    }
    // A whole datagram is one frame only when its header's total length is acceptable and
    // equals the bytes received.
    static bool IsWholeDatagram(const void* bytes, std::size_t count);
};

} // namespace Network

#endif
