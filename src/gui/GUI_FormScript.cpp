// Script face of GUI::Form: the table "Form" (the form's own entries, then the shared control
// entries in the form's order).
#include <string>

#include <lua.hpp>

#include "engine/scene/Engine_ResourcePath.h"
#include "gui/GUI_ControlScript.h"
#include "gui/GUI_Form.h"
#include "gui/GUI_ResourceFolders.h"
#include "script/Lua_Values.h"

namespace GUI {
namespace {

using namespace ControlScript;

// Lets a shared control entry, a function of Control& and the state, sit in the Form table through
// OnControl<Form, F>.
template <int (*F)(Control&, lua_State*)> constexpr auto FormControl = &OnControl<Form, F>;

int Close(Form& f, lua_State*)
{
    f.Close();
    // Nothing is pushed back to the script.
    return 0;
}

// With no argument the flag is unchanged; otherwise Lua truthiness applies: nil and false give
// false, anything else, even 0, gives true.
template <void (Form::*Set)(bool)> int SetFlag(Form& f, lua_State* s)
{
    if (lua_gettop(s) >= 1)
        (f.*Set)(lua_toboolean(s, 1) != 0);
    return 0;
}

// Pushes exactly one boolean.
template <bool (Form::*Get)() const> int GetFlag(Form& f, lua_State* s)
{
    lua_pushboolean(s, (f.*Get)() ? 1 : 0);
    return 1;
}

// lua_tonumber gives 0 for a value that is neither a number nor a numeric string, so
// SetCaptionHeight("abc") sets 0 while "12" sets 12; the result is narrowed to float.
template <void (Form::*Set)(float)> int SetNumber(Form& f, lua_State* s)
{
    if (lua_gettop(s) >= 1)
        (f.*Set)(static_cast<float>(lua_tonumber(s, 1)));
    return 0;
}

// The float getter's value is widened to a Lua number.
template <float (Form::*Get)() const> int GetNumber(Form& f, lua_State* s)
{
    lua_pushnumber(s, (f.*Get)());
    return 1;
}

// A picture under Resources: a name relative to it, or a path naming its place there; one
// that would leave Resources is refused.
int SetPicture(Form& f, lua_State* s)
{
    // Only a real string is accepted; a number is refused here even though lua_tostring could
    // convert it.
    if (lua_type(s, 1) != LUA_TSTRING)
        return 0;
    const std::string given = lua_tostring(s, 1);
    std::string path;
    // When Join refuses the path, the form keeps its previous picture.
    if (Engine::ResourcePath::Join(GetResourcesFolder().c_str(), Engine::ResourcePath::NameUnderResources(given), path))
        f.SetPicture(Core::String(path.c_str()));
    return 0;
}

int GetPicture(Form& f, lua_State* s)
{
    // Pushed with its length so an empty path gives "" and embedded zero bytes survive.
    lua_pushlstring(s, f.GetPicture().data(), f.GetPicture().size());
    return 1;
}

int SetInactiveModulationColor(Form& f, lua_State* s)
{
    // A non-table argument leaves the colour unchanged.
    if (!lua_istable(s, 1))
        return 0;
    Renderer::Color c;
    LuaGetColor(s, 1, c.r, c.g, c.b, c.a);
    f.SetInactiveModulationColor(c);
    return 0;
}

int GetInactiveModulationColor(Form& f, lua_State* s)
{
    const Renderer::Color& c = f.GetInactiveModulationColor();
    LuaPushColor(s, c.r, c.g, c.b, c.a);
    return 1;
}

// The form's own entries come first, then the shared control entries; the null pair ends the list,
// so new entries go before it.
const ScriptFunction<Form> kFormTable[] = {
    {"Close", &Close},
    {"SetPosition", FormControl<&SetPosition>},
    {"SetOpacity", FormControl<&SetOpacity>},
    {"SetVisible", FormControl<&SetVisible>},
    {"SetModal", &SetFlag<&Form::SetModal>},
    {"GetModal", &GetFlag<&Form::GetModal>},
    {"SetShowOnlyControls", &SetFlag<&Form::SetShowOnlyControls>},
    {"GetShowOnlyControls", &GetFlag<&Form::GetShowOnlyControls>},
    {"SetPicture", &SetPicture},
    {"GetPicture", &GetPicture},
    {"SetInactiveModulationColor", &SetInactiveModulationColor},
    {"GetInactiveModulationColor", &GetInactiveModulationColor},
    {"SetCloseButtonVisible", &SetFlag<&Form::SetCloseButtonVisible>},
    {"GetCloseButtonVisible", &GetFlag<&Form::GetCloseButtonVisible>},
    {"SetCaptionHeight", &SetNumber<&Form::SetCaptionHeight>},
    {"GetCaptionHeight", &GetNumber<&Form::GetCaptionHeight>},
    {"SetBottomBorderHeight", &SetNumber<&Form::SetBottomBorderHeight>},
    {"GetBottomBorderHeight", &GetNumber<&Form::GetBottomBorderHeight>},
    {"SetLeftBorderWidth", &SetNumber<&Form::SetLeftBorderWidth>},
    {"GetLeftBorderWidth", &GetNumber<&Form::GetLeftBorderWidth>},
    {"SetRightBorderWidth", &SetNumber<&Form::SetRightBorderWidth>},
    {"GetRightBorderWidth", &GetNumber<&Form::GetRightBorderWidth>},
    {"SetPositionX", FormControl<&SetPositionX>},
    {"SetPositionY", FormControl<&SetPositionY>},
    {"GetPosition", FormControl<&GetPosition>},
    {"GetPositionX", FormControl<&GetPositionX>},
    {"GetPositionY", FormControl<&GetPositionY>},
    {"SetWidth", FormControl<&SetWidth>},
    {"GetWidth", FormControl<&GetWidth>},
    {"SetHeight", FormControl<&SetHeight>},
    {"GetHeight", FormControl<&GetHeight>},
    {"SetControlSize", FormControl<&SetControlSize>},
    {"GetControlSize", FormControl<&GetControlSize>},
    {"SetSkin", FormControl<&SetSkin>},
    {"GetSkin", FormControl<&GetSkin>},
    {"SetText", FormControl<&SetText>},
    {"GetText", FormControl<&GetText>},
    {"GetVisible", FormControl<&GetVisible>},
    {"SetFont", FormControl<&SetFont>},
    {"GetFont", FormControl<&GetFont>},
    {"SetModulationColor", FormControl<&SetModulationColor>},
    {"GetModulationColor", FormControl<&GetModulationColor>},
    {"SetTextModulationColor", FormControl<&SetTextModulationColor>},
    {"GetTextModulationColor", FormControl<&GetTextModulationColor>},
    {"GetOpacity", FormControl<&GetOpacity>},
    {"SetEnabled", FormControl<&SetEnabled>},
    {"GetEnabled", FormControl<&GetEnabled>},
    {"SetName", FormControl<&SetName>},
    {"GetName", FormControl<&GetName>},
    {"SetTabStop", FormControl<&SetTabStop>},
    {"GetTabStop", FormControl<&GetTabStop>},
    {"SetTabIndex", FormControl<&SetTabIndex>},
    {"GetTabIndex", FormControl<&GetTabIndex>},
    {"Destroy", FormControl<&Destroy>},
    {"GetRectangle", FormControl<&GetRectangle>},
    {"GetClientRectangle", FormControl<&GetClientRectangle>},
    {"GetFocused", FormControl<&GetFocused>},
    {"SetUserData", FormControl<&SetUserData>},
    {"GetUserData", FormControl<&GetUserData>},
    {"AddControl", FormControl<&AddControl>},
    {"GetControl", FormControl<&GetControl>},
    {"GetParent", FormControl<&GetParent>},
    {"GetControlsCount", FormControl<&GetControlsCount>},
    {nullptr, nullptr},
};

} // namespace

// The same static table registration uses, so callers see exactly the entries and order scripts
// get.
const ScriptFunction<Form>* FormScriptTable()
{
    return kFormTable;
}

// Scripts see these functions under the class name "Form".
void RegisterFormScript(lua_State* state)
{
    RegisterScriptClass(state, "Form", kFormTable);
}

} // namespace GUI
