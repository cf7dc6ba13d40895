#pragma once
// Orvane::NetObjectID: the network identity of a game object. An object is known across a
// session by the pair (owner, object number): the owner is the identifier of the player
// who controls it, the number the host's object counter when the object became networked
// (1, 2, ...; never reused within a run). A game object holds its identity as a counted
// reference; objects that are not networked hold none.
#include <cstdint>

#include "core/Core_Object.h"

namespace Orvane {

class NetObjectID : public Core::Object {
    CORE_OBJECT_CLASS(NetObjectID, "Orvane::NetObjectID")
public:
    NetObjectID(int32_t owner, int32_t number) : m_number(number), m_owner(owner) { }

    int32_t GetNumber() const { return m_number; }
    int32_t GetOwner() const { return m_owner; }
    bool Is(int32_t owner, int32_t number) const { return m_owner == owner && m_number == number; }

private:
    int32_t m_number;
    int32_t m_owner;
};

} // namespace Orvane
