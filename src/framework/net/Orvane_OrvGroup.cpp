/*
 * Keeps a session group's members as counted references in a vector ordered by ascending player
 * identifier. Each successful add or remove sorts the list again, and every look-up is a linear
 * scan. Owner matching compares identifiers, not objects, so a separate OrvPlayer that carries the
 * owner's identifier still matches.
 */
#include "framework/net/Orvane_OrvGroup.h"

#include <algorithm>

#include "framework/Orvane_GameContext.h"
#include "framework/net/Orvane_OrvPlayer.h"

namespace Orvane {

OrvGroup::OrvGroup(const Core::String& name, OrvPlayer* owner)
    : m_name(name), m_id(++CurrentContext().groupCounter), m_owner(owner)
{
}

OrvGroup::~OrvGroup() = default;

int OrvGroup::PushToScript(lua_State* state)
{
    return Core::Base::PushUserdata(state, this, "OrvGroup");
}

bool OrvGroup::MatchesOwner(const OrvPlayer* owner) const
{
    // An ownerless group such as All_Players matches any caller, a null one included.
    if (!m_owner)
        return true;
    // A different OrvPlayer object with the owner's identifier counts as the owner; a null caller
    // never matches an owned group.
    return owner != nullptr && m_owner->GetId() == owner->GetId();
}

void OrvGroup::SortMembers()
{
    // Orders by ascending identifier, e.g. members 7, 2, 5 become 2, 5, 7; stable, so equal
    // identifiers keep their insertion order.
    std::stable_sort(
        m_members.begin(), m_members.end(),
        [](const Core::RefPtr<OrvPlayer>& a, const Core::RefPtr<OrvPlayer>& b) { return a->GetId() < b->GetId(); });
}

bool OrvGroup::AddPlayer(OrvPlayer* player)
{
    // Duplicates are judged by identifier, so a second object for an identifier already present is
    // refused.
    if (player == nullptr || FindPlayerById(player->GetId()) != nullptr)
        return false;
    m_members.emplace_back(player);
    SortMembers();
    return true;
}

bool OrvGroup::RemovePlayer(uint32_t id)
{
    for (auto it = m_members.begin(); it != m_members.end(); ++it) {
        // Returns as soon as the first match is erased, so the invalidated iterator is never
        // advanced.
        if ((*it)->GetId() == id) {
            m_members.erase(it);
            SortMembers();
            return true;
        }
    }
    return false;
}

bool OrvGroup::RemovePlayer(const Core::String& name)
{
    for (auto it = m_members.begin(); it != m_members.end(); ++it) {
        if ((*it)->GetName() == name) {
            m_members.erase(it);
            SortMembers();
            return true;
        }
    }
    return false;
}

OrvPlayer* OrvGroup::FindPlayerById(uint32_t id) const
{
    for (const Core::RefPtr<OrvPlayer>& member : m_members) {
        if (member->GetId() == id)
            return member.Get();
    }
    return nullptr;
}

OrvPlayer* OrvGroup::FindPlayerByName(const Core::String& name) const
{
    for (const Core::RefPtr<OrvPlayer>& member : m_members) {
        if (member->GetName() == name)
            return member.Get();
    }
    return nullptr;
}

OrvPlayer* OrvGroup::FindPlayerByAddress(const Network::NetAddress& address) const
{
    for (const Core::RefPtr<OrvPlayer>& member : m_members) {
        if (member->GetAddress() == address)
            return member.Get();
    }
    return nullptr;
}

bool OrvGroup::ContainsPlayer(const OrvPlayer* player) const
{
    // Membership is by identifier, not by object identity, and a null player is never a member.
    return player != nullptr && FindPlayerById(player->GetId()) != nullptr;
}

} // namespace Orvane
