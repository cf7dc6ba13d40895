#pragma once
// Orvane::CircleEmitter: A circle outline: particles start on it and leave away from the centre.
// Saved form: the emitter's own part, then the geometry.
#include "framework/Orvane_ParticleEmitter.h"

namespace Orvane {

class CircleEmitter : public ParticleEmitter {
    CORE_OBJECT_CLASS(CircleEmitter, "Orvane::CircleEmitter")
public:
    CircleEmitter() = default;
    CircleEmitter(const Math::Vector2D& centre, float radius);

    Core::Object* Clone() override;
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;
    void GetPositionAndDirection(float elapsed, Math::Vector2D& position, Math::Vector2D& direction) override;

    const Math::Vector2D& GetCentre() const { return centre; }
    float GetRadius() const { return radius; }

protected:
    const char* ScriptClassName() const override { return "CircleEmitter"; }

private:
    Math::Vector2D centre;
    float radius {100.0f};
};

} // namespace Orvane
