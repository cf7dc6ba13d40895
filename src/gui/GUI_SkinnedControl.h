#pragma once
// GUI::SkinnedControl: a control drawn by one skin image that follows the control's
// position, size, visibility, modulation colour and opacity. Buttons and radio buttons
// are built on it; each picks its own image records and draws it itself.
#include "core/Core_RefPtr.h"
#include "gui/GUI_Control.h"
#include "gui/GUI_GuiImage.h"

namespace GUI {

class SkinnedControl : public Control {
public:
    using Control::Control;

    GuiImage* GetSkinImage() const { return SkinImage.Get(); }

    void SetPosition(const Math::Vector2D& position) override;
    using Control::SetPosition;
    void UpdatePosition() override;
    void SetVisible(bool visible) override;
    void SetModulationColor(const Renderer::Color& color) override;
    void OnResize() override;
    void OnOpacityChanged() override;

protected:
    // Puts the image under the control (a new image starts at the origin).
    void PlaceImage();

    Core::RefPtr<GuiImage> SkinImage;
};

} // namespace GUI
