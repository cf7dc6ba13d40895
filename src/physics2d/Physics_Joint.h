#pragma once

#include <cstdint>

#include "core/Core_Object.h"
#include "physics2d/Physics_ConstraintSolver.h"
#include "physics2d/Physics_RigidBody.h"
#include "physics2d/Physics_StepContext.h"

namespace Physics2D {

// The joint's consecutive rows in the solver, pointed at by the engine before FillRows.
struct RowView {
    float* jacobian = nullptr; // six floats per row
    float* bias = nullptr;
    float* softness = nullptr;
    float* lower = nullptr;
    float* upper = nullptr;
    RowBodies* rowBodies = nullptr;
    // The pass these rows belong to.
    const StepContext* context = nullptr;
};

// A constraint between two bodies, written as rows that the solver satisfies at each pass.
class Joint : public Core::Object {
public:
    Joint();

    // Derives the body-local data once the engine has bound both bodies.
    virtual void Initialize(const StepContext& context) { (void)context; }
    // The rows needed this pass (also stored as the current row count).
    virtual int GetRowCount();
    // Writes the rows the engine pointed this joint at with SetRowView.
    virtual void FillRows() = 0;

    void SetBodies(RigidBody* body1, RigidBody* body2);
    void SetBody1(RigidBody* body) { m_body1 = body; }
    void SetBody2(RigidBody* body) { m_body2 = body; }
    RigidBody* GetBody1() const { return m_body1.Get(); }
    RigidBody* GetBody2() const { return m_body2.Get(); }
    void SetActive(bool active) { m_active = active; }
    bool IsActive() const { return m_active; }
    void SetErrorReduction(float value) { m_errorReduction = value; }
    float GetErrorReduction() const { return m_errorReduction; }
    int GetKind() const { return m_kind; }
    int GetBaseRowCount() const { return m_baseRowCount; }
    int GetCurrentRowCount() const { return m_rowCount; }
    void SetRowView(const RowView& view) { m_rows = view; }

protected:
    void SaveBase(Core::File& file) const;
    // Reads the shared part; the base row count must be the one this kind writes.
    bool LoadBase(Core::File& file, int32_t expectedBaseRowCount);

    // Writes one row: Jacobian, bias, softness and bounds.
    void SetRow(int row, float j0, float j1, float j2, float j3, float j4, float j5);
    // beta: the joint's error reduction per second of this step.
    float Beta() const;
    // True when either end is the engine's static body: such joints keep their axis in
    // world coordinates.
    bool TouchesStaticBody(const StepContext& context) const;
    // Orientation of the second body relative to the first, in degrees.
    float RelativeAngle() const;

    int32_t m_kind;
    int32_t m_baseRowCount;
    int32_t m_rowCount;
    bool m_active;
    RowView m_rows;
    float m_errorReduction;
    uint8_t m_contactFlag;
    // The saved form carries a pass flag per joint; the joint keeps the byte it was loaded
    // with so that a loaded world saves to the same bytes, but the pass itself comes from
    // the engine stepping the joint.
    uint8_t m_savedPositionPass;
    Core::RefPtr<RigidBody> m_body1;
    Core::RefPtr<RigidBody> m_body2;
};

} // namespace Physics2D
