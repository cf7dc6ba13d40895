/*
 * Builds one solver row that drives the first body's spin minus the second's towards a target
 * speed, with the row's impulse kept within plus or minus the maximum torque. SaveToFile and
 * LoadPayload stream the two motor settings after the shared joint data.
 */
#include "physics2d/Physics_JointAngularMotor.h"

#include "physics2d/Physics_StreamIO.h"

namespace Physics2D {

JointAngularMotor::JointAngularMotor() : m_targetSpeed(0.0f), m_maximumTorque(0.0f)
{
    // The row FillRows always writes.
    m_baseRowCount = 1;
}

void JointAngularMotor::SetMotor(float targetSpeed, float maximumTorque)
{
    m_targetSpeed = targetSpeed;
    m_maximumTorque = maximumTorque;
}

void JointAngularMotor::FillRows()
{
    // Only the angular entries: the linear ones keep the zeros the solver put there.
    m_rows.jacobian[2] = 1.0f;
    // Entries 2 and 5 are the angular entries of the six-entry row. The first body gets +1 and the
    // second -1, so the row measures their relative angular velocity.
    m_rows.jacobian[5] = -1.0f;
    m_rows.bias[0] = m_targetSpeed;
    m_rows.softness[0] = 0.0f;
    // With maximumTorque 5 the impulse stays in [-5, 5]. A maximumTorque of 0 gives [0, 0], so the
    // motor applies nothing.
    m_rows.lower[0] = -m_maximumTorque;
    m_rows.upper[0] = m_maximumTorque;
}

void JointAngularMotor::SaveToFile(Core::File& file)
{
    SaveBase(file);
    StreamIO::WriteFloat(file, m_targetSpeed);
    StreamIO::WriteFloat(file, m_maximumTorque);
}

bool JointAngularMotor::LoadPayload(Core::File& file)
{
    // LoadBase expects 1 row, matching the constructor. The && chain stops at the first failed
    // read.
    return LoadBase(file, 1) && StreamIO::ReadFloat(file, m_targetSpeed) && StreamIO::ReadFloat(file, m_maximumTorque);
}

void JointAngularMotor::LoadFromFile(Core::File& file)
{
    if (!LoadPayload(file))
        file.MarkFailed();
}

int JointAngularMotor::PushToScript(lua_State* state)
{
    return Core::Base::PushUserdata(state, this, "JointAngularMotor");
}

} // namespace Physics2D
