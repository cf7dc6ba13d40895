#pragma once
// Orvane::OrvPlayer: one player of a network session: its name, the identifier the host
// gave it (0 until known), whether it is this side's player and whether it is the host's,
// its address, and on the host the networked keyboard and mouse its input messages feed.
//
// The address is what the session binds the player to: on the host the peer address of
// the player's accepted connection (the client's UDP socket shares that address, so its
// datagrams carry it as their source); on a client the host player's is the host's TCP
// peer. Messages are accepted from a player only through that address.
#include <cstdint>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "network/Network_NetAddress.h"

namespace Input {
class Keyboard;
class Mouse;
} // namespace Input

namespace Orvane {

class OrvPlayer : public Core::Object {
    CORE_OBJECT_CLASS(OrvPlayer, "Orvane::OrvPlayer")

public:
    OrvPlayer(const Core::String& name, bool isLocal, bool isHost, const Network::NetAddress& address);
    ~OrvPlayer() override;

    int PushToScript(lua_State* state) override; // metatable "OrvPlayer"

    const Core::String& GetName() const { return m_name; }
    void SetName(const Core::String& name) { m_name = name; }
    uint32_t GetId() const { return m_id; }
    void SetId(uint32_t id) { m_id = id; }
    bool IsLocal() const { return m_isLocal; }
    bool IsHost() const { return m_isHost; }
    void SetHost(bool isHost) { m_isHost = isHost; }
    const Network::NetAddress& GetAddress() const { return m_address; }
    void SetAddress(const Network::NetAddress& address) { m_address = address; }
    // On a client: the full object state was applied (object creation and sync accepted).
    bool IsReady() const { return m_ready; }
    void SetReady(bool ready) { m_ready = ready; }
    double GetPingTime() const { return m_pingTime; }
    void SetPingTime(double ms) { m_pingTime = ms; }

    // The game's own devices for the local host player; else the networked ones (null
    // until the host gives the player a pair).
    Input::Keyboard* GetKeyboard() const;
    Input::Mouse* GetMouse() const;
    Input::Keyboard* GetNetworkKeyboard() const { return m_keyboard.Get(); }
    Input::Mouse* GetNetworkMouse() const { return m_mouse.Get(); }
    // A fresh networked keyboard and mouse (the host does this when it adds the player).
    void CreateNetworkDevices();

private:
    Core::RefPtr<Input::Keyboard> m_keyboard;
    Core::RefPtr<Input::Mouse> m_mouse;
    Core::String m_name;
    uint32_t m_id = 0;
    bool m_isLocal = false;
    bool m_isHost = false;
    Network::NetAddress m_address;
    bool m_ready = false;
    double m_pingTime = 0.0;
};

} // namespace Orvane
