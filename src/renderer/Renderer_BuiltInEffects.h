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
// The tile map effect for tiles whose every texel is opaque, drawn at full opacity: the
// same pixels as the blended effect (source times one plus destination times zero), without
// reading the framebuffer. Marked blended so that its items keep their place in the
// depth-sorted list among the map's other cells.
Core::RefPtr<Effect> CreateOpaqueTileMapEffect();
Core::RefPtr<ParticleEffect> CreateParticleEffect();
Core::RefPtr<Effect> CreateLineEffect();
Core::RefPtr<Effect> CreatePointEffect();

} // namespace Renderer
