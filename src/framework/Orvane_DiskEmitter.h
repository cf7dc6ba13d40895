#pragma once
// Orvane::DiskEmitter: A filled disk: particles start anywhere inside it and leave away from the centre.
// Saved form: the emitter's own part, then the geometry.
#include "framework/Orvane_ParticleEmitter.h"

namespace Orvane {

class DiskEmitter : public ParticleEmitter {
    CORE_OBJECT_CLASS(DiskEmitter, "Orvane::DiskEmitter")
public:
    DiskEmitter() = default;
    DiskEmitter(const Math::Vector2D& centre, float radius);

    Core::Object* Clone() override;
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;
    void GetPositionAndDirection(float elapsed, Math::Vector2D& position, Math::Vector2D& direction) override;

    const Math::Vector2D& GetCentre() const { return centre; }
    float GetRadius() const { return radius; }

protected:
    const char* ScriptClassName() const override { return "DiskEmitter"; }

private:
    Math::Vector2D centre;
    float radius {100.0f};
};

} // namespace Orvane
