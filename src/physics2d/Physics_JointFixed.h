#pragma once

#include "math/Math_Vector2D.h"
#include "physics2d/Physics_Joint.h"

namespace Physics2D {

// Welds the second body to the first: keeps their separation (in the first body's frame)
// and their relative turn.
class JointFixed : public Joint {
public:
    // relaxation: the fraction of the error fed back per step, clamped to [0, 1].
    explicit JointFixed(float relaxation);

    void Initialize(const StepContext& context) override;
    void FillRows() override;

    const Math::Vector2D& GetSeparation() const { return m_separation; }
    const Math::Vector2D& GetSeparationError() const { return m_separationError; }

    CORE_OBJECT_CLASS(JointFixed, "Physics2D::JointFixed")
    int PushToScript(lua_State* state) override;
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;
    // Reads the payload; false when the stream is damaged or hostile.
    bool LoadPayload(Core::File& file);

private:
    Math::Vector2D m_localSeparation;
    Math::Vector2D m_separation;
    Math::Vector2D m_separationError;
    float m_referenceAngle;
};

} // namespace Physics2D
