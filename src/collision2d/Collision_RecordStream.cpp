/*
 * Wraps Core::File reads so each one returns whether the file is still unfailed. It also checks a
 * count against a cap and against the remaining bytes before a caller sizes an array from it.
 * ReadCount and HasBytes mark the file failed when a bound is broken.
 */
#include "collision2d/Collision_RecordStream.h"

#include "core/Core_File.h"

namespace Collision2D {

bool RecordStream::ReadInt32(Core::File& file, int32_t& value)
{
    value = file.ReadInt32();
    return !file.Failed();
}

bool RecordStream::ReadFloat(Core::File& file, float& value)
{
    value = file.ReadFloat();
    return !file.Failed();
}

bool RecordStream::ReadByte(Core::File& file, uint8_t& value)
{
    value = file.ReadByte();
    return !file.Failed();
}

bool RecordStream::ReadVector(Core::File& file, Math::Vector2D& value)
{
    value.x = file.ReadFloat();
    value.y = file.ReadFloat();
    return !file.Failed();
}

bool RecordStream::ReadCount(Core::File& file, int32_t& count, int32_t maximum, size_t minimumBytesEach)
{
    if (!ReadInt32(file, count) || count < 0 || count > maximum) {
        count = 0;
        file.MarkFailed();
        return false;
    }
    // The product is taken in size_t after the sign check, so 1024 records of 124 bytes ask for
    // 126976 bytes without int overflow.
    if (!HasBytes(file, static_cast<size_t>(count) * minimumBytesEach)) {
        count = 0;
        return false;
    }
    return true;
}

void RecordStream::Fail(Core::File& file)
{
    file.MarkFailed();
}

bool RecordStream::HasBytes(Core::File& file, size_t bytes)
{
    if (file.Failed())
        return false;
    if (bytes > file.GetBytesLeft()) {
        file.MarkFailed();
        return false;
    }
    return true;
}

} // namespace Collision2D
