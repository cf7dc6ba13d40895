#pragma once

#include "math/Math_Vector2D.h"
#include "physics2d/Physics_Joint.h"

namespace Physics2D {

// Keeps the relative turn of the two bodies and lets their centres move apart only along
// an axis fixed in the first body.
class JointSlider : public Joint {
public:
    JointSlider();

    // The sliding axis in world coordinates at the time the joint is added to the engine.
    void SetAxis(const Math::Vector2D& worldAxis) { m_worldNormal = worldAxis; }

    void Initialize(const StepContext& context) override;
    void FillRows() override;

    const Math::Vector2D& GetSeparation() const { return m_separation; }
    const Math::Vector2D& GetSeparationError() const { return m_separationError; }

    CORE_OBJECT_CLASS(JointSlider, "Physics2D::JointSlider")
    int PushToScript(lua_State* state) override;
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;
    // Reads the payload; false when the stream is damaged or hostile.
    bool LoadPayload(Core::File& file);

private:
    Math::Vector2D m_localAxis;
    Math::Vector2D m_worldNormal;
    Math::Vector2D m_localSeparation;
    Math::Vector2D m_separation;
    Math::Vector2D m_separationError;
    float m_referenceAngle;
};

} // namespace Physics2D
