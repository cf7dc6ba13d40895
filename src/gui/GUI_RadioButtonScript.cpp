// Script face of GUI::RadioButton: the table "RadioButton" (its own entries and the setters it
// changes first, then the shared control entries; its SetPosition takes a point only).
#include <lua.hpp>

#include "gui/GUI_ControlScript.h"
#include "gui/GUI_RadioButton.h"

namespace GUI {
namespace {

using namespace ControlScript;

template <int (*F)(Control&, lua_State*)> constexpr auto RadioButtonControl = &OnControl<RadioButton, F>;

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

const ScriptFunction<RadioButton> kRadioButtonTable[] = {
    {"UpdatePosition", RadioButtonControl<&UpdatePosition>},
    {"SetModulationColor", RadioButtonControl<&SetModulationColor>},
    {"SetPosition", RadioButtonControl<&SetPositionPointOnly>},
    {"SetOpacity", RadioButtonControl<&SetOpacity>},
    {"SetVisible", RadioButtonControl<&SetVisible>},
    {"SetEnabled", RadioButtonControl<&SetEnabled>},
    {"SetChecked", &SetChecked},
    {"GetChecked", &GetChecked},
    GUI_CONTROL_SCRIPT_SHARED_RUN(RadioButtonControl) {nullptr, nullptr},
};

} // namespace

const ScriptFunction<RadioButton>* RadioButtonScriptTable()
{
    return kRadioButtonTable;
}

void RegisterRadioButtonScript(lua_State* state)
{
    RegisterScriptClass(state, "RadioButton", kRadioButtonTable);
}

} // namespace GUI
