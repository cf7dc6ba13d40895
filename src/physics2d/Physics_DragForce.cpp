/*
 * Drag opposes the attached body's linear and angular velocity, scaled by separate linear and
 * angular coefficients. Every constructor, including the copy constructor, sets the kind to drag.
 * The two coefficients are streamed after the shared force data.
 */
#include "physics2d/Physics_DragForce.h"

#include "physics2d/Physics_RigidBody.h"
#include "physics2d/Physics_StreamIO.h"

namespace Physics2D {

DragForce::DragForce() : Force(Math::Vector2D(), Math::Vector2D(), 0.0f), m_linear(0.0f), m_angular(0.0f)
{
    m_kind = ForceKindDrag;
}

DragForce::DragForce(float linearCoefficient, float angularCoefficient)
    : Force(Math::Vector2D(), Math::Vector2D(), 0.0f), m_linear(linearCoefficient), m_angular(angularCoefficient)
{
    m_kind = ForceKindDrag;
}

DragForce::DragForce(const DragForce& other) : Force(other), m_linear(other.m_linear), m_angular(other.m_angular)
{
    m_kind = ForceKindDrag;
}

Core::Object* DragForce::Clone()
{
    return new DragForce(*this);
}

void DragForce::Evaluate(float dt)
{
    // Unattached, it keeps whatever was evaluated before.
    if (!m_body)
        return;
    const Math::Vector2D& v = m_body->GetVelocity();
    // A velocity of (3,-2) with linear coefficient 0.5 gives (-1.5,1). The torque scales the
    // angular velocity exactly as the body returns it.
    m_evaluatedForce = Math::Vector2D(-v.x * m_linear, -v.y * m_linear);
    m_evaluatedTorque = -m_body->GetAngularVelocity() * m_angular;
}

void DragForce::SaveToFile(Core::File& file)
{
    SaveBase(file);
    StreamIO::WriteFloat(file, m_linear);
    StreamIO::WriteFloat(file, m_angular);
}

bool DragForce::LoadPayload(Core::File& file)
{
    // Reads back in the same order SaveToFile writes.
    return LoadBase(file) && StreamIO::ReadFloat(file, m_linear) && StreamIO::ReadFloat(file, m_angular);
}

void DragForce::LoadFromFile(Core::File& file)
{
    if (!LoadPayload(file))
        file.MarkFailed();
}

int DragForce::PushToScript(lua_State* state)
{
    return Core::Base::PushUserdata(state, this, "DragForce");
}

} // namespace Physics2D
