// Script face of GUI::Button: the table "Button" (the setters a button changes first, then the
// shared control entries).
#include "gui/GUI_Button.h"
#include "gui/GUI_ControlScript.h"

namespace GUI {
namespace {

using namespace ControlScript;

template <int (*F)(Control&, lua_State*)> constexpr auto ButtonControl = &OnControl<Button, F>;

const ScriptFunction<Button> kButtonTable[] = {
    {"SetModulationColor", ButtonControl<&SetModulationColor>},
    {"SetPosition", ButtonControl<&SetPosition>},
    {"SetOpacity", ButtonControl<&SetOpacity>},
    {"SetVisible", ButtonControl<&SetVisible>},
    {"SetEnabled", ButtonControl<&SetEnabled>},
    {"UpdatePosition", ButtonControl<&UpdatePosition>},
    GUI_CONTROL_SCRIPT_SHARED_RUN(ButtonControl) {nullptr, nullptr},
};

} // namespace

const ScriptFunction<Button>* ButtonScriptTable()
{
    return kButtonTable;
}

void RegisterButtonScript(lua_State* state)
{
    RegisterScriptClass(state, "Button", kButtonTable);
}

} // namespace GUI
