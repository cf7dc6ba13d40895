// Collision2D::RecordStream: checked reading of the collision records.
#pragma once
// Checked reading and plain writing of the collision records' stream forms.
//
// Saved games carry these records, and a saved game is outside input: every count read
// here is checked against a cap and against the bytes the stream still holds before
// anything is allocated for it, and every read reports whether the stream delivered.
#include <cstddef>
#include <cstdint>

#include "core/Core_File.h"
#include "math/Math_Vector2D.h"

namespace Collision2D {

class RecordStream {
public:
    // In line: a collision record is mostly these, and the stream puts them in place.
    static void WriteInt32(Core::File& file, int32_t value) { file.WriteInt32(value); }
    static void WriteFloat(Core::File& file, float value) { file.WriteFloat(value); }
    static void WriteByte(Core::File& file, uint8_t value) { file.WriteByte(value); }
    static void WriteVector(Core::File& file, const Math::Vector2D& value)
    {
        file.WriteFloat(value.x);
        file.WriteFloat(value.y);
    }

    static bool ReadInt32(Core::File& file, int32_t& value);
    static bool ReadFloat(Core::File& file, float& value);
    static bool ReadByte(Core::File& file, uint8_t& value);
    static bool ReadVector(Core::File& file, Math::Vector2D& value);

    // Reads an int32 count and accepts it only when 0 <= count <= maximum and the stream
    // still holds at least count * minimumBytesEach bytes.
    static bool ReadCount(Core::File& file, int32_t& count, int32_t maximum, size_t minimumBytesEach);

    // True when the stream can still deliver `bytes` bytes (always true for streams whose
    // remaining length is unknown; their short reads are caught by the Read calls).
    static bool HasBytes(Core::File& file, size_t bytes);

    // Marks the stream as malformed: a value read from it broke a bound.
    static void Fail(Core::File& file);
};

} // namespace Collision2D
