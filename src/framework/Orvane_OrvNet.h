#pragma once
// Orvane::OrvNet: the game's network layer, as the frame and the objects see it.
//
// This build has no network game: the layer answers "no network game" and "not the
// server", refuses to register or remove network objects, sends nothing and does nothing
// per frame. The game owns one and calls it at the fixed points of its frame (Update and
// SyncUpdate after the post-collision pass, CloseSession at shutdown), so a real network
// layer takes its place without the frame changing.
#include <cstdint>
#include <vector>

#include "core/Core_String.h"

namespace Orvane {

class GameObject;
class NetMessage;
class OrvPlayer;

// One session announcement heard on the local network.
class OrvBroadcast {
public:
    const Core::String& GetName() const { return m_name; }
    void SetName(const Core::String& name) { m_name = name; }

private:
    Core::String m_name;
};

// Answers true when the game handled the event (Game::OnNetworkEvent).
using NetworkEventCallback = bool (*)(NetMessage* message);

class OrvNet {
public:
    OrvNet() = default;
    virtual ~OrvNet() = default;
    OrvNet(const OrvNet&) = delete;
    OrvNet& operator=(const OrvNet&) = delete;

    virtual bool IsNetworkGame() const { return false; }
    virtual bool IsServer() const { return false; }

    // Per frame, after the post-collision pass.
    virtual void Update(float dt) { }
    virtual void SyncUpdate(float dt) { }

    // False: no session was running.
    virtual bool CloseSession() { return false; }
    virtual void ClearNetworkTemplates() { }
    // Registration of a network object; refused while there is no network game.
    virtual bool AddNetworkObject(GameObject* object, uint32_t layerIndex, OrvPlayer* owner) { return false; }
    virtual bool SendRemoveObject(GameObject* object) { return false; }
    virtual GameObject* FindNetworkObjectByName(const Core::String& templateName) { return nullptr; }
    virtual bool Send(uint32_t kind, const void* data, uint32_t size, bool reliable) { return false; }
    virtual uint32_t GetLocalPlayerId() const { return 0; }
    // On a client when its session ends.
    virtual void RemoveAllNetworkObjects() { }
    virtual void RestartSessionDiscovery() { }

    // The announcements heard so far (none without a session discovery).
    virtual const std::vector<OrvBroadcast>& GetSessionAnnouncements() const { return m_announcements; }
    // The name that filters the game's list of online sessions.
    void SetSessionFilterName(const Core::String& name) { m_filterName = name; }
    const Core::String& GetSessionFilterName() const { return m_filterName; }

private:
    std::vector<OrvBroadcast> m_announcements;
    Core::String m_filterName;
};

} // namespace Orvane
