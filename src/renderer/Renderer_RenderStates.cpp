// Renderer::Material, Renderer::LightingState and the other render-state records (named for all of them).
#include "renderer/Renderer_RenderStates.h"

#include "renderer/Renderer_IRenderer.h"

#include <typeinfo>

namespace Renderer {

// Orders states by their dynamic class through type_info::before. The order is
// implementation-defined, so it holds within one run but may differ between runs.
bool StateTypeLess(const State* a, const State* b)
{
    return typeid(*a).before(typeid(*b));
}

// Two states match only when their most-derived classes are the same, so a subclass counts as a
// different kind; Pass::AddState relies on this to keep one state per class.
bool StateSameType(const State* a, const State* b)
{
    return typeid(*a) == typeid(*b);
}

namespace {
// Copy-constructs the most-derived type T, so each Clone that uses it copies every field of its
// record.
template <class T> Core::Object* CloneOf(const T& s)
{
    return new ("Renderer_RenderStates", __LINE__) T(s);
}
} // namespace

// Material ------------------------------------------------------------------------
Material::Material(const Color& a, const Color& d, const Color& s, const Color& e, float sh)
    : ambient(a), diffuse(d), specular(s), emission(e), shininess(sh)
{
}
// Apply hands the whole record to the renderer, and Retrieve has the renderer fill it in from its
// current settings; every state below follows the same pair.
void Material::Apply(IRenderer* r)
{
    r->SetMaterial(*this);
}
void Material::Retrieve(IRenderer* r)
{
    r->GetMaterial(*this);
}
void Material::Reset()
{
    ambient = Color(0.2f, 0.2f, 0.2f, 1.0f);
    diffuse = Color(0.0f, 0.0f, 0.0f, 1.0f);
    specular = Color(0.0f, 0.0f, 0.0f, 1.0f);
    emission = Color(0.0f, 0.0f, 0.0f, 1.0f);
    shininess = 0.0f;
}
Core::Object* Material::Clone()
{
    return CloneOf(*this);
}

// Lighting ------------------------------------------------------------------------
void LightingState::Apply(IRenderer* r)
{
    r->SetLighting(*this);
}
void LightingState::Retrieve(IRenderer* r)
{
    r->GetLighting(*this);
}
void LightingState::Reset()
{
    globalAmbient = Color(0.2f, 0.2f, 0.2f, 1.0f);
    localViewer = true;
    enabled = false;
}
Core::Object* LightingState::Clone()
{
    return CloneOf(*this);
}

// Texture units -------------------------------------------------------------------
TexturingState::TexturingState() : coordinateGeneration(0), oneDimensional(false)
{
    // The constructor sets coordinateGeneration and oneDimensional itself, and Reset leaves those
    // two alone, so they keep their values through later resets.
    Reset();
}
void TexturingState::Reset()
{
    environmentMode = 1;
    filter = 0;
    wrapS = 0;
    wrapT = 0;
    enabled = false;
}

namespace {
using SetUnit = void (IRenderer::*)(const TexturingState&);
using GetUnit = void (IRenderer::*)(TexturingState&) const;
// Entry k is texture unit k's setter, so TextureUnitState<Unit> picks its pair with Unit as the
// index; Unit must lie in 0..7, which the eight instantiations below keep.
const SetUnit setUnit[8] = {&IRenderer::SetTextureUnit0, &IRenderer::SetTextureUnit1, &IRenderer::SetTextureUnit2,
                            &IRenderer::SetTextureUnit3, &IRenderer::SetTextureUnit4, &IRenderer::SetTextureUnit5,
                            &IRenderer::SetTextureUnit6, &IRenderer::SetTextureUnit7};
const GetUnit getUnit[8] = {&IRenderer::GetTextureUnit0, &IRenderer::GetTextureUnit1, &IRenderer::GetTextureUnit2,
                            &IRenderer::GetTextureUnit3, &IRenderer::GetTextureUnit4, &IRenderer::GetTextureUnit5,
                            &IRenderer::GetTextureUnit6, &IRenderer::GetTextureUnit7};
} // namespace

template <int Unit> void TextureUnitState<Unit>::Apply(IRenderer* r)
{
    (r->*setUnit[Unit])(*this);
}
template <int Unit> void TextureUnitState<Unit>::Retrieve(IRenderer* r)
{
    (r->*getUnit[Unit])(*this);
}
template <int Unit> Core::Object* TextureUnitState<Unit>::Clone()
{
    return CloneOf(*this);
}

// The member templates are defined only in this file, so these explicit instantiations are what
// other files link against; a unit outside 0..7 would index past both tables.
template class TextureUnitState<0>;
template class TextureUnitState<1>;
template class TextureUnitState<2>;
template class TextureUnitState<3>;
template class TextureUnitState<4>;
template class TextureUnitState<5>;
template class TextureUnitState<6>;
template class TextureUnitState<7>;

// The rest: one renderer operation pair and a reset each ----------------------------
#define VELMORA_STATE_DISPATCH(Class, Op)                                                                              \
    void Class::Apply(IRenderer* r)                                                                                    \
    {                                                                                                                  \
        r->Set##Op(*this);                                                                                             \
    }                                                                                                                  \
    void Class::Retrieve(IRenderer* r)                                                                                 \
    {                                                                                                                  \
        r->Get##Op(*this);                                                                                             \
    }                                                                                                                  \
    Core::Object* Class::Clone()                                                                                       \
    {                                                                                                                  \
        return CloneOf(*this);                                                                                         \
    }

// Each use defines Apply, Retrieve and Clone by pasting Op into the renderer's Set and Get names,
// so Op must name an existing IRenderer pair; Reset is written out by hand after each use.
VELMORA_STATE_DISPATCH(DepthBufferState, DepthBuffer)
void DepthBufferState::Reset()
{
    function = 1;
    testEnabled = true;
    writeEnabled = true;
}

VELMORA_STATE_DISPATCH(CullingState, Culling)
void CullingState::Reset()
{
    face = 0;
    enabled = true;
}

VELMORA_STATE_DISPATCH(AlphaBlendingState, AlphaBlending)
void AlphaBlendingState::Reset()
{
    // These are the same codes ParticleEffect starts with, so a new particle effect's Setup writes
    // back the reset factors until they are changed.
    sourceFactor = 6;
    destinationFactor = 7;
    enabled = false;
}

VELMORA_STATE_DISPATCH(NormalizeNormalsState, NormalizeNormals)
void NormalizeNormalsState::Reset()
{
    enabled = false;
}

VELMORA_STATE_DISPATCH(ScissorState, Scissor)
void ScissorState::Reset()
{
    x = 0;
    y = 0;
    width = 640;
    height = 480;
    enabled = false;
}

VELMORA_STATE_DISPATCH(LineState, Line)
void LineState::Reset()
{
    width = 1.0f;
}

VELMORA_STATE_DISPATCH(PointState, Point)
void PointState::Reset()
{
    size = 1.0f;
}

VELMORA_STATE_DISPATCH(DitheringState, Dithering)
void DitheringState::Reset()
{
    enabled = true;
}

VELMORA_STATE_DISPATCH(TriangleOffsetState, TriangleOffset)
void TriangleOffsetState::Reset()
{
    factor = 0.0f;
    units = 0.0f;
    enabled = false;
}

VELMORA_STATE_DISPATCH(StencilBufferState, StencilBuffer)
void StencilBufferState::Reset()
{
    function = 7;
    stencilFailOperation = 0;
    depthFailOperation = 0;
    depthPassOperation = 0;
    reference = 0;
    // All 32 bits are set, so by default the stencil compare and stencil writes cover every
    // stencil bit.
    compareMask = 0xFFFFFFFFu;
    writeMask = 0xFFFFFFFFu;
    enabled = false;
}

VELMORA_STATE_DISPATCH(ShadingState, Shading)
void ShadingState::Reset()
{
    model = 1;
}

VELMORA_STATE_DISPATCH(FillingState, Filling)
void FillingState::Reset()
{
    mode = 2;
}

VELMORA_STATE_DISPATCH(ColorMaskState, ColorMask)
void ColorMaskState::Reset()
{
    red = green = blue = alpha = true;
}

VELMORA_STATE_DISPATCH(FogState, Fog)
void FogState::Reset()
{
    mode = 0;
    start = 0.0f;
    end = 100.0f;
    density = 0.0f;
    enabled = false;
}

VELMORA_STATE_DISPATCH(AlphaTestingState, AlphaTesting)
void AlphaTestingState::Reset()
{
    function = 7;
    reference = 0.0f;
    enabled = false;
}

#undef VELMORA_STATE_DISPATCH

// Unlike the other states, this passes only its color field to the renderer, not the whole record.
void CurrentColorState::Apply(IRenderer* r)
{
    r->SetCurrentColor(color);
}
void CurrentColorState::Retrieve(IRenderer* r)
{
    r->GetCurrentColor(color);
}
void CurrentColorState::Reset()
{
    // Opaque white, with every component at 1.
    color = Color(1.0f, 1.0f, 1.0f, 1.0f);
}
Core::Object* CurrentColorState::Clone()
{
    return CloneOf(*this);
}

} // namespace Renderer
