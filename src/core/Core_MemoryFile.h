// Core::MemoryFile: a Core::File over a growable byte buffer (network messages).
//   Core::MemoryFile out;  out.WriteInt32(7);  send(out.GetData(), out.GetSize());
//   Core::MemoryFile in(bytes, count);  std::int32_t v = in.ReadInt32();
// Writes append; reads copy from the read position and advance it. A read that asks for
// more than remains copies what remains, zeroes the rest and marks the stream failed.
#ifndef VELMORA_CORE_MEMORYFILE_H
#define VELMORA_CORE_MEMORYFILE_H

#include "core/Core_File.h"

#include <cstdint>
#include <vector>

namespace Core {

class MemoryFile : public File {
public:
    MemoryFile();
    MemoryFile(const void* bytes, std::size_t count);
    ~MemoryFile() override;

    void Write(const void* bytes, std::size_t count) override;
    void Read(void* buffer, std::size_t count) override;
    std::size_t GetBytesLeft() const override;

    std::int32_t GetSize() const;
    // Empties the buffer, sets the read position to 0 and clears a read failure.
    void ClearBuffer();

    // The bytes held, contiguous (null when empty).
    const std::uint8_t* GetData() const;
    std::int32_t GetReadPosition() const;

private:
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_readPosition;
};

} // namespace Core

#endif
