/*
 * Forwards each position, size, visibility, colour and opacity change to SkinImage when one
 * exists, after or around the base Control handling.
 */
#include "gui/GUI_SkinnedControl.h"

namespace GUI {

void SkinnedControl::PlaceImage()
{
    if (SkinImage)
        SkinImage->SetPosition(GetAbsolutePosition());
}

void SkinnedControl::SetPosition(const Math::Vector2D& position)
{
    Control::SetPosition(position);
    PlaceImage();
}

void SkinnedControl::UpdatePosition()
{
    // The image is placed before the base update runs.
    PlaceImage();
    Control::UpdatePosition();
}

void SkinnedControl::SetVisible(bool visible)
{
    Control::SetVisible(visible);
    if (SkinImage)
        SkinImage->SetVisible(visible);
}

void SkinnedControl::SetModulationColor(const Renderer::Color& color)
{
    Control::SetModulationColor(color);
    if (SkinImage)
        SkinImage->SetColor(color);
}

void SkinnedControl::OnResize()
{
    if (SkinImage) {
        SkinImage->SetWidth(Width);
        SkinImage->SetHeight(Height);
    }
    Control::OnResize();
}

void SkinnedControl::OnOpacityChanged()
{
    // The effective opacity is used rather than the control's own value.
    if (SkinImage)
        SkinImage->SetOpacity(GetEffectiveOpacity());
}

} // namespace GUI
