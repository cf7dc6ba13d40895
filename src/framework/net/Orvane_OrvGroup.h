#pragma once
// Orvane::OrvGroup: a named group of session players, with the player who made it (none
// for All_Players and for groups made without owner). Members are kept sorted by player
// identifier. A new group takes the process-wide group counter's next value as its
// identifier; a host copying a client's group then gives the copy the client's identifier,
// so identifiers are only unique per owner, and every look-up by identifier or name is
// scoped by owner (a group matches for a player when it has no owner or that owner).
#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "network/Network_NetAddress.h"

namespace Orvane {

class OrvPlayer;

class OrvGroup : public Core::Object {
public:
    OrvGroup(const Core::String& name, OrvPlayer* owner);
    ~OrvGroup() override;

    const char* GetClassName() const override { return "Orvane::OrvGroup"; }
    // The member count.
    std::size_t GetClassSize() const override { return GetSize(); }
    int PushToScript(lua_State* state) override; // metatable "OrvGroup"

    const Core::String& GetName() const { return m_name; }
    int32_t GetId() const { return m_id; }
    void SetId(int32_t id) { m_id = id; }
    OrvPlayer* GetOwner() const { return m_owner.Get(); }
    void SetOwner(OrvPlayer* owner) { m_owner = owner; }
    std::size_t GetSize() const { return m_members.size(); }
    // True when the group has no owner or is owned by the player with that identifier.
    bool MatchesOwner(const OrvPlayer* owner) const;

    // Refuses null and a player whose identifier is already a member.
    bool AddPlayer(OrvPlayer* player);
    // The first member with that identifier / name.
    bool RemovePlayer(uint32_t id);
    bool RemovePlayer(const Core::String& name);
    void Clear() { m_members.clear(); }
    OrvPlayer* FindPlayerById(uint32_t id) const;
    OrvPlayer* FindPlayerByName(const Core::String& name) const;
    OrvPlayer* FindPlayerByAddress(const Network::NetAddress& address) const;
    bool ContainsPlayer(const OrvPlayer* player) const;
    // A copy of the member list.
    std::vector<Core::RefPtr<OrvPlayer>> GetPlayers() const { return m_members; }
    const std::vector<Core::RefPtr<OrvPlayer>>& Members() const { return m_members; }
    void SortMembers();

private:
    Core::String m_name;
    int32_t m_id = 0;
    Core::RefPtr<OrvPlayer> m_owner;
    std::vector<Core::RefPtr<OrvPlayer>> m_members;
};

} // namespace Orvane
