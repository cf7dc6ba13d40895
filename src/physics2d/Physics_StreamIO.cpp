/*
 * Thin wrappers over Core::File that write the physics records' fields and read them back with
 * checks. Every read except ReadAnyObject fills its output only after the whole value has arrived
 * and passed its checks, so a failed read leaves the caller's variable as it was. A non-finite
 * float or a bad count marks the file failed, so the stream's state agrees with the false return.
 * Counts are bounded by a cap and by the bytes left before any vector is sized from them.
 */
#include "physics2d/Physics_StreamIO.h"

#include <cmath>

#include "core/Core_File.h"
#include "math/Math_Matrix3.h"
#include "math/Math_Vector2D.h"

namespace Physics2D {

void StreamIO::WriteInt32(Core::File& file, int32_t value)
{
    file.WriteInt32(value);
}

void StreamIO::WriteFloat(Core::File& file, float value)
{
    file.WriteFloat(value);
}

void StreamIO::WriteByte(Core::File& file, uint8_t value)
{
    file.WriteByte(value);
}

void StreamIO::WriteVector(Core::File& file, const Math::Vector2D& value)
{
    file.WriteFloat(value.x);
    file.WriteFloat(value.y);
}

void StreamIO::WriteMatrix(Core::File& file, const Math::Matrix3& value)
{
    // The elements of m are written in array order, and ReadMatrix reads them back in that same
    // order.
    for (float element : value.m)
        file.WriteFloat(element);
}

void StreamIO::WriteObject(Core::File& file, const Core::Object* object)
{
    // Writing records the object in the stream's table; it is not changed.
    file.WriteObject(const_cast<Core::Object*>(object));
}

bool StreamIO::ReadInt32(Core::File& file, int32_t& value)
{
    const int32_t read = file.ReadInt32();
    if (file.Failed())
        return false;
    value = read;
    return true;
}

bool StreamIO::ReadFloat(Core::File& file, float& value)
{
    const float read = file.ReadFloat();
    if (file.Failed())
        return false;
    // No simulation value is ever infinite or NaN; one read from a file would spread
    // through every body a joint or contact ties to it within a frame.
    if (!std::isfinite(read)) {
        // The file is marked failed as well, so the stream's state agrees with the false return
        // even though the bytes themselves arrived.
        file.MarkFailed();
        return false;
    }
    value = read;
    return true;
}

bool StreamIO::ReadByte(Core::File& file, uint8_t& value)
{
    const uint8_t read = file.ReadByte();
    if (file.Failed())
        return false;
    value = read;
    return true;
}

bool StreamIO::ReadVector(Core::File& file, Math::Vector2D& value)
{
    Math::Vector2D read;
    // Short-circuit evaluation means y is not read once x fails. value receives both components
    // together or neither of them.
    if (!ReadFloat(file, read.x) || !ReadFloat(file, read.y))
        return false;
    value = read;
    return true;
}

bool StreamIO::ReadMatrix(Core::File& file, Math::Matrix3& value)
{
    // Elements are read into a local matrix, so a failure part way through leaves value untouched.
    Math::Matrix3 read;
    for (float& element : read.m) {
        if (!ReadFloat(file, element))
            return false;
    }
    value = read;
    return true;
}

bool StreamIO::ReadCount(Core::File& file, int32_t& count, int32_t maximum, size_t minimumBytesEach)
{
    int32_t read = 0;
    if (!ReadInt32(file, read))
        return false;
    if (read < 0 || read > maximum) {
        file.MarkFailed();
        return false;
    }
    // For example, a count of 1000 at 4 bytes each needs 4000 bytes; with 3000 left, the count is
    // refused before any allocation. The product is computed in size_t only after read is known to
    // lie in 0..maximum.
    if (static_cast<size_t>(read) * minimumBytesEach > file.GetBytesLeft()) {
        file.MarkFailed();
        return false;
    }
    count = read;
    return true;
}

bool StreamIO::ReadInt32List(Core::File& file, std::vector<int32_t>& values, int32_t maximum)
{
    int32_t count = 0;
    if (!ReadCount(file, count, maximum, 4))
        return false;
    // The list is built locally and swapped in only after every element has been read, so values
    // is left unchanged on any failure.
    std::vector<int32_t> read(static_cast<size_t>(count));
    for (int32_t& value : read) {
        if (!ReadInt32(file, value))
            return false;
    }
    values.swap(read);
    return true;
}

bool StreamIO::ReadAnyObject(Core::File& file, Core::Object*& object)
{
    // Unlike the other reads, object is assigned even when the read fails, so callers must go by
    // the return value.
    object = file.ReadObject();
    return !file.Failed();
}

} // namespace Physics2D
