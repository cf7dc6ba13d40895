#pragma once
// Orvane::NetObjects: the object side of a network session. The host keeps the list of
// its networked objects and sends their records; a client keeps the copies it made from
// those records. Both sides keep the templates: objects registered under a name, which a
// client clones to make a copy and the host clones to make a new networked object.
//
// Four flows, each one wire kind:
//   7  creation    host -> all      layer index, template name, the object's creation record
//   8  removal     either way       owner, object number (the host relays a client's)
//   9  sync        host -> all      object count, owner, object number, the sync record
//   13 full state  host -> one      count, then per object: layer index, template name, record
// and kind 16, a client's request for the full state (after joining and after each level
// change). A client takes creations and sync records only once a full state has been
// applied ("ready"); the host answers every request, an empty list included, so a client
// that joined always becomes ready.
//
// The session (Orvane::OrvNet) owns one and hands it a peer: what this side is, who its
// local player is, and how to send. Everything here speaks in player identifiers.
//
// Records arrive from machines that are not trusted: every layer index is checked against
// the current level, every count against the bytes that follow it, and a client may remove
// only the objects it owns. A record that cannot be read to its end creates nothing.
#include <cstdint>
#include <functional>
#include <vector>

#include "core/Core_RefPtr.h"
#include "core/Core_String.h"

namespace Orvane {

class GameObject;
class Layer;
class NetworkFile;

// The wire kinds of the object flows.
enum NetObjectKind : uint32_t {
    kNetObjectCreate = 7,
    kNetObjectRemove = 8,
    kNetObjectSync = 9,
    kNetObjectFullState = 13,
    kNetObjectFullStateRequest = 16,
};

// What the object flows need of the session.
class NetObjectsPeer {
public:
    virtual ~NetObjectsPeer() = default;
    virtual bool HasLocalPlayer() const = 0;
    virtual int32_t GetLocalPlayerId() const = 0;
    // The local player's ready flag (a client's, set once a full state was applied).
    virtual bool IsLocalPlayerReady() const = 0;
    virtual void SetLocalPlayerReady() = 0;
    virtual bool IsServer() const = 0; // the is-host flag
    virtual bool IsHosting() const = 0;
    virtual bool IsJoined() const = 0;
    // Host: to every remote member of All_Players. Client: to the host.
    virtual bool SendToAll(uint32_t kind, const void* data, uint32_t size, bool reliable) = 0;
    // Host: to that player (reliable: on its connection). Client: to the host.
    virtual bool SendToPlayer(uint32_t kind, const void* data, uint32_t size, int32_t playerId, bool reliable) = 0;
};

class NetObjects {
public:
    explicit NetObjects(NetObjectsPeer& peer);
    ~NetObjects();
    NetObjects(const NetObjects&) = delete;
    NetObjects& operator=(const NetObjects&) = delete;

    // ---- templates --------------------------------------------------------------------
    // False when the name is taken (the first template stays); else the object takes the
    // name as its network template name and joins the templates.
    bool AddBaseNetObject(GameObject* object, const Core::String& name);
    // The first template of that name (byte comparison), or null.
    GameObject* FindNetworkObjectByName(const Core::String& name) const;
    void ClearNetworkTemplates();
    size_t GetTemplatesCount() const { return m_templates.size(); }

    // ---- the network objects ----------------------------------------------------------
    // Host only: a new identity (the next object number; the owner given, the local player's
    // when 0), kind 7 to all, then the object joins the list. False, with nothing sent, on
    // a client, before hosting, without a local player, or for an object already listed.
    bool AddNetworkObject(GameObject* object, int32_t layerIndex, int32_t ownerId);
    // Kind 8 for the object's identity: a host sends it to all and drops the object from
    // the list (true); a client sends it to the host and keeps its list (false).
    bool SendRemoveObject(GameObject* object);
    // The first listed object with that identity that is not destroyed, or null.
    Core::RefPtr<GameObject> FindNetworkObject(int32_t owner, int32_t number) const;
    // Append to / drop from the list, while a local player is hosting or joined.
    bool RegisterNetworkObject(GameObject* object);
    bool RemoveNetworkObject(GameObject* object);
    // Removes, through their layers, every object the player owns.
    void RemoveNetObjectsControlledBy(int32_t playerId);
    // Queues every listed object's removal from its layer and empties the list (a client
    // whose session ended).
    void RemoveAllNetworkObjects();
    // Both lists emptied (the session closed).
    void Clear();
    const std::vector<Core::RefPtr<GameObject>>& GetNetworkObjects() const { return m_objects; }

    // ---- sending ----------------------------------------------------------------------
    // Host: kind 13 with every listed object to that player (a count of 0 when none).
    bool SendAllNetworkObjects(int32_t playerId);
    // Host, at every send tick: one kind 9 per listed object, in list order. Answers the
    // number of payload bytes handed to the session.
    uint64_t SendSyncRecords();
    // Client: kind 16 with the local player's identifier (after joining).
    bool RequestFullState();

    // ---- receiving (payload: the bytes after the frame header) ------------------------
    // The session calls these after its own sender checks; senderId is the player bound to
    // the connection or datagram source the message came from.
    void OnClientCreate(const uint8_t* payload, uint32_t size);
    void OnClientSync(const uint8_t* payload, uint32_t size);
    void OnClientAllObjects(const uint8_t* payload, uint32_t size);
    void OnClientRemove(const uint8_t* payload, uint32_t size);
    void OnHostRemove(const uint8_t* payload, uint32_t size, int32_t senderId);
    void OnHostLevelChanged(const uint8_t* payload, uint32_t size, int32_t senderId);

    // The layer of that index in the current level, or null. Tests replace it.
    using LayerLookup = std::function<Layer*(int32_t index)>;
    void SetLayerLookup(LayerLookup lookup) { m_layerLookup = std::move(lookup); }

    // The object number the next networked object takes.
    int32_t GetNextObjectNumber() const { return m_lastObjectNumber + 1; }

    // A client takes at most this many objects from its host (creations and full states
    // together): past it, further ones are refused and stderr says so once.
    static constexpr std::size_t kMaxHostObjects = 8192;
    void SetMaxHostObjects(std::size_t count) { m_maxHostObjects = count; }
    bool HasRefusedHostObjects() const { return m_refusedHostObjects; }

private:
    bool IsActive() const;
    // Writes layer index, template name and creation record of one object.
    void WriteCreation(NetworkFile& file, GameObject* object, int32_t layerIndex);
    // Reads one creation entry and makes the copy; false when the rest of the message
    // cannot be read (a template the client lacks, a record cut short).
    bool ReadCreation(NetworkFile& file);
    Layer* FindLayer(int32_t index) const;
    int32_t LayerCount() const;
    // Whether the layer is one of the current level's (an object's layer pointer may name
    // a layer that ended before it took the object in).
    bool IsLiveLayer(const Layer* layer) const;
    void QueueRemoval(GameObject* object);
    void DropFromList(GameObject* object);

    NetObjectsPeer& m_peer;
    std::vector<Core::RefPtr<GameObject>> m_objects;
    std::vector<Core::RefPtr<GameObject>> m_templates;
    LayerLookup m_layerLookup;
    int32_t m_lastObjectNumber = 0;
    std::size_t m_maxHostObjects = kMaxHostObjects;
    bool m_refusedHostObjects = false;
};

} // namespace Orvane
