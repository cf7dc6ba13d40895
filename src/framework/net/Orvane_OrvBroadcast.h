#pragma once
// Orvane::OrvBroadcast: one session a host announces on the local network, as a searching
// client heard it: the session's name, its network identifier (the game lists only sessions
// whose identifier equals its own), the host's listener address, the player counts, whether
// a password is asked, and how long ago it was last heard.
//
//   Orvane::OrvBroadcast session;
//   if (Orvane::OrvBroadcast::Parse(payload, size, session))   // an announcement datagram
//       join(session.GetAddress());
//
// The announcement itself (BuildAnnouncement / Parse) is the NetWire layout; a payload that is
// short, whose name does not fit, or whose identifier lacks its NUL is refused.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Core_String.h"
#include "network/Network_NetAddress.h"

struct lua_State;

namespace Orvane {

class OrvBroadcast {
public:
    OrvBroadcast() = default;
    OrvBroadcast(const Core::String& name, const Core::String& networkId, const Network::NetAddress& address,
                 std::int32_t maxPlayers, std::int32_t playerCount, bool passwordProtected);

    // The session name (the host's transport session name).
    const Core::String& GetName() const { return m_name; }
    void SetName(const Core::String& name) { m_name = name; }
    const Core::String& GetNetworkId() const { return m_networkId; }
    void SetNetworkId(const Core::String& networkId) { m_networkId = networkId; }
    const Network::NetAddress& GetAddress() const { return m_address; }
    void SetAddress(const Network::NetAddress& address) { m_address = address; }
    std::int32_t GetMaxPlayers() const { return m_maxPlayers; }
    void SetMaxPlayers(std::int32_t maxPlayers) { m_maxPlayers = maxPlayers; }
    std::int32_t GetPlayerCount() const { return m_playerCount; }
    void SetPlayerCount(std::int32_t playerCount) { m_playerCount = playerCount; }
    bool IsPasswordProtected() const { return m_passwordProtected; }
    void SetPasswordProtected(bool passwordProtected) { m_passwordProtected = passwordProtected; }

    // Pushes a userdata holding its own copy of the record (metatable "OrvBroadcast"),
    // freed with the userdata.
    int PushToScript(lua_State* state) const;
    // Seconds since the session was last heard.
    float GetAge() const { return m_age; }
    void SetAge(float age) { m_age = age; }
    void AddAge(float dt) { m_age += dt; }
    void ResetAge() { m_age = 0.0f; }

    // Reads an announcement payload (the bytes after the frame header); false, and `out`
    // unchanged, when it is malformed. The age of the result is 0.
    static bool Parse(const std::uint8_t* payload, std::size_t size, OrvBroadcast& out);
    // The announcement payload of a hosting session: 31 + name length + identifier length
    // bytes; `out` is replaced.
    static void BuildAnnouncement(const Network::NetAddress& listener, std::int32_t maxPlayers,
                                  std::int32_t playerCount, bool passwordProtected, const Core::String& name,
                                  const Core::String& networkId, std::vector<std::uint8_t>& out);

private:
    Core::String m_name;
    Core::String m_networkId;
    Network::NetAddress m_address;
    std::int32_t m_maxPlayers = 0;
    std::int32_t m_playerCount = 0;
    float m_age = 0.0f;
    bool m_passwordProtected = false;
};

} // namespace Orvane
