#pragma once

#include "physics2d/Physics_Force.h"

namespace Physics2D {

// Opposes the attached body's linear velocity and its angular velocity (the latter
// taken in degrees per second).
class DragForce : public Force {
public:
    DragForce();
    DragForce(float linearCoefficient, float angularCoefficient);
    DragForce(const DragForce& other);

    void Evaluate(float dt) override;

    float GetLinearCoefficient() const { return m_linear; }
    float GetAngularCoefficient() const { return m_angular; }

    CORE_OBJECT_CLASS(DragForce, "Physics2D::DragForce")
    int PushToScript(lua_State* state) override;
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;
    // Reads the payload; false when the stream is damaged or hostile.
    bool LoadPayload(Core::File& file);
    Core::Object* Clone() override;

private:
    float m_linear;
    float m_angular;
};

} // namespace Physics2D
