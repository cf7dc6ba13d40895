/*
 * Solves one pass of constraint rows by projected Gauss-Seidel. The required order is Resize,
 * which zeroes the rows; then the caller fills the Jacobian, bias, softness, bounds and row bodies
 * through the views; then Solve. Solve writes each body's velocity change into that body's own
 * correction record. Solve also rescales the softness and the Jacobian in place, so the rows must
 * be refilled before the next Solve. Only the settings (iterations, warm start, relaxation) are
 * saved and loaded.
 */
#include "physics2d/Physics_ConstraintSolver.h"

#include <algorithm>

#include "physics2d/Physics_RigidBody.h"
#include "physics2d/Physics_StreamIO.h"

namespace Physics2D {

namespace {
// A saved game may not ask for more sweeps per pass than this: the count is paid every
// frame, and a huge one would stall the game rather than fail its load.
const int32_t kMaxIterations = 1 << 16;
// A load that asks for fewer sweeps than this is rejected along with an oversized one.
const int32_t kMinIterations = 10;
} // namespace

// By default: 75 sweeps, no warm start, relaxation 1, and a velocity pass.
ConstraintSolver::ConstraintSolver()
    : m_iterations(75), m_warmStart(0), m_relaxation(1.0f), m_rowCount(0), m_rowCapacity(0), m_bodyCount(0),
      m_bodyCapacity(0), m_positionPass(0), m_scratch {0.0f, 0.0f, 0.0f}
{
}

void ConstraintSolver::Resize(int rows, int bodies)
{
    // Negative counts are treated as zero, so the solver then has nothing to solve.
    rows = std::max(rows, 0);
    bodies = std::max(bodies, 0);
    const size_t n = static_cast<size_t>(rows);
    m_rowCount = rows;
    bool reallocated = false;
    // Growing replaces every row array with zeros, so the impulses kept from the last pass are
    // lost, and the capacity becomes exactly the requested row count.
    if (m_rowCapacity < rows) {
        m_rowCapacity = rows;
        m_jacobian.assign(n * 6, 0.0f);
        m_inverseMassJacobian.assign(n * 6, 0.0f);
        m_rowBodies.clear();
        m_rowBodies.resize(n);
        m_bias.assign(n, 0.0f);
        m_softness.assign(n, 0.0f);
        m_diagonal.assign(n, 0.0f);
        m_rhs.assign(n, 0.0f);
        m_lower.assign(n, 0.0f);
        m_upper.assign(n, 0.0f);
        m_impulses.assign(n, 0.0f);
        m_correction1.assign(n, nullptr);
        m_correction2.assign(n, nullptr);
        reallocated = true;
    }
    m_bodyCount = bodies;
    if (m_bodyCapacity < bodies) {
        m_bodyCapacity = bodies;
        m_corrections.assign(static_cast<size_t>(bodies) * 3, 0.0f);
    }
    // Each Resize zeroes the live rows' Jacobian, bias, softness and bounds, so the caller writes
    // only the nonzero entries. The diagonal and right-hand side are skipped because Solve
    // overwrites them.
    if (rows > 0) {
        std::fill_n(m_jacobian.begin(), n * 6, 0.0f);
        std::fill_n(m_inverseMassJacobian.begin(), n * 6, 0.0f);
        std::fill_n(m_bias.begin(), n, 0.0f);
        std::fill_n(m_softness.begin(), n, 0.0f);
        std::fill_n(m_lower.begin(), n, 0.0f);
        std::fill_n(m_upper.begin(), n, 0.0f);
        if (reallocated)
            std::fill_n(m_impulses.begin(), n, 0.0f);
        // Every row starts as a plain row: it is not linked to a normal row and has no friction.
        for (size_t i = 0; i < n; ++i) {
            m_rowBodies[i].normalRow = -1;
            m_rowBodies[i].frictionCoefficient = 0.0f;
        }
    }
    // The whole buffer is cleared, up to its capacity and not just the live bodies.
    if (bodies > 0)
        std::fill(m_corrections.begin(), m_corrections.end(), 0.0f);
}

float* ConstraintSolver::CorrectionOf(RigidBody* body)
{
    float* correction = body ? body->GetCorrection() : nullptr;
    // Every body of a row gets a record from the engine; this only keeps a malformed row
    // harmless.
    return correction ? correction : m_scratch;
}

void ConstraintSolver::ComputeRightHandSide(float inverseStep)
{
    const size_t n = static_cast<size_t>(m_rowCount);
    // A position pass drives the rows by the bias alone, without predicting from forces or
    // velocities: rhs = bias / step.
    if (m_positionPass) {
        for (size_t i = 0; i < n; ++i)
            m_rhs[i] = inverseStep * m_bias[i];
        return;
    }
    // For a velocity pass, the row's predicted rate is J·(M⁻¹F + v/h). Example: for one body with
    // J = (1, 0, 0), inverse mass 0.5, force x 4, velocity x 3 and inverse step 60, a[0] = 2 + 180
    // = 182, so bias 0 gives rhs -182. An absent body contributes zero.
    for (size_t i = 0; i < n; ++i) {
        float a[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        const RigidBody* bodies[2] = {m_rowBodies[i].body1.Get(), m_rowBodies[i].body2.Get()};
        for (int k = 0; k < 2; ++k) {
            const RigidBody* body = bodies[k];
            if (!body)
                continue;
            const MassProperties& mp = body->GetMassProperties();
            const Math::Vector2D& force = body->GetForce();
            const Math::Vector2D& velocity = body->GetVelocity();
            a[k * 3 + 0] = mp.GetInverseMass() * force.x + inverseStep * velocity.x;
            a[k * 3 + 1] = mp.GetInverseMass() * force.y + inverseStep * velocity.y;
            a[k * 3 + 2] = mp.GetInverseInertia() * body->GetTorque() + inverseStep * body->GetAngularVelocityRadians();
        }
        const float* j = &m_jacobian[i * 6];
        float predicted = j[0] * a[0];
        for (int k = 1; k < 6; ++k)
            predicted += j[k] * a[k];
        m_rhs[i] = inverseStep * m_bias[i] - predicted;
    }
}

// B = M⁻¹Jᵀ, split by body. An absent body uses zero mass terms, so no impulse ever reaches it.
void ConstraintSolver::ComputeInverseMassJacobian()
{
    const size_t n = static_cast<size_t>(m_rowCount);
    for (size_t i = 0; i < n; ++i) {
        const float* j = &m_jacobian[i * 6];
        float* b = &m_inverseMassJacobian[i * 6];
        const RigidBody* body1 = m_rowBodies[i].body1.Get();
        const RigidBody* body2 = m_rowBodies[i].body2.Get();
        const float m1 = body1 ? body1->GetMassProperties().GetInverseMass() : 0.0f;
        const float i1 = body1 ? body1->GetMassProperties().GetInverseInertia() : 0.0f;
        const float m2 = body2 ? body2->GetMassProperties().GetInverseMass() : 0.0f;
        const float i2 = body2 ? body2->GetMassProperties().GetInverseInertia() : 0.0f;
        b[0] = m1 * j[0];
        b[1] = m1 * j[1];
        b[2] = i1 * j[2];
        b[3] = m2 * j[3];
        b[4] = m2 * j[4];
        b[5] = i2 * j[5];
    }
}

// Adds each row's stored impulse times B to its two bodies' records; this is how the warm start is
// applied.
void ConstraintSolver::ApplyImpulses()
{
    const size_t n = static_cast<size_t>(m_rowCount);
    for (size_t i = 0; i < n; ++i) {
        const float* b = &m_inverseMassJacobian[i * 6];
        float* c1 = m_correction1[i];
        float* c2 = m_correction2[i];
        const float impulse = m_impulses[i];
        c1[0] += impulse * b[0];
        c1[1] += impulse * b[1];
        c1[2] += impulse * b[2];
        c2[0] += impulse * b[3];
        c2[1] += impulse * b[4];
        c2[2] += impulse * b[5];
    }
}

void ConstraintSolver::Solve(const StepContext& context)
{
    if (m_rowCount <= 0)
        return;
    const size_t n = static_cast<size_t>(m_rowCount);
    const float inverseStep = context.inverseStep;

    // The right-hand side must be computed first, because it reads the Jacobian before the scaling
    // below. Softness is multiplied in place, so a second Solve without refilling would scale it
    // again.
    ComputeRightHandSide(inverseStep);
    for (size_t i = 0; i < n; ++i)
        m_softness[i] = m_softness[i] * inverseStep;
    ComputeInverseMassJacobian();

    // The shared fallback record is cleared each pass, so a row with a missing body does not carry
    // over another pass's values.
    m_scratch[0] = m_scratch[1] = m_scratch[2] = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        m_correction1[i] = CorrectionOf(m_rowBodies[i].body1.Get());
        m_correction2[i] = CorrectionOf(m_rowBodies[i].body2.Get());
    }

    // The warm start reuses the last pass's impulses, damped to 90%. Without a warm start, every
    // row starts from zero.
    if (m_warmStart) {
        for (size_t i = 0; i < n; ++i)
            m_impulses[i] = m_impulses[i] * 0.9f;
        ApplyImpulses();
    } else {
        std::fill_n(m_impulses.begin(), n, 0.0f);
    }

    // d = relaxation / (J·B + softness). For example, J·B = 2 with no softness and relaxation 1
    // gives d = 0.5. A zero denominator gives d = 0, so that row never changes its impulse.
    for (size_t i = 0; i < n; ++i) {
        const float* j = &m_jacobian[i * 6];
        const float* b = &m_inverseMassJacobian[i * 6];
        float dot = j[0] * b[0];
        for (int k = 1; k < 6; ++k)
            dot += j[k] * b[k];
        const float denominator = dot + m_softness[i];
        m_diagonal[i] = denominator == 0.0f ? 0.0f : m_relaxation / denominator;
    }
    // Scaling the Jacobian and rhs by d, and replacing the diagonal with softness·d, makes each
    // visit's delta equal d·(rhs − softness·λ − J·c) with no division inside the loop.
    for (size_t i = 0; i < n; ++i) {
        float* j = &m_jacobian[i * 6];
        const float d = m_diagonal[i];
        for (int k = 0; k < 6; ++k)
            j[k] = j[k] * d;
        m_rhs[i] = m_rhs[i] * d;
        m_diagonal[i] = m_softness[i] * d;
    }

    // The packed buffer only grows; entries beyond n are left stale and are not read.
    if (m_packed.size() < n)
        m_packed.resize(n);
    for (size_t i = 0; i < n; ++i) {
        PackedRow& row = m_packed[i];
        for (int k = 0; k < 6; ++k) {
            row.jacobian[k] = m_jacobian[i * 6 + static_cast<size_t>(k)];
            row.inverseMassJacobian[k] = m_inverseMassJacobian[i * 6 + static_cast<size_t>(k)];
        }
        row.rhs = m_rhs[i];
        row.diagonal = m_diagonal[i];
        row.lower = m_lower[i];
        row.upper = m_upper[i];
        row.frictionCoefficient = m_rowBodies[i].frictionCoefficient;
        row.normalRow = m_rowBodies[i].normalRow;
        row.correction1 = m_correction1[i];
        row.correction2 = m_correction2[i];
    }

    float* impulses = m_impulses.data();
    PackedRow* rows = m_packed.data();
    // Each sweep visits the rows in order, and each row sees the corrections that earlier rows
    // made during the same sweep.
    for (int32_t iteration = 0; iteration < m_iterations; ++iteration) {
        for (size_t i = 0; i < n; ++i) {
            PackedRow& row = rows[i];
            const float* j = row.jacobian;
            const float* b = row.inverseMassJacobian;
            float* c1 = row.correction1;
            float* c2 = row.correction2;
            const float along1 = j[0] * c1[0] + j[1] * c1[1] + j[2] * c1[2];
            const float along2 = j[3] * c2[0] + j[4] * c2[1] + j[5] * c2[2];
            const float impulse = impulses[i];
            float delta = row.rhs - impulse * row.diagonal - along1 - along2;
            // A friction row is bounded by ±μ times its normal row's current impulse. For example,
            // μ = 0.5 and a normal impulse of 4 give [-2, 2]. A normal row placed later in the
            // order is read at its value from the previous sweep.
            if (row.normalRow >= 0) {
                row.upper = impulses[row.normalRow] * row.frictionCoefficient;
                row.lower = -row.upper;
            }
            const float tried = impulse + delta;
            float next = tried;
            // Clamping sets delta to what the impulse actually moved. For example, impulse 1,
            // delta -3 and lower bound 0 give delta -1 and impulse 0.
            if (row.lower > tried) {
                delta = row.lower - impulse;
                next = row.lower;
            } else if (tried > row.upper) {
                delta = row.upper - impulse;
                next = row.upper;
            }
            impulses[i] = next;
            c1[0] += delta * b[0];
            c1[1] += delta * b[1];
            c1[2] += delta * b[2];
            c2[0] += delta * b[3];
            c2[1] += delta * b[4];
            c2[2] += delta * b[5];
        }
    }
    // Only the bounds are copied back, so the last friction bounds computed remain readable
    // through the views.
    for (size_t i = 0; i < n; ++i) {
        m_lower[i] = m_packed[i].lower;
        m_upper[i] = m_packed[i].upper;
    }
}

void ConstraintSolver::Save(Core::File& file) const
{
    StreamIO::WriteInt32(file, m_iterations);
    StreamIO::WriteByte(file, m_warmStart);
    StreamIO::WriteFloat(file, m_relaxation);
}

bool ConstraintSolver::Load(Core::File& file)
{
    int32_t iterations = 0;
    uint8_t warmStart = 0;
    float relaxation = 0.0f;
    if (!StreamIO::ReadInt32(file, iterations) || !StreamIO::ReadByte(file, warmStart) ||
        !StreamIO::ReadFloat(file, relaxation))
        return false;
    // All three values are read and the range is checked before any setting changes, so a rejected
    // load leaves the solver's settings as they were. Any nonzero warm-start byte counts as on.
    if (iterations < kMinIterations || iterations > kMaxIterations)
        return false;
    m_iterations = iterations;
    m_warmStart = warmStart;
    m_relaxation = relaxation;
    return true;
}

} // namespace Physics2D
