#pragma once

#include "core/Core_Object.h"
#include "math/Math_Vector2D.h"

namespace Physics2D {

// Mass, moment of inertia about the centre of mass, their inverses and the centre of
// mass in body coordinates. A mass or inertia of 0 stands for an immovable body in that
// sense: its inverse is 0, so no force or constraint changes that velocity.
class MassProperties : public Core::Base {
public:
    MassProperties();
    MassProperties(float mass, float inertia, const Math::Vector2D& centerOfMass);
    // Copies mass, inertia and centre and works the inverses out again.
    MassProperties(const MassProperties& other);
    MassProperties& operator=(const MassProperties& other) = default;
    ~MassProperties() override { }

    int PushToScript(lua_State* state) override;

    void SetMass(float mass);
    void SetInertia(float inertia);
    void SetCenterOfMass(const Math::Vector2D& center) { m_centerOfMass = center; }
    float GetMass() const { return m_mass; }
    float GetInverseMass() const { return m_inverseMass; }
    float GetInertia() const { return m_inertia; }
    float GetInverseInertia() const { return m_inverseInertia; }
    const Math::Vector2D& GetCenterOfMass() const { return m_centerOfMass; }

    // Stores all five values as given; the inverses are not recomputed.
    void SetAll(float mass, float inverseMass, float inertia, float inverseInertia, const Math::Vector2D& centerOfMass);

private:
    static float Inverse(float value) { return value == 0.0f ? 0.0f : 1.0f / value; }

    float m_mass;
    float m_inverseMass;
    float m_inertia;
    float m_inverseInertia;
    Math::Vector2D m_centerOfMass;
};

} // namespace Physics2D
