#pragma once
#include "core/Core_RefPtr.h"
#include "renderer/Renderer_Effect.h"
#include "renderer/Renderer_ParticleEffect.h"

// The nine effects the engine builds in code. Every call builds a new effect of one
// technique with one pass; nothing is cached.
namespace Renderer {

Core::RefPtr<Effect> CreateBoundingVolumeEffect();
Core::RefPtr<Effect> CreateTextEffect();
Core::RefPtr<Effect> CreatePixelTextEffect();
Core::RefPtr<Effect> CreateScreenQuadEffect();
Core::RefPtr<Effect> CreateQuadEffect();
Core::RefPtr<Effect> CreateTileMapEffect();
Core::RefPtr<ParticleEffect> CreateParticleEffect();
Core::RefPtr<Effect> CreateLineEffect();
Core::RefPtr<Effect> CreatePointEffect();

} // namespace Renderer
