#pragma once
// Orvane::NetMessage: one event the network layer hands to the game (Game::OnNetworkEvent):
// its kind, the player it concerns, and for text and data messages the sender and payload.
//   0 hosted, 1 joined, 2 join request, 3 join answer, 4 player added, 5 player removed,
//   6 text, 7 data, 8 session closed.
// The layer raises the four concrete kinds below; each is held for the duration of the
// callback only, so a game that keeps a player or the data takes its own reference or copy.
#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "network/Network_NetAddress.h"

namespace Orvane {

class OrvPlayer;

class NetMessage : public Core::Object {
public:
    enum Kind : uint32_t {
        SessionHosted = 0,
        SessionJoined = 1,
        PlayerJoinRequest = 2,
        JoinAnswer = 3,
        PlayerAdded = 4,
        PlayerRemoved = 5,
        TextMessage = 6,
        DataMessage = 7,
        SessionClosed = 8,
    };

    explicit NetMessage(uint32_t kind) : m_kind(kind) { }
    ~NetMessage() override;

    const char* GetClassName() const override { return "Orvane::NetMessage"; }
    std::size_t GetClassSize() const override { return sizeof(NetMessage); }

    uint32_t GetKind() const { return m_kind; }
    OrvPlayer* GetPlayer() const { return m_player; }
    void SetPlayer(OrvPlayer* player) { m_player = player; }
    OrvPlayer* GetSender() const { return m_sender; }
    void SetSender(OrvPlayer* sender) { m_sender = sender; }
    const Core::String& GetText() const { return m_text; }
    void SetText(const Core::String& text) { m_text = text; }
    int32_t GetValue() const { return m_value; }
    void SetValue(int32_t value) { m_value = value; }
    // The data of a join answer or data message (a copy of the received bytes).
    const std::vector<uint8_t>& GetData() const { return m_data; }
    void SetData(const std::vector<uint8_t>& data) { m_data = data; }
    void SetData(const void* data, std::size_t size);
    // Null when there is no data.
    const void* GetDataPointer() const { return m_data.empty() ? nullptr : m_data.data(); }
    // The host address of a session event.
    const Network::NetAddress& GetAddress() const { return m_address; }
    void SetAddress(const Network::NetAddress& address) { m_address = address; }

private:
    uint32_t m_kind;
    OrvPlayer* m_player = nullptr;
    OrvPlayer* m_sender = nullptr;
    Core::String m_text;
    int32_t m_value = 0;
    std::vector<uint8_t> m_data;
    Network::NetAddress m_address;
};

// Kinds 0, 1 and 8, with the host address.
class NetSessionMessage : public NetMessage {
public:
    NetSessionMessage(uint32_t kind, const Network::NetAddress& address);
    const char* GetClassName() const override { return "Orvane::NetSessionMessage"; }
    std::size_t GetClassSize() const override { return sizeof(NetSessionMessage); }
};

// Kinds 2, 4 and 5, with the player.
class NetPlayerMessage : public NetMessage {
public:
    NetPlayerMessage(uint32_t kind, OrvPlayer* player);
    const char* GetClassName() const override { return "Orvane::NetPlayerMessage"; }
    std::size_t GetClassSize() const override { return sizeof(NetPlayerMessage); }
};

// Kind 6: the text and its sender.
class NetTextMessage : public NetMessage {
public:
    NetTextMessage(const Core::String& text, OrvPlayer* sender);
    const char* GetClassName() const override { return "Orvane::NetTextMessage"; }
    std::size_t GetClassSize() const override { return sizeof(NetTextMessage); }
};

// Kind 3 (the join answer's payload, no sender) and kind 7 (value, data, sender).
class NetDataMessage : public NetMessage {
public:
    NetDataMessage(uint32_t kind, int32_t value, const void* data, std::size_t size, OrvPlayer* sender);
    const char* GetClassName() const override { return "Orvane::NetDataMessage"; }
    std::size_t GetClassSize() const override { return sizeof(NetDataMessage); }
};

} // namespace Orvane
