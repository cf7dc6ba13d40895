/*
 * Builds the renderer's fixed effects in code. Each public Create function lists the render states
 * it needs, made by the small helpers below from each state class's defaults. Build adds them, in
 * list order, to one pass, and Finish wraps that pass in one technique and sets the effect's
 * blended flag. The particle effect follows the same path but also hands its blending state to the
 * effect through SetBlendingLink, so the effect and the pass hold the same state object.
 */
#include "renderer/Renderer_BuiltInEffects.h"

#include "renderer/Renderer_RenderStates.h"

namespace Renderer {

namespace {

// Texture-unit settings of the effects that draw a texture.
struct TextureSetup {
    int32_t environment;
    int32_t filter;
    int32_t wrapS;
    int32_t wrapT;
};

// Codes: environment 2 modulate, 0 replace; filter 1 linear, 0 nearest; wrap 0 repeat,
// 2 clamp to edge.
constexpr TextureSetup kModulateLinearRepeat {2, 1, 0, 0};
// Nearest filtering with clamp to edge is used by pixel text and both tile map effects.
constexpr TextureSetup kModulateNearestEdge {2, 0, 2, 2};
constexpr TextureSetup kReplaceLinearRepeat {0, 1, 0, 0};
constexpr TextureSetup kModulateLinearEdge {2, 1, 2, 2};

// Allocates through the engine's tagged operator new, which takes this file's tag and the line,
// and hands the object to a RefPtr.
template <class T> Core::RefPtr<T> Make()
{
    return Core::RefPtr<T>(new ("Renderer_BuiltInEffects", __LINE__) T());
}

// The recurring states, each from its class's default with the listed changes.
Core::RefPtr<State> Depth()
{
    auto s = Make<DepthBufferState>();
    s->writeEnabled = false; // test against depth, never write it
    return s;
}
// Returns the concrete type rather than State so that CreateParticleEffect can link the same
// object before it goes into the pass.
Core::RefPtr<AlphaBlendingState> Blend()
{
    auto s = Make<AlphaBlendingState>();
    s->enabled = true;
    return s;
}
Core::RefPtr<State> AlphaTest()
{
    auto s = Make<AlphaTestingState>();
    s->function = 6; // not equal
    s->reference = 0.0f;
    s->enabled = true;
    return s;
}
// Unlit and White add their class's default state unchanged.
Core::RefPtr<State> Unlit()
{
    return Make<LightingState>();
}
Core::RefPtr<State> NoCulling()
{
    auto s = Make<CullingState>();
    s->enabled = false;
    return s;
}
Core::RefPtr<State> White()
{
    return Make<CurrentColorState>();
}
Core::RefPtr<State> Texture(const TextureSetup& t)
{
    auto s = Make<TextureUnit0State>();
    s->enabled = true;
    s->environmentMode = t.environment;
    s->filter = t.filter;
    s->wrapS = t.wrapS;
    s->wrapT = t.wrapT;
    // Coordinate generation and the one-dimensional flag are set explicitly, whatever the class
    // defaults are.
    s->coordinateGeneration = 0;
    s->oneDimensional = false;
    return s;
}

void Finish(Effect& effect, const Core::RefPtr<Pass>& pass, bool blended)
{
    Core::RefPtr<Technique> technique = Make<Technique>();
    technique->AddPass(pass);
    // Build runs after the pass has been added, so the technique is built with its one pass in
    // place.
    technique->Build();
    effect.AddTechnique(technique);
    effect.SetBlended(blended);
}

Core::RefPtr<Effect> Build(std::initializer_list<Core::RefPtr<State>> states, bool blended)
{
    Core::RefPtr<Effect> effect = Make<Effect>();
    Core::RefPtr<Pass> pass = Make<Pass>();
    // States go into the pass in the order the Create call lists them.
    for (const Core::RefPtr<State>& s : states)
        pass->AddState(s);
    Finish(*effect, pass, blended);
    return effect;
}

} // namespace

Core::RefPtr<Effect> CreateBoundingVolumeEffect()
{
    return Build({Depth(), Blend(), NoCulling()}, true);
}

Core::RefPtr<Effect> CreateTextEffect()
{
    return Build({Texture(kModulateLinearRepeat), Depth(), Blend(), AlphaTest(), Unlit(), NoCulling()}, false);
}

Core::RefPtr<Effect> CreatePixelTextEffect()
{
    return Build({Texture(kModulateNearestEdge), Depth(), Blend(), AlphaTest(), Unlit()}, false);
}

Core::RefPtr<Effect> CreateScreenQuadEffect()
{
    return Build({Texture(kReplaceLinearRepeat), Depth()}, false);
}

Core::RefPtr<Effect> CreateQuadEffect()
{
    return Build({White(), Texture(kModulateLinearEdge), Depth(), Blend(), AlphaTest(), Unlit(), NoCulling()}, true);
}

Core::RefPtr<Effect> CreateTileMapEffect()
{
    return Build({Texture(kModulateNearestEdge), Depth(), Blend(), AlphaTest(), Unlit(), NoCulling()}, true);
}

Core::RefPtr<Effect> CreateOpaqueTileMapEffect()
{
    // The defaults of the two classes take the place of Blend() and AlphaTest(), while the list
    // otherwise matches CreateTileMapEffect.
    return Build({Texture(kModulateNearestEdge), Depth(), Make<AlphaBlendingState>(), Make<AlphaTestingState>(),
                  Unlit(), NoCulling()},
                 true);
}

Core::RefPtr<ParticleEffect> CreateParticleEffect()
{
    Core::RefPtr<ParticleEffect> effect = Make<ParticleEffect>();
    Core::RefPtr<Pass> pass = Make<Pass>();
    // Kept in a local so that the object passed to SetBlendingLink is the one added to the pass.
    Core::RefPtr<AlphaBlendingState> blend = Blend();
    effect->SetBlendingLink(blend);
    // The explicit RefPtr<State> conversion is needed because every element of the braced list
    // must have one type.
    for (const Core::RefPtr<State>& s : {White(), Texture(kModulateLinearRepeat), Depth(), Core::RefPtr<State>(blend),
                                         AlphaTest(), Unlit(), NoCulling()})
        pass->AddState(s);
    Finish(*effect, pass, true);
    return effect;
}

Core::RefPtr<Effect> CreateLineEffect()
{
    return Build({White(), Unlit(), Depth(), Blend(), AlphaTest()}, false);
}

// Same states and flag as CreateLineEffect.
Core::RefPtr<Effect> CreatePointEffect()
{
    return Build({White(), Unlit(), Depth(), Blend(), AlphaTest()}, false);
}

} // namespace Renderer
