#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Core_File.h"

namespace Math {
class Vector2D;
class Matrix3;
} // namespace Math

namespace Physics2D {

// Writing and checked reading of the physics records' stream forms.
//
// A saved game is outside input: every read reports whether the stream delivered, every
// count is checked against a cap and against the bytes still in the stream before
// anything is sized from it, and every object read where a particular class is expected
// must be of that class.
class StreamIO {
public:
    static void WriteInt32(Core::File& file, int32_t value);
    static void WriteFloat(Core::File& file, float value);
    static void WriteByte(Core::File& file, uint8_t value);
    static void WriteVector(Core::File& file, const Math::Vector2D& value);
    static void WriteMatrix(Core::File& file, const Math::Matrix3& value);
    static void WriteObject(Core::File& file, const Core::Object* object);

    static bool ReadInt32(Core::File& file, int32_t& value);
    // Fails the stream on an infinite or NaN value.
    static bool ReadFloat(Core::File& file, float& value);
    static bool ReadByte(Core::File& file, uint8_t& value);
    static bool ReadVector(Core::File& file, Math::Vector2D& value);
    static bool ReadMatrix(Core::File& file, Math::Matrix3& value);

    // Reads an int32 count and accepts it only when 0 <= count <= maximum and the stream
    // still holds at least count * minimumBytesEach bytes.
    static bool ReadCount(Core::File& file, int32_t& count, int32_t maximum, size_t minimumBytesEach);

    // A counted list: an int32 count, checked as by ReadCount, then that many int32 values.
    static bool ReadInt32List(Core::File& file, std::vector<int32_t>& values, int32_t maximum);

    // Reads one object reference. A null reference is accepted only when allowNull is set;
    // an object of another class than T fails the read. The result is held by `out`.
    template <class T> static bool ReadObjectAs(Core::File& file, Core::RefPtr<T>& out, bool allowNull)
    {
        Core::Object* object = nullptr;
        if (!ReadAnyObject(file, object))
            return false;
        if (!object) {
            if (!allowNull) {
                file.MarkFailed();
                return false;
            }
            out = nullptr;
            return true;
        }
        T* typed = dynamic_cast<T*>(object);
        if (!typed) {
            file.MarkFailed();
            return false;
        }
        out = typed;
        return true;
    }

    // A counted list of object references (count checked as by ReadCount, at least one
    // byte each), each read as by ReadObjectAs<T>.
    template <class T>
    static bool ReadObjectList(Core::File& file, std::vector<Core::RefPtr<T>>& out, int32_t maximum, bool allowNull)
    {
        int32_t count = 0;
        if (!ReadCount(file, count, maximum, 1))
            return false;
        std::vector<Core::RefPtr<T>> read(static_cast<size_t>(count));
        for (Core::RefPtr<T>& object : read) {
            if (!ReadObjectAs<T>(file, object, allowNull))
                return false;
        }
        out.swap(read);
        return true;
    }

private:
    static bool ReadAnyObject(Core::File& file, Core::Object*& object);
};

} // namespace Physics2D
