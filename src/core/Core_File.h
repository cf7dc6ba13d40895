// Core::File: the engine's binary stream (Core::DiskFile over a file, Core::MemoryFile over
// a byte buffer; both are included here).
//
// Every multi-byte value is written as its raw little-endian image: int32, uint32 and float
// take 4 bytes, bool and byte 1, no padding, never a pointer. A class's stream form:
//
//   void Sprite::SaveToFile(Core::File& file) {
//       file.WriteFloat(m_x);  file.WriteInt32(m_frame);  file.WriteBool(m_visible);
//       Core::WriteString(file, m_name);
//       file.WriteObject(m_texture.Get());     // nested object record (or one byte 0)
//   }
//   void Sprite::LoadFromFile(Core::File& file) {   // reads exactly what SaveToFile wrote
//       m_x = file.ReadFloat();  m_frame = file.ReadInt32();  m_visible = file.ReadBool();
//       Core::ReadString(file, m_name);
//       Core::ReadObjectRef(file, m_texture);  // RefPtr<T>: assigns (null when not a T)
//   }
//
// Object record: presence byte (0 = null object, ends here), class name as a string,
// int32 id counted from 1 per stream, then the object's payload the first time only.
// One File object is used for one whole save or load, so ids cover the whole graph.
//
// Reading is safe on hostile input: a read past the end copies what remains, zeroes the
// rest of the buffer and marks the stream failed (Failed(); later reads give zeros); a
// string length or element count larger than the bytes left fails the stream; a known id
// under another class name fails the stream and reads as null. Callers test Failed()
// after a load and discard what they read when it is true.
//
// While a load runs the stream pins every object it created (Object::Pin), so a record that
// names an object still loading cannot free it. When the File goes away it unpins them:
// they belong to whoever holds them, and every one that nobody holds is freed, whether the
// load succeeded or failed (a record a list reader skipped, an object read into a plain
// pointer), so no stream, hostile or not, leaves memory behind. A caller takes the result
// of ReadObject into a holder (RefPtr) before the File goes away.
#ifndef VELMORA_CORE_FILE_H
#define VELMORA_CORE_FILE_H

#include "core/Core_Object.h"
#include "core/Core_String.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace Core {

class File {
public:
    File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    virtual ~File();

    // Raw bytes.
    virtual void Write(const void* bytes, std::size_t count) = 0;
    virtual void Read(void* buffer, std::size_t count) = 0;

    // Object records (see above). ReadObject hands out a plain pointer and adds no
    // reference: the result has the count its holders gave it (0 for a fresh object), and
    // is freed with the stream unless somebody holds it by then.
    virtual void WriteObject(Object* object);
    virtual Object* ReadObject();

    // True once a read ran short or the input was malformed (and, for a DiskFile, when
    // the file is not open or a write failed).
    virtual bool Failed() const;
    // How many bytes a read can still deliver (an upper bound when unknown).
    virtual std::size_t GetBytesLeft() const = 0;

    // A save is mostly these small values: when the stream has room in its own buffer they
    // are put there in place, without a call through Write for each.
    void WriteInt32(std::int32_t value) { WriteUInt32(static_cast<std::uint32_t>(value)); }
    void WriteUInt32(std::uint32_t value)
    {
        if (m_roomEnd - m_room >= 4) {
            m_room[0] = static_cast<std::uint8_t>(value);
            m_room[1] = static_cast<std::uint8_t>(value >> 8);
            m_room[2] = static_cast<std::uint8_t>(value >> 16);
            m_room[3] = static_cast<std::uint8_t>(value >> 24);
            m_room += 4;
            return;
        }
        WriteUInt32Through(value);
    }
    void WriteFloat(float value)
    {
        static_assert(sizeof(float) == 4, "stream floats are 4 bytes");
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        WriteUInt32(bits);
    }
    void WriteBool(bool value) { WriteByte(value ? 1 : 0); } // 1 byte: 1 or 0
    void WriteByte(std::uint8_t value)
    {
        if (m_room != m_roomEnd) {
            *m_room++ = value;
            return;
        }
        Write(&value, 1);
    }

    std::int32_t ReadInt32();
    std::uint32_t ReadUInt32();
    float ReadFloat();
    bool ReadBool(); // any non-zero byte is true
    std::uint8_t ReadByte();

    // Deepest nesting of object records that ReadObject follows before failing the stream;
    // WriteObject fails the stream rather than nest deeper.
    static constexpr int kMaxObjectNesting = 1024;

    // For readers of formats built on a File: the input is malformed.
    void MarkFailed() { m_failed = true; }

    // Every object this stream has created so far (all alive while the stream is), for a
    // loader that checks the links of the whole graph it read before the stream lets go.
    void GetReadObjects(std::vector<Object*>& objects) const;

protected:
    void ClearFailed() { m_failed = false; }

    // The free bytes at the end of a stream's own buffer, [m_room, m_roomEnd): the small
    // writes above fill them in place and move m_room on. A stream that has such a buffer
    // keeps the two up to date (its size is where m_room stands), and its Write must append
    // at m_room likewise; a stream without one leaves both null, and every write goes
    // through Write.
    std::uint8_t* m_room;
    std::uint8_t* m_roomEnd;

private:
    void WriteUInt32Through(std::uint32_t value);

    struct ReadEntry {
        Object* object;
        String className;
    };
    std::unordered_map<const Object*, std::int32_t> m_writtenIds;
    std::unordered_map<std::int32_t, ReadEntry> m_readObjects;
    std::int32_t m_lastId;
    int m_readDepth;
    int m_writeDepth;
    bool m_failed;
};

// String form: int32 length, then the bytes (no NUL). Reading a length of 0 leaves the
// target as it was; the text read is cut at its first NUL byte.
File& WriteString(File& file, const String& text);
File& ReadString(File& file, String& text);

// uint32 count, then the bytes.
File& WriteBytes(File& file, const std::vector<std::uint8_t>& bytes);
File& ReadBytes(File& file, std::vector<std::uint8_t>& bytes);

File& WriteObjectRef(File& file, Object* object);
// Reads one object record into a plain pointer; takes no reference. A record whose object
// is not a T gives null.
File& ReadObjectPointer(File& file, Object*& object);
template <class T> File& ReadObjectPointer(File& file, T*& object)
{
    object = dynamic_cast<T*>(file.ReadObject());
    return file;
}

// Reads one object record and assigns it to the holder (old object released).
template <class T> File& ReadObjectRef(File& file, RefPtr<T>& holder)
{
    holder.Assign(dynamic_cast<T*>(file.ReadObject()));
    return file;
}

// uint32 count, then one object record per element.
template <class T> File& WriteObjectVector(File& file, const std::vector<RefPtr<T>>& objects)
{
    file.WriteUInt32(static_cast<std::uint32_t>(objects.size()));
    for (const RefPtr<T>& object : objects) {
        file.WriteObject(object.Get());
    }
    return file;
}

// Reads a uint32 count (at most the bytes left: each record takes one byte or more),
// resizes the vector to it and reads each element (each holds one reference).
template <class T> File& ReadObjectVector(File& file, std::vector<RefPtr<T>>& objects)
{
    std::uint32_t count = file.ReadUInt32();
    if (file.Failed() || count > file.GetBytesLeft()) {
        objects.clear();
        file.MarkFailed();
        return file;
    }
    objects.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        objects[i].Assign(dynamic_cast<T*>(file.ReadObject()));
    }
    return file;
}

// Counts one level of nesting while a record is written or read, however that ends (a load
// may throw): the readers and writers that bound how deep records nest keep their depth
// with it.
template <typename Count>
class NestingGuard {
public:
    explicit NestingGuard(Count& depth) : m_depth(depth) { ++m_depth; }
    ~NestingGuard() { --m_depth; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    Count& m_depth;
};

} // namespace Core

#include "core/Core_DiskFile.h"
#include "core/Core_MemoryFile.h"

#endif
