// Script face of GUI::Button: the table "Button" (the setters a button changes first, then the
// shared control entries).
#include "gui/GUI_Button.h"
#include "gui/GUI_ControlScript.h"

namespace GUI {
namespace {

using namespace ControlScript;

template <int (*F)(Control&, lua_State*)> constexpr auto C = &OnControl<Button, F>;

const ScriptFunction<Button> kTable[] = {
    {"SetModulationColor", C<&SetModulationColor>},
    {"SetPosition", C<&SetPosition>},
    {"SetOpacity", C<&SetOpacity>},
    {"SetVisible", C<&SetVisible>},
    {"SetEnabled", C<&SetEnabled>},
    {"UpdatePosition", C<&UpdatePosition>},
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

const ScriptFunction<Button>* ButtonScriptTable()
{
    return kTable;
}

void RegisterButtonScript(lua_State* state)
{
    RegisterScriptClass(state, "Button", kTable);
}

} // namespace GUI
