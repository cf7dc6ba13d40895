#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "core/Core_Object.h"
#include "math/Math_Vector2D.h"
#include "physics2d/Physics_Force.h"

namespace Physics2D {

class RigidBody;

// The forces of one body under 0-based identifiers; the most recently freed identifier
// is handed out first.
class Forces : public Core::Base {
public:
    explicit Forces(RigidBody* owner);
    ~Forces() override;

    int PushToScript(lua_State* state) override;

    // Attaches the force to the owner and returns its identifier. The force must not be null.
    int AddForce(Force* force);
    bool RemoveForce(int id);
    bool RemoveAllForces();
    // Updates every force in identifier order, adds what each yields to the sums (also
    // in the pass in which it expires) and removes the expired ones.
    void UpdateForces(float dt, Math::Vector2D& forceSum, float& torqueSum);

    void SetBody(RigidBody* owner) { m_owner = owner; }
    RigidBody* GetBody() const { return m_owner; }

    Force* GetForce(int id) const;
    int GetSlotCount() const { return static_cast<int>(m_slots.size()); }
    const std::deque<int32_t>& GetFreeIdentifiers() const { return m_free; }

    void Save(Core::File& file) const;
    bool Load(Core::File& file);

private:
    Forces(const Forces&) = delete;
    Forces& operator=(const Forces&) = delete;

    // Empties a slot and detaches the force it held from the owner.
    void EmptySlot(Core::RefPtr<Force>& slot);

    std::vector<Core::RefPtr<Force>> m_slots;
    std::deque<int32_t> m_free;
    RigidBody* m_owner;
};

} // namespace Physics2D
