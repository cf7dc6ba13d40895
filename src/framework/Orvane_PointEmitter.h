#pragma once
// Orvane::PointEmitter: A point that sends particles at a random angle between two limits (degrees).
// Saved form: the emitter's own part, then the geometry.
#include "framework/Orvane_ParticleEmitter.h"

namespace Orvane {

class PointEmitter : public ParticleEmitter {
    CORE_OBJECT_CLASS(PointEmitter, "Orvane::PointEmitter")
public:
    PointEmitter() = default;
    PointEmitter(const Math::Vector2D& position, float angleLow, float angleHigh);

    Core::Object* Clone() override;
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;
    void GetPositionAndDirection(float elapsed, Math::Vector2D& position, Math::Vector2D& direction) override;

    float GetAngleLow() const { return angleLow; }
    float GetAngleHigh() const { return angleHigh; }
    const Math::Vector2D& GetPosition() const { return position; }

protected:
    const char* ScriptClassName() const override { return "PointEmitter"; }

private:
    float angleLow {0.0f};
    float angleHigh {360.0f};
    Math::Vector2D position;
};

} // namespace Orvane
