#pragma once
// Orvane::LineEmitter: A segment: particles start anywhere on it and leave along its left-hand normal.
// Saved form: the emitter's own part, then the geometry.
#include "framework/Orvane_ParticleEmitter.h"

namespace Orvane {

class LineEmitter : public ParticleEmitter {
    CORE_OBJECT_CLASS(LineEmitter, "Orvane::LineEmitter")
public:
    LineEmitter() = default;
    LineEmitter(const Math::Vector2D& start, const Math::Vector2D& end);

    Core::Object* Clone() override;
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;
    void GetPositionAndDirection(float elapsed, Math::Vector2D& position, Math::Vector2D& direction) override;

    const Math::Vector2D& GetStart() const { return start; }
    const Math::Vector2D& GetEnd() const { return end; }

protected:
    const char* ScriptClassName() const override { return "LineEmitter"; }

private:
    Math::Vector2D start;
    Math::Vector2D end;
};

} // namespace Orvane
