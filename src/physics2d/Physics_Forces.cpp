#include "physics2d/Physics_Forces.h"

#include <set>

#include "physics2d/Physics_StreamIO.h"

namespace Physics2D {

namespace {
// Caps on what a saved game may claim for one body's force list.
const int32_t kMaxForceSlots = 1 << 16;
} // namespace

Forces::Forces(RigidBody* owner) : m_owner(owner) { }

Forces::~Forces()
{
    for (Core::RefPtr<Force>& slot : m_slots)
        EmptySlot(slot);
}

void Forces::EmptySlot(Core::RefPtr<Force>& slot)
{
    // A force outlives the list when a script or the caller still holds it; it must not
    // keep pointing at a body it no longer acts on, which may be gone by the time it is
    // asked for it.
    if (slot && slot->GetBody() == m_owner)
        slot->RestoreBody(nullptr);
    slot = nullptr;
}

Force* Forces::GetForce(int id) const
{
    if (id < 0 || id >= static_cast<int>(m_slots.size()))
        return nullptr;
    return m_slots[static_cast<size_t>(id)].Get();
}

int Forces::AddForce(Force* force)
{
    force->Initialize(m_owner);
    if (!m_free.empty()) {
        const int id = m_free.back();
        m_free.pop_back();
        m_slots[static_cast<size_t>(id)] = force;
        return id;
    }
    m_slots.push_back(Core::RefPtr<Force>(force));
    return static_cast<int>(m_slots.size()) - 1;
}

bool Forces::RemoveForce(int id)
{
    if (id < 0 || id >= static_cast<int>(m_slots.size()) || !m_slots[static_cast<size_t>(id)])
        return false;
    EmptySlot(m_slots[static_cast<size_t>(id)]);
    m_free.push_back(id);
    return true;
}

bool Forces::RemoveAllForces()
{
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i]) {
            EmptySlot(m_slots[i]);
            m_free.push_back(static_cast<int32_t>(i));
        }
    }
    return true;
}

void Forces::UpdateForces(float dt, Math::Vector2D& forceSum, float& torqueSum)
{
    for (size_t i = 0; i < m_slots.size(); ++i) {
        // Hold the force across its update: nothing else may drop it meanwhile.
        Core::RefPtr<Force> force = m_slots[i];
        if (!force)
            continue;
        const bool alive = force->Update(dt);
        forceSum += force->GetEvaluatedForce();
        torqueSum += force->GetEvaluatedTorque();
        if (!alive)
            RemoveForce(static_cast<int>(i));
    }
}

void Forces::Save(Core::File& file) const
{
    StreamIO::WriteInt32(file, static_cast<int32_t>(m_free.size()));
    for (auto it = m_free.rbegin(); it != m_free.rend(); ++it)
        StreamIO::WriteInt32(file, *it);
    StreamIO::WriteInt32(file, static_cast<int32_t>(m_slots.size()));
    for (const Core::RefPtr<Force>& force : m_slots)
        StreamIO::WriteObject(file, force.Get());
}

bool Forces::Load(Core::File& file)
{
    std::vector<int32_t> freed;
    if (!StreamIO::ReadInt32List(file, freed, kMaxForceSlots))
        return false;
    std::vector<Core::RefPtr<Force>> slots;
    if (!StreamIO::ReadObjectList(file, slots, kMaxForceSlots, true))
        return false;
    const int32_t slotCount = static_cast<int32_t>(slots.size());
    // The stream does not carry a force's link to its body; without it a loaded gravity or
    // drag force would silently stop acting. A force acts on one body and points at it
    // unheld: one that appears twice (here or in another body's list) would be left
    // pointing at whichever body goes first.
    for (const Core::RefPtr<Force>& force : slots) {
        if (force && force->GetBody())
            return false;
        if (force)
            force->RestoreBody(m_owner);
    }
    m_slots.swap(slots);
    for (Core::RefPtr<Force>& replaced : slots)
        EmptySlot(replaced);
    for (auto it = freed.rbegin(); it != freed.rend(); ++it)
        m_free.push_back(*it);

    // A free identifier must name an empty slot, once; AddForce stores into it unchecked.
    std::set<int32_t> seen;
    for (int32_t id : m_free) {
        if (id < 0 || id >= slotCount || m_slots[static_cast<size_t>(id)] || !seen.insert(id).second)
            return false;
    }
    return true;
}

int Forces::PushToScript(lua_State* state)
{
    return Core::Base::PushUserdata(state, this, "Forces");
}

} // namespace Physics2D
