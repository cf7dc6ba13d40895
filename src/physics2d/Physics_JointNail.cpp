/*
 * Builds solver rows that pin an anchor on the second body to one on the first. One row acts along
 * an axis and can be a damped spring, one rigid row acts across it, and a third, one-sided row is
 * added only while the relative turn is near its limit. Initialize turns the world anchors and
 * axis from the setters into body-local form and records the reference angle. GetRowCount then
 * decides whether the limit row is needed, and FillRows fills that many rows, so GetRowCount must
 * run first.
 */
#include "physics2d/Physics_JointNail.h"

#include <cmath>

#include "math/Math_Constants.h"
#include "physics2d/Internal_Cross.h"
#include "physics2d/Physics_StreamIO.h"

namespace Physics2D {

namespace {
// A limit counts as reached this close to it, so the limit row is already there when
// the joint arrives.
const float kLimitSlop = 0.01f;
} // namespace

JointNail::JointNail() : m_stiffness(0.0f), m_damping(0.0f), m_angleLimit(0.0f), m_referenceAngle(0.0f)
{
    // The rows FillRows always writes; with fewer it would write into a neighbour's rows.
    m_baseRowCount = 2;
}

void JointNail::SetAnchors(const Math::Vector2D& worldAnchor1, const Math::Vector2D& worldAnchor2)
{
    m_worldAnchor1 = worldAnchor1;
    m_worldAnchor2 = worldAnchor2;
}

void JointNail::SetSpring(float stiffness, float damping)
{
    m_stiffness = stiffness;
    m_damping = damping;
}

float JointNail::LimitAngle() const
{
    // fmod keeps the sign: a turn of 370 degrees gives 10, and -370 gives -10.
    return std::fmod(RelativeAngle() - m_referenceAngle, 360.0f);
}

int JointNail::GetRowCount()
{
    const float angle = LimitAngle();
    m_rowCount = m_baseRowCount;
    // With a 30 degree limit the extra row appears below -29.99 or above 29.99. With a limit of 0
    // one of the two tests always holds, so the row is always present.
    if (angle < kLimitSlop - m_angleLimit || angle > m_angleLimit - kLimitSlop)
        m_rowCount = m_baseRowCount + 1;
    return m_rowCount;
}

void JointNail::Initialize(const StepContext& context)
{
    // When a static body is involved the axis stays in world coordinates, and FillRows mirrors
    // this by using m_localAxis unchanged.
    if (TouchesStaticBody(context))
        m_localAxis = m_worldAxis;
    else
        m_localAxis = m_body1->GetInverseMatrix().TransformPointRowTranslation(m_worldAxis);
    m_localAxis.Normalize();
    // Each anchor is stored in its own body's frame, so FillRows can carry it along with that
    // body.
    m_localAnchor1 = m_body1->GetInverseMatrix().TransformPoint(m_worldAnchor1);
    m_localAnchor2 = m_body2->GetInverseMatrix().TransformPoint(m_worldAnchor2);
    m_referenceAngle = RelativeAngle();
}

void JointNail::FillRows()
{
    const StepContext& context = *m_rows.context;
    if (TouchesStaticBody(context))
        m_worldAxis = m_localAxis;
    else
        m_worldAxis = m_body1->GetRotationMatrix().TransformPointRowTranslation(m_localAxis);
    m_axis = m_worldAxis;
    // The axis turned 90 degrees counter-clockwise: (1, 0) gives (0, 1).
    m_perpendicular = Math::Vector2D(-m_axis.y, m_axis.x);

    m_worldAnchor1 = m_body1->GetMatrix().TransformPoint(m_localAnchor1);
    m_worldAnchor2 = m_body2->GetMatrix().TransformPoint(m_localAnchor2);
    m_offset1 = m_worldAnchor1 - m_body1->GetCenterOfMass();
    m_offset2 = m_worldAnchor2 - m_body2->GetCenterOfMass();

    const float angle = LimitAngle();
    enum class Limit { None, Lower, Upper } limit = Limit::None;
    float error = 0.0f;
    if (angle < kLimitSlop - m_angleLimit) {
        limit = Limit::Lower;
        // error is the distance past the limit. With a limit of 30, an angle of -35 gives -5 on
        // the lower side, and 32 gives 2 on the upper side.
        error = angle + m_angleLimit;
    } else if (angle > m_angleLimit - kLimitSlop) {
        limit = Limit::Upper;
        error = angle - m_angleLimit;
    }
    // The limit row exists only when GetRowCount made room for it.
    if (m_rowCount <= 2)
        limit = Limit::None;

    const Math::Vector2D& a = m_axis;
    const Math::Vector2D& p = m_perpendicular;
    // Each linear row carries the direction and the anchor's lever arm (a 2D cross product) for
    // the first body, and the negated values for the second.
    SetRow(0, a.x, a.y, Cross(m_offset1, a), -a.x, -a.y, -Cross(m_offset2, a));
    SetRow(1, p.x, p.y, Cross(m_offset1, p), -p.x, -p.y, -Cross(m_offset2, p));
    if (limit != Limit::None)
        SetRow(2, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, -1.0f);

    const float beta = Beta();
    float axisBeta = beta;
    float axisSoftness = 0.0f;
    if (m_stiffness != 0.0f) {
        // Example with h 0.01, stiffness 1000 and damping 10: k is 10, axisBeta is 100*10/20 = 50
        // and the softness is 1/20 = 0.05.
        const float k = context.step * m_stiffness;
        axisBeta = context.inverseStep * k / (k + m_damping);
        axisSoftness = 1.0f / (k + m_damping);
    }

    // From here m_offset1 holds the gap from the first world anchor to the second. Its projections
    // on the axis and the perpendicular are the two position errors.
    m_offset1 = m_worldAnchor2 - m_worldAnchor1;
    const Math::Vector2D& d = m_offset1;
    m_rows.bias[0] = d.Dot(a) * axisBeta;
    m_rows.bias[1] = beta * d.Dot(p);
    m_rows.softness[0] = axisSoftness;
    m_rows.softness[1] = 0.0f;

    const float infinity = context.plusInfinity;
    m_rows.lower[0] = -infinity;
    m_rows.upper[0] = infinity;
    m_rows.lower[1] = -infinity;
    m_rows.upper[1] = infinity;
    if (limit != Limit::None) {
        m_rows.bias[2] = beta * error * Math::kDegreesToRadians;
        m_rows.softness[2] = 0.0f;
        // A lower limit allows impulses in [-inf, 0] and an upper limit allows [0, inf], so the
        // row only pushes in one direction.
        m_rows.lower[2] = limit == Limit::Lower ? -infinity : 0.0f;
        m_rows.upper[2] = limit == Limit::Lower ? 0.0f : infinity;
    }
}

void JointNail::SaveToFile(Core::File& file)
{
    SaveBase(file);
    StreamIO::WriteVector(file, m_axis);
    StreamIO::WriteVector(file, m_perpendicular);
    StreamIO::WriteVector(file, m_localAxis);
    StreamIO::WriteVector(file, m_worldAxis);
    StreamIO::WriteFloat(file, m_stiffness);
    StreamIO::WriteFloat(file, m_damping);
    StreamIO::WriteFloat(file, m_angleLimit);
    StreamIO::WriteVector(file, m_localAnchor1);
    StreamIO::WriteVector(file, m_localAnchor2);
    StreamIO::WriteVector(file, m_worldAnchor1);
    StreamIO::WriteVector(file, m_worldAnchor2);
    StreamIO::WriteVector(file, m_offset1);
    StreamIO::WriteVector(file, m_offset2);
    StreamIO::WriteFloat(file, m_referenceAngle);
}

bool JointNail::LoadPayload(Core::File& file)
{
    // Expects 2 base rows, matching the constructor. Any limit row is decided again by
    // GetRowCount.
    return LoadBase(file, 2) && StreamIO::ReadVector(file, m_axis) && StreamIO::ReadVector(file, m_perpendicular) &&
        StreamIO::ReadVector(file, m_localAxis) && StreamIO::ReadVector(file, m_worldAxis) &&
        StreamIO::ReadFloat(file, m_stiffness) && StreamIO::ReadFloat(file, m_damping) &&
        StreamIO::ReadFloat(file, m_angleLimit) && StreamIO::ReadVector(file, m_localAnchor1) &&
        StreamIO::ReadVector(file, m_localAnchor2) && StreamIO::ReadVector(file, m_worldAnchor1) &&
        StreamIO::ReadVector(file, m_worldAnchor2) && StreamIO::ReadVector(file, m_offset1) &&
        StreamIO::ReadVector(file, m_offset2) && StreamIO::ReadFloat(file, m_referenceAngle);
}

void JointNail::LoadFromFile(Core::File& file)
{
    if (!LoadPayload(file))
        file.MarkFailed();
}

int JointNail::PushToScript(lua_State* state)
{
    return Core::Base::PushUserdata(state, this, "JointNail");
}

} // namespace Physics2D
