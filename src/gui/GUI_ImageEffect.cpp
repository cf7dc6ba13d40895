/*
 * Builds a GUI::Effect with a single-pass technique whose render states are created once in the
 * constructor. Only the texture unit is kept as a member. Setup copies the stored Filter into that
 * unit, so SetFilter changes nothing until the next Setup.
 */
#include "gui/GUI_ImageEffect.h"

#include "renderer/Renderer_Pass.h"
#include "renderer/Renderer_Technique.h"

namespace GUI {

namespace {
// The renderer's codes (Renderer_RenderStates.h).
constexpr std::int32_t kEnvModulate = 2;
constexpr std::int32_t kWrapClampToEdge = 2;
constexpr std::int32_t kCompareLess = 1;
constexpr std::int32_t kCompareNotEqual = 6;
constexpr std::int32_t kBlendSourceAlpha = 6;
constexpr std::int32_t kBlendOneMinusSourceAlpha = 7;
} // namespace

ImageEffect::ImageEffect(std::int32_t filter) : Filter(filter)
{
    // Each state is created under a reference and handed to the pass with AddState; the texture
    // unit is kept as a member so Setup can change it later.
    Core::RefPtr<Renderer::Pass> pass(new ("GUI_ImageEffect", __LINE__) Renderer::Pass());

    TextureUnit = new ("GUI_ImageEffect", __LINE__) Renderer::TextureUnit0State();
    TextureUnit->enabled = true;
    // Modulate, so that the colour tints the texel and the opacity scales its alpha.
    TextureUnit->environmentMode = kEnvModulate;
    TextureUnit->filter = filter;
    TextureUnit->wrapS = kWrapClampToEdge;
    TextureUnit->wrapT = kWrapClampToEdge;
    pass->AddState(TextureUnit);

    Core::RefPtr<Renderer::DepthBufferState> depth(new ("GUI_ImageEffect", __LINE__) Renderer::DepthBufferState());
    depth->function = kCompareLess;
    depth->testEnabled = true;
    // The depth test stays on but does not write, so drawn quads leave the depth buffer as it was.
    depth->writeEnabled = false;
    pass->AddState(depth);

    Core::RefPtr<Renderer::AlphaBlendingState> blend(new ("GUI_ImageEffect", __LINE__) Renderer::AlphaBlendingState());
    blend->enabled = true;
    blend->sourceFactor = kBlendSourceAlpha;
    blend->destinationFactor = kBlendOneMinusSourceAlpha;
    pass->AddState(blend);

    Core::RefPtr<Renderer::AlphaTestingState> alpha(new ("GUI_ImageEffect", __LINE__) Renderer::AlphaTestingState());
    alpha->enabled = true;
    alpha->function = kCompareNotEqual;
    // With reference 0 and the not-equal comparison, only texels whose alpha is exactly 0 are
    // dropped.
    alpha->reference = 0.0f;
    pass->AddState(alpha);

    Core::RefPtr<Renderer::LightingState> lighting(new ("GUI_ImageEffect", __LINE__) Renderer::LightingState());
    lighting->enabled = false;
    lighting->globalAmbient = Renderer::Color(0.2f, 0.2f, 0.2f, 1.0f);
    lighting->localViewer = true;
    pass->AddState(lighting);

    Core::RefPtr<Renderer::Technique> technique(new ("GUI_ImageEffect", __LINE__) Renderer::Technique());
    technique->AddPass(pass);
    // Build runs after the pass is added and before the technique joins the effect.
    technique->Build();
    AddTechnique(technique);
    SetBlended(true);
}

void ImageEffect::Setup()
{
    // Overwrites the filter set at construction with the current Filter.
    TextureUnit->filter = Filter;
}

} // namespace GUI
