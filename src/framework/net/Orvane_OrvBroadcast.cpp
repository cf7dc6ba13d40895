/*
 * Converts between an OrvBroadcast and NetWire's announcement record in both directions. Parse
 * decodes a payload into a record and builds a session from it. BuildAnnouncement fills a record
 * from a host's values and encodes it. The byte layout is NetWire's alone.
 */
#include "framework/net/Orvane_OrvBroadcast.h"

#include "framework/net/Orvane_NetWire.h"

namespace Orvane {

OrvBroadcast::OrvBroadcast(const Core::String& name, const Core::String& networkId, const Network::NetAddress& address,
                           std::int32_t maxPlayers, std::int32_t playerCount, bool passwordProtected)
    : m_name(name), m_networkId(networkId), m_address(address), m_maxPlayers(maxPlayers), m_playerCount(playerCount),
      m_passwordProtected(passwordProtected)
{
}

bool OrvBroadcast::Parse(const std::uint8_t* payload, std::size_t size, OrvBroadcast& out)
{
    NetWire::AnnouncementRecord record;
    if (!NetWire::DecodeAnnouncement(payload, size, record)) {
        return false;
    }
    // The session is built fresh, so its age is 0. `out` is assigned only after decoding succeeds,
    // so a refused payload leaves it untouched.
    out = OrvBroadcast(record.sessionName, record.networkId, record.address, record.maxPlayers, record.playerCount,
                       record.passwordProtected);
    return true;
}

void OrvBroadcast::BuildAnnouncement(const Network::NetAddress& listener, std::int32_t maxPlayers,
                                     std::int32_t playerCount, bool passwordProtected, const Core::String& name,
                                     const Core::String& networkId, std::vector<std::uint8_t>& out)
{
    NetWire::AnnouncementRecord record;
    record.address = listener;
    record.maxPlayers = maxPlayers;
    record.playerCount = playerCount;
    record.passwordProtected = passwordProtected;
    record.sessionName = name;
    record.networkId = networkId;
    NetWire::EncodeAnnouncement(record, out);
}

} // namespace Orvane
