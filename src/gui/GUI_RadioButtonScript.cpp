// Script face of GUI::RadioButton: the table "RadioButton" (its own entries and the setters it
// changes first, then the shared control entries; its SetPosition takes a point only).
#include <lua.hpp>

#include "gui/GUI_ControlScript.h"
#include "gui/GUI_RadioButton.h"

namespace GUI {
namespace {

using namespace ControlScript;

template <int (*F)(Control&, lua_State*)> constexpr auto C = &OnControl<RadioButton, F>;

int SetChecked(RadioButton& r, lua_State* s)
{
    if (lua_gettop(s) >= 1)
        r.SetChecked(lua_toboolean(s, 1) != 0);
    return 0;
}

int GetChecked(RadioButton& r, lua_State* s)
{
    lua_pushboolean(s, r.GetChecked() ? 1 : 0);
    return 1;
}

const ScriptFunction<RadioButton> kTable[] = {
    {"UpdatePosition", C<&UpdatePosition>},
    {"SetModulationColor", C<&SetModulationColor>},
    {"SetPosition", C<&SetPositionPointOnly>},
    {"SetOpacity", C<&SetOpacity>},
    {"SetVisible", C<&SetVisible>},
    {"SetEnabled", C<&SetEnabled>},
    {"SetChecked", &SetChecked},
    {"GetChecked", &GetChecked},
    {"SetPositionX", C<&SetPositionX>},
    {"SetPositionY", C<&SetPositionY>},
    {"GetPosition", C<&GetPosition>},
    {"GetPositionX", C<&GetPositionX>},
    {"GetPositionY", C<&GetPositionY>},
    {"SetWidth", C<&SetWidth>},
    {"GetWidth", C<&GetWidth>},
    {"SetHeight", C<&SetHeight>},
    {"GetHeight", C<&GetHeight>},
    {"SetControlSize", C<&SetControlSize>},
    {"GetControlSize", C<&GetControlSize>},
    {"SetSkin", C<&SetSkin>},
    {"GetSkin", C<&GetSkin>},
    {"SetText", C<&SetText>},
    {"GetText", C<&GetText>},
    {"GetVisible", C<&GetVisible>},
    {"SetFont", C<&SetFont>},
    {"GetFont", C<&GetFont>},
    {"GetModulationColor", C<&GetModulationColor>},
    {"SetTextModulationColor", C<&SetTextModulationColor>},
    {"GetTextModulationColor", C<&GetTextModulationColor>},
    {"GetOpacity", C<&GetOpacity>},
    {"GetEnabled", C<&GetEnabled>},
    {"SetName", C<&SetName>},
    {"GetName", C<&GetName>},
    {"SetTabStop", C<&SetTabStop>},
    {"GetTabStop", C<&GetTabStop>},
    {"SetTabIndex", C<&SetTabIndex>},
    {"GetTabIndex", C<&GetTabIndex>},
    {"Destroy", C<&Destroy>},
    {"GetRectangle", C<&GetRectangle>},
    {"GetClientRectangle", C<&GetClientRectangle>},
    {"GetFocused", C<&GetFocused>},
    {"SetUserData", C<&SetUserData>},
    {"GetUserData", C<&GetUserData>},
    {"AddControl", C<&AddControl>},
    {"GetControl", C<&GetControl>},
    {"GetParent", C<&GetParent>},
    {"GetControlsCount", C<&GetControlsCount>},
    {nullptr, nullptr},
};

} // namespace

const ScriptFunction<RadioButton>* RadioButtonScriptTable()
{
    return kTable;
}

void RegisterRadioButtonScript(lua_State* state)
{
    RegisterScriptClass(state, "RadioButton", kTable);
}

} // namespace GUI
