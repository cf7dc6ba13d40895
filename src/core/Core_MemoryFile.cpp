#include "core/Core_MemoryFile.h"

#include <cstring>

namespace Core {

MemoryFile::MemoryFile() : m_readPosition(0) { }

MemoryFile::MemoryFile(const void* bytes, std::size_t count) : m_readPosition(0)
{
    if (bytes != nullptr && count > 0) {
        const auto* first = static_cast<const std::uint8_t*>(bytes);
        m_buffer.assign(first, first + count);
    }
}

MemoryFile::~MemoryFile() = default;

void MemoryFile::Write(const void* bytes, std::size_t count)
{
    if (bytes == nullptr || count == 0) {
        return;
    }
    const auto* first = static_cast<const std::uint8_t*>(bytes);
    m_buffer.insert(m_buffer.end(), first, first + count);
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
    const std::size_t taken = count < left ? count : left;
    if (taken > 0) {
        std::memcpy(out, m_buffer.data() + m_readPosition, taken);
        m_readPosition += taken;
    }
    if (taken < count) {
        std::memset(out + taken, 0, count - taken);
        MarkFailed();
    }
}

std::size_t MemoryFile::GetBytesLeft() const
{
    return m_buffer.size() - m_readPosition;
}

std::int32_t MemoryFile::GetSize() const
{
    return static_cast<std::int32_t>(m_buffer.size());
}

void MemoryFile::ClearBuffer()
{
    m_buffer.clear();
    m_readPosition = 0;
    ClearFailed();
}

const std::uint8_t* MemoryFile::GetData() const
{
    return m_buffer.empty() ? nullptr : m_buffer.data();
}

std::int32_t MemoryFile::GetReadPosition() const
{
    return static_cast<std::int32_t>(m_readPosition);
}

} // namespace Core
