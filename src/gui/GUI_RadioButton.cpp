/*
 * A 13×13 skinned radio button whose skin image shows a record picked by its state and checked
 * flag. Checking one button unchecks any checked sibling under the same parent. The record pairs
 * (unchecked, checked) are: focused 0/5, normal 1/6, disabled 2/7, hover 3/8, pressed 4/9.
 */
#include "gui/GUI_RadioButton.h"

#include "gui/GUI_HUD.h"
#include "gui/GUI_ResourceFolders.h"

namespace GUI {

RadioButton::RadioButton() : SkinnedControl(Math::Vector2D(0.0f, 0.0f), 64.0f, 64.0f)
{
    HUD* hud = HUD::GetInstance();
    // While the HUD is loading, the constructor stops here. Size, Checked and SkinImage are then
    // left to LoadFromFile, and SkinImage stays null until it is read.
    if (hud != nullptr && hud->IsLoading())
        return;
    Width = 13.0f;
    Height = 13.0f;
    UpdateLayout();
    Checked = false;
    SkinImage = new ("GUI_RadioButton", __LINE__) GuiImage(GetSkinPath("DefaultRadioButtonSkin"), 13.0f, 13.0f);
    SkinImage->SetPosition(Math::Vector2D(0.0f, 0.0f));
    SkinImage->SetState(Focused ? 0 : 1);
}

RadioButton::~RadioButton()
{
    // The button owns its handlers and deletes each one.
    for (Handler* h : CheckedChangedHandlers)
        delete h;
}

void RadioButton::ClearHandlers()
{
    Control::ClearHandlers();
    for (Handler* h : CheckedChangedHandlers)
        delete h;
    CheckedChangedHandlers.clear();
}

int RadioButton::PushToScript(lua_State* state)
{
    return Core::Base::PushUserdata(state, this, "RadioButton");
}

void RadioButton::ShowRecord(std::int32_t unchecked, std::int32_t checked)
{
    if (SkinImage)
        SkinImage->SetState(Checked ? checked : unchecked);
}

void RadioButton::OnCheckedChanged()
{
    FireHandlers(CheckedChangedHandlers);
}

void RadioButton::SetChecked(bool checked)
{
    // Only a false-to-true change fires the handlers and unchecks siblings. A sibling's
    // SetChecked(false) takes the else branch, so it neither fires handlers nor recurses further.
    if (!Checked && checked) {
        Checked = true;
        OnCheckedChanged();
        if (Parent != nullptr) {
            for (std::int32_t i = 0; i < Parent->GetControlsCount(); ++i) {
                RadioButton* other = dynamic_cast<RadioButton*>(Parent->GetControl(i));
                if (other != nullptr && other != this && other->Checked)
                    other->SetChecked(false);
            }
        }
    } else {
        Checked = checked;
    }
    // The record is refreshed on every call, including repeats, with focus taking precedence over
    // the disabled state.
    if (Focused)
        ShowRecord(0, 5);
    else if (!IsEnabled())
        ShowRecord(2, 7);
    else
        ShowRecord(1, 6);
}

void RadioButton::StartGroup(Control& parent)
{
    RadioButton* first = nullptr;
    for (std::int32_t i = 0; i < parent.GetControlsCount(); ++i) {
        RadioButton* r = dynamic_cast<RadioButton*>(parent.GetControl(i));
        if (r == nullptr)
            continue;
        // A group that already has a checked button is left as it is.
        if (r->Checked)
            return;
        if (first == nullptr && r->IsEnabled())
            first = r;
    }
    // Otherwise the first enabled button is checked; with none enabled, nothing is.
    if (first != nullptr)
        first->SetChecked(true);
}

void RadioButton::ApplySkin()
{
    if (!SkinImage)
        return;
    // Rebuilt from the new skin path using the old image, and only when an image already exists.
    SkinImage = new ("GUI_RadioButton", __LINE__) GuiImage(GetSkinPath(Skin), *SkinImage);
    PlaceImage();
}

void RadioButton::OnEnabledChanged()
{
    if (IsEnabled())
        ShowRecord(1, 6);
    else
        ShowRecord(2, 7);
}

void RadioButton::OnClick()
{
    if (!IsEnabled())
        return;
    SetChecked(true);
    Control::OnClick();
}

void RadioButton::OnMouseEnter()
{
    if (!IsEnabled())
        return;
    ShowRecord(3, 8);
    Control::OnMouseEnter();
}

void RadioButton::OnMouseUp(const MouseEvent& e)
{
    if (!IsEnabled())
        return;
    ShowRecord(3, 8);
    Control::OnMouseUp(e);
}

void RadioButton::OnMouseDown(const MouseEvent& e)
{
    if (!IsEnabled())
        return;
    ShowRecord(4, 9);
    Control::OnMouseDown(e);
}

void RadioButton::OnMouseLeave()
{
    if (!IsEnabled())
        return;
    if (Focused)
        ShowRecord(0, 5);
    else
        ShowRecord(1, 6);
    Control::OnMouseLeave();
}

void RadioButton::Focus()
{
    if (!IsEnabled())
        return;
    Control::Focus();
    ShowRecord(0, 5);
}

void RadioButton::Unfocus()
{
    if (!IsEnabled())
        return;
    Control::Unfocus();
    ShowRecord(1, 6);
}

void RadioButton::Draw(float dt)
{
    if (!IsVisible() || !SkinImage)
        return;
    SkinImage->SetDepth(Depth);
    SkinImage->Render(GetClipRectangle());
}

void RadioButton::SaveToFile(Core::File& file)
{
    Control::SaveToFile(file);
    // LoadFromFile reads the image and then the flag, in the same order as written here.
    file.WriteObject(SkinImage.Get());
    file.WriteBool(Checked);
}

void RadioButton::LoadFromFile(Core::File& file)
{
    Control::LoadFromFile(file);
    Core::ReadObjectRef(file, SkinImage);
    Checked = file.ReadBool();
}

} // namespace GUI
