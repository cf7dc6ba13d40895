#pragma once

#include "physics2d/Physics_Force.h"

namespace Physics2D {

enum ConstantForceMode {
    ConstantForceOnly = 0,     // the vector as a force, no torque
    ConstantTorqueOnly = 1,    // vector.x as a torque, no force
    ConstantForceAndTorque = 2 // the vector as a force plus the torque it causes about the centre of mass
};

class ConstantForce : public Force {
public:
    ConstantForce();
    ConstantForce(const Math::Vector2D& position, const Math::Vector2D& vector, float timeToLive,
                  ConstantForceMode mode);
    ConstantForce(const ConstantForce& other);

    void Evaluate(float dt) override;

    void SetMode(int mode) { m_mode = mode; }
    int GetMode() const { return m_mode; }

    CORE_OBJECT_CLASS(ConstantForce, "Physics2D::ConstantForce")
    int PushToScript(lua_State* state) override;
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;
    // Reads the payload; false when the stream is damaged or hostile.
    bool LoadPayload(Core::File& file);
    Core::Object* Clone() override;

private:
    int m_mode;
};

} // namespace Physics2D
