/*
 * Saves a Replay's recorded frames to a Core::File and reads them back, checking each count and
 * index against the stream. Write emits every frame but the last: two change flags, each
 * optionally followed by a keyboard or button change list, then the mouse position and dt. Read
 * walks the same layout through ReadFlag and ReadChanges and collects frames in a local vector. It
 * appends them to m_frames only once every record has parsed, so a failed read leaves the replay
 * untouched and the stream marked failed.
 */
#include "framework/Orvane_Replay.h"

#include <cmath>

#include "core/Core_File.h"

namespace Orvane {

namespace {

// Records go to the file as the raw bytes of Input::KeyRecord, so each takes sizeof(KeyRecord)
// bytes on disk and the layout follows the struct's in-memory form.
constexpr std::size_t kRecordBytes = sizeof(Input::KeyRecord);
// The least a record takes: two flag bytes, the mouse position and dt.
constexpr std::size_t kSmallestRecord = 2 + 4 + 4 + 4;

// Layout: int32 count, count index bytes, int32 count again, then each record's raw bytes.
// ReadChanges requires the two counts to be equal.
void WriteChanges(Core::File& file, const ReplayInputChanges& changes)
{
    file.WriteInt32(static_cast<int32_t>(changes.indices.size()));
    // An empty vector's data() may be null, so the write is skipped rather than handed that
    // pointer.
    if (!changes.indices.empty())
        file.Write(changes.indices.data(), changes.indices.size());
    file.WriteInt32(static_cast<int32_t>(changes.records.size()));
    for (const Input::KeyRecord& record : changes.records)
        file.Write(&record, kRecordBytes);
}

// Only 0 or 1 is accepted. Any other byte, or a failed read, rejects the frame instead of treating
// a stray value as true.
bool ReadFlag(Core::File& file, bool& flag)
{
    const uint8_t byte = file.ReadByte();
    if (file.Failed() || byte > 1)
        return false;
    flag = byte == 1;
    return true;
}

// The count is checked against the bytes left before resizing, since each index takes one byte. A
// claimed count of 1000 with 200 bytes left fails before anything is allocated.
bool ReadChanges(Core::File& file, uint32_t tableSize, ReplayInputChanges& changes)
{
    const int32_t count = file.ReadInt32();
    if (file.Failed() || count < 0 || static_cast<std::size_t>(count) > file.GetBytesLeft())
        return false;
    changes.indices.resize(static_cast<std::size_t>(count));
    if (count > 0)
        file.Read(changes.indices.data(), changes.indices.size());
    // Every index must lie inside the table. For buttons (table size 3), an index of 3 fails the
    // whole read.
    for (uint8_t index : changes.indices) {
        if (index >= tableSize)
            return false;
    }
    const int32_t records = file.ReadInt32();
    // The second count must repeat the first, and its records must fit in what remains. It cannot
    // be negative here because it equals count, which was checked already.
    if (file.Failed() || records != count || static_cast<std::size_t>(records) * kRecordBytes > file.GetBytesLeft())
        return false;
    changes.records.resize(static_cast<std::size_t>(records));
    for (Input::KeyRecord& record : changes.records)
        file.Read(&record, kRecordBytes);
    // The record reads are not checked one by one; this single failure test covers them all.
    return !file.Failed();
}

} // namespace

void Replay::Write(Core::File& file) const
{
    // The stopping frame is dropped: five frames write a count of 4, and zero or one frame writes
    // a count of 0 and nothing else.
    const std::size_t count = m_frames.size() < 2 ? 0 : m_frames.size() - 1;
    file.WriteUInt32(static_cast<uint32_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        const ReplayFrame& frame = m_frames[i];
        file.WriteBool(frame.keyboardChanged);
        if (frame.keyboardChanged)
            WriteChanges(file, frame.keyboard);
        file.WriteBool(frame.mouseChanged);
        if (frame.mouseChanged)
            WriteChanges(file, frame.buttons);
        file.WriteInt32(frame.mouse.x);
        file.WriteInt32(frame.mouse.y);
        file.WriteFloat(frame.dt);
    }
}

bool Replay::Read(Core::File& file)
{
    const uint32_t count = file.ReadUInt32();
    // Every record takes at least kSmallestRecord (14) bytes. With 140 bytes left, any count above
    // 10 is refused before a frame is read.
    if (file.Failed() || count > file.GetBytesLeft() / kSmallestRecord) {
        file.MarkFailed();
        return false;
    }
    // Grown as records arrive, so memory follows what the file holds, not what it claims.
    std::vector<ReplayFrame> frames;
    for (uint32_t i = 0; i < count; ++i) {
        frames.emplace_back();
        ReplayFrame& frame = frames.back();
        bool ok = ReadFlag(file, frame.keyboardChanged);
        if (ok && frame.keyboardChanged)
            ok = ReadChanges(file, kKeyTableSize, frame.keyboard);
        ok = ok && ReadFlag(file, frame.mouseChanged);
        if (ok && frame.mouseChanged)
            ok = ReadChanges(file, kButtonTableSize, frame.buttons);
        if (ok) {
            frame.mouse.x = file.ReadInt32();
            frame.mouse.y = file.ReadInt32();
            frame.dt = file.ReadFloat();
            // dt must be finite and within 0..kMaxFrameSeconds. A NaN, a negative value or 61
            // seconds fails the whole read.
            ok = !file.Failed() && std::isfinite(frame.dt) && frame.dt >= 0.0f && frame.dt <= kMaxFrameSeconds;
        }
        if (!ok) {
            file.MarkFailed();
            return false;
        }
    }
    // Frames reach m_frames only after all have parsed. Read appends to the frames already held
    // rather than replacing them.
    for (ReplayFrame& frame : frames)
        m_frames.push_back(std::move(frame));
    return true;
}

} // namespace Orvane
