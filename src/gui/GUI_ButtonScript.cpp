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
    GUI_CONTROL_SCRIPT_SHARED_RUN(C) {nullptr, nullptr},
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
