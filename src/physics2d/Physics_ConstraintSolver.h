#pragma once

#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "physics2d/Physics_StepContext.h"

namespace Physics2D {

class RigidBody;

// The two bodies of one solver row, and for a friction row the row whose impulse bounds it.
struct RowBodies {
    Core::RefPtr<RigidBody> body1;
    Core::RefPtr<RigidBody> body2;
    int32_t normalRow = -1; // -1: none
    float frictionCoefficient = 0.0f;
};

// Projected Gauss-Seidel over the rows of one pass. Each row has a Jacobian of six floats
// (first body x, y, angular; second body x, y, angular), a bias, a softness and impulse
// bounds; the solver accumulates per body the correction M^-1 J^T lambda.
class ConstraintSolver {
public:
    ConstraintSolver();

    // Sizes the per-row and per-body arrays for a pass. Capacities only grow; the impulses
    // survive (row by row number) unless the row arrays had to grow.
    void Resize(int rows, int bodies);
    // Solves the rows of the pass the context describes (its inverse step).
    void Solve(const StepContext& context);
    void SetPositionPass(bool positionPass) { m_positionPass = positionPass ? 1 : 0; }
    bool IsPositionPass() const { return m_positionPass != 0; }

    void SetIterations(int32_t iterations) { m_iterations = iterations; }
    void SetSettings(int32_t iterations, bool warmStart, float relaxation)
    {
        m_iterations = iterations;
        m_warmStart = warmStart ? 1 : 0;
        m_relaxation = relaxation;
    }
    int32_t GetIterations() const { return m_iterations; }
    bool IsWarmStart() const { return m_warmStart != 0; }
    float GetRelaxation() const { return m_relaxation; }

    int GetRowCount() const { return m_rowCount; }
    int GetBodyCount() const { return m_bodyCount; }
    // Row views: row i's Jacobian is the six floats from GetJacobian() + 6 * i.
    float* GetJacobian() { return m_jacobian.data(); }
    float* GetBias() { return m_bias.data(); }
    float* GetSoftness() { return m_softness.data(); }
    float* GetLowerBound() { return m_lower.data(); }
    float* GetUpperBound() { return m_upper.data(); }
    float* GetImpulses() { return m_impulses.data(); }
    RowBodies* GetRowBodies() { return m_rowBodies.data(); }
    // Body k's (dvx, dvy, dw).
    float* GetCorrection(int body) { return &m_corrections[static_cast<size_t>(body) * 3]; }

    void Save(Core::File& file) const;
    bool Load(Core::File& file);

private:
    void ComputeRightHandSide(float inverseStep);
    void ComputeInverseMassJacobian();
    void ApplyImpulses();
    float* CorrectionOf(RigidBody* body);

    int32_t m_iterations;
    uint8_t m_warmStart;
    float m_relaxation;
    std::vector<float> m_jacobian;
    std::vector<float> m_inverseMassJacobian;
    int32_t m_rowCount;
    int32_t m_rowCapacity;
    std::vector<RowBodies> m_rowBodies;
    std::vector<float> m_bias;
    std::vector<float> m_softness;
    std::vector<float> m_diagonal;
    std::vector<float> m_rhs;
    std::vector<float> m_lower;
    std::vector<float> m_upper;
    std::vector<float> m_impulses;
    std::vector<float> m_corrections;
    int32_t m_bodyCount;
    int32_t m_bodyCapacity;
    uint8_t m_positionPass;
    // Per pass: each row's two correction records, looked up once before iterating.
    std::vector<float*> m_correction1;
    std::vector<float*> m_correction2;
    // What one Gauss-Seidel visit of a row reads, side by side, copied in after the
    // scaling; the arithmetic is the same as on the separate arrays.
    struct PackedRow {
        float jacobian[6];
        float inverseMassJacobian[6];
        float rhs;
        float diagonal;
        float lower;
        float upper;
        float frictionCoefficient;
        int32_t normalRow;
        float* correction1;
        float* correction2;
    };
    std::vector<PackedRow> m_packed;
    float m_scratch[3];
};

} // namespace Physics2D
