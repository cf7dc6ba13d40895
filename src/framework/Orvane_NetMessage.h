#pragma once
// Orvane::NetMessage: one event the network layer hands to the game (Game::OnNetworkEvent):
// its kind, the player it concerns, and for text and data messages the sender and payload.
//   0 hosted, 1 joined, 2 join request, 3 join answer, 4 player added, 5 player removed,
//   6 text, 7 data, 8 session closed.
#include <cstdint>
#include <vector>

#include "core/Core_String.h"

namespace Orvane {

class OrvPlayer;

class NetMessage {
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

    uint32_t GetKind() const { return m_kind; }
    OrvPlayer* GetPlayer() const { return m_player; }
    void SetPlayer(OrvPlayer* player) { m_player = player; }
    OrvPlayer* GetSender() const { return m_sender; }
    void SetSender(OrvPlayer* sender) { m_sender = sender; }
    const Core::String& GetText() const { return m_text; }
    void SetText(const Core::String& text) { m_text = text; }
    int32_t GetValue() const { return m_value; }
    void SetValue(int32_t value) { m_value = value; }
    const std::vector<uint8_t>& GetData() const { return m_data; }
    void SetData(const std::vector<uint8_t>& data) { m_data = data; }

private:
    uint32_t m_kind;
    OrvPlayer* m_player = nullptr;
    OrvPlayer* m_sender = nullptr;
    Core::String m_text;
    int32_t m_value = 0;
    std::vector<uint8_t> m_data;
};

} // namespace Orvane
