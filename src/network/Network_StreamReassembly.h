// Network::StreamReassembly: cuts frames (Network_FrameHeader.h) out of a TCP byte stream.
// It is the one reader of the transport's stream format: it checks every header against
// the length cap as soon as its 8 bytes are there, never trusts a length further than the
// bytes it holds, and keeps a frame split across reads until its last byte has come.
//
//   StreamReassembly stream;
//   std::size_t roomSize; unsigned char* room = stream.PrepareWrite(n, roomSize);
//   (recv at most roomSize bytes into room) -> got
//   stream.CommitWrite(got);
//   unsigned char* frame; std::int32_t length;
//   while (stream.TakeFrame(frame, length) == StreamReassembly::Result::Frame) { ...; delete[] frame; }
//
// After Malformed the stream is out of step for good (every later call answers Malformed):
// the connection must be closed. Each socket record owns its own reassembly, so bytes of
// a closed connection can never be joined to those of a new one on a reused descriptor.
#ifndef VELMORA_NETWORK_STREAMREASSEMBLY_H
#define VELMORA_NETWORK_STREAMREASSEMBLY_H

#include <cstddef>
#include <cstdint>

namespace Network {

class StreamReassembly {
public:
    enum class Result { Frame, NeedMore, Malformed };

    // The most one read hands in at once; what a socket has beyond it waits for the next
    // read, so the held bytes stay below one frame plus one chunk.
    static constexpr std::size_t kReadChunk = 256 * 1024;

    StreamReassembly() = default;
    StreamReassembly(const StreamReassembly&) = delete;
    StreamReassembly& operator=(const StreamReassembly&) = delete;
    ~StreamReassembly();

    // Room for more bytes after those held: `granted` (at most `count` and kReadChunk)
    // bytes may be written there. Null (granted 0) when count is 0, the stream is
    // malformed or the allocation fails.
    unsigned char* PrepareWrite(std::size_t count, std::size_t& granted);
    // Takes `count` bytes written into the room of the last PrepareWrite.
    void CommitWrite(std::size_t count);
    // PrepareWrite + copy + CommitWrite, in chunks; false when the room cannot be had.
    bool Append(const void* data, std::size_t count);

    // The next complete frame, header included, in a new array (delete[]) of `length`
    // bytes; NeedMore while its header or body is incomplete.
    Result TakeFrame(unsigned char*& frame, std::int32_t& length);

    std::size_t GetHeldBytes() const { return m_writeEnd - m_readPosition; }
    std::size_t GetCapacity() const { return m_capacity; }
    bool IsMalformed() const { return m_malformed; }

private:
    unsigned char* m_buffer = nullptr;
    std::size_t m_capacity = 0;
    std::size_t m_readPosition = 0;
    std::size_t m_writeEnd = 0;
    std::size_t m_prepared = 0;
    bool m_malformed = false;
};

} // namespace Network

#endif
