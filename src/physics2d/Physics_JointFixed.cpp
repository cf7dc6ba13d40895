/*
 * Welds two bodies with three rigid rows: two linear rows hold the second centre of mass at the
 * offset recorded in the first body's frame, and one angular row holds the relative turn.
 * Initialize must run before FillRows, since it stores the local separation and reference angle
 * that FillRows measures against. SaveToFile and LoadPayload stream this working state after the
 * shared joint data, in the same order.
 */
#include "physics2d/Physics_JointFixed.h"

#include <algorithm>

#include "math/Math_Constants.h"
#include "physics2d/Physics_StreamIO.h"

namespace Physics2D {

JointFixed::JointFixed(float relaxation) : m_referenceAngle(0.0f)
{
    // Keeps relaxation in [0, 1]: 1.5 becomes 1 and -0.2 becomes 0.
    m_errorReduction = std::min(std::max(relaxation, 0.0f), 1.0f);
    m_kind = 5;
    m_baseRowCount = 3;
    m_contactFlag = 0;
}

void JointFixed::Initialize(const StepContext&)
{
    m_separation = m_body2->GetCenterOfMass() - m_body1->GetCenterOfMass();
    m_localSeparation = m_body1->GetInverseMatrix().TransformPointRowTranslation(m_separation);
    m_referenceAngle = RelativeAngle();
}

void JointFixed::FillRows()
{
    const Math::Vector2D r = m_body1->GetRotationMatrix().TransformPointRowTranslation(m_localSeparation);
    m_separationError = r;
    SetRow(0, 1.0f, 0.0f, 0.0f, -1.0f, 0.0f, -r.y);
    SetRow(1, 0.0f, 1.0f, 0.0f, 0.0f, -1.0f, r.x);
    SetRow(2, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, -1.0f);

    m_separation = m_body2->GetCenterOfMass() - m_body1->GetCenterOfMass();
    // held is where the second centre should be: the recorded local offset carried by the first
    // body's current matrix. The difference from the actual offset is the drift the linear biases
    // feed back.
    const Math::Vector2D held = m_body1->GetMatrix().TransformPointRowTranslation(m_localSeparation);
    m_separationError = m_separation - held;

    const float beta = Beta();
    m_rows.bias[0] = (m_separation.x - held.x) * beta;
    m_rows.bias[1] = beta * (m_separation.y - held.y);
    // The angle error is in degrees and becomes radians here. For example, a 2 degree drift with
    // beta 0.5 gives a bias of about 0.0175.
    m_rows.bias[2] = (RelativeAngle() - m_referenceAngle) * beta * Math::kDegreesToRadians;
    const float infinity = m_rows.context->plusInfinity;
    // All three rows are unbounded, unsoftened equalities.
    for (int row = 0; row < 3; ++row) {
        m_rows.softness[row] = 0.0f;
        m_rows.lower[row] = -infinity;
        m_rows.upper[row] = infinity;
    }
}

void JointFixed::SaveToFile(Core::File& file)
{
    SaveBase(file);
    StreamIO::WriteVector(file, m_localSeparation);
    StreamIO::WriteVector(file, m_separation);
    StreamIO::WriteVector(file, m_separationError);
    StreamIO::WriteFloat(file, m_referenceAngle);
}

bool JointFixed::LoadPayload(Core::File& file)
{
    // Expects 3 base rows, matching the constructor.
    return LoadBase(file, 3) && StreamIO::ReadVector(file, m_localSeparation) &&
        StreamIO::ReadVector(file, m_separation) && StreamIO::ReadVector(file, m_separationError) &&
        StreamIO::ReadFloat(file, m_referenceAngle);
}

void JointFixed::LoadFromFile(Core::File& file)
{
    if (!LoadPayload(file))
        file.MarkFailed();
}

int JointFixed::PushToScript(lua_State* state)
{
    return Core::Base::PushUserdata(state, this, "JointFixed");
}

} // namespace Physics2D
