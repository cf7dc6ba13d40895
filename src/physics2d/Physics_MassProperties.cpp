/*
 * Keeps mass and inertia paired with their inverses. The constructors and the single-value setters
 * work each inverse out, mapping 0 to 0, so a zero means an immovable body rather than a division
 * by zero. SetAll stores the given inverses as they are.
 */
#include "physics2d/Physics_MassProperties.h"

namespace Physics2D {

MassProperties::MassProperties() : m_mass(0.0f), m_inverseMass(0.0f), m_inertia(0.0f), m_inverseInertia(0.0f) { }

MassProperties::MassProperties(float mass, float inertia, const Math::Vector2D& centerOfMass)
    : m_mass(mass), m_inverseMass(Inverse(mass)), m_inertia(inertia), m_inverseInertia(Inverse(inertia)),
      m_centerOfMass(centerOfMass)
{
}

// Recomputes the inverses from the copied mass and inertia, so inverses that SetAll stored on
// their own do not reach the copy.
MassProperties::MassProperties(const MassProperties& other)
    : Core::Base(other), m_mass(other.m_mass), m_inverseMass(Inverse(other.m_mass)), m_inertia(other.m_inertia),
      m_inverseInertia(Inverse(other.m_inertia)), m_centerOfMass(other.m_centerOfMass)
{
}

void MassProperties::SetMass(float mass)
{
    m_mass = mass;
    m_inverseMass = Inverse(mass);
}

void MassProperties::SetInertia(float inertia)
{
    m_inertia = inertia;
    m_inverseInertia = Inverse(inertia);
}

void MassProperties::SetAll(float mass, float inverseMass, float inertia, float inverseInertia,
                            const Math::Vector2D& centerOfMass)
{
    // Nothing ties inverseMass to mass or inverseInertia to inertia here. The getters return
    // exactly the pairs given.
    m_mass = mass;
    m_inverseMass = inverseMass;
    m_inertia = inertia;
    m_inverseInertia = inverseInertia;
    m_centerOfMass = centerOfMass;
}

int MassProperties::PushToScript(lua_State* state)
{
    return Core::Base::PushUserdata(state, this, "MassProperties");
}

} // namespace Physics2D
