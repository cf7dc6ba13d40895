/*
 * Keeps the object side of a session in two lists, the named templates and the live networked
 * objects, and turns them into wire records and back. On the host, AddNetworkObject gives an
 * object a fresh identity and broadcasts its creation. SendSyncRecords sends one sync record per
 * listed object each tick, and SendAllNetworkObjects answers a client's full-state request. On a
 * client, the OnClient handlers clone a template for each creation record, load the clone from the
 * stream and queue it into a layer of the current level. Every object read or write runs inside a
 * StreamScope, and every layer is reached through m_layerLookup.
 */
#include "framework/net/Orvane_NetObjects.h"

#include <algorithm>
#include <cstdio>

#include "framework/Orvane_Game.h"
#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Level.h"
#include "framework/net/Orvane_NetObjectID.h"
#include "framework/net/Orvane_NetWire.h"
#include "framework/net/Orvane_NetworkFile.h"

namespace Orvane {

namespace {

// Default layer lookup. It gives null when there is no game or current level, or when the index
// falls outside 0..count-1. The unsigned cast comes only after the negative check, so -1 cannot
// wrap into a huge index.
Layer* LayerOfCurrentLevel(int32_t index)
{
    Game* game = GetGame();
    Level* level = game ? game->GetCurrentLevel() : nullptr;
    if (level == nullptr || index < 0 || static_cast<uint32_t>(index) >= level->GetLayersCount())
        return nullptr;
    return level->GetLayer(static_cast<uint32_t>(index));
}

// Sets the object's current network stream for the length of one record operation.
class StreamScope {
public:
    // The stream is set for the object here and cleared in the destructor, so the object holds no
    // pointer to a NetworkFile that lives on the caller's stack once the scope ends.
    StreamScope(GameObject* object, Core::File& file) : m_object(object) { m_object->SetCurrentNetworkStream(&file); }
    ~StreamScope() { m_object->SetCurrentNetworkStream(nullptr); }
    // Copying is deleted so two scopes can never both clear the same object's stream.
    StreamScope(const StreamScope&) = delete;
    StreamScope& operator=(const StreamScope&) = delete;

private:
    GameObject* m_object;
};

} // namespace

// Starts with the current-level lookup; SetLayerLookup can replace it.
NetObjects::NetObjects(NetObjectsPeer& peer) : m_peer(peer), m_layerLookup(&LayerOfCurrentLevel) { }

NetObjects::~NetObjects() = default;

// A local player is required; after that, a host counts as active only while hosting and a client
// only while joined.
bool NetObjects::IsActive() const
{
    if (!m_peer.HasLocalPlayer())
        return false;
    return m_peer.IsServer() ? m_peer.IsHosting() : m_peer.IsJoined();
}

// ---------------------------------------------------------------------------------------
// Templates

bool NetObjects::AddBaseNetObject(GameObject* object, const Core::String& name)
{
    // A taken name is refused, so FindNetworkObjectByName, which returns the first match, maps
    // each name to one template.
    if (object == nullptr || FindNetworkObjectByName(name) != nullptr)
        return false;
    object->SetNetworkTemplateName(name);
    m_templates.push_back(Core::RefPtr<GameObject>(object));
    return true;
}

// Linear search in insertion order.
GameObject* NetObjects::FindNetworkObjectByName(const Core::String& name) const
{
    for (const Core::RefPtr<GameObject>& object : m_templates) {
        if (object->GetNetworkTemplateName() == name)
            return object.Get();
    }
    return nullptr;
}

void NetObjects::ClearNetworkTemplates()
{
    m_templates.clear();
}

// ---------------------------------------------------------------------------------------
// The network objects

bool NetObjects::AddNetworkObject(GameObject* object, int32_t layerIndex, int32_t ownerId)
{
    // Host only, and only while hosting with a local player.
    if (object == nullptr || !m_peer.HasLocalPlayer() || !m_peer.IsServer() || !m_peer.IsHosting())
        return false;
    // The same pointer is refused, so an object never gets a second identity or a second list
    // entry.
    for (const Core::RefPtr<GameObject>& listed : m_objects) {
        if (listed.Get() == object)
            return false;
    }
    // An owner of 0 means the local player.
    const int32_t owner = ownerId != 0 ? ownerId : m_peer.GetLocalPlayerId();
    // The pre-increment makes the first object number 1. Neither Clear nor any other method here
    // lowers the counter, so after two adds GetNextObjectNumber returns 3, and it stays 3 across
    // Clear.
    Core::RefPtr<NetObjectID> identity(new ("Orvane_NetObjects", __LINE__) NetObjectID(owner, ++m_lastObjectNumber));
    // The identity is set before the record is written, so NetworkSave runs on an object that
    // already carries it.
    object->SetNetworkIdentity(identity.Get());

    NetworkFile file;
    WriteCreation(file, object, layerIndex);
    // The send is reliable and its result is not checked; the object joins the list either way.
    m_peer.SendToAll(kNetObjectCreate, file.GetData(), static_cast<uint32_t>(file.GetSize()), true);
    m_objects.push_back(Core::RefPtr<GameObject>(object));
    return true;
}

bool NetObjects::SendRemoveObject(GameObject* object)
{
    if (object == nullptr || !IsActive())
        return false;
    const NetObjectID* identity = object->GetNetworkIdentity();
    // An object without an identity is not networked, so nothing is sent.
    if (identity == nullptr)
        return false;
    std::vector<uint8_t> payload;
    NetWire::EncodeObjectRemoval({identity->GetOwner(), identity->GetNumber()}, payload);
    m_peer.SendToAll(kNetObjectRemove, payload.data(), static_cast<uint32_t>(payload.size()), true);
    // A client only asks. It keeps its copy until the host relays the removal back and
    // OnClientRemove drops it.
    if (!m_peer.IsServer())
        return false;
    DropFromList(object);
    return true;
}

Core::RefPtr<GameObject> NetObjects::FindNetworkObject(int32_t owner, int32_t number) const
{
    for (const Core::RefPtr<GameObject>& object : m_objects) {
        const NetObjectID* identity = object->GetNetworkIdentity();
        // Destroyed objects are skipped, so a sync or a removal never reaches an object that has
        // left its level but is still listed. The RefPtr returned keeps the object alive for the
        // caller.
        if (!object->IsDestroyed() && identity != nullptr && identity->Is(owner, number))
            return object;
    }
    return Core::RefPtr<GameObject>();
}

bool NetObjects::RegisterNetworkObject(GameObject* object)
{
    if (object == nullptr || !IsActive())
        return false;
    // ReadCreation lists each client copy through this call, so while inactive a copy is queued
    // into its layer but not listed.
    m_objects.push_back(Core::RefPtr<GameObject>(object));
    return true;
}

bool NetObjects::RemoveNetworkObject(GameObject* object)
{
    if (object == nullptr || !IsActive())
        return false;
    DropFromList(object);
    return true;
}

void NetObjects::RemoveNetObjectsControlledBy(int32_t playerId)
{
    // Collected first: each removal on a host changes the list.
    std::vector<Core::RefPtr<GameObject>> owned;
    for (const Core::RefPtr<GameObject>& object : m_objects) {
        const NetObjectID* identity = object->GetNetworkIdentity();
        if (identity != nullptr && identity->GetOwner() == playerId)
            owned.push_back(object);
    }
    for (const Core::RefPtr<GameObject>& object : owned) {
        // An object whose layer is null or not in the current level is left alone, both in its
        // layer and in m_objects.
        if (Layer* layer = object->GetLayer(); layer != nullptr && IsLiveLayer(layer))
            layer->RemoveGameObject(object.Get());
    }
}

void NetObjects::RemoveAllNetworkObjects()
{
    std::vector<Core::RefPtr<GameObject>> objects;
    // Swapping first leaves m_objects empty before any removal is queued; the local vector holds
    // the references until the loop ends.
    objects.swap(m_objects);
    for (const Core::RefPtr<GameObject>& object : objects)
        QueueRemoval(object.Get());
}

void NetObjects::Clear()
{
    // m_lastObjectNumber is kept, so object numbers continue after a Clear.
    m_objects.clear();
    m_templates.clear();
    // Resetting the flag lets the next overflow be reported once again.
    m_refusedHostObjects = false;
}

// ---------------------------------------------------------------------------------------
// Sending

void NetObjects::WriteCreation(NetworkFile& file, GameObject* object, int32_t layerIndex)
{
    // The wire order is layer index, template name, then the object's own record, which is the
    // order ReadCreation reads them in.
    NetWire::WriteObjectEntry(file, {layerIndex, object->GetNetworkTemplateName()});
    StreamScope scope(object, file);
    object->NetworkSave(file);
}

bool NetObjects::SendAllNetworkObjects(int32_t playerId)
{
    // Host only, as in AddNetworkObject.
    if (!m_peer.HasLocalPlayer() || !m_peer.IsServer() || !m_peer.IsHosting())
        return false;
    // Only objects that stand in a layer of the current level can be placed by a client.
    std::vector<GameObject*> entries;
    for (const Core::RefPtr<GameObject>& object : m_objects) {
        Layer* layer = object->GetLayer();
        if (!object->IsDestroyed() && layer != nullptr && IsLiveLayer(layer))
            entries.push_back(object.Get());
    }
    NetworkFile file;
    // The count is the filtered count, not m_objects.size(). With no live objects it is 0 and the
    // message still goes out, which lets the client become ready.
    NetWire::WriteAllObjectsCount(file, static_cast<uint32_t>(entries.size()));
    for (GameObject* object : entries)
        WriteCreation(file, object, static_cast<int32_t>(object->GetLayer()->GetIndex()));
    return m_peer.SendToPlayer(kNetObjectFullState, file.GetData(), static_cast<uint32_t>(file.GetSize()), playerId,
                               true);
}

uint64_t NetObjects::SendSyncRecords()
{
    if (!m_peer.HasLocalPlayer() || !m_peer.IsServer() || !m_peer.IsHosting())
        return 0;
    // An object that has left its level has nothing more to say.
    m_objects.erase(std::remove_if(m_objects.begin(), m_objects.end(),
                                   [](const Core::RefPtr<GameObject>& object) { return object->IsDestroyed(); }),
                    m_objects.end());
    const int32_t count = static_cast<int32_t>(m_objects.size());
    uint64_t bytes = 0;
    NetworkFile file;
    for (const Core::RefPtr<GameObject>& object : m_objects) {
        const NetObjectID* identity = object->GetNetworkIdentity();
        // Skipped objects are still part of the count.
        if (identity == nullptr)
            continue;
        // One buffer is reused, and each object goes out as its own message.
        file.ClearBuffer();
        NetWire::WriteObjectSyncHeader(file, {count, identity->GetOwner(), identity->GetNumber()});
        {
            StreamScope scope(object.Get(), file);
            object->NetworkSyncSend(file);
        }
        // Sync records are unreliable, so a lost one is simply replaced by the next tick's.
        m_peer.SendToAll(kNetObjectSync, file.GetData(), static_cast<uint32_t>(file.GetSize()), false);
        // Only payload bytes are counted; frame headers are not included.
        bytes += static_cast<uint64_t>(file.GetSize());
    }
    return bytes;
}

bool NetObjects::RequestFullState()
{
    // Client only, and only once joined.
    if (!m_peer.HasLocalPlayer() || m_peer.IsServer() || !m_peer.IsJoined())
        return false;
    std::vector<uint8_t> payload;
    // OnHostLevelChanged answers a payload of this shape only when the identifier equals the
    // sender's player.
    NetWire::EncodePlayerId(m_peer.GetLocalPlayerId(), payload);
    return m_peer.SendToAll(kNetObjectFullStateRequest, payload.data(), static_cast<uint32_t>(payload.size()), true);
}

// ---------------------------------------------------------------------------------------
// Receiving

bool NetObjects::ReadCreation(NetworkFile& file)
{
    // A host is not trusted to stay within what a client can hold.
    if (m_objects.size() >= m_maxHostObjects) {
        // The message is printed once until Clear resets the flag; every refusal still returns
        // false.
        if (!m_refusedHostObjects)
            std::fprintf(stderr, "Velmora: the host made more than %zu objects; the rest are refused\n",
                         m_maxHostObjects);
        m_refusedHostObjects = true;
        return false;
    }
    NetWire::ObjectEntry entry;
    NetWire::Bounds bounds;
    // LayerCount probes the same lookup that FindLayer uses, so an index that passes this bound
    // resolves to a layer below.
    bounds.layerCount = LayerCount();
    if (!NetWire::ReadObjectEntry(file, bounds, entry))
        return false;
    Layer* layer = FindLayer(entry.layer);
    GameObject* source = FindNetworkObjectByName(entry.templateName);
    // The record carries no length: without the template that reads it, nothing after it
    // can be found.
    if (layer == nullptr || source == nullptr)
        return false;
    Core::RefPtr<GameObject> copy(dynamic_cast<GameObject*>(source->Clone()));
    // A clone that is not a GameObject casts to null, and the message stops.
    if (!copy)
        return false;
    {
        StreamScope scope(copy.Get(), file);
        copy->NetworkLoad(file);
    }
    // NetworkLoad's reads set the failure flag when they run past the payload, so a record that
    // was cut short creates nothing.
    if (file.Failed())
        return false;
    // This gives the copy the same template name, so WriteCreation could write it again under that
    // name.
    copy->SetNetworkTemplateName(source->GetNetworkTemplateName());
    // The copy is queued rather than added at once, which is why IsLiveLayer exists.
    layer->QueueGameObject(copy.Get());
    RegisterNetworkObject(copy.Get());
    return true;
}

void NetObjects::OnClientCreate(const uint8_t* payload, uint32_t size)
{
    // Creations are ignored until a full state has made the local player ready.
    if (!m_peer.HasLocalPlayer() || !m_peer.IsLocalPlayerReady())
        return;
    NetworkFile file(payload, size);
    // Each creation message holds exactly one entry; its failure needs no further handling here.
    ReadCreation(file);
}

void NetObjects::OnClientSync(const uint8_t* payload, uint32_t size)
{
    if (!m_peer.HasLocalPlayer() || !m_peer.IsLocalPlayerReady())
        return;
    NetworkFile file(payload, size);
    NetWire::ObjectSyncHeader header;
    // A short header or an unknown identity drops the sync record silently.
    if (!NetWire::ReadObjectSyncHeader(file, header))
        return;
    Core::RefPtr<GameObject> object = FindNetworkObject(header.owner, header.number);
    if (!object)
        return;
    StreamScope scope(object.Get(), file);
    object->NetworkSyncReceive(file);
}

void NetObjects::OnClientAllObjects(const uint8_t* payload, uint32_t size)
{
    // There is no ready check here, because applying this message is what makes a client ready.
    if (!m_peer.HasLocalPlayer())
        return;
    NetworkFile file(payload, size);
    uint32_t count = 0;
    // The count is bounded by the bytes that follow it, before anything is removed.
    if (!NetWire::ReadAllObjectsCount(file, count))
        return;
    // The copies of a previous level went with it; copies still standing in this level
    // would otherwise stay beside the new ones, unreachable.
    RemoveAllNetworkObjects();
    for (uint32_t i = 0; i < count; ++i) {
        // The first entry that cannot be read ends the loop, since the entries that follow it
        // cannot be located.
        if (!ReadCreation(file))
            break;
    }
    // Ready is set even when entries broke off or were refused, so the client starts taking
    // creations and sync records.
    m_peer.SetLocalPlayerReady();
}

void NetObjects::OnClientRemove(const uint8_t* payload, uint32_t size)
{
    NetWire::ObjectRemovalMessage message;
    // A removal is taken whether or not the client is ready.
    if (!m_peer.HasLocalPlayer() || !NetWire::DecodeObjectRemoval(payload, size, message))
        return;
    Core::RefPtr<GameObject> object = FindNetworkObject(message.owner, message.number);
    if (!object)
        return;
    // The removal is queued through its layer first, then the entry is dropped from the list.
    QueueRemoval(object.Get());
    DropFromList(object.Get());
}

void NetObjects::OnHostRemove(const uint8_t* payload, uint32_t size, int32_t senderId)
{
    NetWire::ObjectRemovalMessage message;
    // Host only, and only while hosting.
    if (!IsActive() || !m_peer.IsServer() || !NetWire::DecodeObjectRemoval(payload, size, message))
        return;
    // A client removes only what it owns.
    if (message.owner != senderId)
        return;
    Core::RefPtr<GameObject> object = FindNetworkObject(message.owner, message.number);
    if (!object)
        return;
    QueueRemoval(object.Get());
    DropFromList(object.Get());
    std::vector<uint8_t> relay;
    NetWire::EncodeObjectRemoval(message, relay);
    // The owner and number are relayed as received. Every remote member of All_Players gets the
    // relay, the requesting client included, and that client drops its own copy in OnClientRemove.
    m_peer.SendToAll(kNetObjectRemove, relay.data(), static_cast<uint32_t>(relay.size()), true);
}

void NetObjects::OnHostLevelChanged(const uint8_t* payload, uint32_t size, int32_t senderId)
{
    int32_t player = 0;
    // The identifier must match the sender, so one client cannot have the full state sent to
    // another player.
    if (!NetWire::DecodePlayerId(payload, size, player) || player != senderId)
        return;
    SendAllNetworkObjects(senderId);
}

// ---------------------------------------------------------------------------------------
// Helpers

Layer* NetObjects::FindLayer(int32_t index) const
{
    // A negative index never reaches the lookup, and an empty lookup gives null.
    return index >= 0 && m_layerLookup ? m_layerLookup(index) : nullptr;
}

int32_t NetObjects::LayerCount() const
{
    int32_t count = 0;
    // This counts consecutive layers from 0. For example, with three layers FindLayer(3) is null
    // and the answer is 3, at the cost of four lookups.
    while (FindLayer(count) != nullptr)
        ++count;
    return count;
}

bool NetObjects::IsLiveLayer(const Layer* layer) const
{
    // An object queued into a layer that ended before taking it in still names that layer;
    // only the layers of the current level are safe to reach.
    for (int32_t i = 0;; ++i) {
        // The scan stops at the first index without a layer.
        Layer* live = FindLayer(i);
        if (live == nullptr)
            return false;
        if (live == layer)
            return true;
    }
}

void NetObjects::QueueRemoval(GameObject* object)
{
    Layer* layer = object->GetLayer();
    // Destroyed objects and dead layers get no removal queued.
    if (layer != nullptr && !object->IsDestroyed() && IsLiveLayer(layer))
        layer->QueueGameObjectRemoval(object);
}

void NetObjects::DropFromList(GameObject* object)
{
    // Every entry with that pointer is erased, duplicates included.
    m_objects.erase(std::remove_if(m_objects.begin(), m_objects.end(),
                                   [object](const Core::RefPtr<GameObject>& listed) { return listed.Get() == object; }),
                    m_objects.end());
}

} // namespace Orvane
