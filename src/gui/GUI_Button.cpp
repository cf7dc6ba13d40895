/*
 * Drives a skinned push button: mouse, focus and enable events set ButtonState, and Draw maps that
 * state through the five record numbers to the skin image's record, then draws the centred label
 * and, for a drop-down part, the arrow. The overridden event hooks forward to Control only while
 * the button is enabled. SaveToFile and LoadFromFile write and read the records, state and skin
 * image in the same order, and loading recreates the arrow textures and context, which are not
 * stored.
 */
#include "gui/GUI_Button.h"

#include "gui/GUI_Graphics.h"
#include "gui/GUI_HUD.h"
#include "gui/GUI_ResourceFolders.h"
#include "input/Input_Mouse.h"

#include <algorithm>

namespace GUI {

namespace {
bool HudLoading()
{
    HUD* hud = HUD::GetInstance();
    return hud != nullptr && hud->IsLoading();
}

const Renderer::Color kDisabledText(172.0f / 255.0f, 168.0f / 255.0f, 153.0f / 255.0f, 1.0f);
} // namespace

Button::Button() : SkinnedControl(Math::Vector2D(0.0f, 0.0f), 64.0f, 64.0f)
{
    // While the HUD is loading the constructor stops here; LoadFromFile then supplies the arrow
    // textures and arrow context, and the skin image comes from the stream.
    if (HudLoading())
        return;
    // Disabled (state 3) shows record 4 and focused (state 4) shows record 3, the same mapping as
    // the fields' defaults.
    SetStateRecords(0, 1, 2, 4, 3);
    SetFont("DefaultFont");
    Skin = "DefaultButtonSkin";
    SkinImage = new ("GUI_Button", __LINE__) GuiImage(GetSkinPath(Skin), 75.0f, 25.0f);
    SkinImage->SetPosition(Math::Vector2D(0.0f, 0.0f));
    ButtonState = Focused ? kFocused : kNormal;
    ArrowTexture = Graphics::LoadTexture(GetOverlayPath("ComboDown.png"), true);
    DisabledArrowTexture = Graphics::LoadTexture(GetOverlayPath("ComboDownDisabled.png"), true);
    ArrowContext = new ("GUI_Button", __LINE__) Engine::TextRenderContext();
}

Button::~Button() = default;

int Button::PushToScript(lua_State* state)
{
    return Core::Base::PushUserdata(state, this, "Button");
}

void Button::SetStateRecords(std::int32_t normal, std::int32_t pressed, std::int32_t hovered, std::int32_t disabled,
                             std::int32_t focused)
{
    NormalRecord = normal;
    PressedRecord = pressed;
    HoverRecord = hovered;
    DisabledRecord = disabled;
    FocusedRecord = focused;
}

void Button::UpdateStateImage()
{
    if (!SkinImage)
        return;
    // A state outside 0..4, as a stream could give, leaves the image on its current record.
    const std::int32_t records[5] = {NormalRecord, PressedRecord, HoverRecord, DisabledRecord, FocusedRecord};
    if (ButtonState >= 0 && ButtonState < 5)
        SkinImage->SetState(records[ButtonState]);
}

void Button::ApplySkin()
{
    if (!SkinImage)
        return;
    // The replacement is built from the new skin path and the current image; without an image,
    // such as before one is read from a stream, nothing changes.
    SkinImage = new ("GUI_Button", __LINE__) GuiImage(GetSkinPath(Skin), *SkinImage);
    // The new image starts at the origin; put it back under the button.
    PlaceImage();
}

void Button::OnEnabledChanged()
{
    // Enabling always returns to normal, even when the button holds focus.
    ButtonState = IsEnabled() ? kNormal : kDisabled;
}

void Button::OnClick()
{
    if (IsEnabled())
        Control::OnClick();
}

void Button::OnCustom()
{
    if (IsEnabled())
        Control::OnCustom();
}

void Button::OnMouseClick(const MouseEvent& e)
{
    if (IsEnabled())
        Control::OnMouseClick(e);
}

void Button::OnMouseDoubleClick(const MouseEvent& e)
{
    if (IsEnabled())
        Control::OnMouseDoubleClick(e);
}

void Button::OnMouseHover(const MouseEvent& e)
{
    if (IsEnabled())
        Control::OnMouseHover(e);
}

void Button::OnMouseMove(const MouseEvent& e)
{
    if (IsEnabled())
        Control::OnMouseMove(e);
}

void Button::OnMouseEnter()
{
    if (!IsEnabled())
        return;
    ButtonState = kHovered;
    Control::OnMouseEnter();
}

void Button::OnMouseLeave()
{
    if (!IsEnabled())
        return;
    ButtonState = Focused ? kFocused : kNormal;
    Control::OnMouseLeave();
}

void Button::OnMouseUp(const MouseEvent& e)
{
    if (!IsEnabled())
        return;
    // After a release the button shows hovered, whether or not the mouse is still over it.
    ButtonState = kHovered;
    Control::OnMouseUp(e);
}

void Button::OnMouseDown(const MouseEvent& e)
{
    if (!IsEnabled())
        return;
    ButtonState = kPressed;
    Control::OnMouseDown(e);
}

void Button::Focus()
{
    if (!IsEnabled())
        return;
    Control::Focus();
    HUD* hud = HUD::GetInstance();
    Input::Mouse* mouse = Input::GetMouse();
    // A press on this button can reach Focus through Control::OnMouseDown after ButtonState became
    // kPressed; with the left button held over it, the pressed look is kept instead of turning
    // focused.
    const bool pressedUnderMouse =
        hud != nullptr && hud->GetHoveredControl() == this && mouse != nullptr && mouse->IsPressed(Input::Mouse::kLeft);
    if (!pressedUnderMouse)
        ButtonState = kFocused;
}

void Button::Unfocus()
{
    if (!IsEnabled())
        return;
    Control::Unfocus();
    ButtonState = kNormal;
}

void Button::Draw(float dt)
{
    if (!IsVisible() || !SkinImage)
        return;
    UpdateStateImage();
    SkinImage->SetDepth(Depth);
    const NRectangle clip = GetClipRectangle();
    SkinImage->Render(clip);

    Graphics* g = Graphics::GetInstance();
    if (g == nullptr)
        return;
    if (!Text.empty()) {
        g->Reset();
        g->SetOpacity(GetEffectiveOpacity());
        NRectangle labelClip;
        const TRectangle& slice = SkinImage->GetSlice(GuiImage::kCentre);
        IntersectRectangles(labelClip, slice, clip); // used even when empty
        g->SetClipRectangle(labelClip);
        g->SetColor(IsEnabled() ? TextModulationColor : kDisabledText);
        g->SetDepth(Depth + 0.1f);
        float textWidth = 0.0f, textHeight = 0.0f;
        float lineHeight = 0.0f;
        if (Font) {
            Font->MeasureText(Text, textWidth, textHeight);
            lineHeight = Font->GetLineHeight();
        }
        // The label is centred in the skin's centre slice and falls back to the slice's left and
        // bottom edges when it does not fit; a 75-wide slice and 35-wide text give x = Left + 20,
        // then 2 more.
        float x = slice.Width - textWidth > 0.0f ? slice.Left + (slice.Width - textWidth) / 2.0f : slice.Left;
        const float y =
            slice.Height - lineHeight > 0.0f ? slice.Bottom + (slice.Height - lineHeight) / 2.0f : slice.Bottom;
        x += 2.0f;
        g->DrawText(*TextContext, x, y, Text, Font.Get());
        Graphics::SubmitText(TextContext);
    }
    if (DropDownPart && ArrowContext) {
        g->Reset();
        g->SetOpacity(GetEffectiveOpacity());
        g->SetClipRectangle(clip);
        // Depth + 0.01 places the arrow between the skin's depth and the label's Depth + 0.1.
        g->SetDepth(Depth + 0.01f);
        g->SetSmooth(true);
        g->SetColor(ModulationColor);
        // The size s is the smallest of width, height and the enabled arrow texture's width, used
        // for both textures; a 64 x 24 button with a 16-wide texture draws a 16 x 16 arrow at (24,
        // 4) from its absolute position, and a missing arrow texture gives size 0.
        const Core::RefPtr<Renderer::ITexture>& texture = IsEnabled() ? ArrowTexture : DisabledArrowTexture;
        const float arrowWidth = ArrowTexture ? float(ArrowTexture->GetWidth()) : 0.0f;
        const float s = std::min(std::min(Width, Height), arrowWidth);
        const Math::Vector2D p = GetAbsolutePosition();
        g->DrawImage(*ArrowContext, TRectangle(p.x + (Width - s) / 2.0f, p.y + (Height - s) / 2.0f, s, s), texture);
        Graphics::SubmitImage(ArrowContext);
        g->SetSmooth(false);
    }
}

void Button::SaveToFile(Core::File& file)
{
    // The field order must match LoadFromFile exactly, after the base control's own fields.
    Control::SaveToFile(file);
    file.WriteInt32(NormalRecord);
    file.WriteInt32(PressedRecord);
    file.WriteInt32(HoverRecord);
    file.WriteInt32(DisabledRecord);
    file.WriteInt32(FocusedRecord);
    file.WriteInt32(ButtonState);
    file.WriteObject(SkinImage.Get());
}

void Button::LoadFromFile(Core::File& file)
{
    Control::LoadFromFile(file);
    NormalRecord = file.ReadInt32();
    PressedRecord = file.ReadInt32();
    HoverRecord = file.ReadInt32();
    DisabledRecord = file.ReadInt32();
    FocusedRecord = file.ReadInt32();
    ButtonState = file.ReadInt32();
    Core::ReadObjectRef(file, SkinImage);
    // The textures and the arrow context are not in the stream, so they are made again here.
    ArrowTexture = Graphics::LoadTexture(GetOverlayPath("ComboDown.png"), true);
    DisabledArrowTexture = Graphics::LoadTexture(GetOverlayPath("ComboDownDisabled.png"), true);
    ArrowContext = new ("GUI_Button", __LINE__) Engine::TextRenderContext();
}

} // namespace GUI
