#include "core/Core_File.h"

#include <cstring>

namespace Core {

namespace {

// Stream values are little-endian whatever the host: encode and decode byte by byte.
void PutUInt32(std::uint8_t* out, std::uint32_t value)
{
    out[0] = static_cast<std::uint8_t>(value);
    out[1] = static_cast<std::uint8_t>(value >> 8);
    out[2] = static_cast<std::uint8_t>(value >> 16);
    out[3] = static_cast<std::uint8_t>(value >> 24);
}

std::uint32_t GetUInt32(const std::uint8_t* in)
{
    return static_cast<std::uint32_t>(in[0]) | (static_cast<std::uint32_t>(in[1]) << 8) |
        (static_cast<std::uint32_t>(in[2]) << 16) | (static_cast<std::uint32_t>(in[3]) << 24);
}

} // namespace

File::File() : m_room(nullptr), m_roomEnd(nullptr), m_lastId(0), m_readDepth(0), m_writeDepth(0), m_failed(false) { }

File::~File()
{
    // An object freed here may release others it held; those are either still pinned (and
    // so still alive when their own turn comes) or were unpinned already, so every entry
    // reached below is alive.
    for (auto& entry : m_readObjects) {
        Object* object = entry.second.object;
        if (object != nullptr) {
            object->Unpin();
        }
    }
}

void File::GetReadObjects(std::vector<Object*>& objects) const
{
    objects.clear();
    for (const auto& entry : m_readObjects) {
        if (entry.second.object != nullptr)
            objects.push_back(entry.second.object);
    }
}

bool File::Failed() const
{
    return m_failed;
}

void File::WriteObject(Object* object)
{
    if (object == nullptr) {
        WriteByte(0);
        return;
    }
    WriteByte(1);
    const String className(object->GetClassName());
    auto known = m_writtenIds.find(object);
    if (known != m_writtenIds.end()) {
        WriteString(*this, className);
        WriteInt32(known->second);
        return;
    }
    // A graph nested deeper than a reader follows is never written: the stream fails
    // instead, so a save neither runs the stack out nor makes a file its own reader refuses.
    if (m_writeDepth >= kMaxObjectNesting) {
        MarkFailed();
        WriteString(*this, className);
        WriteInt32(0);
        return;
    }
    ++m_lastId;
    m_writtenIds.emplace(object, m_lastId);
    WriteString(*this, className);
    WriteInt32(m_lastId);
    Core::NestingGuard<int> nesting(m_writeDepth);
    object->SaveToFile(*this);
}

Object* File::ReadObject()
{
    const std::uint8_t present = ReadByte();
    if (Failed() || present == 0) {
        return nullptr;
    }
    String className;
    ReadString(*this, className);
    const std::int32_t id = ReadInt32();
    if (Failed()) {
        return nullptr;
    }
    auto known = m_readObjects.find(id);
    if (known != m_readObjects.end()) {
        // An id names one object per stream; the same id under another class name is a
        // forged or corrupt record, never the earlier object.
        if (known->second.className != className) {
            MarkFailed();
            return nullptr;
        }
        return known->second.object;
    }
    if (m_readDepth >= kMaxObjectNesting) {
        MarkFailed();
        return nullptr;
    }
    Object* object = ClassRegistry::GetInstance().CreateObject(className.c_str());
    m_readObjects.emplace(id, ReadEntry {object, className});
    if (object != nullptr) {
        object->Pin();
        Core::NestingGuard<int> nesting(m_readDepth);
        object->LoadFromFile(*this);
    }
    return object;
}

void File::WriteUInt32Through(std::uint32_t value)
{
    std::uint8_t bytes[4];
    PutUInt32(bytes, value);
    Write(bytes, sizeof(bytes));
}

std::int32_t File::ReadInt32()
{
    return static_cast<std::int32_t>(ReadUInt32());
}

std::uint32_t File::ReadUInt32()
{
    std::uint8_t bytes[4];
    Read(bytes, sizeof(bytes));
    return GetUInt32(bytes);
}

float File::ReadFloat()
{
    const std::uint32_t bits = ReadUInt32();
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

bool File::ReadBool()
{
    return ReadByte() != 0;
}

std::uint8_t File::ReadByte()
{
    std::uint8_t value = 0;
    Read(&value, 1);
    return value;
}

File& WriteString(File& file, const String& text)
{
    file.WriteInt32(static_cast<std::int32_t>(text.size()));
    if (!text.empty()) {
        file.Write(text.data(), text.size());
    }
    return file;
}

File& ReadString(File& file, String& text)
{
    const std::int32_t length = file.ReadInt32();
    if (file.Failed() || length == 0) {
        return file;
    }
    if (length < 0 || static_cast<std::size_t>(length) > file.GetBytesLeft()) {
        file.MarkFailed();
        return file;
    }
    String buffer(static_cast<std::size_t>(length), '\0');
    file.Read(&buffer[0], buffer.size());
    if (file.Failed()) {
        return file;
    }
    const std::size_t end = buffer.find('\0');
    if (end != String::npos) {
        buffer.resize(end);
    }
    text = buffer;
    return file;
}

File& WriteBytes(File& file, const std::vector<std::uint8_t>& bytes)
{
    file.WriteUInt32(static_cast<std::uint32_t>(bytes.size()));
    if (!bytes.empty()) {
        file.Write(bytes.data(), bytes.size());
    }
    return file;
}

File& ReadBytes(File& file, std::vector<std::uint8_t>& bytes)
{
    const std::uint32_t count = file.ReadUInt32();
    if (file.Failed() || count > file.GetBytesLeft()) {
        bytes.clear();
        file.MarkFailed();
        return file;
    }
    bytes.assign(count, 0);
    if (count > 0) {
        file.Read(bytes.data(), count);
    }
    return file;
}

File& WriteObjectRef(File& file, Object* object)
{
    file.WriteObject(object);
    return file;
}

File& ReadObjectPointer(File& file, Object*& object)
{
    object = file.ReadObject();
    return file;
}

} // namespace Core
