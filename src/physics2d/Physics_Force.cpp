/*
 * Base behaviour for forces that follow a body. Initialize binds the body and stores the
 * application point in its local frame. Each Update then ages the force, moves the point with the
 * body's current matrix, recomputes the lever from the center of mass, and calls the subclass's
 * Evaluate. SaveBase and LoadBase stream the shared state in a fixed order that subclasses append
 * to.
 */
#include "physics2d/Physics_Force.h"

#include "physics2d/Physics_RigidBody.h"
#include "physics2d/Physics_StreamIO.h"

namespace Physics2D {

Force::Force(const Math::Vector2D& position, const Math::Vector2D& vector, float timeToLive)
    : m_position(position), m_vector(vector), m_body(nullptr), m_time(0.0f), m_timeToLive(timeToLive),
      m_evaluatedTorque(0.0f), m_kind(ForceKindConstant)
{
}

// The copy starts with no body and zero torque, whatever the source held.
Force::Force(const Force& other)
    : Core::Object(other), m_position(other.m_position), m_vector(other.m_vector), m_body(nullptr),
      m_time(other.m_time), m_timeToLive(other.m_timeToLive), m_evaluatedTorque(0.0f), m_kind(other.m_kind)
{
}

void Force::Initialize(RigidBody* body)
{
    m_body = body;
    // With no body, the local point is simply the world position.
    if (body)
        m_localPoint = body->GetInverseMatrix().TransformPoint(m_position);
    else
        m_localPoint = m_position;
}

bool Force::Update(float dt)
{
    m_time += dt;
    if (m_body) {
        m_position = m_body->GetMatrix().TransformPoint(m_localPoint);
        m_lever = m_position - m_body->GetCenterOfMass();
    }
    Evaluate(dt);
    // With a time to live of 2, the force expires once the accumulated age reaches 2, because 2 >
    // 2 is false. A time to live of zero or less never expires.
    return m_timeToLive <= 0.0f || m_timeToLive > m_time;
}

void Force::SaveBase(Core::File& file) const
{
    StreamIO::WriteVector(file, m_position);
    StreamIO::WriteVector(file, m_vector);
    StreamIO::WriteVector(file, m_localPoint);
    StreamIO::WriteVector(file, m_lever);
    StreamIO::WriteFloat(file, m_time);
    StreamIO::WriteFloat(file, m_timeToLive);
    StreamIO::WriteVector(file, m_evaluatedForce);
    StreamIO::WriteFloat(file, m_evaluatedTorque);
}

// The body link is not streamed; RestoreBody sets it afterwards.
bool Force::LoadBase(Core::File& file)
{
    return StreamIO::ReadVector(file, m_position) && StreamIO::ReadVector(file, m_vector) &&
        StreamIO::ReadVector(file, m_localPoint) && StreamIO::ReadVector(file, m_lever) &&
        StreamIO::ReadFloat(file, m_time) && StreamIO::ReadFloat(file, m_timeToLive) &&
        StreamIO::ReadVector(file, m_evaluatedForce) && StreamIO::ReadFloat(file, m_evaluatedTorque);
}

} // namespace Physics2D
