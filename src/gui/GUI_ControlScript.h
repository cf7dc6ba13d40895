#pragma once
// The script face shared by the controls: every Control entry as a function of the control,
// run on a receiver of any control class (Form, Button, RadioButton) through OnControl, so the
// four tables list the same functions in their own orders. Also the size exchange with
// scripts and the one registration routine of the GUI's tables.
#include "script/Lua_Binding.h"

struct lua_State;

namespace GUI {

class Button;
class Control;
class Form;
class HUD;
class NRectangle;
class RadioButton;

// A size table ("Width", "Height") at index: (0, 0) for anything but a table.
void GetSizeFromScript(lua_State* state, int index, float& width, float& height);
// A new table from the script's "CreateSize" with "Width" and "Height" set; returns 1.
int PushSizeToScript(lua_State* state, float width, float height);

namespace ControlScript {
int SetPosition(Control& c, lua_State* s);
int SetPositionPointOnly(Control& c, lua_State* s);
int SetPositionX(Control& c, lua_State* s);
int SetPositionY(Control& c, lua_State* s);
int GetPosition(Control& c, lua_State* s);
int GetPositionX(Control& c, lua_State* s);
int GetPositionY(Control& c, lua_State* s);
int SetWidth(Control& c, lua_State* s);
int GetWidth(Control& c, lua_State* s);
int SetHeight(Control& c, lua_State* s);
int GetHeight(Control& c, lua_State* s);
int SetControlSize(Control& c, lua_State* s);
int GetControlSize(Control& c, lua_State* s);
int SetSkin(Control& c, lua_State* s);
int GetSkin(Control& c, lua_State* s);
int SetText(Control& c, lua_State* s);
int GetText(Control& c, lua_State* s);
int SetVisible(Control& c, lua_State* s);
int GetVisible(Control& c, lua_State* s);
int SetFont(Control& c, lua_State* s);
int GetFont(Control& c, lua_State* s);
int SetModulationColor(Control& c, lua_State* s);
int GetModulationColor(Control& c, lua_State* s);
int SetTextModulationColor(Control& c, lua_State* s);
int GetTextModulationColor(Control& c, lua_State* s);
int SetOpacity(Control& c, lua_State* s);
int GetOpacity(Control& c, lua_State* s);
int SetEnabled(Control& c, lua_State* s);
int GetEnabled(Control& c, lua_State* s);
int SetName(Control& c, lua_State* s);
int GetName(Control& c, lua_State* s);
int SetTabStop(Control& c, lua_State* s);
int GetTabStop(Control& c, lua_State* s);
int SetTabIndex(Control& c, lua_State* s);
int GetTabIndex(Control& c, lua_State* s);
int Destroy(Control& c, lua_State* s);
int GetRectangle(Control& c, lua_State* s);
int GetClientRectangle(Control& c, lua_State* s);
int GetFocused(Control& c, lua_State* s);
int SetUserData(Control& c, lua_State* s);
int GetUserData(Control& c, lua_State* s);
int AddControl(Control& c, lua_State* s);
int GetControl(Control& c, lua_State* s);
int GetParent(Control& c, lua_State* s);
int GetControlsCount(Control& c, lua_State* s);
int UpdatePosition(Control& c, lua_State* s);

// Runs a Control entry on a receiver of control class T.
template <class T, int (*F)(Control&, lua_State*)> int OnControl(T& control, lua_State* state)
{
    return F(control, state);
}
} // namespace ControlScript

// The run of control entries that Button and RadioButton both list after their own first
// entries, kept as one list so the two tables cannot drift apart; C is the table's adapter
// from a control function to an entry of its class.
// clang-format off
#define GUI_CONTROL_SCRIPT_SHARED_RUN(C) \
    {"SetPositionX", C<&SetPositionX>}, \
    {"SetPositionY", C<&SetPositionY>}, \
    {"GetPosition", C<&GetPosition>}, \
    {"GetPositionX", C<&GetPositionX>}, \
    {"GetPositionY", C<&GetPositionY>}, \
    {"SetWidth", C<&SetWidth>}, \
    {"GetWidth", C<&GetWidth>}, \
    {"SetHeight", C<&SetHeight>}, \
    {"GetHeight", C<&GetHeight>}, \
    {"SetControlSize", C<&SetControlSize>}, \
    {"GetControlSize", C<&GetControlSize>}, \
    {"SetSkin", C<&SetSkin>}, \
    {"GetSkin", C<&GetSkin>}, \
    {"SetText", C<&SetText>}, \
    {"GetText", C<&GetText>}, \
    {"GetVisible", C<&GetVisible>}, \
    {"SetFont", C<&SetFont>}, \
    {"GetFont", C<&GetFont>}, \
    {"GetModulationColor", C<&GetModulationColor>}, \
    {"SetTextModulationColor", C<&SetTextModulationColor>}, \
    {"GetTextModulationColor", C<&GetTextModulationColor>}, \
    {"GetOpacity", C<&GetOpacity>}, \
    {"GetEnabled", C<&GetEnabled>}, \
    {"SetName", C<&SetName>}, \
    {"GetName", C<&GetName>}, \
    {"SetTabStop", C<&SetTabStop>}, \
    {"GetTabStop", C<&GetTabStop>}, \
    {"SetTabIndex", C<&SetTabIndex>}, \
    {"GetTabIndex", C<&GetTabIndex>}, \
    {"Destroy", C<&Destroy>}, \
    {"GetRectangle", C<&GetRectangle>}, \
    {"GetClientRectangle", C<&GetClientRectangle>}, \
    {"GetFocused", C<&GetFocused>}, \
    {"SetUserData", C<&SetUserData>}, \
    {"GetUserData", C<&GetUserData>}, \
    {"AddControl", C<&AddControl>}, \
    {"GetControl", C<&GetControl>}, \
    {"GetParent", C<&GetParent>}, \
    {"GetControlsCount", C<&GetControlsCount>},
// clang-format on

// The tables (null-ended) and the routines that register them.
const ScriptFunction<HUD>* HUDScriptTable();
const ScriptFunction<NRectangle>* NRectangleScriptTable();
const ScriptFunction<Control>* ControlScriptTable();
const ScriptFunction<Form>* FormScriptTable();
const ScriptFunction<Button>* ButtonScriptTable();
const ScriptFunction<RadioButton>* RadioButtonScriptTable();
void RegisterHUDScript(lua_State* state);
void RegisterNRectangleScript(lua_State* state);
void RegisterControlScript(lua_State* state);
void RegisterFormScript(lua_State* state);
void RegisterButtonScript(lua_State* state);
void RegisterRadioButtonScript(lua_State* state);

// Registers every GUI table.
void RegisterScriptTables(lua_State* state);

} // namespace GUI
