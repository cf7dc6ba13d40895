/*
 * Builds the four concrete network messages: each constructor passes its kind to NetMessage and
 * fills that kind's fields through the setters, and SetData keeps its own copy of the received
 * bytes.
 */
#include "framework/net/Orvane_NetMessage.h"

namespace Orvane {

NetMessage::~NetMessage() = default;

void NetMessage::SetData(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    // A null pointer or zero size empties the data, so GetDataPointer then returns null instead of
    // bytes from an earlier call.
    if (bytes == nullptr || size == 0)
        m_data.clear();
    else
        m_data.assign(bytes, bytes + size);
}

NetSessionMessage::NetSessionMessage(uint32_t kind, const Network::NetAddress& address) : NetMessage(kind)
{
    SetAddress(address);
}

NetPlayerMessage::NetPlayerMessage(uint32_t kind, OrvPlayer* player) : NetMessage(kind)
{
    SetPlayer(player);
}

NetTextMessage::NetTextMessage(const Core::String& text, OrvPlayer* sender) : NetMessage(TextMessage)
{
    SetText(text);
    SetSender(sender);
}

NetDataMessage::NetDataMessage(uint32_t kind, int32_t value, const void* data, std::size_t size, OrvPlayer* sender)
    : NetMessage(kind)
{
    SetValue(value);
    SetData(data, size);
    SetSender(sender);
}

} // namespace Orvane
