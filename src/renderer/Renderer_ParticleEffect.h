#pragma once
#include <cstdint>

#include "renderer/Renderer_Effect.h"
#include "renderer/Renderer_RenderStates.h"

namespace Renderer {

// An effect whose blend factors change per draw: Setup writes the two factor codes into
// the blending state of its pass (the blending link).
class ParticleEffect : public Effect {
public:
    ParticleEffect() = default;
    // A particle effect with the factor codes copied; its blending link re-links to the
    // blending state of its own copied pass, so Setup drives the copy, never the source.
    Core::Object* Clone() override;
    void Setup() override;

    void SetBlendingLink(const Core::RefPtr<AlphaBlendingState>& state) { blendingLink = state; }
    const Core::RefPtr<AlphaBlendingState>& GetBlendingLink() const { return blendingLink; }

    int32_t sourceFactor = 6;
    int32_t destinationFactor = 7;

private:
    Core::RefPtr<AlphaBlendingState> blendingLink;
};

} // namespace Renderer
