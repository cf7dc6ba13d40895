/*
 * Implements a window control drawn as four skinned frame images (caption, bottom, left and right
 * borders) around a client area, with a close-button child, a background picture, caption dragging
 * and a brief flash of the frame colour. Border setters, resizing and skin changes rerun the same
 * layout steps: size the frame images, size and then place the close button, and put the images at
 * the absolute position. The HUD's modal form and active form decide modality and which of the two
 * frame colours is drawn. SaveToFile and LoadFromFile write and read the same fields in the same
 * order, after the base Control's fields.
 */
#include "gui/GUI_Form.h"

#include "gui/GUI_Graphics.h"
#include "gui/GUI_HUD.h"
#include "gui/GUI_ResourceFolders.h"
#include "input/Input_Mouse.h"

#include <algorithm>

namespace GUI {

namespace {
const char* const kDefaultSkin = "DefaultFormSkin";
} // namespace

Form::Form() : Control(Math::Vector2D(0.0f, 0.0f), 64.0f, 64.0f)
{
    // While the HUD is loading, construction stops after the base Control: frame images, close
    // button and picture stay unset for LoadFromFile to fill.
    HUD* hud = HUD::GetInstance();
    if (hud != nullptr && hud->IsLoading())
        return;
    CaptionHeight = 32.0f;
    BottomBorderHeight = 8.0f;
    LeftBorderWidth = 8.0f;
    RightBorderWidth = 8.0f;
    Modal = false;
    Width = 256.0f;
    Height = 256.0f;

    const Core::String skin = GetSkinPath(kDefaultSkin);
    // The side borders span the gap between caption and bottom border; with the defaults that is
    // 256 − 32 − 8 = 216.
    const float sideHeight = Height - CaptionHeight - BottomBorderHeight;
    CaptionImage = new ("GUI_Form", __LINE__) GuiImage(skin, 256.0f, CaptionHeight);
    CaptionImage->SetState(0);
    BottomBorderImage = new ("GUI_Form", __LINE__) GuiImage(skin, 256.0f, BottomBorderHeight);
    BottomBorderImage->SetState(3);
    LeftBorderImage = new ("GUI_Form", __LINE__) GuiImage(skin, LeftBorderWidth, sideHeight);
    LeftBorderImage->SetState(1);
    RightBorderImage = new ("GUI_Form", __LINE__) GuiImage(skin, RightBorderWidth, sideHeight);
    RightBorderImage->SetState(2);

    Dragging = false;
    CloseButton = new ("GUI_Form", __LINE__) Button();
    SizeCloseButton();
    PlaceCloseButton();
    CloseButton->SetSkin(kDefaultSkin);
    CloseButton->SetStateRecords(4, 5, 6, 4, 4);
    CloseButton->UpdateStateImage();
    CloseButton->SetTabStop(false);
    CloseButton->SetClipMode(kClipToParent);
    CloseButton->SetName("CloseCloseClose");
    CloseButton->SetClickOnEnter(false);
    // The button closes the form when clicked and is added as a child; LoadFromFile later rejects
    // a close button that is not among the children.
    CloseButton->AddClickHandler(this, &Form::OnCloseClicked);
    AddControl(CloseButton.Get());

    PicturePath = GetSkinFilePath("Gray.png");
    PictureTexture = Graphics::LoadTexture(PicturePath, true);
    PictureContext = new ("GUI_Form", __LINE__) Engine::TextRenderContext();

    // SetPosition also places the frame images just created, so it has to come after them.
    SetPosition(Math::Vector2D(0.0f, 0.0f));
    SetFont("DefaultFont");

    BlinkTimer = 0.0f;
    CloseButtonVisible = true;
    ShowOnlyControls = false;
    Flashing = false;
    FlashPhase = true;
    FlashTime = 0.0f;
    ModulationColor = Renderer::Color(2.0f / 255.0f, 106.0f / 255.0f, 254.0f / 255.0f, 1.0f);
    InactiveModulationColor = Renderer::Color(129.0f / 255.0f, 169.0f / 255.0f, 232.0f / 255.0f, 1.0f);
}

Form::~Form() = default;

int Form::PushToScript(lua_State* state)
{
    return Core::Base::PushUserdata(state, this, "Form");
}

void Form::Close()
{
    // OnClose runs while the form is still in place; Destroy follows.
    OnClose();
    Destroy();
}

void Form::OnCloseClicked(Control*)
{
    Close();
}

void Form::SetModal(bool modal)
{
    // An unchanged value returns early, so calling SetModal(true) again does not touch the HUD.
    if (modal == Modal)
        return;
    HUD* hud = HUD::GetInstance();
    // The flag is set even when there is no HUD, in which case the HUD is not told.
    Modal = modal;
    if (hud == nullptr)
        return;
    if (modal) {
        // Only one form is modal at a time. The previous form's flag is cleared directly rather
        // than through SetModal, so the HUD is not updated twice.
        if (Form* old = dynamic_cast<Form*>(hud->GetModalForm()))
            old->Modal = false;
        hud->SetModalForm(this);
    } else if (hud->GetModalForm() == this) {
        hud->SetModalForm(nullptr);
    }
}

void Form::ApplyCloseButtonRule()
{
    // The button shows only when the form is visible, ShowOnlyControls is off and
    // CloseButtonVisible is on; each of the three setters reapplies this rule.
    if (CloseButton)
        CloseButton->SetVisible(IsVisible() && !ShowOnlyControls && CloseButtonVisible);
}

void Form::SetShowOnlyControls(bool on)
{
    ShowOnlyControls = on;
    ApplyCloseButtonRule();
}

void Form::SetCloseButtonVisible(bool visible)
{
    CloseButtonVisible = visible;
    ApplyCloseButtonRule();
}

void Form::SetVisible(bool visible)
{
    Control::SetVisible(visible);
    ApplyCloseButtonRule();
}

void Form::SetPicture(const Core::String& path)
{
    PicturePath = path;
    PictureTexture = Graphics::LoadTexture(PicturePath, true);
    PictureContext = new ("GUI_Form", __LINE__) Engine::TextRenderContext();
}

// Images are placed, then resized to the new borders. The close button is sized before it is
// placed, because placing reads its width. UpdatePosition then places the images again and updates
// the children.
void Form::AfterBorderChange()
{
    SetPosition(Position);
    LayoutFrameImages();
    SizeCloseButton();
    PlaceCloseButton();
    UpdatePosition();
}

void Form::SetCaptionHeight(float value)
{
    CaptionHeight = value;
    AfterBorderChange();
}

void Form::SetBottomBorderHeight(float value)
{
    BottomBorderHeight = value;
    AfterBorderChange();
}

void Form::SetLeftBorderWidth(float value)
{
    LeftBorderWidth = value;
    AfterBorderChange();
}

void Form::SetRightBorderWidth(float value)
{
    RightBorderWidth = value;
    AfterBorderChange();
}

void Form::Flash()
{
    HUD* hud = HUD::GetInstance();
    // Only the active form starts a flash, and a running flash is not restarted; Draw advances it.
    if (hud != nullptr && hud->GetActiveForm() == this && !Flashing)
        Flashing = true;
}

bool Form::IsMouseOverCaption() const
{
    const Math::Vector2D p = GetAbsolutePosition();
    // The caption is the top CaptionHeight strip of the form. It is clipped to the parent's
    // visible client area, so a part hidden by the parent cannot start a drag.
    NRectangle caption(p.x, p.y + Height - CaptionHeight, Width, CaptionHeight);
    if (Parent != nullptr) {
        NRectangle clipped;
        IntersectRectangles(clipped, caption, Parent->GetVisibleClientRectangle());
        caption = clipped;
    }
    const Math::Vector2D m = GetMousePosition();
    return caption.IsInside(m.x, m.y);
}

void Form::ComputeClientRectangle()
{
    // With Rectangle at (10, 20) and the default 256 × 256 size and borders, the client area is
    // (18, 28) with size 240 × 216.
    ClientRectangle =
        NRectangle(Rectangle.Left + LeftBorderWidth, Rectangle.Bottom + BottomBorderHeight,
                   Width - RightBorderWidth - LeftBorderWidth, Height - CaptionHeight - BottomBorderHeight);
}

void Form::LayoutFrameImages()
{
    const float sideHeight = Height - CaptionHeight - BottomBorderHeight;
    if (CaptionImage) {
        CaptionImage->SetWidth(Width);
        CaptionImage->SetHeight(CaptionHeight);
    }
    if (BottomBorderImage) {
        BottomBorderImage->SetWidth(Width);
        BottomBorderImage->SetHeight(BottomBorderHeight);
    }
    if (LeftBorderImage) {
        LeftBorderImage->SetWidth(LeftBorderWidth);
        LeftBorderImage->SetHeight(sideHeight);
    }
    if (RightBorderImage) {
        RightBorderImage->SetWidth(RightBorderWidth);
        RightBorderImage->SetHeight(sideHeight);
    }
}

void Form::PlaceFrameImages()
{
    const Math::Vector2D a = GetAbsolutePosition();
    if (CaptionImage)
        CaptionImage->SetPosition(Math::Vector2D(a.x, a.y + Height - CaptionHeight));
    if (BottomBorderImage)
        BottomBorderImage->SetPosition(a);
    if (LeftBorderImage)
        LeftBorderImage->SetPosition(Math::Vector2D(a.x, a.y + BottomBorderHeight));
    if (RightBorderImage)
        RightBorderImage->SetPosition(Math::Vector2D(a.x + Width - RightBorderWidth, a.y + BottomBorderHeight));
}

void Form::SizeCloseButton()
{
    if (!CloseButton)
        return;
    // The side is CaptionHeight − 2, clamped to [2, 20]: caption 32 gives 20, caption 10 gives 8,
    // and caption 3 gives 2.
    const float s = std::min(20.0f, std::max(CaptionHeight - 2.0f, 2.0f));
    CloseButton->SetSize(s, s);
}

void Form::PlaceCloseButton()
{
    if (!CloseButton)
        return;
    const float s = CloseButton->GetWidth();
    // The position is relative to the form: with the defaults, x = 256 − 8 − 20 − 2 = 226 and y =
    // 256 − 8 − 20 − 2 = 226.
    CloseButton->SetPosition(
        Math::Vector2D(Width - LeftBorderWidth - s - 2.0f, Height - BottomBorderHeight - s - 2.0f));
}

void Form::SetPosition(const Math::Vector2D& position)
{
    // The base call updates the position first, so PlaceFrameImages reads the new absolute
    // position.
    Control::SetPosition(position);
    PlaceFrameImages();
}

void Form::UpdatePosition()
{
    PlaceFrameImages();
    Control::UpdatePosition();
}

void Form::OnResize()
{
    // Image sizes and the close button are updated before SetPosition places the images and the
    // base resize runs.
    LayoutFrameImages();
    SizeCloseButton();
    PlaceCloseButton();
    SetPosition(Position);
    Control::OnResize();
}

void Form::ApplySkin()
{
    const Core::String skin = GetSkinPath(Skin);
    // Each existing image is rebuilt from the new skin path, copying the old image's settings;
    // empty slots stay empty.
    for (Core::RefPtr<GuiImage>* image : {&CaptionImage, &BottomBorderImage, &LeftBorderImage, &RightBorderImage})
        if (*image)
            *image = new ("GUI_Form", __LINE__) GuiImage(skin, **image);
    if (CloseButton)
        CloseButton->SetSkin(Skin);
    // Places the rebuilt images, which start at whatever position the copy gave them.
    SetPosition(Position);
}

void Form::OnOpacityChanged()
{
    // The effective opacity is pushed to every frame image and to the close button's skin image.
    const float opacity = GetEffectiveOpacity();
    for (GuiImage* image : {CaptionImage.Get(), BottomBorderImage.Get(), LeftBorderImage.Get(), RightBorderImage.Get()})
        if (image != nullptr)
            image->SetOpacity(opacity);
    if (CloseButton && CloseButton->GetSkinImage())
        CloseButton->GetSkinImage()->SetOpacity(opacity);
}

void Form::Unfocus()
{
    // A disabled form keeps its tab positions, and its children keep their focus.
    if (!IsEnabled())
        return;
    TabPosition = -1;
    PreviousTabPosition = -1;
    for (const Core::RefPtr<Control>& c : Children)
        c->Unfocus();
}

void Form::OnMouseDown(const MouseEvent& e)
{
    // A drag starts only on the caption. DragOffset keeps the grab point: with the mouse at (150,
    // 300) and Position at (100, 60), the offset is (50, 240), so moving the mouse to (170, 310)
    // puts the form at (120, 70).
    if (IsMouseOverCaption() && !ShowOnlyControls) {
        Dragging = true;
        DragOffset = GetMousePosition() - Position;
    } else {
        Dragging = false;
        DragOffset = Math::Vector2D(0.0f, 0.0f);
    }
    Control::OnMouseDown(e);
}

void Form::OnMouseUp(const MouseEvent& e)
{
    if (Dragging) {
        Dragging = false;
        DragOffset = Math::Vector2D(0.0f, 0.0f);
    }
    Control::OnMouseUp(e);
}

void Form::UpdateSelf(float dt)
{
    Input::Mouse* mouse = Input::GetMouse();
    // The form moves only on frames where the mouse moved.
    if (Dragging && mouse != nullptr && mouse->IsMoved())
        SetPosition(GetMousePosition() - DragOffset);
}

void Form::Draw(float dt)
{
    // ShowOnlyControls skips the frame, the picture and the caption text.
    if (ShowOnlyControls || !IsVisible())
        return;
    HUD* hud = HUD::GetInstance();
    const bool active = hud != nullptr && hud->GetActiveForm() == this;
    Renderer::Color color = active ? ModulationColor : InactiveModulationColor;
    // While flashing, the phase flips about every 0.1 s; a true phase shows the inactive colour.
    // Since the phase starts true, the flash begins in the inactive colour. After more than 0.8 s
    // in total, everything resets and the active colour returns.
    if (active && Flashing) {
        BlinkTimer += dt;
        if (BlinkTimer > 0.1f) {
            BlinkTimer = 0.0f;
            FlashPhase = !FlashPhase;
        }
        color = FlashPhase ? InactiveModulationColor : ModulationColor;
        FlashTime += dt;
        if (FlashTime > 0.8f) {
            FlashTime = 0.0f;
            BlinkTimer = 0.0f;
            color = ModulationColor;
            Flashing = false;
            FlashPhase = true;
        }
    }
    FrameColor = color;

    // Frame images are clipped to the parent's client rectangle, or to the screen for a top-level
    // form.
    const NRectangle clip = Parent != nullptr ? Parent->GetClientRectangle() : Graphics::GetScreenRectangle();
    for (GuiImage* image :
         {CaptionImage.Get(), BottomBorderImage.Get(), LeftBorderImage.Get(), RightBorderImage.Get()}) {
        if (image == nullptr)
            continue;
        image->SetDepth(Depth);
        image->SetColor(color);
        image->Render(clip);
    }

    Graphics* g = Graphics::GetInstance();
    if (g == nullptr)
        return;
    g->Reset();
    // The picture takes the caption image's opacity, or 1 when there is no caption image.
    g->SetOpacity(CaptionImage ? CaptionImage->GetOpacity() : 1.0f);
    g->SetDepth(Depth);
    g->SetSmooth(true);
    if (PictureContext) {
        // The picture fills the visible client rectangle, smoothed; smoothing is switched off
        // again afterwards.
        g->DrawImage(*PictureContext, TRectangle(VisibleClientRectangle), PictureTexture);
        Graphics::SubmitImage(PictureContext);
    }
    g->SetSmooth(false);

    if (CaptionImage) {
        // Caption text is clipped to the centre slice of the caption image and drawn slightly
        // above the frame's depth.
        const TRectangle& slice = CaptionImage->GetSlice(GuiImage::kCentre);
        g->SetClipRectangle(slice);
        g->SetFont(Font);
        g->SetDepth(Depth + 0.1f);
        g->SetColor(TextModulationColor);
        float y = slice.Bottom;
        // A line shorter than the slice is centred vertically: slice height 24 and line height 16
        // give y = bottom + 4.
        if (Font && Font->GetLineHeight() < slice.Height)
            y += (slice.Height - Font->GetLineHeight()) / 2.0f;
        g->DrawText(*TextContext, slice.Left, y, Text, Font.Get());
        Graphics::SubmitText(TextContext);
    }
}

// The field order here must match LoadFromFile read for read.
void Form::SaveToFile(Core::File& file)
{
    Control::SaveToFile(file);
    file.WriteObject(CaptionImage.Get());
    file.WriteObject(BottomBorderImage.Get());
    file.WriteObject(LeftBorderImage.Get());
    file.WriteObject(RightBorderImage.Get());
    file.WriteObject(CloseButton.Get());
    WriteResourcePath(file, PicturePath);
    file.WriteBool(CloseButtonVisible);
    file.WriteBool(ShowOnlyControls);
    file.WriteBool(Flashing);
    file.WriteBool(FlashPhase);
    file.WriteBool(Modal);
    file.WriteFloat(BlinkTimer);
    file.WriteFloat(FlashTime);
    file.WriteFloat(CaptionHeight);
    file.WriteFloat(BottomBorderHeight);
    file.WriteFloat(LeftBorderWidth);
    file.WriteFloat(RightBorderWidth);
    file.WriteFloat(InactiveModulationColor.r);
    file.WriteFloat(InactiveModulationColor.g);
    file.WriteFloat(InactiveModulationColor.b);
    file.WriteFloat(InactiveModulationColor.a);
    file.WriteBool(Dragging);
    file.WriteFloat(DragOffset.x);
    file.WriteFloat(DragOffset.y);
}

void Form::LoadFromFile(Core::File& file)
{
    Control::LoadFromFile(file);
    Core::ReadObjectRef(file, CaptionImage);
    Core::ReadObjectRef(file, BottomBorderImage);
    Core::ReadObjectRef(file, LeftBorderImage);
    Core::ReadObjectRef(file, RightBorderImage);
    // The close button is one of the form's children; held from anywhere else it could
    // hold the form in turn, and the two would never be freed.
    Core::ReadObjectRef(file, CloseButton);
    // A button that is not a child is released and the file is marked failed; the remaining fields
    // are still read.
    if (CloseButton && !HasChild(CloseButton.Get())) {
        CloseButton.Release();
        file.MarkFailed();
    }
    ReadResourcePath(file, PicturePath);
    CloseButtonVisible = file.ReadBool();
    ShowOnlyControls = file.ReadBool();
    Flashing = file.ReadBool();
    FlashPhase = file.ReadBool();
    Modal = file.ReadBool();
    BlinkTimer = file.ReadFloat();
    FlashTime = file.ReadFloat();
    CaptionHeight = file.ReadFloat();
    BottomBorderHeight = file.ReadFloat();
    LeftBorderWidth = file.ReadFloat();
    RightBorderWidth = file.ReadFloat();
    InactiveModulationColor.r = file.ReadFloat();
    InactiveModulationColor.g = file.ReadFloat();
    InactiveModulationColor.b = file.ReadFloat();
    InactiveModulationColor.a = file.ReadFloat();
    Dragging = file.ReadBool();
    DragOffset.x = file.ReadFloat();
    DragOffset.y = file.ReadFloat();
    // The picture texture and its context are not written to the file, so they are rebuilt from
    // the path.
    PictureTexture = Graphics::LoadTexture(PicturePath, true);
    PictureContext = new ("GUI_Form", __LINE__) Engine::TextRenderContext();
    // The constructor's handler attachment is skipped while the HUD is loading, so the close
    // handler is attached here.
    if (CloseButton)
        CloseButton->AddClickHandler(this, &Form::OnCloseClicked);
}

} // namespace GUI
