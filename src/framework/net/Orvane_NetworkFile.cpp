#include "framework/net/Orvane_NetworkFile.h"

#include "core/Core_ClassRegistry.h"
#include "core/Core_RefPtr.h"
#include "framework/Orvane_GameObject.h"

namespace Orvane {

namespace {

// Sets the object's current network stream for the length of one record operation, and
// clears it however the operation ends.
class CurrentStream {
public:
    CurrentStream(GameObject& object, Core::File& file) : m_object(object) { m_object.SetCurrentNetworkStream(&file); }
    ~CurrentStream() { m_object.SetCurrentNetworkStream(nullptr); }
    CurrentStream(const CurrentStream&) = delete;
    CurrentStream& operator=(const CurrentStream&) = delete;

private:
    GameObject& m_object;
};

} // namespace

NetworkFile::NetworkFile() = default;

NetworkFile::NetworkFile(const void* payload, std::size_t size) : Core::MemoryFile(payload, size) { }

NetworkFile::~NetworkFile()
{
    for (Core::Object* object : m_pinned) {
        object->Unpin();
    }
}

void NetworkFile::WriteString(const Core::String& text)
{
    WriteUInt32(static_cast<std::uint32_t>(text.size()));
    if (!text.empty()) {
        Write(text.data(), text.size());
    }
}

bool NetworkFile::ReadString(Core::String& text)
{
    const std::uint32_t length = ReadUInt32();
    if (Failed()) {
        return false;
    }
    if (length == 0) {
        text.clear();
        return true;
    }
    if (length > GetBytesLeft()) {
        MarkFailed();
        return false;
    }
    Core::String buffer(static_cast<std::size_t>(length), '\0');
    Read(&buffer[0], buffer.size());
    if (Failed()) {
        return false;
    }
    const std::size_t end = buffer.find('\0');
    if (end != Core::String::npos) {
        buffer.resize(end);
    }
    text = buffer;
    return true;
}

void NetworkFile::WriteNetworkObject(Core::Object* object)
{
    if (object == nullptr) {
        WriteByte(0);
        return;
    }
    WriteByte(1);
    WriteString(Core::String(object->GetClassName()));
    auto* gameObject = dynamic_cast<GameObject*>(object);
    if (gameObject != nullptr) {
        const CurrentStream stream(*gameObject, *this);
        gameObject->NetworkSave(*this);
    }
}

Core::Object* NetworkFile::ReadObject()
{
    const std::uint8_t present = ReadByte();
    if (Failed() || present == 0) {
        return nullptr;
    }
    Core::String className;
    if (!ReadString(className) || className.empty()) {
        MarkFailed();
        return nullptr;
    }
    Core::Object* object = Core::ClassRegistry::GetInstance().CreateObject(className.c_str());
    if (object == nullptr) {
        // An unknown class: its record has no length, so the rest cannot be found.
        MarkFailed();
        return nullptr;
    }
    // Pinned until this file goes: a record that fails half-way, or an object nobody takes,
    // is freed then; one the caller holds by then stays.
    object->Pin();
    m_pinned.push_back(object);
    auto* gameObject = dynamic_cast<GameObject*>(object);
    // A record that holds records is read recursively: its depth is bounded as in the core
    // streams, so a peer cannot nest them until the stack runs out.
    if (gameObject == nullptr || m_readDepth >= kMaxObjectNesting) {
        MarkFailed();
        return nullptr;
    }
    {
        const CurrentStream stream(*gameObject, *this);
        const Core::NestingGuard<int> depth(m_readDepth);
        gameObject->NetworkLoad(*this);
    }
    return Failed() ? nullptr : object;
}

} // namespace Orvane
