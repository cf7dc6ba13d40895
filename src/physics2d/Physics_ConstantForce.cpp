/*
 * Turns a force's stored vector into the force and torque the body receives, by mode, and streams
 * only the base force data. Each constructor, the copy included, sets the constant kind after the
 * base is built, and Clone copies through the copy constructor.
 */
#include "physics2d/Physics_ConstantForce.h"
#include "physics2d/Physics_StreamIO.h"

namespace Physics2D {

ConstantForce::ConstantForce() : Force(Math::Vector2D(), Math::Vector2D(), 0.0f), m_mode(ConstantForceOnly)
{
    m_kind = ForceKindConstant;
}

ConstantForce::ConstantForce(const Math::Vector2D& position, const Math::Vector2D& vector, float timeToLive,
                             ConstantForceMode mode)
    : Force(position, vector, timeToLive), m_mode(mode)
{
    m_kind = ForceKindConstant;
}

ConstantForce::ConstantForce(const ConstantForce& other) : Force(other), m_mode(other.m_mode)
{
    m_kind = ForceKindConstant;
}

Core::Object* ConstantForce::Clone()
{
    return new ConstantForce(*this);
}

void ConstantForce::Evaluate(float dt)
{
    switch (m_mode) {
    case ConstantForceOnly:
        m_evaluatedForce = m_vector;
        m_evaluatedTorque = 0.0f;
        break;
    case ConstantTorqueOnly:
        m_evaluatedForce = Math::Vector2D(0.0f, 0.0f);
        m_evaluatedTorque = m_vector.x;
        break;
    case ConstantForceAndTorque:
        m_evaluatedForce = m_vector;
        // The torque is the lever crossed with the vector: lever (1, 0) and vector (0, 2) give 1*2
        // - 0*0 = 2.
        m_evaluatedTorque = m_lever.x * m_vector.y - m_lever.y * m_vector.x;
        break;
    // SetMode accepts any int; a value outside the three modes leaves the previously evaluated
    // force and torque as they were.
    default:
        break;
    }
}

// The mode is not part of the stream: a loaded constant force keeps the mode it was
// constructed with.
void ConstantForce::SaveToFile(Core::File& file)
{
    SaveBase(file);
}

bool ConstantForce::LoadPayload(Core::File& file)
{
    return LoadBase(file);
}

void ConstantForce::LoadFromFile(Core::File& file)
{
    // The bool is dropped here; a damaged payload is reported by marking the file as failed, while
    // callers of LoadPayload get the result directly.
    if (!LoadPayload(file))
        file.MarkFailed();
}

int ConstantForce::PushToScript(lua_State* state)
{
    return Core::Base::PushUserdata(state, this, "ConstantForce");
}

} // namespace Physics2D
