/*
 * A weight-like force: the body's mass times a unit direction times a magnitude, with no torque.
 * Direction and magnitude are streamed after the shared force data.
 */
#include "physics2d/Physics_GravityForce.h"

#include "physics2d/Physics_RigidBody.h"
#include "physics2d/Physics_StreamIO.h"

namespace Physics2D {

GravityForce::GravityForce(const Math::Vector2D& direction, float magnitude)
    : Force(Math::Vector2D(), Math::Vector2D(), 0.0f), m_direction(direction), m_magnitude(magnitude)
{
    // Normalizing makes the magnitude alone set the strength: direction (0,-10) with magnitude 9.8
    // gives (0,-9.8) per unit mass. LoadPayload reads the direction back as stored.
    m_direction.Normalize();
    m_kind = ForceKindGravity;
}

GravityForce::GravityForce(const GravityForce& other)
    : Force(other), m_direction(other.m_direction), m_magnitude(other.m_magnitude)
{
    m_kind = ForceKindGravity;
}

Core::Object* GravityForce::Clone()
{
    return new GravityForce(*this);
}

void GravityForce::Evaluate(float dt)
{
    // Unattached, it keeps whatever was evaluated before.
    if (!m_body)
        return;
    const float mass = m_body->GetMassProperties().GetMass();
    // A mass of 2 with the example above gives (0,-19.6).
    m_evaluatedForce = Math::Vector2D(mass * m_direction.x * m_magnitude, mass * m_direction.y * m_magnitude);
    m_evaluatedTorque = 0.0f;
}

void GravityForce::SaveToFile(Core::File& file)
{
    SaveBase(file);
    StreamIO::WriteVector(file, m_direction);
    StreamIO::WriteFloat(file, m_magnitude);
}

bool GravityForce::LoadPayload(Core::File& file)
{
    return LoadBase(file) && StreamIO::ReadVector(file, m_direction) && StreamIO::ReadFloat(file, m_magnitude);
}

void GravityForce::LoadFromFile(Core::File& file)
{
    if (!LoadPayload(file))
        file.MarkFailed();
}

int GravityForce::PushToScript(lua_State* state)
{
    return Core::Base::PushUserdata(state, this, "GravityForce");
}

} // namespace Physics2D
