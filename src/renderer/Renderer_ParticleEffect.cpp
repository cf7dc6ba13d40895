#include "renderer/Renderer_ParticleEffect.h"

namespace Renderer {

Core::Object* ParticleEffect::Clone()
{
    ParticleEffect* copy = new ("Renderer_ParticleEffect", __LINE__) ParticleEffect();
    CopyInto(*copy);
    copy->sourceFactor = sourceFactor;
    copy->destinationFactor = destinationFactor;
    // Link the copy to the blending state of its own first pass, never to the source's.
    if (copy->GetTechniqueCount() > 0 && copy->GetTechnique(0)->GetPassCount() > 0) {
        Core::RefPtr<Pass> pass = copy->GetTechnique(0)->GetPass(0);
        for (int i = 0; i < pass->GetStateCount(); ++i)
            if (auto* blend = dynamic_cast<AlphaBlendingState*>(pass->GetState(i).Get()))
                copy->blendingLink = blend;
    }
    return copy;
}

void ParticleEffect::Setup()
{
    if (!blendingLink)
        return;
    blendingLink->sourceFactor = sourceFactor;
    blendingLink->destinationFactor = destinationFactor;
}

} // namespace Renderer
