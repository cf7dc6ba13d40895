/*
 * Keeps a stream's bytes in one heap buffer whose written end and capacity are the base class's
 * m_room and m_roomEnd, so File's inline small writes append to it directly. Reserve grows the
 * buffer, Write appends, and Read consumes from a separate read position without removing
 * anything, so written data can be read back from the same object. ClearBuffer rewinds both ends
 * for reuse.
 */
#include "core/Core_MemoryFile.h"

#include <cstring>
#include <utility>

namespace Core {

namespace {

// The first buffer a write makes: a message's or a small record's worth.
constexpr std::size_t kFirstCapacity = 256;

} // namespace

MemoryFile::MemoryFile() : m_readPosition(0) { }

MemoryFile::MemoryFile(const void* bytes, std::size_t count) : m_readPosition(0)
{
    if (bytes != nullptr && count > 0) {
        Reserve(count);
        std::memcpy(m_room, bytes, count);
        m_room += count;
    }
}

MemoryFile::~MemoryFile() = default;

std::size_t MemoryFile::GetByteCount() const
{
    return static_cast<std::size_t>(m_room - m_bytes.get());
}

void MemoryFile::Reserve(std::size_t needed)
{
    const std::size_t held = GetByteCount();
    const std::size_t capacity = static_cast<std::size_t>(m_roomEnd - m_bytes.get());
    if (needed <= capacity) {
        return;
    }
    // Growth starts at 256 bytes and then doubles, or jumps straight to what is needed: a 256-byte
    // buffer asked for 300 becomes 512, and an empty one asked for 1000 becomes 1000.
    std::size_t grown = capacity < kFirstCapacity ? kFirstCapacity : capacity * 2;
    if (grown < needed) {
        grown = needed;
    }
    std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[grown]);
    if (held > 0) {
        std::memcpy(bytes.get(), m_bytes.get(), held);
    }
    m_bytes = std::move(bytes);
    // m_room and m_roomEnd pointed into the old buffer, so both are rebuilt on the new one before
    // the next write.
    m_room = m_bytes.get() + held;
    m_roomEnd = m_bytes.get() + grown;
}

void MemoryFile::Write(const void* bytes, std::size_t count)
{
    if (bytes == nullptr || count == 0) {
        return;
    }
    if (static_cast<std::size_t>(m_roomEnd - m_room) < count) {
        Reserve(GetByteCount() + count);
    }
    std::memcpy(m_room, bytes, count);
    m_room += count;
}

void MemoryFile::Read(void* buffer, std::size_t count)
{
    if (count == 0) {
        return;
    }
    auto* out = static_cast<std::uint8_t*>(buffer);
    if (Failed()) {
        std::memset(out, 0, count);
        return;
    }
    const std::size_t left = GetBytesLeft();
    // A short buffer gives what it has: with 3 bytes left, a 4-byte read copies 3, zeroes the last
    // one and marks the stream failed.
    const std::size_t taken = count < left ? count : left;
    if (taken > 0) {
        std::memcpy(out, m_bytes.get() + m_readPosition, taken);
        m_readPosition += taken;
    }
    if (taken < count) {
        std::memset(out + taken, 0, count - taken);
        MarkFailed();
    }
}

std::size_t MemoryFile::GetBytesLeft() const
{
    return GetByteCount() - m_readPosition;
}

std::int32_t MemoryFile::GetSize() const
{
    return static_cast<std::int32_t>(GetByteCount());
}

void MemoryFile::ClearBuffer()
{
    // The room stays for the next message.
    m_room = m_bytes.get();
    m_readPosition = 0;
    ClearFailed();
}

const std::uint8_t* MemoryFile::GetData() const
{
    return GetByteCount() == 0 ? nullptr : m_bytes.get();
}

std::int32_t MemoryFile::GetReadPosition() const
{
    return static_cast<std::int32_t>(m_readPosition);
}

} // namespace Core
