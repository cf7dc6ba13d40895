#pragma once

#include "physics2d/Physics_Joint.h"

namespace Physics2D {

// Drives the relative angular velocity (first minus second body) towards a target speed
// with at most a given torque.
class JointAngularMotor : public Joint {
public:
    JointAngularMotor();

    // Radians per second, and the largest impulse the row may apply either way.
    void SetMotor(float targetSpeed, float maximumTorque);
    float GetTargetSpeed() const { return m_targetSpeed; }
    float GetMaximumTorque() const { return m_maximumTorque; }

    void FillRows() override;

    CORE_OBJECT_CLASS(JointAngularMotor, "Physics2D::JointAngularMotor")
    int PushToScript(lua_State* state) override;
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;
    // Reads the payload; false when the stream is damaged or hostile.
    bool LoadPayload(Core::File& file);

private:
    float m_targetSpeed;
    float m_maximumTorque;
};

} // namespace Physics2D
