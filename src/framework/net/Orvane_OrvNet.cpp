/*
 * Runs the game's side of a network session over a transport session: a host listens on a stream
 * socket plus a datagram socket, a client connects to the host and binds a datagram socket to the
 * same local address, and transport callbacks route received data to HandleHostMessage or
 * HandleClientMessage. Players live in All_Players, other groups in m_groups with an identifier
 * index, and networked objects in NetObjects reached through ObjectsPeer. An instance acts only
 * while the context's currentNetwork names it: Start sets that, HostSession or JoinSession opens
 * the session, SyncUpdate drives it each frame, and CloseSession ends it.
 */
#include "framework/net/Orvane_OrvNet.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/Core_Runtime.h"
#include "framework/Orvane_Game.h"
#include "framework/Orvane_GameContext.h"
#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_Level.h"
#include "framework/net/Orvane_NetMessage.h"
#include "framework/net/Orvane_NetObjects.h"
#include "framework/net/Orvane_NetWire.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "network/Network_NetSocket.h"
#include "network/Network_Session.h"

namespace Orvane {

namespace {

// Socket ids of the framework (2 and 1 are the transport's listener and announcement
// listener, 4 its host datagram socket).
constexpr int kListenerSocket = Network::Orv_Session::kHostSocket;
constexpr int kAnnouncementListener = Network::Orv_Session::kAnnouncementListener;
constexpr int kHostUdpSocket = Network::Orv_Session::kHostDatagramSocket;
// The event handlers tell sockets apart only by these ids, so each id names exactly one role in
// Send, CloseSocket and an event's socketId.
constexpr int kClientTcpSocket = 3;
constexpr int kClientUdpSocket = 5;

// All_Players travels as group 1 whatever its local identifier.
constexpr int32_t kAllPlayersWireId = 1;

// Kinds that travel only on a player's connection: a datagram claiming one of these is
// dropped, so a forged source address cannot join, leave, change groups or objects.
bool IsConnectionOnly(int32_t kind)
{
    switch (kind) {
    case NetWire::JoinRequest:
    case NetWire::JoinAnswer:
    case NetWire::PlayerAdded:
    case NetWire::PlayerRemoved:
    case NetWire::GroupCreation:
    case NetWire::GroupRemoval:
    case NetWire::ObjectCreation:
    case NetWire::ObjectRemoval:
    case NetWire::AllObjects:
    case NetWire::LevelChanged:
        return true;
    default:
        return false;
    }
}

NetWire::PlayerRecord RecordOf(const OrvPlayer& player)
{
    NetWire::PlayerRecord record;
    record.id = player.GetId();
    record.isHost = player.IsHost();
    record.address = player.GetAddress();
    record.name = player.GetName();
    return record;
}

std::uint64_t AddressKey(const Network::NetAddress& address)
{
    // The address fills the high bits and the port the low 16, e.g. address value 1 with port 80
    // gives (1 << 16) | 80 = 65616, so two connections from one machine get different keys.
    return (static_cast<std::uint64_t>(address.GetAddress()) << 16) | static_cast<std::uint64_t>(address.GetPort());
}

// The message holds one reference while the callback runs.
bool RaiseHeld(NetworkEventCallback callback, NetMessage* message)
{
    // Passes the callback's verdict back unchanged; HandleJoinRequest treats false as the game
    // refusing the join.
    Core::RefPtr<NetMessage> held(message);
    return callback(message);
}

} // namespace

// What the object flows see of the session.
class OrvNet::ObjectsPeer : public NetObjectsPeer {
public:
    explicit ObjectsPeer(OrvNet& net) : m_net(net) { }
    bool HasLocalPlayer() const override { return m_net.m_localPlayer.Get() != nullptr; }
    int32_t GetLocalPlayerId() const override { return static_cast<int32_t>(m_net.GetLocalPlayerId()); }
    // False when there is no local player, so ready state is only ever read from a live one.
    bool IsLocalPlayerReady() const override { return m_net.m_localPlayer && m_net.m_localPlayer->IsReady(); }
    void SetLocalPlayerReady() override
    {
        if (m_net.m_localPlayer)
            m_net.m_localPlayer->SetReady(true);
    }
    bool IsServer() const override { return m_net.m_isHost; }
    bool IsHosting() const override { return m_net.m_hosting; }
    bool IsJoined() const override { return m_net.m_joined; }
    bool SendToAll(uint32_t kind, const void* data, uint32_t size, bool reliable) override
    {
        // A null group makes Send use All_Players on the host; on a client Send always goes to the
        // host.
        return m_net.Send(kind, data, size, nullptr, reliable);
    }
    bool SendToPlayer(uint32_t kind, const void* data, uint32_t size, int32_t playerId, bool reliable) override
    {
        // A client can only reach the host, so the player identifier is ignored there.
        if (!m_net.m_isHost)
            return m_net.SendToPlayer(kind, data, size, nullptr, reliable);
        // On the host an unknown identifier sends nothing and returns false.
        OrvPlayer* player = m_net.FindPlayerById(static_cast<uint32_t>(playerId));
        return player != nullptr && m_net.SendToPlayer(kind, data, size, player, reliable);
    }

private:
    OrvNet& m_net;
};

// ---------------------------------------------------------------------------------------
// Construction

OrvNet::OrvNet()
    : m_context(CurrentContextRef()), m_objectsPeer(new ObjectsPeer(*this)), m_objects(new NetObjects(*m_objectsPeer))
{
    m_manager.Init();
    // Made before any session and kept for the object's whole life; ResetGroups puts it back after
    // each clear. Its local identifier comes from the group counter, which is why the wire uses
    // kAllPlayersWireId instead.
    m_allPlayers = Core::RefPtr<OrvGroup>(new ("Orvane_OrvNet", __LINE__) OrvGroup("All_Players", nullptr));
    AddGroupToList(m_allPlayers);
}

OrvNet::~OrvNet()
{
    // Clears the context's pointer only when it still names this instance, so a different current
    // network is left alone.
    if (m_context->currentNetwork == this)
        m_context->currentNetwork = nullptr;
    // Cleared before the sessions are removed, so closing events raised during removal no longer
    // match m_session in the static callbacks.
    m_session = nullptr;
    m_manager.RemoveAllSessions();
    m_objects->Clear();
    m_groupsById.clear();
    m_groups.clear();
    m_localPlayer.Release();
}

OrvNet* OrvNet::GetCurrentNetwork()
{
    return CurrentContext().currentNetwork;
}

bool OrvNet::IsNetworkGame() const
{
    // Detached mode counts without a transport session. Otherwise a host needs m_hosting and a
    // client needs m_joined, so a client still waiting for its join answer is not yet in a network
    // game.
    if (m_context->currentNetwork != this || (m_session == nullptr && !m_detached))
        return false;
    return m_isHost ? m_hosting : m_joined;
}

uint32_t OrvNet::GetLocalPlayerId() const
{
    return m_localPlayer ? m_localPlayer->GetId() : 0;
}

bool OrvNet::Raise(NetMessage* message)
{
    // Either branch takes over the message, so callers always pass a freshly made one and never
    // touch it afterwards; the result is false when nobody listens.
    if (m_callback == nullptr) {
        // Nobody listens: the event is dropped (and freed).
        Core::RefPtr<NetMessage> dropped(message);
        return false;
    }
    return RaiseHeld(m_callback, message);
}

// ---------------------------------------------------------------------------------------
// Sessions

bool OrvNet::Start(bool isHost, NetworkEventCallback callback, const Core::String& sessionName,
                   const Core::String& password, int32_t eventBudgetMs, int32_t eventIdleMs, int32_t sendsPerSecond,
                   uint16_t discoveryPort, uint16_t hostPort)
{
    // Only one OrvNet can be current per context: a Start made while any network is current fails
    // and changes nothing.
    if (m_context->currentNetwork != nullptr)
        return false;
    // Set before the session is created so that the transport callbacks, which find their instance
    // through currentNetwork, reach this one; every failure path below resets it.
    m_context->currentNetwork = this;
    if (!isHost) {
        // A client session carries no password; the password travels later in the join request.
        m_session = m_manager.CreateSession(sessionName.c_str(), "", false, &OrvNet::OnClientEvent, 0, false, 0, 0, 1);
        if (m_session == nullptr) {
            m_context->currentNetwork = nullptr;
            return false;
        }
        m_discoveryPort = discoveryPort;
        m_callback = callback;
        m_hostPort = hostPort;
        // A client listens for host announcements from the start; a failure here undoes both the
        // session and the current pointer.
        if (!m_session->OpenBroadcastListener(discoveryPort)) {
            m_manager.RemoveSession(m_session);
            m_session = nullptr;
            m_context->currentNetwork = nullptr;
            return false;
        }
        m_eventBudgetMs = eventBudgetMs;
        m_isHost = false;
        m_eventIdleMs = eventIdleMs;
    } else {
        // Password protection is on exactly when the password string is non-empty.
        m_session = m_manager.CreateSession(sessionName.c_str(), password.c_str(), !password.empty(),
                                            &OrvNet::OnHostEvent, 0, false, 0, 0, 1);
        if (m_session == nullptr) {
            m_context->currentNetwork = nullptr;
            return false;
        }
        m_callback = callback;
        m_eventIdleMs = eventIdleMs;
        m_isHost = true;
        m_discoveryPort = discoveryPort;
        m_hostPort = hostPort;
        m_eventBudgetMs = eventBudgetMs;
    }
    // A rate of zero would divide by zero below, so it is raised to 1; e.g. 20 sends per second
    // gives an interval of 0.05 s.
    if (sendsPerSecond == 0)
        sendsPerSecond = 1;
    m_sendsPerSecond = sendsPerSecond;
    // Start opens no sockets for a host; HostSession does that.
    m_sendInterval = 1.0f / static_cast<float>(static_cast<uint32_t>(sendsPerSecond));
    m_sendTimer = 0.0f;
    return true;
}

bool OrvNet::StartDetached(bool isHost, NetworkEventCallback callback, const Core::String& localName,
                           const Network::NetAddress& localAddress, uint32_t localId)
{
    // Same one-current-network rule as Start.
    if (m_context->currentNetwork != nullptr)
        return false;
    m_context->currentNetwork = this;
    // No transport session is made, so m_session stays null and every transport send fails, while
    // IsNetworkGame still reports true through m_detached.
    m_detached = true;
    m_callback = callback;
    m_isHost = isHost;
    m_hosting = isHost;
    // Hosting or joined is set at once, as if HostSession or JoinSession had succeeded.
    m_joined = !isHost;
    // A client learns its host's address from the host player it is given.
    m_hostAddress = isHost ? localAddress : Network::NetAddress();
    // A detached session has a fixed cap of 64 players.
    m_maxPlayers = 64;
    m_localPlayer =
        Core::RefPtr<OrvPlayer>(new ("Orvane_OrvNet", __LINE__) OrvPlayer(localName, true, isHost, localAddress));
    // The caller supplies the identifier, and the context's player counter is not advanced.
    m_localPlayer->SetId(localId);
    // On a detached host the player also gets its network devices. The PlayerAdded record reaches
    // no one, because the player is not yet in All_Players and no session exists.
    AddSessionPlayer(m_localPlayer.Get());
    return true;
}

bool OrvNet::HostSession(const Core::String& playerName, int32_t maxPlayers, int32_t announcementAddressKind,
                         float announcementPeriod)
{
    // Needs a prior Start(true, …), and refuses a second call while hosting.
    if (m_context->currentNetwork != this || m_session == nullptr || !m_isHost || m_hosting)
        return false;
    // Listens on the session's local address text at the host port given to Start.
    const Network::NetAddress listen(m_session->GetLocalAddressText().c_str(), m_hostPort);
    // Until it joins, a connection gets no more of the game's time than its join requests
    // need, whatever it sends, and keeps its place only while it is asking.
    Network::Orv_Session::PeerLimits limits = m_session->GetPeerLimits();
    limits.maxQueuedEventsUntrusted = static_cast<std::size_t>(kJoinRequestsPerConnection);
    limits.untrustedIdleMs = kStrangerIdleMs;
    limits.maxUntrustedPerAddress = kStrangersPerAddress;
    limits.untrustedGiveWay = true;
    limits.untrustedGraceMs = kStrangerGraceMs;
    m_session->SetPeerLimits(limits);
    // The backlog is whichever of maxPlayers and kListenBacklog is larger, so a small player cap
    // still gets the full backlog.
    if (!m_session->StartHosting(listen, std::max(maxPlayers, kListenBacklog)))
        return false;
    m_maxPlayers = maxPlayers;
    // m_hostAddress becomes the listener's bound address. The datagram socket opens on that same
    // address, so clients send both connection and datagram traffic to one host address.
    m_session->GetLocalAddress(kListenerSocket, m_hostAddress);
    if (m_session->OpenSocket(kHostUdpSocket, Network::NetSocket::kDatagram, m_hostAddress,
                              Network::NetSocket::kWatched, Network::NetSocket::kNonBlocking) == nullptr) {
        // Each failure undoes only what this call started; Start's session and the current pointer
        // stay, so HostSession can be tried again.
        m_session->StopHosting(true);
        return false;
    }
    m_announcementAddressKind = announcementAddressKind;
    m_announcementPeriod = announcementPeriod;
    std::vector<uint8_t> payload;
    // The first announcement counts one player, the host itself; RefreshAnnouncement rebuilds it
    // with the real count each host frame.
    OrvBroadcast::BuildAnnouncement(m_hostAddress, maxPlayers, 1, m_session->IsPasswordProtected(),
                                    m_session->GetName(), m_networkId, payload);
    // The period is given in seconds and passed in milliseconds, e.g. 1.5 becomes 1500.
    if (!m_session->StartBroadcast(m_discoveryPort, announcementAddressKind,
                                   static_cast<int>(announcementPeriod * 1000.0f), 0, payload.data(),
                                   static_cast<int>(payload.size()), 0)) {
        m_session->StopHosting(true);
        m_session->CloseSocket(kHostUdpSocket, false);
        return false;
    }
    if (m_callback != nullptr) {
        // Raised before m_hosting and the local player are set, so the game's handler sees a
        // hosted session that has no players yet.
        Raise(new ("Orvane_OrvNet", __LINE__) NetSessionMessage(NetMessage::SessionHosted, m_hostAddress));
        if (m_context->currentNetwork != this)
            return false; // the game ended the session from its event
    }
    m_hosting = true;
    m_localPlayer =
        Core::RefPtr<OrvPlayer>(new ("Orvane_OrvNet", __LINE__) OrvPlayer(playerName, true, true, m_hostAddress));
    // Draws from the same context counter that HandleJoinRequest uses for joiners, so identifiers
    // do not repeat within one context.
    m_localPlayer->SetId(static_cast<uint32_t>(++m_context->playerCounter));
    AddSessionPlayer(m_localPlayer.Get());
    // Tested again because the PlayerAdded event raised in AddSessionPlayer runs game code that
    // may have released the local player.
    if (m_localPlayer)
        m_hostAddress = m_localPlayer->GetAddress();
    return true;
}

bool OrvNet::JoinSession(const Core::String& playerName, const Network::NetAddress& hostAddress,
                         const Core::String& password)
{
    // Needs a prior Start(false, …); a host or an already joined client is refused.
    if (m_context->currentNetwork != this || m_session == nullptr || m_isHost || m_joined)
        return false;
    // Opened with zero mode flags, unlike the watched, non-blocking datagram socket below;
    // SetSocketMode makes it watched only after the join succeeds.
    Network::NetSocket* tcp =
        m_session->OpenSocket(kClientTcpSocket, Network::NetSocket::kStream, Network::NetAddress(), 0, 0);
    if (tcp == nullptr)
        return false;
    // A blocking connect to a machine that does not answer would hold the frame for the
    // system's whole retry time; the send time-out bounds it.
    timeval limit {};
    // Milliseconds are split into seconds and microseconds, e.g. 2500 ms gives tv_sec 2 and
    // tv_usec 500000.
    limit.tv_sec = kJoinTimeoutMs / 1000;
    limit.tv_usec = (kJoinTimeoutMs % 1000) * 1000;
    if (tcp->HasHandle())
        setsockopt(tcp->handle, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    const bool connected = m_session->Connect(kClientTcpSocket, hostAddress);
    if (tcp->HasHandle()) {
        // A zeroed timeval removes the send time-out again for the rest of the connection's life.
        const timeval none {};
        setsockopt(tcp->handle, SOL_SOCKET, SO_SNDTIMEO, &none, sizeof(none));
    }
    if (!connected) {
        m_session->CloseSocket(kClientTcpSocket, false);
        return false;
    }
    Network::NetAddress local;
    // The datagram socket binds to the connection's own local address, so the host's
    // FindPlayerByAddress maps this client's datagrams to the same player as its connection.
    m_session->GetLocalAddress(kClientTcpSocket, local);
    if (m_session->OpenSocket(kClientUdpSocket, Network::NetSocket::kDatagram, local, Network::NetSocket::kWatched,
                              Network::NetSocket::kNonBlocking) == nullptr) {
        m_session->CloseSocket(kClientTcpSocket, false);
        return false;
    }
    m_hostAddress = hostAddress;
    // The local player starts with identifier 0 and the connection's local address; the host's
    // answer replaces the identifier.
    m_localPlayer = Core::RefPtr<OrvPlayer>(new ("Orvane_OrvNet", __LINE__) OrvPlayer(playerName, true, false, local));
    m_localPlayer->SetId(0);
    AddSessionPlayer(m_localPlayer.Get());

    // Removes the player by its current identifier, which is 0 before an answer and the assigned
    // one after, so it matches the same object either way.
    const auto giveUp = [this]() {
        m_joinPending = false;
        if (m_localPlayer)
            m_allPlayers->RemovePlayer(m_localPlayer->GetId());
        m_localPlayer.Release();
        m_session->CloseSocket(kClientTcpSocket, false);
        m_session->CloseSocket(kClientUdpSocket, false);
    };
    // The host builds the new player from the connection's peer address and takes only the name
    // from this record.
    NetWire::JoinRequestMessage request;
    request.password = password;
    request.player = RecordOf(*m_localPlayer);
    std::vector<uint8_t> bytes;
    NetWire::EncodeJoinRequest(request, bytes);
    if (!m_session->Send(kClientTcpSocket, NetWire::JoinRequest, bytes.data(), static_cast<int>(bytes.size()),
                         hostAddress, nullptr)) {
        giveUp();
        return false;
    }
    // Lets HandleJoinAnswer accept exactly one answer, and only while this wait lasts.
    m_joinPending = true;
    // Kept in a local variable because a game callback may clear m_session through CloseSession
    // during delivery.
    Network::Orv_Session* session = m_session;
    Network::NetEventList events;
    // Waits up to kJoinTimeoutMs for the connection's events and delivers them at once, so the
    // answer is handled inside this call and not in a later frame.
    session->Receive(kClientTcpSocket, events, kJoinTimeoutMs);
    // While m_inEvents is set, a CloseSession called from a callback parks the session in
    // m_sessionToRemove instead of removing it under DeliverEvents.
    m_inEvents = true;
    session->DeliverEvents(events);
    m_inEvents = false;
    session->ClearEventList(events);
    m_joinPending = false;
    if (m_sessionToRemove != nullptr) {
        // The game ended the session while the answer was delivered.
        m_manager.RemoveSession(m_sessionToRemove);
        m_sessionToRemove = nullptr;
        return false;
    }
    // No answer in time, a refusal (any negative answer), or a local player released during
    // delivery all end the attempt in the same way.
    if (!m_joined || !m_localPlayer) {
        giveUp();
        return false;
    }
    m_session->SetSocketMode(kClientTcpSocket, Network::NetSocket::kWatched);
    // The local player's identifier changed from 0 to the answer after insertion, so the
    // identifier order has to be restored.
    m_allPlayers->SortMembers();
    m_hostAddress = hostAddress;
    if (m_callback != nullptr) {
        Raise(new ("Orvane_OrvNet", __LINE__) NetSessionMessage(NetMessage::SessionJoined, m_hostAddress));
        if (m_context->currentNetwork != this)
            return false; // the game ended the session from its event
    }
    // A client that joins a running level asks for the full state at once.
    m_objects->RequestFullState();
    return true;
}

void OrvNet::ResetSessionState()
{
    m_hosting = false;
    m_joined = false;
    m_joinPending = false;
    m_detached = false;
    m_isHost = false;
    // All_Players is emptied but kept; ResetGroups drops every other group and relists All_Players
    // as the only entry.
    m_allPlayers->Clear();
    ResetGroups();
    m_localPlayer.Release();
    m_pings.clear();
    m_announced.Clear();
    m_strangers.clear();
    m_reportedSlow.clear();
}

bool OrvNet::CloseSession()
{
    if (m_context->currentNetwork != this)
        return false;
    m_objects->Clear();
    // The transport's closing events must not reach this layer any more.
    Network::Orv_Session* session = m_session;
    m_session = nullptr;
    m_context->currentNetwork = nullptr;
    if (session != nullptr) {
        // During event delivery the transport session is still on the call stack, so it is parked
        // and removed by ProcessTransportEvents or JoinSession once delivery returns.
        if (m_inEvents)
            m_sessionToRemove = session;
        else
            m_manager.RemoveSession(session);
    }
    // Returns true even when there was no transport session, as in detached mode.
    ResetSessionState();
    return true;
}

void OrvNet::ProcessTransportEvents()
{
    if (m_session == nullptr)
        return;
    m_inEvents = true;
    // The budget and idle times come from Start; events handled here reach OnHostEvent or
    // OnClientEvent.
    m_session->ProcessEvents(m_eventBudgetMs, m_eventIdleMs, nullptr, nullptr);
    m_inEvents = false;
    // A session the game closed from one of its callbacks is removed only now, after the transport
    // has returned.
    if (m_sessionToRemove != nullptr) {
        m_manager.RemoveSession(m_sessionToRemove);
        m_sessionToRemove = nullptr;
    }
}

bool OrvNet::RestartSessionDiscovery()
{
    if (m_context->currentNetwork != this || m_session == nullptr || m_isHost)
        return false;
    // Reopens the announcement listener that HandleJoinAnswer closes after a successful join.
    return m_session->OpenBroadcastListener(m_discoveryPort);
}

// ---------------------------------------------------------------------------------------
// Players and groups

bool OrvNet::AddSessionPlayer(OrvPlayer* player)
{
    // Every player enters through here: local players from HostSession, JoinSession and
    // StartDetached, joiners on the host, and PlayerAdded records on a client.
    if (m_context->currentNetwork != this || player == nullptr)
        return false;
    // Held for the whole call, because the game event raised below may drop other references to
    // the player.
    Core::RefPtr<OrvPlayer> held(player);
    if (m_hosting) {
        // On the host each player, the local one included, gets network devices. The record goes
        // to the players already listed, and the newcomer is not yet among them, so it never
        // receives its own record.
        player->CreateNetworkDevices();
        SendPlayerRecord(NetWire::PlayerAdded, player, nullptr);
    } else if (player->IsHost()) {
        // The host player is where the connection goes, whatever its record says; its
        // datagrams come from there too.
        Network::NetAddress peer;
        if (m_session != nullptr && m_session->GetPeerAddress(kClientTcpSocket, peer))
            player->SetAddress(peer);
        m_hostAddress = player->GetAddress();
    }
    // AddPlayer refuses an identifier already in the session, and no PlayerAdded event is raised
    // then.
    if (!m_allPlayers->AddPlayer(player))
        return false;
    if (m_callback != nullptr)
        Raise(new ("Orvane_OrvNet", __LINE__) NetPlayerMessage(NetMessage::PlayerAdded, player));
    return true;
}

bool OrvNet::RemoveSessionPlayer(OrvPlayer* player)
{
    if (m_context->currentNetwork != this || player == nullptr)
        return false;
    Core::RefPtr<OrvPlayer> held(player);
    // The game hears of the removal before any group or session state changes, so its handler
    // still sees the player where it was.
    if (m_callback != nullptr)
        Raise(new ("Orvane_OrvNet", __LINE__) NetPlayerMessage(NetMessage::PlayerRemoved, player));
    // Out of every group too: a group that kept the player would still list it and send to
    // its closed connection.
    for (const Core::RefPtr<OrvGroup>& group : m_groups)
        group->RemovePlayer(player->GetId());
    // The groups he made go with him: nobody else may remove them, and the next player to
    // take his identifier must not find them.
    std::vector<OrvGroup*> owned;
    // Owned groups are gathered first because RemoveGroup erases from m_groups, which this loop
    // walks. Ownership is judged by identifier.
    for (const Core::RefPtr<OrvGroup>& group : m_groups) {
        if (group->GetOwner() != nullptr && group->GetOwner()->GetId() == player->GetId() && group != m_allPlayers)
            owned.push_back(group.Get());
    }
    for (OrvGroup* group : owned)
        RemoveGroup(group);
    // Forgotten so that a later player given this identifier is reported afresh.
    m_reportedSlow.erase(player->GetId());
    // The loop above already took the player out of All_Players, so the record goes only to the
    // players who remain.
    if (m_hosting)
        SendPlayerRecord(NetWire::PlayerRemoved, player, nullptr);
    // On a client, losing either the local player or the host player ends the session. On the
    // host, the host player is the local one, and removing it ends hosting below.
    if (player->IsLocal()) {
        if (m_joined)
            EndClientSession();
        m_localPlayer.Release();
    }
    if (player->IsHost()) {
        if (m_joined)
            EndClientSession();
        if (m_hosting)
            EndHosting();
    }
    return true;
}

void OrvNet::EndClientSession()
{
    // Cleared first so that Send and the message handlers stop using the connection that is
    // closing.
    m_joined = false;
    if (m_session != nullptr) {
        m_session->CloseSocket(kClientTcpSocket, false);
        m_session->CloseSocket(kClientUdpSocket, false);
    }
    if (m_callback != nullptr)
        Raise(new ("Orvane_OrvNet", __LINE__) NetSessionMessage(NetMessage::SessionClosed, m_hostAddress));
    // Players and extra groups go, but m_session stays, so the instance remains current and can
    // join again or restart discovery.
    m_allPlayers->Clear();
    ResetGroups();
    m_localPlayer.Release();
}

void OrvNet::EndHosting()
{
    m_hosting = false;
    if (m_session != nullptr) {
        m_session->CloseSocket(kListenerSocket, false);
        m_session->CloseSocket(kHostUdpSocket, false);
    }
    if (m_callback != nullptr)
        Raise(new ("Orvane_OrvNet", __LINE__) NetSessionMessage(NetMessage::SessionClosed, m_hostAddress));
    m_allPlayers->Clear();
    m_localPlayer.Release();
    // The transport session itself stays, and m_isHost stays set, so HostSession can be called
    // again.
    if (m_session != nullptr)
        m_session->StopHosting(false);
}

OrvPlayer* OrvNet::FindPlayerById(uint32_t id) const
{
    return m_allPlayers->FindPlayerById(id);
}

OrvPlayer* OrvNet::FindPlayerByName(const Core::String& name) const
{
    return m_allPlayers->FindPlayerByName(name);
}

OrvGroup* OrvNet::FindGroupById(int32_t id, const OrvPlayer* owner) const
{
    // Without an owner, the look-up is scoped to the local player, which shows ownerless groups
    // and the local player's own groups.
    if (owner == nullptr)
        owner = m_localPlayer.Get();
    // The index narrows the scan to groups sharing this identifier. There can be several, since
    // each client numbers its own groups, and MatchesOwner picks the caller's one or an ownerless
    // one.
    const auto found = m_groupsById.find(id);
    if (found == m_groupsById.end())
        return nullptr;
    for (OrvGroup* group : found->second) {
        if (group->GetId() == id && group->MatchesOwner(owner))
            return group;
    }
    return nullptr;
}

OrvGroup* OrvNet::FindGroupByName(const Core::String& name, const OrvPlayer* owner) const
{
    if (owner == nullptr)
        owner = m_localPlayer.Get();
    for (const Core::RefPtr<OrvGroup>& group : m_groups) {
        if (group->GetName() == name && group->MatchesOwner(owner))
            return group.Get();
    }
    return nullptr;
}

std::vector<Core::RefPtr<OrvPlayer>> OrvNet::GetSessionPlayers() const
{
    return m_allPlayers->GetPlayers();
}

bool OrvNet::CreateGroup(OrvGroup* group)
{
    // All_Players cannot be created again, and a group needs a local player to belong to.
    if (m_context->currentNetwork != this || !m_localPlayer || group == nullptr || group == m_allPlayers.Get())
        return false;
    Core::RefPtr<OrvGroup> held(group);
    // The same group object cannot be listed twice, but another group with the same identifier is
    // allowed.
    const auto sameId = m_groupsById.find(group->GetId());
    if (sameId != m_groupsById.end() &&
        std::find(sameId->second.begin(), sameId->second.end(), group) != sameId->second.end())
        return false;
    // Every group costs the host a list entry and a scan of its members at each text to it:
    // a player makes only so many, with short names.
    if (group->GetName().size() > kMaxGroupNameBytes)
        return false;
    // On the host the group is only listed locally, and clients are not told of it.
    if (m_isHost) {
        if (!m_hosting)
            return false;
        // Ownerless host groups have no cap; owned ones, such as the copies HandleHostMessage
        // makes for clients, are capped per owner.
        if (group->GetOwner() != nullptr && CountGroupsOwnedBy(group->GetOwner()->GetId()) >= kMaxGroupsPerPlayer)
            return false;
        AddGroupToList(held);
        return true;
    }
    if (!m_joined)
        return false;
    // On a client every created group is owned by the local player, whatever owner it was made
    // with.
    group->SetOwner(m_localPlayer.Get());
    // Empty groups are refused, as are groups beyond the per-player cap.
    if (group->GetSize() == 0 || CountGroupsOwnedBy(m_localPlayer->GetId()) >= kMaxGroupsPerPlayer)
        return false;
    NetWire::GroupCreationMessage message;
    message.sender = static_cast<int32_t>(m_localPlayer->GetId());
    // The locally drawn identifier travels unchanged; the host keeps it and scopes it by this
    // client as owner.
    message.group = group->GetId();
    message.name = group->GetName();
    for (const Core::RefPtr<OrvPlayer>& member : group->Members())
        message.members.push_back(member->GetId());
    std::vector<uint8_t> bytes;
    NetWire::EncodeGroupCreation(message, bytes);
    // The group is listed locally only after the request was handed to the transport; a failed
    // send leaves nothing listed.
    if (!Send(NetWire::GroupCreation, bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr, true))
        return false;
    AddGroupToList(held);
    return true;
}

void OrvNet::AddGroupToList(const Core::RefPtr<OrvGroup>& group)
{
    // The two containers must stay in step: m_groups holds the reference, while m_groupsById keeps
    // raw pointers under the identifier the group had when it was listed.
    m_groups.push_back(group);
    m_groupsById[group->GetId()].push_back(group.Get());
}

void OrvNet::ResetGroups()
{
    m_groups.clear();
    m_groupsById.clear();
    AddGroupToList(m_allPlayers);
}

std::size_t OrvNet::CountGroupsOwnedBy(uint32_t ownerId) const
{
    // The list is short: every owner's groups are capped and All_Players has none.
    std::size_t count = 0;
    for (const Core::RefPtr<OrvGroup>& group : m_groups) {
        // Owners are compared by identifier, not by object.
        if (group->GetOwner() != nullptr && group->GetOwner()->GetId() == ownerId)
            ++count;
    }
    return count;
}

void OrvNet::RemoveGroup(OrvGroup* group)
{
    // Held until both lists let it go.
    Core::RefPtr<OrvGroup> held(group);
    const auto sameId = m_groupsById.find(group->GetId());
    if (sameId != m_groupsById.end()) {
        std::vector<OrvGroup*>& bucket = sameId->second;
        // Only this object leaves the bucket, so other groups sharing the identifier stay. An
        // emptied bucket is dropped so the map keeps no dead keys.
        bucket.erase(std::remove(bucket.begin(), bucket.end(), group), bucket.end());
        if (bucket.empty())
            m_groupsById.erase(sameId);
    }
    // The raw pointer has already left the index before the owning reference leaves m_groups; held
    // keeps the object alive across both steps.
    m_groups.erase(std::remove_if(m_groups.begin(), m_groups.end(),
                                  [group](const Core::RefPtr<OrvGroup>& g) { return g.Get() == group; }),
                   m_groups.end());
}

bool OrvNet::DestroyGroup(OrvGroup* group)
{
    // All_Players is every session's group: nobody removes it.
    if (m_context->currentNetwork != this || !m_localPlayer || group == nullptr || group == m_allPlayers.Get())
        return false;
    Core::RefPtr<OrvGroup> held(group);
    // The host removes the group locally without telling clients; a client first asks the host,
    // and drops its own copy only once the request was sent.
    if (m_isHost) {
        if (!m_hosting)
            return false;
        RemoveGroup(group);
        return true;
    }
    if (!m_joined)
        return false;
    NetWire::GroupRemovalMessage message;
    message.sender = static_cast<int32_t>(m_localPlayer->GetId());
    message.group = group->GetId();
    std::vector<uint8_t> bytes;
    NetWire::EncodeGroupRemoval(message, bytes);
    if (!Send(NetWire::GroupRemoval, bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr, true))
        return false;
    RemoveGroup(group);
    return true;
}

// ---------------------------------------------------------------------------------------
// Sending

bool OrvNet::Send(uint32_t kind, const void* data, uint32_t size, OrvGroup* group, bool reliable)
{
    if (m_context->currentNetwork != this)
        return false;
    if (m_isHost) {
        if (!m_hosting)
            return false;
        // A null group means All_Players.
        OrvGroup* to = group != nullptr ? group : m_allPlayers.Get();
        bool all = true;
        // Iterates a copy of the member list returned by GetPlayers.
        for (const Core::RefPtr<OrvPlayer>& member : to->GetPlayers()) {
            // The local player is skipped, so nothing is sent to oneself.
            if (member->IsLocal())
                continue;
            // Reliable data goes over each player's connection on the listener socket, and
            // unreliable data over the host datagram socket; both are addressed by the player's
            // stored address.
            const bool sent = m_session != nullptr &&
                m_session->Send(reliable ? kListenerSocket : kHostUdpSocket, static_cast<int>(kind), data,
                                static_cast<int>(size), member->GetAddress(), nullptr);
            // Every member is tried even after a failure. The result is true only if all sends
            // succeeded, and also true when the group has no remote members.
            all = all && sent;
        }
        return all;
    }
    // A client ignores the group and sends to the host, which relays group text and data in
    // HandleTextOrData.
    if (!m_joined || m_session == nullptr)
        return false;
    return m_session->Send(reliable ? kClientTcpSocket : kClientUdpSocket, static_cast<int>(kind), data,
                           static_cast<int>(size), m_hostAddress, nullptr);
}

bool OrvNet::SendToPlayer(uint32_t kind, const void* data, uint32_t size, OrvPlayer* player, bool reliable)
{
    if (m_context->currentNetwork != this || m_session == nullptr)
        return false;
    if (m_isHost) {
        if (!m_hosting || player == nullptr)
            return false;
        return m_session->Send(reliable ? kListenerSocket : kHostUdpSocket, static_cast<int>(kind), data,
                               static_cast<int>(size), player->GetAddress(), nullptr);
    }
    // A client always reaches the host, whichever player was named.
    if (!m_joined)
        return false;
    return m_session->Send(reliable ? kClientTcpSocket : kClientUdpSocket, static_cast<int>(kind), data,
                           static_cast<int>(size), m_hostAddress, nullptr);
}

bool OrvNet::SendPlayerRecord(uint32_t kind, OrvPlayer* player, OrvGroup* group)
{
    // Always reliable, because PlayerAdded and PlayerRemoved are connection-only kinds that
    // receivers drop when they arrive as datagrams.
    std::vector<uint8_t> bytes;
    NetWire::EncodePlayerMessage(RecordOf(*player), bytes);
    return Send(kind, bytes.data(), static_cast<uint32_t>(bytes.size()), group, true);
}

void OrvNet::SendPlayerList(OrvPlayer* player)
{
    std::vector<uint8_t> bytes;
    for (const Core::RefPtr<OrvPlayer>& member : m_allPlayers->GetPlayers()) {
        // One PlayerAdded message per current member, the host included, sent over the connection
        // to the joining player only.
        NetWire::EncodePlayerMessage(RecordOf(*member), bytes);
        SendToPlayer(NetWire::PlayerAdded, bytes.data(), static_cast<uint32_t>(bytes.size()), player, true);
    }
}

bool OrvNet::WriteText(int32_t groupWord, const Core::String& text)
{
    NetWire::TextMessageRecord record;
    // Reads the local player without a check; every caller tests m_localPlayer first. The encoded
    // record lands in m_sendBuffer, which the caller sends right after.
    record.sender = static_cast<int32_t>(m_localPlayer->GetId());
    record.group = groupWord;
    record.text = text;
    NetWire::EncodeText(record, m_sendBuffer);
    return true;
}

bool OrvNet::SendTextMessage(const Core::String& text, bool reliable, bool echo)
{
    if (m_context->currentNetwork != this || !m_localPlayer)
        return false;
    // All_Players goes on the wire as group 1, whatever its local identifier; the receiving host
    // maps 1 back to its own All_Players.
    WriteText(kAllPlayersWireId, text);
    if (!Send(NetWire::TextMessage, m_sendBuffer.data(), static_cast<uint32_t>(m_sendBuffer.size()), nullptr, reliable))
        return false;
    // The echo is raised only after a successful send, with the local player as sender.
    if (echo && m_callback != nullptr)
        Raise(new ("Orvane_OrvNet", __LINE__) NetTextMessage(text, m_localPlayer.Get()));
    return true;
}

bool OrvNet::SendTextMessageToGroup(const Core::String& text, OrvGroup* group, bool reliable, bool echo)
{
    if (m_context->currentNetwork != this || !m_localPlayer || group == nullptr)
        return false;
    WriteText(group == m_allPlayers.Get() ? kAllPlayersWireId : group->GetId(), text);
    if (!Send(NetWire::TextMessage, m_sendBuffer.data(), static_cast<uint32_t>(m_sendBuffer.size()), group, reliable))
        return false;
    if (echo && m_callback != nullptr)
        Raise(new ("Orvane_OrvNet", __LINE__) NetTextMessage(text, m_localPlayer.Get()));
    return true;
}

bool OrvNet::SendTextMessageToPlayer(const Core::String& text, OrvPlayer* player, bool reliable, bool echo)
{
    if (m_context->currentNetwork != this || !m_localPlayer || player == nullptr)
        return false;
    // For a direct text, the group word carries the recipient's player identifier.
    WriteText(static_cast<int32_t>(player->GetId()), text);
    if (!SendToPlayer(NetWire::TextMessage, m_sendBuffer.data(), static_cast<uint32_t>(m_sendBuffer.size()), player,
                      reliable))
        return false;
    if (echo && m_callback != nullptr)
        Raise(new ("Orvane_OrvNet", __LINE__) NetTextMessage(text, m_localPlayer.Get()));
    return true;
}

// ---------------------------------------------------------------------------------------
// Per frame

void OrvNet::Update(float)
{
    // On the host the local player's keyboard is left alone; on a client every player's keyboard
    // is reset each frame, its own included. The frame time is unused.
    for (const Core::RefPtr<OrvPlayer>& member : m_allPlayers->GetPlayers()) {
        Input::Keyboard* keyboard = member->GetKeyboard();
        if (keyboard == nullptr)
            continue;
        if (m_isHost && member->IsLocal())
            continue;
        keyboard->Reset();
    }
}

void OrvNet::AgeAnnouncedSessions(float dt)
{
    m_announced.Age(dt);
}

void OrvNet::MergeAnnouncedSession(const OrvBroadcast& session)
{
    m_announced.Merge(session);
}

void OrvNet::SendPings()
{
    // The previous round's send times are dropped even when no new pings go out. Because
    // SyncUpdate calls this every host frame, an answer is matched only if it arrives before the
    // next frame's call.
    m_pings.clear();
    if (!m_localPlayer || !m_isHost || !m_hosting || m_session == nullptr)
        return;
    std::vector<uint8_t> bytes;
    NetWire::EncodePlayerId(static_cast<int32_t>(m_localPlayer->GetId()), bytes);
    for (const Core::RefPtr<OrvPlayer>& member : m_allPlayers->GetPlayers()) {
        if (member->IsLocal())
            continue;
        // One record per remote player, stamped with Core::GetTime at sending. ReceivePingAnswer
        // subtracts the stamp from the arrival time, e.g. sent at 1000.0 and answered at 1042.5
        // gives 42.5.
        m_pings.push_back({member->GetId(), Core::GetTime()});
        m_session->Send(kHostUdpSocket, NetWire::Ping, bytes.data(), static_cast<int>(bytes.size()),
                        member->GetAddress(), nullptr);
    }
}

bool OrvNet::AnswerPing()
{
    // The reply carries the local identifier; the host accepts it only when that identifier is the
    // player bound to the sending address.
    if (!m_localPlayer || m_session == nullptr || !m_joined)
        return false;
    std::vector<uint8_t> bytes;
    NetWire::EncodePlayerId(static_cast<int32_t>(m_localPlayer->GetId()), bytes);
    return m_session->Send(kClientUdpSocket, NetWire::PingAnswer, bytes.data(), static_cast<int>(bytes.size()),
                           m_hostAddress, nullptr);
}

void OrvNet::ReceivePingAnswer(uint32_t playerId, double timeMs)
{
    OrvPlayer* player = FindPlayerById(playerId);
    if (player == nullptr)
        return;
    // With no matching send record the ping is set to 0.
    double ping = 0.0;
    for (const PingRecord& record : m_pings) {
        if (record.playerId == playerId) {
            ping = timeMs - record.sentMs;
            break;
        }
    }
    player->SetPingTime(ping);
}

void OrvNet::RefreshAnnouncement()
{
    if (!m_hosting || m_session == nullptr || !m_localPlayer)
        return;
    std::vector<uint8_t> payload;
    // Rebuilt each host frame with the current member count, so listeners see players join and
    // leave.
    OrvBroadcast::BuildAnnouncement(m_localPlayer->GetAddress(), m_maxPlayers,
                                    static_cast<int32_t>(m_allPlayers->GetSize()), m_session->IsPasswordProtected(),
                                    m_session->GetName(), m_networkId, payload);
    m_session->SetBroadcastData(payload.data(), static_cast<int>(payload.size()));
}

void OrvNet::SendClientInput()
{
    if (!m_localPlayer || !m_joined)
        return;
    Game* game = GetGame();
    // Uses the game's devices when a game exists, and the global input devices otherwise.
    Input::Keyboard* keyboard = game != nullptr ? game->GetKeyboard().Get() : Input::GetKeyboard();
    Input::Mouse* mouse = game != nullptr ? game->GetMouse().Get() : Input::GetMouse();
    std::vector<uint8_t> bytes;
    // Keyboard state is sent only while some key is down, but mouse state goes on every tick.
    if (keyboard != nullptr && keyboard->AnyKey()) {
        const uint8_t* state = nullptr;
        int count = 0;
        keyboard->SaveState(state, count);
        if (state != nullptr && count > 0) {
            NetWire::EncodeInputState(m_localPlayer->GetId(), state, static_cast<std::size_t>(count), bytes);
            // Input travels unreliably over datagrams, at most one message per device per tick.
            Send(NetWire::KeyboardState, bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr, false);
        }
    }
    if (mouse != nullptr) {
        const uint8_t* state = nullptr;
        int count = 0;
        mouse->SaveState(state, count);
        if (state != nullptr && count > 0) {
            NetWire::EncodeInputState(m_localPlayer->GetId(), state, static_cast<std::size_t>(count), bytes);
            Send(NetWire::MouseState, bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr, false);
        }
    }
}

void OrvNet::SyncUpdate(float dt)
{
    if (m_context->currentNetwork != this)
        return;
    // Both timers accumulate frame time: m_sendTimer paces sending, and m_secondTimer measures the
    // achieved rate.
    m_sendTimer += dt;
    m_secondTimer += dt;
    AgeAnnouncedSessions(dt);
    // Fires at most once per frame and subtracts one interval. Any leftover is capped at one
    // frame's time, e.g. interval 0.05 and dt 0.016 after a stall left 0.3: it ticks, leaves 0.25
    // and is capped to 0.016, so no burst of catch-up sends follows.
    const auto tick = [this, dt]() {
        if (m_sendTimer < m_sendInterval)
            return false;
        ++m_ticksThisSecond;
        m_sendTimer -= m_sendInterval;
        // A late frame carries at most one frame's time into the next tick.
        if (m_sendTimer > dt)
            m_sendTimer = dt;
        return true;
    };
    if (m_isHost) {
        // The host pings, refreshes its announcement and reads events every frame; only the level
        // name and object sync are paced by the tick.
        SendPings();
        RefreshAnnouncement();
        ProcessTransportEvents();
        // The events may have closed the session (the game's callback can end it).
        if (m_context->currentNetwork != this)
            return;
        // tick() is evaluated first, so the send timer advances even after hosting has ended.
        if (tick() && m_hosting) {
            Game* game = GetGame();
            Level* level = game != nullptr ? game->GetCurrentLevel() : nullptr;
            if (level != nullptr) {
                std::vector<uint8_t> bytes;
                NetWire::EncodeLevelName(level->GetName(), bytes);
                // Sent unreliably each tick, so a client that missed one, or joined late, moves to
                // the host's level on the next tick.
                Send(NetWire::LevelName, bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr, false);
            }
            m_objects->SendSyncRecords();
        }
    } else {
        // A client sends its input before reading events, whereas the host reads events before
        // sending state.
        if (tick())
            SendClientInput();
        ProcessTransportEvents();
        if (m_context->currentNetwork != this)
            return;
    }
    // Once per second the tick count is published as the measured rate; a second with no ticks
    // reports 1 rather than 0. The leftover is capped as in tick.
    if (m_secondTimer >= 1.0f) {
        m_measuredSendsPerSecond = m_ticksThisSecond != 0 ? m_ticksThisSecond : 1;
        m_ticksThisSecond = 0;
        m_secondTimer -= 1.0f;
        if (m_secondTimer > dt)
            m_secondTimer = dt;
    }
}

// ---------------------------------------------------------------------------------------
// Networked objects

bool OrvNet::AddBaseNetObject(GameObject* object, const Core::String& name)
{
    return m_objects->AddBaseNetObject(object, name);
}

GameObject* OrvNet::FindNetworkObjectByName(const Core::String& templateName)
{
    return m_objects->FindNetworkObjectByName(templateName);
}

void OrvNet::ClearNetworkTemplates()
{
    m_objects->ClearNetworkTemplates();
}

bool OrvNet::AddNetworkObject(GameObject* object, uint32_t layerIndex, OrvPlayer* owner)
{
    if (m_context->currentNetwork != this)
        return false;
    // Without an owner, the object belongs to the local player, or to identifier 0 when there is
    // none.
    const int32_t ownerId = static_cast<int32_t>(owner != nullptr ? owner->GetId() : GetLocalPlayerId());
    return m_objects->AddNetworkObject(object, static_cast<int32_t>(layerIndex), ownerId);
}

bool OrvNet::SendRemoveObject(GameObject* object)
{
    return m_context->currentNetwork == this && m_objects->SendRemoveObject(object);
}

Core::RefPtr<GameObject> OrvNet::FindNetworkObject(int32_t owner, int32_t number) const
{
    return m_objects->FindNetworkObject(owner, number);
}

bool OrvNet::RegisterNetworkObject(GameObject* object)
{
    return m_context->currentNetwork == this && m_objects->RegisterNetworkObject(object);
}

bool OrvNet::RemoveNetworkObject(GameObject* object)
{
    return m_context->currentNetwork == this && m_objects->RemoveNetworkObject(object);
}

bool OrvNet::SendAllNetworkObjects(OrvPlayer* player)
{
    return m_context->currentNetwork == this && player != nullptr &&
        m_objects->SendAllNetworkObjects(static_cast<int32_t>(player->GetId()));
}

void OrvNet::RemoveNetObjectsControlledBy(OrvPlayer* player)
{
    if (player != nullptr)
        m_objects->RemoveNetObjectsControlledBy(static_cast<int32_t>(player->GetId()));
}

void OrvNet::RemoveAllNetworkObjects()
{
    m_objects->RemoveAllNetworkObjects();
}

// ---------------------------------------------------------------------------------------
// Received messages

bool OrvNet::OnHostEvent(Network::NetEvent& event)
{
    // The transport calls back while the current game's layer updates its session.
    OrvNet* net = CurrentContext().currentNetwork;
    // The static callback finds its instance through the context, so it serves only the current
    // network, only while that network is a host, and only for its own session.
    if (net == nullptr || !net->m_isHost || event.session == nullptr || event.session != net->m_session)
        return true;
    switch (event.kind) {
    case Network::NetEvent::kDataReceived:
        // A negative length, or a null payload with a nonzero length, is dropped before any
        // handler sees it.
        if (event.payloadLength >= 0 && (event.payload != nullptr || event.payloadLength == 0))
            net->HandleHostMessage(event.socketId, event.peer, event.messageId, event.payload,
                                   static_cast<uint32_t>(event.payloadLength));
        // The message may have ended the session.
        if (event.flag && event.socketId == kListenerSocket && net->m_context->currentNetwork == net)
            net->NoteSlowSender(event.peer);
        break;
    case Network::NetEvent::kSocketClosed:
        // The listener went: hosting ends with the host's own player.
        if (event.socketId == kListenerSocket && net->m_hosting && net->m_localPlayer)
            net->RemoveSessionPlayer(net->m_localPlayer.Get());
        break;
    case Network::NetEvent::kConnectionClosed:
        // The closed connection's stranger record is forgotten whether or not it ever joined.
        net->m_strangers.erase(AddressKey(event.peer));
        if (net->m_hosting) {
            OrvPlayer* gone = net->m_allPlayers->FindPlayerByAddress(event.peer);
            // The host's own player has the listener's address and is never removed this way.
            if (gone != nullptr && !gone->IsLocal())
                net->RemoveSessionPlayer(gone);
        }
        break;
    default:
        break;
    }
    return true;
}

bool OrvNet::OnClientEvent(Network::NetEvent& event)
{
    OrvNet* net = CurrentContext().currentNetwork;
    // Same filtering as OnHostEvent, but only while the current network is a client.
    if (net == nullptr || net->m_isHost || event.session == nullptr || event.session != net->m_session)
        return true;
    switch (event.kind) {
    case Network::NetEvent::kDataReceived:
        if (event.payloadLength >= 0 && (event.payload != nullptr || event.payloadLength == 0))
            net->HandleClientMessage(event.socketId, event.peer, event.messageId, event.payload,
                                     static_cast<uint32_t>(event.payloadLength));
        break;
    case Network::NetEvent::kSocketClosed:
        // The host's connection went: the session ends with the local player.
        if (event.socketId == kClientTcpSocket && net->m_joined && net->m_localPlayer)
            net->RemoveSessionPlayer(net->m_localPlayer.Get());
        break;
    default:
        break;
    }
    return true;
}

void OrvNet::SendJoinAnswer(const Network::NetAddress& peer, int32_t answer)
{
    if (m_session == nullptr)
        return;
    std::vector<uint8_t> bytes;
    NetWire::EncodeJoinAnswer(answer, bytes);
    // Sent on the listener connection to the asking peer. The client takes any non-negative answer
    // as its new identifier and anything else as a refusal.
    m_session->Send(kListenerSocket, NetWire::JoinAnswer, bytes.data(), static_cast<int>(bytes.size()), peer, nullptr);
}

void OrvNet::HandleJoinRequest(const Network::NetAddress& peer, const uint8_t* payload, uint32_t size)
{
    NetWire::JoinRequestMessage request;
    // A request that does not decode gets no answer at all.
    if (!NetWire::DecodeJoinRequest(payload, size, request))
        return;
    // One player per connection: a second request on a bound connection is dropped.
    if (m_allPlayers->FindPlayerByAddress(peer) != nullptr)
        return;
    // All_Players includes the host, so with maxPlayers 4 the host and three clients fill the
    // session and the next request is answered kJoinFull.
    if (static_cast<int64_t>(m_allPlayers->GetSize()) >= static_cast<int64_t>(m_maxPlayers)) {
        SendJoinAnswer(peer, kJoinFull);
        return;
    }
    // The password is compared only when the session was created with one.
    if (m_session != nullptr && m_session->IsPasswordProtected() && !(request.password == m_session->GetPassword())) {
        SendJoinAnswer(peer, kJoinWrongPassword);
        return;
    }
    // The player is bound to the connection it asked on, whatever address its record names.
    Core::RefPtr<OrvPlayer> player(new ("Orvane_OrvNet", __LINE__) OrvPlayer(request.player.name, false, false, peer));
    // The identifier is drawn before the game's veto below, so a refused join still uses up a
    // counter value.
    player->SetId(static_cast<uint32_t>(++m_context->playerCounter));
    if (m_allPlayers->FindPlayerById(player->GetId()) != nullptr) {
        SendJoinAnswer(peer, kJoinIdTaken);
        return;
    }
    // The game can veto the join by returning false from its PlayerJoinRequest event.
    if (m_callback != nullptr &&
        !RaiseHeld(m_callback,
                   new ("Orvane_OrvNet", __LINE__) NetPlayerMessage(NetMessage::PlayerJoinRequest, player.Get()))) {
        SendJoinAnswer(peer, kJoinRefused);
        return;
    }
    // Order matters: the answer goes first, then the existing list, then AddSessionPlayer
    // announces the newcomer to everyone else.
    SendJoinAnswer(peer, static_cast<int32_t>(player->GetId()));
    SendPlayerList(player.Get());
    AddSessionPlayer(player.Get());
    // Trusting the connection lifts the stranger limits that HostSession set.
    if (m_session != nullptr)
        m_session->TrustConnection(kListenerSocket, peer);
}

void OrvNet::HandleTextOrData(OrvPlayer* sender, int32_t kind, const uint8_t* payload, uint32_t size, bool host)
{
    NetWire::TextMessageRecord text;
    NetWire::DataMessageRecord data;
    int32_t senderWord = 0;
    int32_t groupWord = 0;
    if (kind == NetWire::TextMessage) {
        if (!NetWire::DecodeText(payload, size, text))
            return;
        senderWord = text.sender;
        groupWord = text.group;
    } else {
        if (!NetWire::DecodeData(payload, size, data))
            return;
        senderWord = data.sender;
        groupWord = data.group;
    }
    if (host) {
        // A message speaks only for the player whose connection or address it came from.
        if (sender == nullptr || static_cast<uint32_t>(senderWord) != sender->GetId())
            return;
        // Group 1 on the wire is All_Players. Any other group word is looked up among the groups
        // the sender can see: ownerless ones and its own.
        OrvGroup* group = groupWord == kAllPlayersWireId ? m_allPlayers.Get() : FindGroupById(groupWord, sender);
        if (group == nullptr)
            return;
        // Held because the relay and the game's event may remove the group.
        Core::RefPtr<OrvGroup> held(group);
        // The original bytes are relayed reliably to the whole group, the sender included if it is
        // a member. A client drops that copy because it names its local player.
        Send(static_cast<uint32_t>(kind), payload, size, group, true);
        // The host raises the event only when it is itself a member of the target group.
        if (!m_localPlayer || !group->ContainsPlayer(m_localPlayer.Get()) || m_callback == nullptr)
            return;
    } else {
        // A client takes the sender word as it stands, since only host traffic reaches this point.
        sender = FindPlayerById(static_cast<uint32_t>(senderWord));
        if (sender == nullptr || sender->IsLocal() || m_callback == nullptr)
            return;
    }
    // Only the record matching the kind was decoded, so each branch reads only its own record.
    Core::RefPtr<OrvPlayer> heldSender(sender);
    if (kind == NetWire::TextMessage)
        Raise(new ("Orvane_OrvNet", __LINE__) NetTextMessage(text.text, sender));
    else
        Raise(new ("Orvane_OrvNet", __LINE__)
                  NetDataMessage(NetMessage::DataMessage, data.value, data.data, data.size, sender));
}

void OrvNet::HandleHostMessage(int socketId, const Network::NetAddress& peer, int32_t kind, const uint8_t* payload,
                               uint32_t size)
{
    if (m_context->currentNetwork != this || !m_isHost || !m_hosting)
        return;
    if (payload == nullptr && size != 0)
        return;
    // Stream traffic arrives on the listener socket and datagrams on the host datagram socket;
    // other sockets are ignored.
    const bool connection = socketId == kListenerSocket;
    if (!connection && socketId != kHostUdpSocket)
        return;
    if (!connection && IsConnectionOnly(kind))
        return;
    // Every connection message from a peer that is not yet a player goes through AdmitStranger
    // before anything is decoded.
    if (connection && !AdmitStranger(peer, kind, size))
        return;
    if (kind == NetWire::JoinRequest) {
        HandleJoinRequest(peer, payload, size);
        // A connection that became a player is no stranger any more.
        if (connection && m_allPlayers->FindPlayerByAddress(peer) != nullptr)
            m_strangers.erase(AddressKey(peer));
        return;
    }
    // Everything else comes from a player: the one bound to this connection or address.
    OrvPlayer* bound = m_allPlayers->FindPlayerByAddress(peer);
    // The host's own player holds the listener's address, so traffic matching it is ignored.
    if (bound == nullptr || bound->IsLocal())
        return;
    Core::RefPtr<OrvPlayer> sender(bound);
    const int32_t senderId = static_cast<int32_t>(sender->GetId());
    switch (kind) {
    case NetWire::GroupCreation: {
        NetWire::GroupCreationMessage message;
        // Each message names its sender, which must equal the player bound to the connection or
        // the message is dropped.
        if (!NetWire::DecodeGroupCreation(payload, size, message) || message.sender != senderId)
            return;
        // Group identifiers are the owner's: one that collides with All_Players or with a
        // group the sender already sees is refused.
        if (message.group == kAllPlayersWireId || message.group == m_allPlayers->GetId() ||
            FindGroupById(message.group, sender.Get()) != nullptr)
            return;
        // Refused before anything is built (CreateGroup holds to the same caps).
        if (message.name.size() > kMaxGroupNameBytes || CountGroupsOwnedBy(sender->GetId()) >= kMaxGroupsPerPlayer)
            return;
        // The copy keeps the client's identifier and is owned by the sending player, so
        // FindGroupById scoped to that player finds it.
        Core::RefPtr<OrvGroup> group(new ("Orvane_OrvNet", __LINE__) OrvGroup(message.name, sender.Get()));
        group->SetId(message.group);
        // Identifiers the host does not know are skipped, so the copy may have fewer members than
        // the client listed.
        for (uint32_t id : message.members) {
            if (OrvPlayer* member = FindPlayerById(id))
                group->AddPlayer(member);
        }
        // On the host, CreateGroup lists the copy without telling other clients.
        CreateGroup(group.Get());
        break;
    }
    case NetWire::GroupRemoval: {
        NetWire::GroupRemovalMessage message;
        if (!NetWire::DecodeGroupRemoval(payload, size, message) || message.sender != senderId)
            return;
        // A client removes only a group it created.
        const auto sameId = m_groupsById.find(message.group);
        if (sameId == m_groupsById.end())
            break;
        // Of the groups sharing the identifier, only one owned by the sending player's object is
        // destroyed.
        for (OrvGroup* group : sameId->second) {
            if (group->GetOwner() == sender.Get()) {
                DestroyGroup(group);
                break;
            }
        }
        break;
    }
    case NetWire::ObjectRemoval:
        m_objects->OnHostRemove(payload, size, senderId);
        break;
    case NetWire::TextMessage:
    case NetWire::DataMessage:
        HandleTextOrData(sender.Get(), kind, payload, size, true);
        break;
    case NetWire::KeyboardState: {
        NetWire::InputStateMessage message;
        // The state loads into the sender's network keyboard, not into the host's own.
        if (!NetWire::DecodeKeyboardState(payload, size, message) || message.sender != sender->GetId())
            return;
        if (Input::Keyboard* keyboard = sender->GetNetworkKeyboard())
            keyboard->LoadState(message.state, static_cast<int>(message.size));
        break;
    }
    case NetWire::MouseState: {
        NetWire::InputStateMessage message;
        if (!NetWire::DecodeMouseState(payload, size, message) || message.sender != sender->GetId())
            return;
        if (Input::Mouse* mouse = sender->GetNetworkMouse())
            mouse->LoadState(message.state, static_cast<int>(message.size));
        break;
    }
    case NetWire::LevelChanged:
        m_objects->OnHostLevelChanged(payload, size, senderId);
        break;
    case NetWire::PingAnswer: {
        // The arrival time is read before decoding, so decoding time does not count toward the
        // ping.
        const double now = Core::GetTime();
        int32_t id = 0;
        if (!NetWire::DecodePlayerId(payload, size, id) || id != senderId)
            return;
        ReceivePingAnswer(static_cast<uint32_t>(id), now);
        break;
    }
    default:
        break;
    }
}

bool OrvNet::AdmitStranger(const Network::NetAddress& peer, int32_t kind, uint32_t size)
{
    if (m_allPlayers->FindPlayerByAddress(peer) != nullptr)
        return true;
    // A connection that never joins and sends in volume would otherwise cost the game a
    // look-up per message for as long as it likes: it may ask to join, a few times.
    Stranger& stranger = m_strangers[AddressKey(peer)];
    if (stranger.refused)
        return false;
    // The counts include the current message. A connection is refused as soon as it sends anything
    // other than a join request, or exceeds the request count or byte budget before joining.
    stranger.requests += 1;
    stranger.bytes += size;
    if (kind == NetWire::JoinRequest && stranger.requests <= kJoinRequestsPerConnection &&
        stranger.bytes <= kBytesBeforeJoining)
        return true;
    // Once refused, every later message under that key is dropped uncounted, until the connection
    // closes and OnHostEvent erases the record.
    stranger.refused = true;
    // What else it queued is not worth the game's time either.
    if (m_session != nullptr)
        m_session->DropConnection(kListenerSocket, peer);
    return false;
}

void OrvNet::NoteSlowSender(const Network::NetAddress& peer)
{
    OrvPlayer* player = m_allPlayers->FindPlayerByAddress(peer);
    // Reported once per player identifier, because the set insert fails for repeats until
    // RemoveSessionPlayer erases the entry.
    if (player == nullptr || player->IsLocal() || !m_reportedSlow.insert(player->GetId()).second)
        return;
    std::fprintf(stderr, "Velmora: player %u (%s) sends faster than the game reads; the host reads it more slowly\n",
                 player->GetId(), player->GetName().c_str());
}

void OrvNet::HandleJoinAnswer(const uint8_t* payload, uint32_t size)
{
    int32_t answer = 0;
    if (!m_joinPending || !NetWire::DecodeJoinAnswer(payload, size, answer))
        return;
    m_joinPending = false;
    // The game hears every answer, refusals included, as a raw payload.
    if (m_callback != nullptr)
        Raise(new ("Orvane_OrvNet", __LINE__) NetDataMessage(NetMessage::JoinAnswer, 0, payload, size, nullptr));
    if (answer >= 0 && m_localPlayer) {
        m_joined = true;
        // Once joined, the client stops listening for announcements.
        if (m_session != nullptr)
            m_session->CloseBroadcastListener(false);
        // A negative code leaves m_joined false, which JoinSession reads as failure.
        m_localPlayer->SetId(static_cast<uint32_t>(answer));
    }
}

void OrvNet::HandleAnnouncement(const Network::NetAddress& from, const uint8_t* payload, uint32_t size)
{
    m_announced.Hear(payload, size, from);
}

void OrvNet::HandleClientMessage(int socketId, const Network::NetAddress& peer, int32_t kind, const uint8_t* payload,
                                 uint32_t size)
{
    if (m_context->currentNetwork != this || m_isHost)
        return;
    if (payload == nullptr && size != 0)
        return;
    if (socketId == kAnnouncementListener) {
        // Announcements are collected only while the client is not joined.
        if (kind == NetWire::Announcement && !m_joined)
            HandleAnnouncement(peer, payload, size);
        return;
    }
    // Only the host speaks to a client: on the connection to it, or from its address.
    if (socketId == kClientUdpSocket) {
        // Datagrams count only when they come from the host's address, and never for
        // connection-only kinds.
        if (peer != m_hostAddress || IsConnectionOnly(kind))
            return;
    } else if (socketId != kClientTcpSocket) {
        return;
    }
    // Join answers are taken before the joined check, since they are what makes the client joined.
    if (kind == NetWire::JoinAnswer) {
        HandleJoinAnswer(payload, size);
        return;
    }
    if (!m_joined || !m_localPlayer)
        return;
    switch (kind) {
    case NetWire::PlayerAdded: {
        NetWire::PlayerRecord record;
        // Records for identifiers already known, the local player included, are ignored.
        if (!NetWire::DecodePlayerMessage(payload, size, record) || FindPlayerById(record.id) != nullptr)
            return;
        Core::RefPtr<OrvPlayer> player(new ("Orvane_OrvNet", __LINE__)
                                           OrvPlayer(record.name, false, record.isHost, record.address));
        player->SetId(record.id);
        AddSessionPlayer(player.Get());
        break;
    }
    case NetWire::PlayerRemoved: {
        NetWire::PlayerRecord record;
        if (!NetWire::DecodePlayerMessage(payload, size, record))
            return;
        OrvPlayer* member = FindPlayerById(record.id);
        // A copy built from the record is removed rather than the found member, because
        // RemoveSessionPlayer works by identifier and host flag. For the host, no existing member
        // is needed.
        if (record.isHost) {
            // The host left: the session ends here too.
            Core::RefPtr<OrvPlayer> copy(new ("Orvane_OrvNet", __LINE__)
                                             OrvPlayer(record.name, false, true, record.address));
            copy->SetId(record.id);
            RemoveSessionPlayer(copy.Get());
            return;
        }
        // A record for an unknown player or for the local player is ignored.
        if (member == nullptr || member->IsLocal())
            return;
        Core::RefPtr<OrvPlayer> copy(new ("Orvane_OrvNet", __LINE__)
                                         OrvPlayer(record.name, false, false, record.address));
        copy->SetId(record.id);
        RemoveSessionPlayer(copy.Get());
        break;
    }
    case NetWire::ObjectCreation:
        m_objects->OnClientCreate(payload, size);
        break;
    case NetWire::ObjectRemoval:
        m_objects->OnClientRemove(payload, size);
        break;
    case NetWire::ObjectSync:
        m_objects->OnClientSync(payload, size);
        break;
    case NetWire::TextMessage:
    case NetWire::DataMessage:
        HandleTextOrData(nullptr, kind, payload, size, false);
        break;
    case NetWire::LevelName: {
        Core::String name;
        if (!NetWire::DecodeLevelName(payload, size, name))
            return;
        Game* game = GetGame();
        Level* level = game != nullptr ? game->GetCurrentLevel() : nullptr;
        // The client switches level only when the name differs, so the per-tick LevelName messages
        // do not restart the level.
        if (game != nullptr && (level == nullptr || !(level->GetName() == name)))
            game->GoToLevel(name);
        break;
    }
    case NetWire::AllObjects:
        m_objects->OnClientAllObjects(payload, size);
        break;
    case NetWire::Ping: {
        int32_t id = 0;
        // Any well-formed ping is answered; the identifier inside it is not checked.
        if (NetWire::DecodePlayerId(payload, size, id))
            AnswerPing();
        break;
    }
    default:
        break;
    }
}

} // namespace Orvane
