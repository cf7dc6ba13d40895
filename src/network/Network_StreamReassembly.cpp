/*
 * Keeps one growable buffer per stream. PrepareWrite hands out room after the held bytes,
 * CommitWrite counts what was really written there, and TakeFrame copies each whole frame out and
 * moves the read position past it. Room comes first from sliding the unread rest to the front, and
 * only when that is not enough from growing. A failed length check makes every later call answer
 * Malformed.
 */
#include "network/Network_StreamReassembly.h"

#include "network/Network_FrameHeader.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Network {

namespace {

// A buffer that grew for one large frame is given back once it is empty again.
constexpr std::size_t kKeptCapacity = 64 * 1024;
// The growth cap: one largest frame plus one read chunk, the most the held bytes can reach.
constexpr std::size_t kLargestCapacity =
    static_cast<std::size_t>(FrameHeader::kMaxTotalLength) + StreamReassembly::kReadChunk;

} // namespace

StreamReassembly::~StreamReassembly()
{
    delete[] m_buffer;
}

unsigned char* StreamReassembly::PrepareWrite(std::size_t count, std::size_t& granted)
{
    m_prepared = 0;
    granted = 0;
    if (count == 0 || m_malformed) {
        return nullptr;
    }
    // A request for 1 MiB is granted 256 KiB; Append loops for the rest.
    count = std::min(count, kReadChunk);
    const std::size_t held = GetHeldBytes();
    if (m_capacity - m_writeEnd < count) {
        if (held + count <= m_capacity) {
            // Enough room once the unread rest moves to the front.
            std::memmove(m_buffer, m_buffer + m_readPosition, held);
        } else {
            const std::size_t needed = held + count;
            // Doubles, but past kLargestCapacity only as far as needed. Example: capacity 64 KiB,
            // held 60 KiB, count 256 KiB gives needed 316 KiB and doubled 128 KiB, so grown is 316
            // KiB.
            const std::size_t grown = std::min(std::max(m_capacity * 2, needed), std::max(needed, kLargestCapacity));
            unsigned char* bigger = new (std::nothrow) unsigned char[grown];
            if (bigger == nullptr) {
                // The old buffer and its held bytes stay as they were, with granted 0.
                return nullptr;
            }
            if (held > 0) {
                std::memcpy(bigger, m_buffer + m_readPosition, held);
            }
            delete[] m_buffer;
            m_buffer = bigger;
            m_capacity = grown;
        }
        m_readPosition = 0;
        m_writeEnd = held;
    }
    m_prepared = count;
    granted = count;
    return m_buffer + m_writeEnd;
}

void StreamReassembly::CommitWrite(std::size_t count)
{
    // Clamped to the prepared room, so writeEnd never passes it; a second commit adds nothing.
    m_writeEnd += std::min(count, m_prepared);
    m_prepared = 0;
}

bool StreamReassembly::Append(const void* data, std::size_t count)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (count > 0) {
        std::size_t step = 0;
        unsigned char* room = PrepareWrite(count, step);
        if (room == nullptr) {
            return false;
        }
        std::memcpy(room, bytes, step);
        CommitWrite(step);
        bytes += step;
        count -= step;
    }
    return true;
}

StreamReassembly::Result StreamReassembly::TakeFrame(unsigned char*& frame, std::int32_t& length)
{
    frame = nullptr;
    length = 0;
    if (m_malformed) {
        return Result::Malformed;
    }
    FrameHeader header;
    if (!FrameHeader::Read(m_buffer + m_readPosition, GetHeldBytes(), header)) {
        return Result::NeedMore;
    }
    // Judged on the header alone: a hostile length never makes us wait for (or hold) more.
    if (!FrameHeader::IsAcceptableLength(header.totalLength)) {
        m_malformed = true;
        return Result::Malformed;
    }
    const std::size_t total = static_cast<std::size_t>(header.totalLength);
    if (GetHeldBytes() < total) {
        return Result::NeedMore;
    }
    unsigned char* copy = new (std::nothrow) unsigned char[total];
    if (copy == nullptr) {
        // The frame stays held, so a later call can take it again.
        return Result::NeedMore;
    }
    std::memcpy(copy, m_buffer + m_readPosition, total);
    m_readPosition += total;
    // Once all is read, both positions reset, and a buffer grown past 64 KiB is freed for the next
    // PrepareWrite to allocate anew.
    if (m_readPosition == m_writeEnd) {
        m_readPosition = 0;
        m_writeEnd = 0;
        if (m_capacity > kKeptCapacity) {
            delete[] m_buffer;
            m_buffer = nullptr;
            m_capacity = 0;
        }
    }
    frame = copy;
    length = header.totalLength;
    return Result::Frame;
}

} // namespace Network
