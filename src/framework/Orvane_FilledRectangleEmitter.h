#pragma once
// Orvane::FilledRectangleEmitter: A filled rectangle: particles start anywhere inside it and leave along the vector
// of a side drawn as for the outline (sides 0 and 3 half as often as 1 and 2).
// Saved form: the emitter's own part, then the geometry.
#include "framework/Orvane_ParticleEmitter.h"

namespace Orvane {

class FilledRectangleEmitter : public ParticleEmitter {
    CORE_OBJECT_CLASS(FilledRectangleEmitter, "Orvane::FilledRectangleEmitter")
public:
    // The rectangle (0, 0, 100, 100).
    FilledRectangleEmitter();
    // Corners (x, y), (x + w, y), (x + w, y + h), (x, y + h) in that order.
    FilledRectangleEmitter(float x, float y, float width, float height);

    Core::Object* Clone() override;
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;
    void GetPositionAndDirection(float elapsed, Math::Vector2D& position, Math::Vector2D& direction) override;

    const Math::Vector2D& GetCorner(int32_t i) const { return corners[i & 3]; }
    // Side k runs from corner k to corner k + 1: (0, -1), (1, 0), (0, 1), (-1, 0).
    static Math::Vector2D SideVector(int32_t side);

protected:
    const char* ScriptClassName() const override { return "FilledRectangleEmitter"; }

private:
    Math::Vector2D corners[4];
};

} // namespace Orvane
