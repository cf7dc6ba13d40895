// Core::MemoryFile: a Core::File over a growable byte buffer (network messages, saved games
// made in memory).
//   Core::MemoryFile out;  out.WriteInt32(7);  send(out.GetData(), out.GetSize());
//   Core::MemoryFile in(bytes, count);  std::int32_t v = in.ReadInt32();
// Writes append; reads copy from the read position and advance it. A read that asks for
// more than remains copies what remains, zeroes the rest and marks the stream failed.
// The buffer grows by doubling, so a stream of many small writes allocates a few times,
// and the small value writes of Core::File fill its free end in place. Like every
// Core::File, one stream is used by one thread at a time.
#ifndef VELMORA_CORE_MEMORYFILE_H
#define VELMORA_CORE_MEMORYFILE_H

#include "core/Core_File.h"

#include <cstdint>
#include <memory>

namespace Core {

class MemoryFile : public File {
public:
    MemoryFile();
    MemoryFile(const void* bytes, std::size_t count);
    ~MemoryFile() override;

    // Final: the small writes of Core::File append at the free end without calling it.
    void Write(const void* bytes, std::size_t count) final;
    void Read(void* buffer, std::size_t count) override;
    std::size_t GetBytesLeft() const override;

    std::int32_t GetSize() const;
    // Empties the buffer, sets the read position to 0 and clears a read failure.
    void ClearBuffer();

    // The bytes held, contiguous (null when empty).
    const std::uint8_t* GetData() const;
    std::int32_t GetReadPosition() const;

private:
    std::size_t GetByteCount() const;
    // Room for at least `needed` bytes in all, the bytes held kept.
    void Reserve(std::size_t needed);

    // [m_bytes, m_room) is held, [m_room, m_roomEnd) free.
    std::unique_ptr<std::uint8_t[]> m_bytes;
    std::size_t m_readPosition;
};

} // namespace Core

#endif
