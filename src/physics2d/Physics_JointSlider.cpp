/*
 * Builds two rigid rows for a joint that lets two bodies slide along an axis fixed in the first
 * body. One row holds the relative turn recorded at Initialize, and the other holds the centres
 * against moving across the axis. Initialize turns the world axis given to SetAxis into the first
 * body's frame and records the centre offset there. FillRows rotates both back each step and
 * overwrites m_worldNormal with the current normal, so Initialize must run first.
 */
#include "physics2d/Physics_JointSlider.h"

#include "math/Math_Constants.h"
#include "physics2d/Physics_StreamIO.h"

namespace Physics2D {

JointSlider::JointSlider() : m_referenceAngle(0.0f)
{
    // The rows FillRows always writes; with fewer it would write into a neighbour's rows.
    m_baseRowCount = 2;
}

void JointSlider::Initialize(const StepContext&)
{
    const Math::Matrix3& inverse = m_body1->GetInverseMatrix();
    // SetAxis writes m_worldNormal, but here it is read as the axis. After the first FillRows the
    // field holds the normal instead.
    m_localAxis = inverse.TransformPointRowTranslation(m_worldNormal);
    m_localAxis.Normalize();
    m_separation = m_body2->GetCenterOfMass() - m_body1->GetCenterOfMass();
    m_localSeparation = inverse.TransformPointRowTranslation(m_separation);
    m_referenceAngle = RelativeAngle();
}

void JointSlider::FillRows()
{
    const Math::Vector2D half = (m_body2->GetCenterOfMass() - m_body1->GetCenterOfMass()) * 0.5f;
    m_separation = half;
    const Math::Vector2D w = m_body1->GetRotationMatrix().TransformPointRowTranslation(m_localAxis);
    // The row acts across the sliding direction: the axis turned 90 degrees, so (1, 0) gives (0,
    // 1).
    m_worldNormal = Math::Vector2D(-w.y, w.x);
    const Math::Vector2D& n = m_worldNormal;
    // The 2D cross product of half the centre offset with the normal, used as the angular entry
    // for both bodies.
    const float lever = half.x * n.y - half.y * n.x;

    SetRow(0, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, -1.0f);
    SetRow(1, n.x, n.y, lever, -n.x, -n.y, lever);

    // m_separation held half the offset while the lever was worked out. Doubling it gives back the
    // full centre-to-centre offset.
    m_separation = half * 2.0f;
    const Math::Vector2D held = m_body1->GetMatrix().TransformPointRowTranslation(m_localSeparation);
    m_separationError = m_separation - held;

    const float beta = Beta();
    m_rows.bias[0] = (RelativeAngle() - m_referenceAngle) * beta * Math::kDegreesToRadians;
    // Only the part of the drift along the normal is fed back, so movement along the axis stays
    // free.
    m_rows.bias[1] = beta * n.Dot(m_separationError);
    const float infinity = m_rows.context->plusInfinity;
    // Both rows are unbounded, unsoftened equalities.
    for (int row = 0; row < 2; ++row) {
        m_rows.softness[row] = 0.0f;
        m_rows.lower[row] = -infinity;
        m_rows.upper[row] = infinity;
    }
}

void JointSlider::SaveToFile(Core::File& file)
{
    SaveBase(file);
    StreamIO::WriteVector(file, m_localAxis);
    StreamIO::WriteVector(file, m_worldNormal);
    StreamIO::WriteVector(file, m_localSeparation);
    StreamIO::WriteVector(file, m_separation);
    StreamIO::WriteVector(file, m_separationError);
    StreamIO::WriteFloat(file, m_referenceAngle);
}

bool JointSlider::LoadPayload(Core::File& file)
{
    // Expects 2 base rows, matching the constructor.
    return LoadBase(file, 2) && StreamIO::ReadVector(file, m_localAxis) && StreamIO::ReadVector(file, m_worldNormal) &&
        StreamIO::ReadVector(file, m_localSeparation) && StreamIO::ReadVector(file, m_separation) &&
        StreamIO::ReadVector(file, m_separationError) && StreamIO::ReadFloat(file, m_referenceAngle);
}

void JointSlider::LoadFromFile(Core::File& file)
{
    if (!LoadPayload(file))
        file.MarkFailed();
}

int JointSlider::PushToScript(lua_State* state)
{
    return Core::Base::PushUserdata(state, this, "JointSlider");
}

} // namespace Physics2D
