/*
 * Simulates one 2D rigid body with two integrators: one steps the velocity state (vx, vy, w) from
 * VelocityDerivative, which reads the accumulated force and torque, and one steps the pose state
 * (x, y, th) from PositionDerivative, which reads the body's velocity fields. AccumulateForces
 * must run before Step, because the derivatives read the sums it leaves in the body. Step advances
 * velocity first and copies it into the fields, then advances the pose, then UpdatePose rebuilds
 * the matrices and calls the owner's callback. The setters write both the fields and the
 * integrator states so the next step starts from the new values. Saving and loading stream the
 * fields in one fixed order; loading rejects out-of-range values and rebinds the integrators to
 * this body.
 */
#include "physics2d/Physics_RigidBody.h"

#include <cmath>

#include "math/Math_Constants.h"
#include "physics2d/Physics_ODESolverEuler.h"
#include "physics2d/Physics_ODESolverHeun.h"
#include "physics2d/Physics_ODESolverRungeKuttaN4.h"
#include "physics2d/Physics_StreamIO.h"

namespace Physics2D {

namespace {

// NaN compares false and infinity exceeds the bound, so both fail.
bool InRange(float value)
{
    return std::fabs(value) <= RigidBody::kMaximumStateMagnitude;
}

bool InRange(const Math::Vector2D& value)
{
    return InRange(value.x) && InRange(value.y);
}

// A missing integrator passes; both the current and the next state must hold only in-range values.
bool StatesInRange(const ODESolver* integrator)
{
    if (!integrator)
        return true;
    for (float value : integrator->GetState()) {
        if (!InRange(value))
            return false;
    }
    for (float value : integrator->GetNextState()) {
        if (!InRange(value))
            return false;
    }
    return true;
}

} // namespace

// Creates no integrators, so Step leaves such a body where it is until integrators exist.
RigidBody::RigidBody()
    : m_maximumAngularVelocity(kDefaultMaximumAngularVelocity), m_integratorKind(IntegratorEuler), m_forces(this),
      m_torque(0.0f), m_correction(nullptr), m_angularVelocity(0.0f), m_orientation(0.0f), m_poseCallback(nullptr),
      m_oldPoseCallback(nullptr), m_userData(nullptr)
{
}

// IntegratorNone leaves both integrators null, so Step never moves the body; any other kind starts
// at the origin and at rest.
RigidBody::RigidBody(const MassProperties& massProperties, int integratorKind, PoseCallback poseCallback,
                     PoseCallback oldPoseCallback, void* userData)
    : RigidBody()
{
    m_massProperties = MassProperties(massProperties);
    m_poseCallback = poseCallback;
    m_oldPoseCallback = oldPoseCallback;
    m_userData = userData;
    m_integratorKind = integratorKind;
    // Three values, so State3 accepts these states.
    const std::vector<float> zero(3, 0.0f);
    if (integratorKind != IntegratorNone)
        CreateIntegrators(integratorKind, zero, zero);
}

RigidBody::RigidBody(const RigidBody& source, void* userData) : RigidBody()
{
    m_massProperties = MassProperties(source.m_massProperties);
    m_poseCallback = source.m_poseCallback;
    m_oldPoseCallback = source.m_oldPoseCallback;
    m_position = source.m_position;
    m_orientation = source.m_orientation;
    m_velocity = source.m_velocity;
    m_angularVelocity = source.m_angularVelocity;
    m_integratorKind = source.m_integratorKind;
    m_userData = userData;
    m_maximumAngularVelocity = source.m_maximumAngularVelocity;
    // A copy always integrates, whatever the source's kind.
    CreateIntegrators(m_integratorKind, {m_velocity.x, m_velocity.y, m_angularVelocity},
                      {m_position.x, m_position.y, m_orientation});
    // Empty slots are skipped, and a clone that is not a Force is dropped.
    const Forces& forces = source.m_forces;
    for (int id = 0; id < forces.GetSlotCount(); ++id) {
        Force* original = forces.GetForce(id);
        if (!original)
            continue;
        Force* copy = dynamic_cast<Force*>(original->Clone());
        if (copy)
            AddForce(copy);
    }
}

RigidBody::~RigidBody() { }

// Any kind other than Heun or RungeKutta gets Euler, including IntegratorNone and unknown values;
// each solver holds this body as the data word passed back to the derivatives.
void RigidBody::CreateIntegrators(int kind, const std::vector<float>& velocityState,
                                  const std::vector<float>& poseState)
{
    switch (kind) {
    case IntegratorHeun:
        m_velocityIntegrator = new ODESolverHeun(&RigidBody::VelocityDerivative, velocityState, this);
        m_positionIntegrator = new ODESolverHeun(&RigidBody::PositionDerivative, poseState, this);
        break;
    case IntegratorRungeKutta:
        m_velocityIntegrator = new ODESolverRungeKuttaN4(&RigidBody::VelocityDerivative, velocityState, this);
        m_positionIntegrator = new ODESolverRungeKuttaN4(&RigidBody::PositionDerivative, poseState, this);
        break;
    default:
        m_velocityIntegrator = new ODESolverEuler(&RigidBody::VelocityDerivative, velocityState, this);
        m_positionIntegrator = new ODESolverEuler(&RigidBody::PositionDerivative, poseState, this);
        break;
    }
}

// Yields the current state only when both the current and next states have exactly three entries,
// so callers may index 0 to 2.
float* RigidBody::State3(const Core::RefPtr<ODESolver>& integrator)
{
    if (!integrator)
        return nullptr;
    std::vector<float>& state = integrator->GetState();
    return state.size() == 3 && integrator->GetNextState().size() == 3 ? state.data() : nullptr;
}

// Stored in radians; for example, pi/2 is returned as 90.
float RigidBody::GetOrientation() const
{
    return m_orientation * Math::kRadiansToDegrees;
}

float RigidBody::GetAngularVelocity() const
{
    return m_angularVelocity * Math::kRadiansToDegrees;
}

// The integrator state is written too; without this, the next Step would integrate from the old
// position and undo the move.
void RigidBody::SetPosition(const Math::Vector2D& position)
{
    m_position = position;
    if (float* state = State3(m_positionIntegrator)) {
        state[0] = position.x;
        state[1] = position.y;
    }
    RebuildMatrices();
}

// For example, 90 degrees is stored as about 1.5708 radians, both in the field and in state[2].
void RigidBody::SetOrientation(float degrees)
{
    m_orientation = degrees * Math::kDegreesToRadians;
    if (float* state = State3(m_positionIntegrator))
        state[2] = m_orientation;
    RebuildMatrices();
}

// The matrices depend only on the pose, so they are not rebuilt here.
void RigidBody::SetVelocity(const Math::Vector2D& velocity)
{
    m_velocity = velocity;
    if (float* state = State3(m_velocityIntegrator)) {
        state[0] = velocity.x;
        state[1] = velocity.y;
    }
}

void RigidBody::SetAngularVelocity(float degreesPerSecond)
{
    m_angularVelocity = degreesPerSecond * Math::kDegreesToRadians;
    if (float* state = State3(m_velocityIntegrator))
        state[2] = m_angularVelocity;
}

// The matrices are not rebuilt, so a new centre of mass shows in them only after the next
// RebuildMatrices.
void RigidBody::SetMassProperties(const MassProperties& mp)
{
    m_massProperties.SetAll(mp.GetMass(), mp.GetInverseMass(), mp.GetInertia(), mp.GetInverseInertia(),
                            mp.GetCenterOfMass());
}

int RigidBody::AddForce(Force* force)
{
    if (!force)
        return -1;
    if (force->GetTimeToLive() < 0.0f)
        force->SetTimeToLive(0.0f);
    return m_forces.AddForce(force);
}

bool RigidBody::RemoveForce(int id)
{
    return m_forces.RemoveForce(id);
}

bool RigidBody::RemoveAllForces()
{
    return m_forces.RemoveAllForces();
}

// Zeroing first keeps last step's sums from carrying over; for example, forces summing to (2, 0)
// with scale 10 leave (20, 0).
void RigidBody::AccumulateForces(const StepContext& context)
{
    m_force = Math::Vector2D(0.0f, 0.0f);
    m_torque = 0.0f;
    m_forces.UpdateForces(context.step, m_force, m_torque);
    const float scale = context.scale;
    m_force = m_force * scale;
    m_torque = m_torque * scale;
}

// dtheta is in radians, and the matrices are not rebuilt.
void RigidBody::MoveBy(float dx, float dy, float dtheta)
{
    m_position.x += dx;
    m_position.y += dy;
    m_orientation += dtheta;
}

void RigidBody::RebuildMatrices()
{
    const Math::Vector2D& c = m_massProperties.GetCenterOfMass();
    // Matrix3::Rotation is given degrees, so the radians are converted back.
    m_rotation = Math::Matrix3::Rotation(m_orientation * Math::kRadiansToDegrees);
    // Turn about the centre of mass and put the centre of mass on the position.
    m_transform = Math::Matrix3::TranslationFromVector(m_position - c) * Math::Matrix3::TranslationFromVector(c) *
        m_rotation * Math::Matrix3::TranslationFromVector(-c);
    Math::Matrix3::Inverse(m_transform, m_inverseTransform);
    // For example, with centre of mass (1, 0) and position (5, 5), the local point (1, 0) maps to
    // (5, 5), whatever the orientation.
    m_worldCenterOfMass = m_transform.TransformPoint(c);
}

// With flag 0 but no pose callback, the old-pose callback is still tried.
int RigidBody::UpdatePose(int flag)
{
    RebuildMatrices();
    if (flag == 0 && m_poseCallback)
        return m_poseCallback(this, m_userData);
    if (m_oldPoseCallback)
        return m_oldPoseCallback(this, m_userData);
    return 0;
}

void RigidBody::Step(const StepContext& context)
{
    const float dt = context.step;
    bool moved = false;
    if (State3(m_velocityIntegrator)) {
        m_velocityIntegrator->Step(dt);
        float* v = State3(m_velocityIntegrator);
        m_velocity = Math::Vector2D(v[0], v[1]);
        m_angularVelocity = v[2];
        // Tiny components are dropped from the body only; the integrator keeps them.
        const float epsilon = context.epsilon;
        if (std::fabs(m_velocity.x) <= epsilon)
            m_velocity.x = 0.0f;
        if (std::fabs(m_velocity.y) <= epsilon)
            m_velocity.y = 0.0f;
        if (std::fabs(m_angularVelocity) <= epsilon)
            m_angularVelocity = 0.0f;
        // The limit is in radians per second, times the scale; with the default 6.2831855 and
        // scale 1, an angular velocity of 7 becomes 6.2831855.
        const float limit = m_maximumAngularVelocity * context.scale;
        if (m_angularVelocity < -limit) {
            m_angularVelocity = (-limit * Math::kRadiansToDegrees) * Math::kDegreesToRadians;
            // Unlike the epsilon clipping, the clamp is written back, so the next step starts from
            // the clamped value.
            v[2] = m_angularVelocity;
        } else if (m_angularVelocity > limit) {
            m_angularVelocity = (limit * Math::kRadiansToDegrees) * Math::kDegreesToRadians;
            v[2] = m_angularVelocity;
        }
        moved = true;
    }
    // Runs after the velocity step, so PositionDerivative reads the velocity just computed.
    if (State3(m_positionIntegrator)) {
        m_positionIntegrator->Step(dt);
        const float* p = State3(m_positionIntegrator);
        m_position = Math::Vector2D(p[0], p[1]);
        m_orientation = p[2];
        moved = true;
    }
    // A body without integrators is not simulated and reports no new pose.
    if (moved)
        UpdatePose(0);
}

// Ignores time and input, so every stage of one step sees the same acceleration; for example,
// inverse mass 0.5 and force (4, 0) give (2, 0). Output shorter than three entries is left
// untouched.
void RigidBody::VelocityDerivative(float, const std::vector<float>&, std::vector<float>& output, void* data)
{
    const RigidBody* body = static_cast<const RigidBody*>(data);
    if (output.size() < 3)
        return;
    const MassProperties& mp = body->m_massProperties;
    output[0] = mp.GetInverseMass() * body->m_force.x;
    output[1] = mp.GetInverseMass() * body->m_force.y;
    output[2] = mp.GetInverseInertia() * body->m_torque;
    if (const float* c = body->m_correction) {
        output[0] += c[0];
        output[1] += c[1];
        output[2] += c[2];
    }
}

// Reads the body's fields rather than the input state, so the pose moves at the velocity Step has
// just stored.
void RigidBody::PositionDerivative(float, const std::vector<float>&, std::vector<float>& output, void* data)
{
    const RigidBody* body = static_cast<const RigidBody*>(data);
    if (output.size() < 3)
        return;
    output[0] = body->m_velocity.x;
    output[1] = body->m_velocity.y;
    output[2] = body->m_angularVelocity;
}

// The order here must match LoadPayload field by field.
void RigidBody::SaveToFile(Core::File& file)
{
    const MassProperties& mp = m_massProperties;
    StreamIO::WriteFloat(file, mp.GetMass());
    StreamIO::WriteFloat(file, mp.GetInverseMass());
    StreamIO::WriteFloat(file, mp.GetInertia());
    StreamIO::WriteFloat(file, mp.GetInverseInertia());
    StreamIO::WriteVector(file, mp.GetCenterOfMass());
    m_forces.Save(file);
    StreamIO::WriteVector(file, m_force);
    StreamIO::WriteFloat(file, m_torque);
    StreamIO::WriteVector(file, m_velocity);
    StreamIO::WriteFloat(file, m_angularVelocity);
    StreamIO::WriteVector(file, m_position);
    StreamIO::WriteFloat(file, m_orientation);
    StreamIO::WriteMatrix(file, m_rotation);
    StreamIO::WriteMatrix(file, m_transform);
    StreamIO::WriteMatrix(file, m_inverseTransform);
    StreamIO::WriteVector(file, m_worldCenterOfMass);
    StreamIO::WriteFloat(file, m_maximumAngularVelocity);
    StreamIO::WriteInt32(file, m_integratorKind);
    StreamIO::WriteObject(file, m_velocityIntegrator.Get());
    StreamIO::WriteObject(file, m_positionIntegrator.Get());
}

bool RigidBody::LoadPayload(Core::File& file)
{
    float mass = 0.0f, inverseMass = 0.0f, inertia = 0.0f, inverseInertia = 0.0f;
    Math::Vector2D center;
    if (!StreamIO::ReadFloat(file, mass) || !StreamIO::ReadFloat(file, inverseMass) ||
        !StreamIO::ReadFloat(file, inertia) || !StreamIO::ReadFloat(file, inverseInertia) ||
        !StreamIO::ReadVector(file, center))
        return false;
    m_massProperties.SetAll(mass, inverseMass, inertia, inverseInertia, center);
    if (!m_forces.Load(file))
        return false;
    // Held in locals so the limit and kind reach the body only after the range checks.
    float maximumAngularVelocity = 0.0f;
    int32_t kind = 0;
    if (!StreamIO::ReadVector(file, m_force) || !StreamIO::ReadFloat(file, m_torque) ||
        !StreamIO::ReadVector(file, m_velocity) || !StreamIO::ReadFloat(file, m_angularVelocity) ||
        !StreamIO::ReadVector(file, m_position) || !StreamIO::ReadFloat(file, m_orientation) ||
        !StreamIO::ReadMatrix(file, m_rotation) || !StreamIO::ReadMatrix(file, m_transform) ||
        !StreamIO::ReadMatrix(file, m_inverseTransform) || !StreamIO::ReadVector(file, m_worldCenterOfMass) ||
        !StreamIO::ReadFloat(file, maximumAngularVelocity) || !StreamIO::ReadInt32(file, kind))
        return false;
    // A body far outside any world, or a negative limit, is a damaged or hostile file.
    if (!InRange(m_velocity) || !InRange(m_angularVelocity) || !InRange(m_position) || !InRange(m_orientation) ||
        maximumAngularVelocity < 0.0f || !InRange(maximumAngularVelocity))
        return false;
    m_maximumAngularVelocity = maximumAngularVelocity;
    m_integratorKind = kind;
    if (!StreamIO::ReadObjectAs<ODESolver>(file, m_velocityIntegrator, true) ||
        !StreamIO::ReadObjectAs<ODESolver>(file, m_positionIntegrator, true))
        return false;
    // Each integrator steps a three-component state of its own and calls back into this
    // body only: one already bound elsewhere in the stream would call a body that may go first.
    if (m_velocityIntegrator &&
        (!State3(m_velocityIntegrator) || m_velocityIntegrator->GetDerivative() ||
         m_velocityIntegrator == m_positionIntegrator))
        return false;
    if (m_positionIntegrator && (!State3(m_positionIntegrator) || m_positionIntegrator->GetDerivative()))
        return false;
    // The integrators' states are the pose and velocities the next step starts from.
    if (!StatesInRange(m_velocityIntegrator.Get()) || !StatesInRange(m_positionIntegrator.Get()))
        return false;
    // Rebinding happens only once the checks above pass, and each integrator is bound to this
    // body.
    if (m_velocityIntegrator)
        m_velocityIntegrator->SetDerivative(&RigidBody::VelocityDerivative, this);
    if (m_positionIntegrator)
        m_positionIntegrator->SetDerivative(&RigidBody::PositionDerivative, this);
    return true;
}

// Failure is reported only through the file's failed mark.
void RigidBody::LoadFromFile(Core::File& file)
{
    if (!LoadPayload(file))
        file.MarkFailed();
}

// Returns PushUserdata's count; the engine's GetRigidBodyList skips any body for which this is not
// 1.
int RigidBody::PushToScript(lua_State* state)
{
    return Core::Base::PushUserdata(state, this, "RigidBody");
}

} // namespace Physics2D
