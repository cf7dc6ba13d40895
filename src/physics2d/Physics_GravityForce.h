#pragma once

#include "physics2d/Physics_Force.h"

namespace Physics2D {

// Mass x direction x magnitude, on the attached body.
class GravityForce : public Force {
public:
    GravityForce(const Math::Vector2D& direction, float magnitude);
    GravityForce(const GravityForce& other);

    void Evaluate(float dt) override;

    const Math::Vector2D& GetDirection() const { return m_direction; }
    float GetMagnitude() const { return m_magnitude; }

    CORE_OBJECT_CLASS(GravityForce, "Physics2D::GravityForce")
    int PushToScript(lua_State* state) override;
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;
    // Reads the payload; false when the stream is damaged or hostile.
    bool LoadPayload(Core::File& file);
    Core::Object* Clone() override;

private:
    Math::Vector2D m_direction;
    float m_magnitude;
};

} // namespace Physics2D
