#pragma once
// Orvane::RectangleEmitter: A rectangle outline: a side is drawn (sides 0 and 3 half as often as 1 and 2),
// then a point along it; particles leave along the side's outward vector.
// Saved form: the emitter's own part, then the geometry.
#include "framework/Orvane_ParticleEmitter.h"

namespace Orvane {

class RectangleEmitter : public ParticleEmitter {
    CORE_OBJECT_CLASS(RectangleEmitter, "Orvane::RectangleEmitter")
public:
    // The rectangle (0, 0, 100, 100).
    RectangleEmitter();
    // Corners (x, y), (x + w, y), (x + w, y + h), (x, y + h) in that order.
    RectangleEmitter(float x, float y, float width, float height);

    Core::Object* Clone() override;
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;
    void GetPositionAndDirection(float elapsed, Math::Vector2D& position, Math::Vector2D& direction) override;

    const Math::Vector2D& GetCorner(int32_t i) const { return corners[i & 3]; }
    // Side k runs from corner k to corner k + 1: (0, -1), (1, 0), (0, 1), (-1, 0).
    static Math::Vector2D SideVector(int32_t side);

protected:
    const char* ScriptClassName() const override { return "RectangleEmitter"; }

private:
    Math::Vector2D corners[4];
};

} // namespace Orvane
