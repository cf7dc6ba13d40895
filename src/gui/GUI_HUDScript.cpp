// Script face of GUI::HUD: the table "HUD".
#include <lua.hpp>

#include "gui/GUI_ControlScript.h"
#include "gui/GUI_Form.h"
#include "gui/GUI_HUD.h"
#include "script/Lua_Values.h"

namespace GUI {
namespace {

int ShowCursor(HUD& hud, lua_State* s)
{
    if (lua_gettop(s) >= 1)
        hud.ShowCursor(lua_toboolean(s, 1) != 0);
    return 0;
}

int IsCursorVisible(HUD& hud, lua_State* s)
{
    lua_pushboolean(s, hud.IsCursorVisible() ? 1 : 0);
    return 1;
}

// A form joins the HUD once and only while it has no parent.
int AddForm(HUD& hud, lua_State* s)
{
    Form* form = ScriptBinding::ObjectArgument<Form>(s, 1);
    if (form == nullptr || form->GetParent() != nullptr)
        return 0;
    for (const Core::RefPtr<Control>& held : hud.GetForms())
        if (held.Get() == form)
            return 0;
    hud.AddForm(form);
    return 0;
}

// A number is a 0-based position, a string a form's name; nothing when there is none.
int GetForm(HUD& hud, lua_State* s)
{
    Control* found = nullptr;
    if (lua_type(s, 1) == LUA_TNUMBER) {
        const int32_t index = LuaGetInt32(s, 1);
        if (index >= 0 && static_cast<size_t>(index) < hud.GetForms().size())
            found = hud.GetForms()[static_cast<size_t>(index)].Get();
    } else if (lua_type(s, 1) == LUA_TSTRING) {
        found = hud.FindForm(Core::String(lua_tostring(s, 1)));
    }
    return found != nullptr ? found->PushToScript(s) : 0;
}

int IsLoading(HUD& hud, lua_State* s)
{
    lua_pushboolean(s, hud.IsLoading() ? 1 : 0);
    return 1;
}

const ScriptFunction<HUD> kHUDTable[] = {
    {"ShowCursor", &ShowCursor}, {"IsCursorVisible", &IsCursorVisible},
    {"AddForm", &AddForm},       {"GetForm", &GetForm},
    {"IsLoading", &IsLoading},   {nullptr, nullptr},
};

} // namespace

const ScriptFunction<HUD>* HUDScriptTable()
{
    return kHUDTable;
}

void RegisterHUDScript(lua_State* state)
{
    RegisterScriptClass(state, "HUD", kHUDTable);
}

} // namespace GUI
