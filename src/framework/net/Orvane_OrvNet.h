#pragma once
// Orvane::OrvNet: the framework's network layer. One object through which the game hosts
// a local-network session, hears the sessions others announce, joins one, keeps the
// players and groups, exchanges text, input and object messages, and keeps networked
// objects in step (the objects' part lives in NetObjects, which the layer owns).
//
//   OrvNet net;                                        // the game makes one
//   host:   net.Start(true, &Game::OnNetworkEvent, "session", "pw", 5, 3, 60, 3000, 0);
//           net.HostSession("Ann", 4, 1, 0.25f);       // listening and announced
//   client: net.Start(false, &Game::OnNetworkEvent, "", "", 5, 3, 60, 3000, 0);
//           ... net.GetAnnouncedSessions() fills as announcements arrive ...
//           net.JoinSession("Bob", session.GetAddress(), "pw");   // waits at most kJoinTimeoutMs
//   every frame: net.Update(dt); net.SyncUpdate(dt);   // events reach the callback here
//   net.CloseSession();
//
// Peers are not trusted. The host binds each player to its accepted connection and to the
// address that connection comes from (the client's UDP socket shares it); a message from
// an address no player has, or one that names a player other than the one it came from,
// is dropped. A client takes messages only from its host's connection and address. Every
// payload is decoded by a bounded reader before use; one that does not decode is dropped.
//
// What a peer can make the host hold is bounded: a connection that has not joined may send
// join requests only, a few and small (anything else closes it), and holds its place only
// for a while and within its address's share (kStrangerIdleMs); the transport queues a
// bounded number of each connection's events and stops reading a player who sends faster
// than the game reads (said once on stderr); a player owns a bounded number of groups with
// short names, and they go when he leaves. A client takes a bounded number of objects from
// its host (NetObjects).
//
// At most one layer runs a session at a time (the current network); the transport's
// callbacks reach it through that. Everything runs on the main thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "framework/net/Orvane_AnnouncedSessions.h"
#include "framework/net/Orvane_OrvBroadcast.h"
#include "framework/net/Orvane_OrvGroup.h"
#include "framework/net/Orvane_OrvPlayer.h"
#include "network/Network_Manager.h"
#include "network/Network_NetAddress.h"
#include "network/Network_NetEvent.h"

struct lua_State;

namespace Network {
class Orv_Session;
} // namespace Network

namespace Orvane {

class GameObject;
struct GameContext;
class NetMessage;
class NetObjects;

// Answers true when the game handled the event (Game::OnNetworkEvent); for a join request
// (kind 2) the answer is the game's consent.
using NetworkEventCallback = bool (*)(NetMessage* message);

class OrvNet {
public:
    // Join answers other than a new identifier.
    static constexpr int32_t kJoinFull = -1;
    static constexpr int32_t kJoinWrongPassword = -2;
    static constexpr int32_t kJoinIdTaken = -3;
    static constexpr int32_t kJoinRefused = -4;
    // How long JoinSession waits for the host's answer before it gives up.
    static constexpr int kJoinTimeoutMs = 3000;
    static constexpr float kAnnouncementTimeout = 0.5f;
    // Groups one player may own at once, and the longest group name in bytes.
    static constexpr std::size_t kMaxGroupsPerPlayer = 32;
    static constexpr std::size_t kMaxGroupNameBytes = 64;
    // What a connection may send before it is a player: join requests only, this many at
    // most (a refused request may be tried again), of this many bytes together.
    static constexpr int kJoinRequestsPerConnection = 8;
    static constexpr std::uint64_t kBytesBeforeJoining = 16 * 1024;
    // A host's connections that have not joined (strangers) cannot keep a player out: one
    // is closed this long after its last request or answer, one address keeps this many
    // at once (a newcomer past it replaces one of that address's), and a newcomer to a
    // full table replaces one of the address holding the most: the stalest that has had
    // its answer, else the stalest whose request still waits for the game (the request
    // goes with it), and one younger than the grace period, which may not have had time
    // to ask, only when the address holds nothing older (Orv_Session::PeerLimits).
    static constexpr int kStrangerIdleMs = 5000;
    static constexpr int kStrangersPerAddress = 16;
    // Ample for a client on a busy machine to send its join request once connected (a few
    // milliseconds on a quiet one).
    static constexpr int kStrangerGraceMs = 250;
    // Connections the host's system holds for it before it takes them: far more than the
    // players, so that strangers reconnecting as fast as they are closed leave room for a
    // player's connection.
    static constexpr int kListenBacklog = 256;

    OrvNet();
    virtual ~OrvNet();
    OrvNet(const OrvNet&) = delete;
    OrvNet& operator=(const OrvNet&) = delete;

    // Per-frame send and receive (after Update): timers, announcements, pings, events,
    // and at each send tick the level name and the objects' records (host) or the input
    // state (client).
    virtual void SyncUpdate(float dt);

    // ---- state ----------------------------------------------------------------------------
    bool IsServer() const { return m_isHost; }
    // False without a session; else hosting (host) or joined (client).
    bool IsNetworkGame() const;
    bool IsHosting() const { return m_hosting; }
    bool IsJoined() const { return m_joined; }
    Network::Orv_Session* GetSession() const { return m_session; }
    static OrvNet* GetCurrentNetwork();
    // Pushes a userdata with the metatable "OrvNet". The layer has no reference count: the
    // userdata reaches it only while it is the running session's layer or the game's.
    int PushToScript(lua_State* state);
    OrvPlayer* GetLocalPlayer() const { return m_localPlayer.Get(); }
    uint32_t GetLocalPlayerId() const;
    OrvGroup* GetAllPlayers() const { return m_allPlayers.Get(); }
    const std::vector<Core::RefPtr<OrvGroup>>& GetGroups() const { return m_groups; }
    const Network::NetAddress& GetHostAddress() const { return m_hostAddress; }
    int32_t GetMaxPlayers() const { return m_maxPlayers; }
    int32_t GetSendsPerSecond() const { return m_sendsPerSecond; }
    int32_t GetMeasuredSendsPerSecond() const { return m_measuredSendsPerSecond; }
    float GetSendTimer() const { return m_sendTimer; }
    float GetBroadcastTimeOut() const { return m_announcementTimeout; }
    NetObjects& GetObjects() { return *m_objects; }

    // The identifier of this game's sessions (announced by a host; a client lists only
    // sessions announcing the same).
    void SetNetworkId(const Core::String& id) { m_networkId = id; }
    const Core::String& GetNetworkId() const { return m_networkId; }
    // Older names of the same.
    void SetSessionFilterName(const Core::String& name) { m_networkId = name; }
    const Core::String& GetSessionFilterName() const { return m_networkId; }

    // ---- sessions -------------------------------------------------------------------------
    // Creates the transport session (polled delivery); a client also opens the
    // announcement listener on the discovery port. False while a session runs.
    bool Start(bool isHost, NetworkEventCallback callback, const Core::String& sessionName,
               const Core::String& password, int32_t eventBudgetMs, int32_t eventIdleMs, int32_t sendsPerSecond,
               uint16_t discoveryPort, uint16_t hostPort);
    // Host: listener, UDP socket and announcement; the local player becomes player 1.
    bool HostSession(const Core::String& playerName, int32_t maxPlayers, int32_t announcementAddressKind,
                     float announcementPeriod);
    // Client: connects, asks to join and waits at most kJoinTimeoutMs for the answer.
    bool JoinSession(const Core::String& playerName, const Network::NetAddress& hostAddress,
                     const Core::String& password);
    // Ends the session: objects and templates emptied, transport session removed, and the
    // players, groups (All_Players kept, empty) and flags reset, so a new session can
    // start. False when none runs.
    bool CloseSession();
    // Reopens the announcement listener (a client whose session ended).
    bool RestartSessionDiscovery();
    // For tests and fuzzing: this layer becomes current without a transport session
    // (sends fail quietly), hosting (host) or joined (client), with a local player of that
    // name, address and identifier. False while a session runs.
    bool StartDetached(bool isHost, NetworkEventCallback callback, const Core::String& localName,
                       const Network::NetAddress& localAddress, uint32_t localId);

    // ---- players and groups ---------------------------------------------------------------
    bool AddSessionPlayer(OrvPlayer* player);
    bool RemoveSessionPlayer(OrvPlayer* player);
    OrvPlayer* FindPlayerById(uint32_t id) const;
    OrvPlayer* FindPlayerByName(const Core::String& name) const;
    // Owner null: the local player.
    OrvGroup* FindGroupById(int32_t id, const OrvPlayer* owner = nullptr) const;
    OrvGroup* FindGroupByName(const Core::String& name, const OrvPlayer* owner = nullptr) const;
    std::vector<Core::RefPtr<OrvPlayer>> GetSessionPlayers() const;
    bool CreateGroup(OrvGroup* group);
    bool DestroyGroup(OrvGroup* group);

    // ---- messages -------------------------------------------------------------------------
    // Host: to every member of the group (All_Players when null) but the local player,
    // TCP when reliable, UDP otherwise; true only when every send succeeded. Client: to the
    // host; the group is ignored.
    bool Send(uint32_t kind, const void* data, uint32_t size, OrvGroup* group, bool reliable);
    bool Send(uint32_t kind, const void* data, uint32_t size, bool reliable)
    {
        return Send(kind, data, size, nullptr, reliable);
    }
    bool SendToPlayer(uint32_t kind, const void* data, uint32_t size, OrvPlayer* player, bool reliable);
    bool SendTextMessage(const Core::String& text, bool reliable, bool echo);
    bool SendTextMessageToGroup(const Core::String& text, OrvGroup* group, bool reliable, bool echo);
    bool SendTextMessageToPlayer(const Core::String& text, OrvPlayer* player, bool reliable, bool echo);

    // ---- per frame ------------------------------------------------------------------------
    // Clears the host's networked keyboards: they hold only what this frame's messages load.
    void Update(float dt);
    void SendPings();
    bool AnswerPing();
    void ReceivePingAnswer(uint32_t playerId, double timeMs);
    void RefreshAnnouncement();

    // ---- announced sessions ---------------------------------------------------------------
    const std::vector<OrvBroadcast>& GetAnnouncedSessions() const { return m_announced.GetSessions(); }
    const std::vector<OrvBroadcast>& GetSessionAnnouncements() const { return m_announced.GetSessions(); }
    void AgeAnnouncedSessions(float dt);
    // Replaces the record with the same address (age back to 0), else appends it.
    void MergeAnnouncedSession(const OrvBroadcast& session);

    // ---- networked objects (NetObjects does the work) -------------------------------------
    bool AddBaseNetObject(GameObject* object, const Core::String& name);
    GameObject* FindNetworkObjectByName(const Core::String& templateName);
    void ClearNetworkTemplates();
    // Owner null: the local player.
    bool AddNetworkObject(GameObject* object, uint32_t layerIndex, OrvPlayer* owner);
    bool SendRemoveObject(GameObject* object);
    Core::RefPtr<GameObject> FindNetworkObject(int32_t owner, int32_t number) const;
    bool RegisterNetworkObject(GameObject* object);
    bool RemoveNetworkObject(GameObject* object);
    bool SendAllNetworkObjects(OrvPlayer* player);
    void RemoveNetObjectsControlledBy(OrvPlayer* player);
    void RemoveAllNetworkObjects();

    // ---- received messages (the transport's events come here; callable without sockets) --
    // Host: socketId 2 = the player's TCP connection (peer = its peer address), 4 = UDP
    // (peer = the datagram's source).
    void HandleHostMessage(int socketId, const Network::NetAddress& peer, int32_t kind, const uint8_t* payload,
                           uint32_t size);
    // Client: socketId 3 = the host connection, 5 = UDP, 1 = the announcement listener.
    void HandleClientMessage(int socketId, const Network::NetAddress& peer, int32_t kind, const uint8_t* payload,
                             uint32_t size);
    // The transport session's callbacks.
    static bool OnHostEvent(Network::NetEvent& event);
    static bool OnClientEvent(Network::NetEvent& event);

    // Raises an event to the game; dropped (false) when no callback is set.
    bool Raise(NetMessage* message);

    // Host: whether the player was reported as sending faster than the game reads.
    bool WasReportedSlow(uint32_t playerId) const { return m_reportedSlow.count(playerId) != 0; }
    // Host: connections that are no player yet and have not been refused.
    std::size_t GetStrangerCount() const { return m_strangers.size(); }

private:
    class ObjectsPeer;

    void HandleJoinRequest(const Network::NetAddress& peer, const uint8_t* payload, uint32_t size);
    void HandleJoinAnswer(const uint8_t* payload, uint32_t size);
    void HandleAnnouncement(const Network::NetAddress& from, const uint8_t* payload, uint32_t size);
    void HandleTextOrData(OrvPlayer* sender, int32_t kind, const uint8_t* payload, uint32_t size, bool host);
    void SendJoinAnswer(const Network::NetAddress& peer, int32_t answer);
    void SendPlayerList(OrvPlayer* player);
    bool SendPlayerRecord(uint32_t kind, OrvPlayer* player, OrvGroup* group);
    void EndClientSession();
    void EndHosting();
    void ResetSessionState();
    void SendClientInput();
    bool WriteText(int32_t groupWord, const Core::String& text);
    void RemoveGroup(OrvGroup* group);
    void AddGroupToList(const Core::RefPtr<OrvGroup>& group);
    // Back to All_Players alone.
    void ResetGroups();
    std::size_t CountGroupsOwnedBy(uint32_t ownerId) const;
    void ProcessTransportEvents();
    // Host: whether a message from a connection that is no player may be handled (a join
    // request within the allowance); when not, the connection is closed.
    bool AdmitStranger(const Network::NetAddress& peer, int32_t kind, uint32_t size);
    // Host: the transport stopped reading this connection until the game catches up.
    void NoteSlowSender(const Network::NetAddress& peer);

    Network::Orv_Network_Manager m_manager;
    Network::Orv_Session* m_session = nullptr;
    NetworkEventCallback m_callback = nullptr;
    int32_t m_eventIdleMs = 0;
    int32_t m_eventBudgetMs = 0;
    bool m_isHost = false;
    bool m_hosting = false;
    bool m_joined = false;
    bool m_detached = false;
    // A join request is out and its answer not yet taken.
    bool m_joinPending = false;
    // The transport is delivering events (its callbacks may not close the session): a
    // session closed meanwhile is removed once the delivery returns.
    bool m_inEvents = false;
    Network::Orv_Session* m_sessionToRemove = nullptr;
    uint16_t m_discoveryPort = 0;
    uint16_t m_hostPort = 0;
    int32_t m_announcementAddressKind = 0;
    float m_announcementPeriod = 0.0f;
    int32_t m_maxPlayers = 0;
    int32_t m_sendsPerSecond = 1;
    int32_t m_measuredSendsPerSecond = 1;
    int32_t m_ticksThisSecond = 0;
    float m_sendInterval = 1.0f;
    float m_sendTimer = 0.0f;
    float m_secondTimer = 0.0f;
    std::vector<uint8_t> m_sendBuffer;
    AnnouncedSessions m_announced;
    float m_announcementTimeout = kAnnouncementTimeout;
    Core::RefPtr<OrvGroup> m_allPlayers;
    std::vector<Core::RefPtr<OrvGroup>> m_groups;
    // The groups of each identifier, in list order (identifiers are unique per owner only).
    std::unordered_map<int32_t, std::vector<OrvGroup*>> m_groupsById;
    // Connections of the host that are no player yet, by address: what they have sent.
    struct Stranger {
        int requests = 0;
        std::uint64_t bytes = 0;
        bool refused = false;
    };
    std::unordered_map<std::uint64_t, Stranger> m_strangers;
    std::unordered_set<uint32_t> m_reportedSlow;
    Core::RefPtr<OrvPlayer> m_localPlayer;
    Network::NetAddress m_hostAddress;
    Core::String m_networkId;
    struct PingRecord {
        uint32_t playerId;
        double sentMs;
    };
    std::vector<PingRecord> m_pings;
    // The context of the game the layer was made for: its current network and player
    // counter.
    std::shared_ptr<GameContext> m_context;
    std::unique_ptr<ObjectsPeer> m_objectsPeer;
    std::unique_ptr<NetObjects> m_objects;
};

} // namespace Orvane
