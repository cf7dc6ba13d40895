/*
 * Shared constraint support. SetRow writes six Jacobian floats per row into the view the engine
 * supplies, so SetRowView must come before FillRows. Beta reads its step data from that same view.
 * SaveBase and LoadBase stream kind, row counts, flags, error reduction and both bodies in one
 * order.
 */
#include "physics2d/Physics_Joint.h"

#include "physics2d/Physics_StreamIO.h"

namespace Physics2D {

Joint::Joint()
    : m_kind(0), m_baseRowCount(0), m_rowCount(0), m_active(true), m_errorReduction(0.0f), m_contactFlag(0),
      m_savedPositionPass(0)
{
}

int Joint::GetRowCount()
{
    // Each call resets the current count to the base count.
    m_rowCount = m_baseRowCount;
    return m_rowCount;
}

void Joint::SetBodies(RigidBody* body1, RigidBody* body2)
{
    m_body1 = body1;
    m_body2 = body2;
}

void Joint::SetRow(int row, float j0, float j1, float j2, float j3, float j4, float j5)
{
    // Row r starts at jacobian[6r], so row 1 begins at index 6.
    float* j = m_rows.jacobian + row * 6;
    j[0] = j0;
    j[1] = j1;
    j[2] = j2;
    j[3] = j3;
    j[4] = j4;
    j[5] = j5;
}

float Joint::Beta() const
{
    // Inverse step 60 with error reduction 0.2 gives 12.
    return m_rows.context->inverseStep * m_errorReduction;
}

bool Joint::TouchesStaticBody(const StepContext& context) const
{
    const RigidBody* fixed = context.staticBody;
    // This is an identity comparison with the context's static body.
    return m_body1.Get() == fixed || m_body2.Get() == fixed;
}

float Joint::RelativeAngle() const
{
    // Orientations of 30 and 10 give 20.
    return m_body2->GetOrientation() - m_body1->GetOrientation();
}

void Joint::SaveBase(Core::File& file) const
{
    StreamIO::WriteInt32(file, m_kind);
    StreamIO::WriteInt32(file, m_baseRowCount);
    StreamIO::WriteInt32(file, m_rowCount);
    StreamIO::WriteByte(file, m_active ? 1 : 0);
    StreamIO::WriteFloat(file, m_errorReduction);
    // The pass byte precedes the contact flag here and in LoadBase.
    StreamIO::WriteByte(file, m_savedPositionPass);
    StreamIO::WriteByte(file, m_contactFlag);
    StreamIO::WriteObject(file, m_body1.Get());
    StreamIO::WriteObject(file, m_body2.Get());
}

bool Joint::LoadBase(Core::File& file, int32_t expectedBaseRowCount)
{
    // The header goes to locals first, so a read failure or a mismatched row count leaves the
    // joint unchanged. The bodies are read only after the members have been assigned.
    int32_t kind = 0, baseRowCount = 0, rowCount = 0;
    uint8_t active = 0, positionPass = 0, contactFlag = 0;
    float errorReduction = 0.0f;
    if (!StreamIO::ReadInt32(file, kind) || !StreamIO::ReadInt32(file, baseRowCount) ||
        !StreamIO::ReadInt32(file, rowCount) || !StreamIO::ReadByte(file, active) ||
        !StreamIO::ReadFloat(file, errorReduction) || !StreamIO::ReadByte(file, positionPass) ||
        !StreamIO::ReadByte(file, contactFlag))
        return false;
    // FillRows writes this kind's rows unconditionally: a stream that claims fewer would
    // make it write into the next constraint's rows or past the solver's arrays.
    if (baseRowCount != expectedBaseRowCount)
        return false;
    m_kind = kind;
    m_baseRowCount = baseRowCount;
    // The row count is kept as read; the next GetRowCount resets it to the base count.
    m_rowCount = rowCount;
    m_active = active != 0;
    m_errorReduction = errorReduction;
    m_savedPositionPass = positionPass;
    m_contactFlag = contactFlag;
    // Every bound joint has two bodies (the static body at a free end).
    return StreamIO::ReadObjectAs<RigidBody>(file, m_body1, false) &&
        StreamIO::ReadObjectAs<RigidBody>(file, m_body2, false);
}

} // namespace Physics2D
