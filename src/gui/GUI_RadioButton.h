#pragma once
// GUI::RadioButton: a small skinned check mark. The radio buttons under one parent form a
// group in which at most one is checked; the parent's first update checks the first
// enabled one when none is. Skin records (unchecked / checked): focused 0 / 5, normal 1 / 6,
// disabled 2 / 7, hovered 3 / 8, pressed 4 / 9.
#include "gui/GUI_SkinnedControl.h"

namespace GUI {

class RadioButton : public SkinnedControl {
    CORE_OBJECT_CLASS(RadioButton, "GUI::RadioButton")
public:
    RadioButton();
    ~RadioButton() override;

    int PushToScript(lua_State* state) override;
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;

    void SetChecked(bool checked);
    bool GetChecked() const { return Checked; }

    // The group start of a parent's first update.
    static void StartGroup(Control& parent);

    template <class T> void AddCheckedChangedHandler(T* object, void (T::*function)(Control*))
    {
        AddHandler(CheckedChangedHandlers, object, function);
    }
    virtual void OnCheckedChanged();
    void ClearHandlers() override;

    void ApplySkin() override;
    void OnEnabledChanged() override;

    void OnClick() override;
    void OnMouseEnter() override;
    void OnMouseUp(const MouseEvent& e) override;
    void OnMouseDown(const MouseEvent& e) override;
    void OnMouseLeave() override;
    void Focus() override;
    void Unfocus() override;
    void Draw(float dt) override;

    HandlerList CheckedChangedHandlers;

private:
    void ShowRecord(std::int32_t unchecked, std::int32_t checked);

    bool Checked = false;
};

} // namespace GUI
