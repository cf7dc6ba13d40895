#pragma once
// GUI::Button: a push button. Its skin image shows the record of its state (normal 0,
// pressed 1, hovered 2, disabled 3, focused 4 mapped through five record numbers), with a
// centred label and an optional drop-down arrow. A disabled button keeps its state and
// fires no events but the custom mouse one.
#include "core/Core_RefPtr.h"
#include "engine/scene/Engine_TextRenderContext.h"
#include "gui/GUI_SkinnedControl.h"
#include "renderer/Renderer_Texture.h"

namespace GUI {

class Button : public SkinnedControl {
    CORE_OBJECT_CLASS(Button, "GUI::Button")
public:
    enum States { kNormal = 0, kPressed = 1, kHovered = 2, kDisabled = 3, kFocused = 4 };

    Button();
    ~Button() override;

    int PushToScript(lua_State* state) override;
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;

    void SetStateRecords(std::int32_t normal, std::int32_t pressed, std::int32_t hovered, std::int32_t disabled,
                         std::int32_t focused);
    void UpdateStateImage();
    std::int32_t GetButtonState() const { return ButtonState; }
    const Core::RefPtr<Engine::TextRenderContext>& GetArrowContext() const { return ArrowContext; }
    const Core::RefPtr<Engine::StringRenderContext>& GetTextContext() const { return TextContext; }

    void ApplySkin() override;
    void OnEnabledChanged() override;

    void OnClick() override;
    void OnCustom() override;
    void OnMouseClick(const MouseEvent& e) override;
    void OnMouseDoubleClick(const MouseEvent& e) override;
    void OnMouseHover(const MouseEvent& e) override;
    void OnMouseMove(const MouseEvent& e) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseUp(const MouseEvent& e) override;
    void OnMouseDown(const MouseEvent& e) override;

    void Focus() override;
    void Unfocus() override;
    void Draw(float dt) override;

private:
    std::int32_t NormalRecord = 0;
    std::int32_t PressedRecord = 1;
    std::int32_t HoverRecord = 2;
    std::int32_t DisabledRecord = 4;
    std::int32_t FocusedRecord = 3;
    std::int32_t ButtonState = kNormal;
    Core::RefPtr<Engine::TextRenderContext> ArrowContext;
    Core::RefPtr<Renderer::ITexture> ArrowTexture;
    Core::RefPtr<Renderer::ITexture> DisabledArrowTexture;
};

} // namespace GUI
