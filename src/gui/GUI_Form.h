#pragma once
// GUI::Form: the GUI's window: a skinned frame (caption bar and three borders, records 0,
// 3, 1 and 2 of its skin), a picture stretched over the client area, a caption text, a
// close button 2 pixels inside the top-right corner, dragging by the caption, a modal
// mode, and a frame that flashes (0.1 s phases for 0.8 s) when a press hits another form
// while this one is modal.
#include "engine/scene/Engine_TextRenderContext.h"
#include "gui/GUI_Button.h"
#include "gui/GUI_Control.h"
#include "gui/GUI_GuiImage.h"

namespace GUI {

class Form : public Control {
    CORE_OBJECT_CLASS(Form, "GUI::Form")
public:
    Form();
    ~Form() override;

    int PushToScript(lua_State* state) override;
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;

    void Close();
    void OnCloseClicked(Control* sender);
    void SetModal(bool modal);
    bool GetModal() const { return Modal; }
    void SetShowOnlyControls(bool on);
    bool GetShowOnlyControls() const { return ShowOnlyControls; }
    void SetCloseButtonVisible(bool visible);
    bool GetCloseButtonVisible() const { return CloseButtonVisible; }
    void SetPicture(const Core::String& path);
    const Core::String& GetPicture() const { return PicturePath; }
    void SetInactiveModulationColor(const Renderer::Color& color) { InactiveModulationColor = color; }
    const Renderer::Color& GetInactiveModulationColor() const { return InactiveModulationColor; }
    void SetCaptionHeight(float value);
    void SetBottomBorderHeight(float value);
    void SetLeftBorderWidth(float value);
    void SetRightBorderWidth(float value);
    float GetCaptionHeight() const { return CaptionHeight; }
    float GetBottomBorderHeight() const { return BottomBorderHeight; }
    float GetLeftBorderWidth() const { return LeftBorderWidth; }
    float GetRightBorderWidth() const { return RightBorderWidth; }
    void Flash();
    bool IsFlashing() const { return Flashing; }
    bool IsDragging() const { return Dragging; }
    bool IsMouseOverCaption() const;
    Button* GetCloseButton() const { return CloseButton.Get(); }
    GuiImage* GetCaptionImage() const { return CaptionImage.Get(); }
    // The colour the frame was drawn with in the last Draw.
    const Renderer::Color& GetFrameColor() const { return FrameColor; }

    void SetPosition(const Math::Vector2D& position) override;
    using Control::SetPosition;
    void SetVisible(bool visible) override;
    void OnMouseUp(const MouseEvent& e) override;
    void OnMouseDown(const MouseEvent& e) override;
    void OnResize() override;
    void ApplySkin() override;
    void UpdateSelf(float dt) override;
    void Draw(float dt) override;
    Math::Vector2D GetClientOffset() const override { return Math::Vector2D(LeftBorderWidth, BottomBorderHeight); }
    void UpdatePosition() override;
    void OnOpacityChanged() override;
    void Unfocus() override;
    void ComputeClientRectangle() override;
    virtual void OnAdded() { }
    virtual void OnClose() { }

private:
    void LayoutFrameImages();
    void PlaceFrameImages();
    void SizeCloseButton();
    void PlaceCloseButton();
    void ApplyCloseButtonRule();
    void AfterBorderChange();

    Core::RefPtr<GuiImage> CaptionImage;
    Core::RefPtr<GuiImage> BottomBorderImage;
    Core::RefPtr<GuiImage> LeftBorderImage;
    Core::RefPtr<GuiImage> RightBorderImage;
    Core::RefPtr<Button> CloseButton;
    Core::String PicturePath;
    Core::RefPtr<Engine::TextRenderContext> PictureContext;
    Core::RefPtr<Renderer::ITexture> PictureTexture;
    bool CloseButtonVisible = true;
    bool ShowOnlyControls = false;
    bool Flashing = false;
    bool FlashPhase = true;
    bool Modal = false;
    float BlinkTimer = 0.0f;
    float FlashTime = 0.0f;
    float CaptionHeight = 32.0f;
    float BottomBorderHeight = 8.0f;
    float LeftBorderWidth = 8.0f;
    float RightBorderWidth = 8.0f;
    Renderer::Color InactiveModulationColor {1.0f, 1.0f, 1.0f, 1.0f};
    bool Dragging = false;
    Math::Vector2D DragOffset;
    Renderer::Color FrameColor {1.0f, 1.0f, 1.0f, 1.0f};
};

} // namespace GUI
