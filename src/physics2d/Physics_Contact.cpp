/*
 * Builds a two-row solver constraint for one contact point: row 0 along the normal resists
 * penetration and row 1 along the tangent carries friction. Initialize stores each body's offset
 * from its reference point. FillRows then moves the contact point by those offsets, derives lever
 * arms and body-local points, and writes the Jacobian, bias and bounds. ComputeDepth maps those
 * local points through the bodies' current matrices, so it is only meaningful after FillRows.
 * SaveToFile and LoadPayload stream every field in one fixed order.
 */
#include "physics2d/Physics_Contact.h"

#include <cmath>

#include "math/Math_Constants.h"
#include "physics2d/Internal_Cross.h"
#include "physics2d/Physics_StreamIO.h"

namespace Physics2D {

// Kind 7 with two base rows. LoadPayload insists on a base row count of 2, so the two values must
// change together.
Contact::Contact() : m_reserved1(0), m_reserved2(0), m_depth(0.0f), m_restitution(0.0f), m_friction(0.0f), m_flag(0)
{
    m_kind = 7;
    m_baseRowCount = 2;
    m_contactFlag = 1;
}

Contact::Contact(const Math::Vector2D& contactPoint, const Math::Vector2D& normal,
                 const Math::Vector2D& referencePoint1, const Math::Vector2D& referencePoint2, float depth,
                 float restitution, float friction, uint8_t flag)
    : Contact()
{
    m_contactPoint = contactPoint;
    m_normal = normal;
    // The tangent is the unit normal turned a quarter turn counterclockwise: a normal of (0,1)
    // gives a tangent of (-1,0).
    m_normal.Normalize();
    m_tangent = Math::Vector2D(-m_normal.y, m_normal.x);
    m_referencePoint1 = referencePoint1;
    m_referencePoint2 = referencePoint2;
    m_depth = depth;
    m_restitution = restitution;
    m_friction = friction;
    m_flag = flag;
}

void Contact::Initialize(const StepContext&)
{
    // The offset is how far each body has moved since the reference point was taken. A body now at
    // (5,0) with reference (4,0) gives (1,0), so contact point (2,3) becomes (3,3) for that body.
    // Both bodies must already be bound.
    m_offset1 = m_body1->GetPosition() - m_referencePoint1;
    m_offset2 = m_body2->GetPosition() - m_referencePoint2;
}

void Contact::FillRows()
{
    m_worldPoint1 = m_contactPoint + m_offset1;
    m_worldPoint2 = m_contactPoint + m_offset2;
    m_r1 = m_worldPoint1 - m_body1->GetCenterOfMass();
    m_r2 = m_worldPoint2 - m_body2->GetCenterOfMass();
    // The local points are kept so that ComputeDepth can carry the same material points along with
    // later body motion.
    m_localPoint1 = m_body1->GetInverseMatrix().TransformPoint(m_worldPoint1);
    m_localPoint2 = m_body2->GetInverseMatrix().TransformPoint(m_worldPoint2);

    const Math::Vector2D& n = m_normal;
    const Math::Vector2D& t = m_tangent;
    // Body 2's terms are negated, so the row gives the relative velocity along the normal when
    // multiplied by both bodies' linear and angular velocities.
    SetRow(0, n.x, n.y, Cross(m_r1, n), -n.x, -n.y, -Cross(m_r2, n));
    SetRow(1, t.x, t.y, Cross(m_r1, t), -t.x, -t.y, -Cross(m_r2, t));

    // In the position pass the bias is depth per step time: depth 0.02 at inverseStep 60 gives
    // 1.2. Otherwise restitution rebounds the current normal velocity: -2 with restitution 0.5
    // gives bias 1.
    if (m_rows.context->positionPass) {
        m_rows.bias[0] = m_rows.context->inverseStep * m_depth;
    } else {
        // This reads row 0, so SetRow must have run first.
        const float* j = m_rows.jacobian;
        const Math::Vector2D& v1 = m_body1->GetVelocity();
        const Math::Vector2D& v2 = m_body2->GetVelocity();
        // Angular velocity is converted from degrees to radians to match the lever-arm terms of
        // the Jacobian.
        const float w1 = m_body1->GetAngularVelocity() * Math::kDegreesToRadians;
        const float w2 = m_body2->GetAngularVelocity() * Math::kDegreesToRadians;
        const float normalVelocity = j[0] * v1.x + j[1] * v1.y + j[2] * w1 + j[3] * v2.x + j[4] * v2.y + j[5] * w2;
        m_rows.bias[0] = -m_restitution * normalVelocity;
    }
    m_rows.bias[1] = 0.0f;
    m_rows.softness[0] = 0.0f;
    m_rows.softness[1] = 0.0f;
    m_rows.lower[0] = 0.0f;
    // The normal row may only push, never pull.
    m_rows.upper[0] = m_rows.context->plusInfinity;
    m_rows.lower[1] = -m_friction;
    m_rows.upper[1] = m_friction;
    // The friction row is bounded by the normal row's impulse during the solve.
    m_rows.rowBodies[1].normalRow = 0;
    // fabs keeps the coefficient non-negative whatever the sign of the friction.
    m_rows.rowBodies[1].frictionCoefficient = std::fabs(m_friction);
}

float Contact::ComputeDepth()
{
    m_movedPoint1 = m_body1->GetMatrix().TransformPoint(m_localPoint1);
    m_movedPoint2 = m_body2->GetMatrix().TransformPoint(m_localPoint2);
    m_currentSeparation = m_movedPoint2 - m_movedPoint1;
    m_separationAtFill = m_worldPoint2 - m_worldPoint1;
    const float along = m_currentSeparation.Dot(m_normal);
    // Returns the normal component only while the separation has not reversed since FillRows and
    // is not negative. Fill separation (0,0.1) against current (0,-0.05) gives a negative dot, so
    // the result is 0. A zero fill separation also yields 0.
    if (m_separationAtFill.Dot(m_currentSeparation) > 0.0f && along >= 0.0f)
        return along;
    return 0.0f;
}

void Contact::SaveToFile(Core::File& file)
{
    // The order is: base, ten vectors, two ints, eight vectors, three floats, one byte.
    // LoadPayload must mirror it exactly.
    SaveBase(file);
    const Math::Vector2D* first[] = {&m_contactPoint,      &m_normal,       &m_tangent, &m_referencePoint1,
                                     &m_referencePoint2,   &m_offset1,      &m_offset2, &m_separationAtFill,
                                     &m_currentSeparation, &m_reservedPoint};
    for (const Math::Vector2D* v : first)
        StreamIO::WriteVector(file, *v);
    StreamIO::WriteInt32(file, m_reserved1);
    StreamIO::WriteInt32(file, m_reserved2);
    const Math::Vector2D* second[] = {&m_localPoint1, &m_localPoint2, &m_worldPoint1, &m_worldPoint2,
                                      &m_movedPoint1, &m_movedPoint2, &m_r1,          &m_r2};
    for (const Math::Vector2D* v : second)
        StreamIO::WriteVector(file, *v);
    StreamIO::WriteFloat(file, m_depth);
    StreamIO::WriteFloat(file, m_restitution);
    StreamIO::WriteFloat(file, m_friction);
    StreamIO::WriteByte(file, m_flag);
}

bool Contact::LoadPayload(Core::File& file)
{
    // Values are read straight into members, so a failure part way leaves the earlier ones already
    // overwritten.
    if (!LoadBase(file, 2))
        return false;
    Math::Vector2D* first[] = {&m_contactPoint,      &m_normal,       &m_tangent, &m_referencePoint1,
                               &m_referencePoint2,   &m_offset1,      &m_offset2, &m_separationAtFill,
                               &m_currentSeparation, &m_reservedPoint};
    for (Math::Vector2D* v : first) {
        if (!StreamIO::ReadVector(file, *v))
            return false;
    }
    if (!StreamIO::ReadInt32(file, m_reserved1) || !StreamIO::ReadInt32(file, m_reserved2))
        return false;
    Math::Vector2D* second[] = {&m_localPoint1, &m_localPoint2, &m_worldPoint1, &m_worldPoint2,
                                &m_movedPoint1, &m_movedPoint2, &m_r1,          &m_r2};
    for (Math::Vector2D* v : second) {
        if (!StreamIO::ReadVector(file, *v))
            return false;
    }
    return StreamIO::ReadFloat(file, m_depth) && StreamIO::ReadFloat(file, m_restitution) &&
        StreamIO::ReadFloat(file, m_friction) && StreamIO::ReadByte(file, m_flag);
}

void Contact::LoadFromFile(Core::File& file)
{
    // The failure is recorded on the file rather than returned.
    if (!LoadPayload(file))
        file.MarkFailed();
}

int Contact::PushToScript(lua_State* state)
{
    // Exposed to scripts under the "Contact" metatable.
    return Core::Base::PushUserdata(state, this, "Contact");
}

} // namespace Physics2D
