// Script face of GUI::Control: the table "Control" and the entries the other control tables
// share; the size exchange with scripts; the GUI's one registration routine.
#include "gui/GUI_ControlScript.h"

#include <memory>
#include <string>

#include <lua.hpp>

#include "engine/scene/Engine_ResourcePath.h"
#include "gui/GUI_Control.h"
#include "gui/GUI_Rectangle.h"
#include "gui/GUI_ResourceFolders.h"
#include "script/Lua_OwnedCopy.h"
#include "script/Lua_Values.h"

namespace GUI {

// Both outputs are zeroed first, so a missing or non-table argument yields 0 by 0. A negative
// relative index is turned into an absolute one, because each lua_getfield pushes a value and
// would shift it. With three values on the stack, -1 becomes 3, and 3 stays correct after the
// pushes. Pseudo-indices at or below LUA_REGISTRYINDEX do not move, so they are left alone. A
// field that is absent or not a number reads as 0 through lua_tonumber.
void GetSizeFromScript(lua_State* s, int index, float& width, float& height)
{
    width = height = 0.0f;
    if (!lua_istable(s, index))
        return;
    if (index < 0 && index > LUA_REGISTRYINDEX)
        index = lua_gettop(s) + index + 1;
    lua_getfield(s, index, "Width");
    width = static_cast<float>(lua_tonumber(s, -1));
    lua_getfield(s, index, "Height");
    height = static_cast<float>(lua_tonumber(s, -1));
    lua_pop(s, 2);
}

// Builds the result from the script's global CreateSize when that exists, runs and returns a
// table, so scripts can shape their own Size objects. Each failing case leaves exactly one value
// on the stack: the non-function global, the error message or the non-table result. The single pop
// removes it before a plain table with className "Size" is made. Width and Height are then written
// into whichever table is on top, and that one table is the return value.
int PushSizeToScript(lua_State* s, float width, float height)
{
    lua_getglobal(s, "CreateSize");
    if (!lua_isfunction(s, -1) || lua_pcall(s, 0, 1, 0) != 0 || !lua_istable(s, -1)) {
        lua_pop(s, 1);
        lua_createtable(s, 0, 3);
        lua_pushliteral(s, "Size");
        lua_setfield(s, -2, "className");
    }
    lua_pushnumber(s, width);
    lua_setfield(s, -2, "Width");
    lua_pushnumber(s, height);
    lua_setfield(s, -2, "Height");
    return 1;
}

namespace ControlScript {
namespace {

// The argument count is the stack height, because these entries are called with the arguments
// starting at index 1.
bool Has(lua_State* s, int count)
{
    return lua_gettop(s) >= count;
}

float Float(lua_State* s, int index)
{
    return static_cast<float>(lua_tonumber(s, index));
}

// Only strings and numbers are read; any other type gives an empty string. lua_tolstring turns a
// number argument into a string in place on the stack. The explicit length keeps embedded zero
// bytes.
Core::String String(lua_State* s, int index)
{
    std::size_t length = 0;
    const char* text = lua_type(s, index) == LUA_TSTRING || lua_type(s, index) == LUA_TNUMBER
        ? lua_tolstring(s, index, &length)
        : nullptr;
    return text != nullptr ? Core::String(text, length) : Core::String();
}

int PushString(lua_State* s, const Core::String& text)
{
    lua_pushlstring(s, text.data(), text.size());
    return 1;
}

int PushBool(lua_State* s, bool value)
{
    lua_pushboolean(s, value ? 1 : 0);
    return 1;
}

int PushNumber(lua_State* s, double value)
{
    lua_pushnumber(s, value);
    return 1;
}

// A non-table leaves the colour untouched and returns false, so callers skip the setter instead of
// applying a default colour.
bool ColorArgument(lua_State* s, int index, Renderer::Color& c)
{
    if (!lua_istable(s, index))
        return false;
    LuaGetColor(s, index, c.r, c.g, c.b, c.a);
    return true;
}

int PushColor(lua_State* s, const Renderer::Color& c)
{
    LuaPushColor(s, c.r, c.g, c.b, c.a);
    return 1;
}

// Whether `ancestor` is `control` or holds it somewhere below.
bool IsAncestor(const Control* ancestor, const Control* control)
{
    // The walk starts at the control itself, so a control counts as its own ancestor.
    for (const Control* c = control; c != nullptr; c = c->GetParent())
        if (c == ancestor)
            return true;
    return false;
}

} // namespace

// Takes either two numbers (x, y) or one point table. Any other argument shape does nothing.
// lua_isnumber also accepts numeric strings.
int SetPosition(Control& c, lua_State* s)
{
    if (Has(s, 2) && lua_isnumber(s, 1) && lua_isnumber(s, 2))
        c.SetPosition(Math::Vector2D(Float(s, 1), Float(s, 2)));
    else if (lua_istable(s, 1))
        c.SetPosition(LuaGetPoint2D(s, 1));
    return 0;
}

// Accepts only the point-table form; numeric arguments are ignored.
int SetPositionPointOnly(Control& c, lua_State* s)
{
    if (lua_istable(s, 1))
        c.SetPosition(LuaGetPoint2D(s, 1));
    return 0;
}

// Keeps the current y and goes through the virtual SetPosition, so any override still runs.
int SetPositionX(Control& c, lua_State* s)
{
    if (Has(s, 1))
        c.SetPosition(Math::Vector2D(Float(s, 1), c.GetPosition().y));
    return 0;
}

int SetPositionY(Control& c, lua_State* s)
{
    if (Has(s, 1))
        c.SetPosition(Math::Vector2D(c.GetPosition().x, Float(s, 1)));
    return 0;
}

int GetPosition(Control& c, lua_State* s)
{
    LuaPushPoint2D(s, c.GetPosition().x, c.GetPosition().y);
    return 1;
}

int GetPositionX(Control& c, lua_State* s)
{
    return PushNumber(s, c.GetPosition().x);
}

int GetPositionY(Control& c, lua_State* s)
{
    return PushNumber(s, c.GetPosition().y);
}

// Goes through SetSize with the current height, so width and height change through one path.
int SetWidth(Control& c, lua_State* s)
{
    if (Has(s, 1))
        c.SetSize(Float(s, 1), c.GetHeight());
    return 0;
}

int GetWidth(Control& c, lua_State* s)
{
    return PushNumber(s, c.GetWidth());
}

int SetHeight(Control& c, lua_State* s)
{
    if (Has(s, 1))
        c.SetSize(c.GetWidth(), Float(s, 1));
    return 0;
}

int GetHeight(Control& c, lua_State* s)
{
    return PushNumber(s, c.GetHeight());
}

// A present but non-table argument still resizes, to 0 by 0, because GetSizeFromScript zeroes both
// values before it checks the type.
int SetControlSize(Control& c, lua_State* s)
{
    if (!Has(s, 1))
        return 0;
    float width = 0.0f, height = 0.0f;
    GetSizeFromScript(s, 1, width, height);
    c.SetSize(width, height);
    return 0;
}

int GetControlSize(Control& c, lua_State* s)
{
    return PushSizeToScript(s, c.GetWidth(), c.GetHeight());
}

// A skin is named by its folder under Skins: a plain name, nothing else.
int SetSkin(Control& c, lua_State* s)
{
    // Unlike String, this check requires a real string, so a number argument is rejected rather
    // than converted.
    if (!Has(s, 1) || lua_type(s, 1) != LUA_TSTRING)
        return 0;
    const Core::String name = String(s, 1);
    if (IsPlainResourceName(name))
        c.SetSkin(name);
    return 0;
}

int GetSkin(Control& c, lua_State* s)
{
    return PushString(s, c.GetSkin());
}

int SetText(Control& c, lua_State* s)
{
    if (Has(s, 1))
        c.SetText(String(s, 1));
    return 0;
}

int GetText(Control& c, lua_State* s)
{
    return PushString(s, c.GetText());
}

int SetVisible(Control& c, lua_State* s)
{
    if (Has(s, 1))
        c.SetVisible(lua_toboolean(s, 1) != 0);
    return 0;
}

// Reports IsVisible, which walks the parents, so a control whose own flag is on can still read
// back false.
int GetVisible(Control& c, lua_State* s)
{
    return PushBool(s, c.IsVisible());
}

// A font is named by its folder under Fonts: a plain name, nothing else.
int SetFont(Control& c, lua_State* s)
{
    if (!Has(s, 1) || lua_type(s, 1) != LUA_TSTRING)
        return 0;
    const Core::String name = String(s, 1);
    if (IsPlainResourceName(name))
        c.SetFont(name);
    return 0;
}

int GetFont(Control& c, lua_State* s)
{
    return PushString(s, c.GetFontName());
}

int SetModulationColor(Control& c, lua_State* s)
{
    Renderer::Color colour;
    if (ColorArgument(s, 1, colour))
        c.SetModulationColor(colour);
    return 0;
}

int GetModulationColor(Control& c, lua_State* s)
{
    return PushColor(s, c.GetModulationColor());
}

int SetTextModulationColor(Control& c, lua_State* s)
{
    Renderer::Color colour;
    if (ColorArgument(s, 1, colour))
        c.SetTextModulationColor(colour);
    return 0;
}

int GetTextModulationColor(Control& c, lua_State* s)
{
    return PushColor(s, c.GetTextModulationColor());
}

int SetOpacity(Control& c, lua_State* s)
{
    if (Has(s, 1))
        c.SetOpacity(Float(s, 1));
    return 0;
}

// Reads the effective opacity, not the stored Opacity, so a value set and then read back can
// differ under a faded parent.
int GetOpacity(Control& c, lua_State* s)
{
    return PushNumber(s, c.GetEffectiveOpacity());
}

int SetEnabled(Control& c, lua_State* s)
{
    if (Has(s, 1))
        c.SetEnabled(lua_toboolean(s, 1) != 0);
    return 0;
}

int GetEnabled(Control& c, lua_State* s)
{
    return PushBool(s, c.IsEnabled());
}

int SetName(Control& c, lua_State* s)
{
    if (Has(s, 1))
        c.SetName(String(s, 1));
    return 0;
}

int GetName(Control& c, lua_State* s)
{
    return PushString(s, c.GetName());
}

int SetTabStop(Control& c, lua_State* s)
{
    if (Has(s, 1))
        c.SetTabStop(lua_toboolean(s, 1) != 0);
    return 0;
}

int GetTabStop(Control& c, lua_State* s)
{
    return PushBool(s, c.GetTabStop());
}

// The number is read through LuaGetInt32 before it is stored as the tab index.
int SetTabIndex(Control& c, lua_State* s)
{
    if (Has(s, 1))
        c.SetTabIndex(LuaGetInt32(s, 1));
    return 0;
}

int GetTabIndex(Control& c, lua_State* s)
{
    return PushNumber(s, c.GetTabIndex());
}

// Calls Destroy on the control; DestroyNow is not exposed to scripts.
int Destroy(Control& c, lua_State*)
{
    c.Destroy();
    return 0;
}

// A copy the script owns.
int GetRectangle(Control& c, lua_State* s)
{
    return LuaPushOwnedCopy(s, std::make_unique<NRectangle>(c.GetRectangle()));
}

int GetClientRectangle(Control& c, lua_State* s)
{
    return LuaPushOwnedCopy(s, std::make_unique<NRectangle>(c.GetClientRectangle()));
}

int GetFocused(Control& c, lua_State* s)
{
    return PushBool(s, c.GetFocused());
}

// Only an argument that resolves to a Core::Object is kept; anything else leaves the previous user
// data in place.
int SetUserData(Control& c, lua_State* s)
{
    if (auto* data = dynamic_cast<Core::Object*>(ScriptBinding::ObjectAt(s, 1)))
        c.SetUserData(data);
    return 0;
}

// Returning 0 pushes nothing, so the script sees nil when no user data is set.
int GetUserData(Control& c, lua_State* s)
{
    Core::Object* data = c.GetUserData();
    return data != nullptr ? data->PushToScript(s) : 0;
}

// A control joins one parent, and never one of its own descendants (that would close a loop).
int AddControl(Control& c, lua_State* s)
{
    // For example, adding a control to itself is refused: IsAncestor(child, &c) is true when c is
    // child.
    Control* child = ScriptBinding::ObjectArgument<Control>(s, 1);
    if (child == nullptr || child->GetParent() != nullptr || IsAncestor(child, &c))
        return 0;
    c.AddControl(child);
    return 0;
}

// A number is a 0-based position among the children, a string the first child's name.
int GetControl(Control& c, lua_State* s)
{
    // A missing argument returns nothing. A number outside 0 to count-1, or a type that is neither
    // number nor string, also ends with found null and returns nothing.
    if (!Has(s, 1))
        return 0;
    Control* found = nullptr;
    if (lua_type(s, 1) == LUA_TNUMBER) {
        const int32_t index = LuaGetInt32(s, 1);
        if (index >= 0 && index < c.GetControlsCount())
            found = c.GetControl(index);
    } else if (lua_type(s, 1) == LUA_TSTRING) {
        found = c.FindControl(String(s, 1));
    }
    return found != nullptr ? found->PushToScript(s) : 0;
}

int GetParent(Control& c, lua_State* s)
{
    Control* parent = c.GetParent();
    return parent != nullptr ? parent->PushToScript(s) : 0;
}

int GetControlsCount(Control& c, lua_State* s)
{
    return PushNumber(s, c.GetControlsCount());
}

int UpdatePosition(Control& c, lua_State*)
{
    c.UpdatePosition();
    return 0;
}

} // namespace ControlScript

namespace {
using namespace ControlScript;

// The entry with both members null ends the list. ControlScriptTable hands this same array out, so
// the other control tables can share these entries.
const ScriptFunction<Control> kControlTable[] = {
    {"SetPosition", &SetPosition},
    {"SetPositionX", &SetPositionX},
    {"SetPositionY", &SetPositionY},
    {"GetPosition", &GetPosition},
    {"GetPositionX", &GetPositionX},
    {"GetPositionY", &GetPositionY},
    {"SetWidth", &SetWidth},
    {"GetWidth", &GetWidth},
    {"SetHeight", &SetHeight},
    {"GetHeight", &GetHeight},
    {"SetControlSize", &SetControlSize},
    {"GetControlSize", &GetControlSize},
    {"SetSkin", &SetSkin},
    {"GetSkin", &GetSkin},
    {"SetText", &SetText},
    {"GetText", &GetText},
    {"SetVisible", &SetVisible},
    {"GetVisible", &GetVisible},
    {"SetFont", &SetFont},
    {"GetFont", &GetFont},
    {"SetModulationColor", &SetModulationColor},
    {"GetModulationColor", &GetModulationColor},
    {"SetTextModulationColor", &SetTextModulationColor},
    {"GetTextModulationColor", &GetTextModulationColor},
    {"SetOpacity", &SetOpacity},
    {"GetOpacity", &GetOpacity},
    {"SetEnabled", &SetEnabled},
    {"GetEnabled", &GetEnabled},
    {"SetName", &SetName},
    {"GetName", &GetName},
    {"SetTabStop", &SetTabStop},
    {"GetTabStop", &GetTabStop},
    {"SetTabIndex", &SetTabIndex},
    {"GetTabIndex", &GetTabIndex},
    {"Destroy", &Destroy},
    {"GetRectangle", &GetRectangle},
    {"GetClientRectangle", &GetClientRectangle},
    {"GetFocused", &GetFocused},
    {"SetUserData", &SetUserData},
    {"GetUserData", &GetUserData},
    {"AddControl", &AddControl},
    {"GetControl", &GetControl},
    {"GetParent", &GetParent},
    {"GetControlsCount", &GetControlsCount},
    {"UpdatePosition", &UpdatePosition},
    {nullptr, nullptr},
};
} // namespace

const ScriptFunction<Control>* ControlScriptTable()
{
    return kControlTable;
}

// Exposes the table to scripts under the name "Control".
void RegisterControlScript(lua_State* state)
{
    RegisterScriptClass(state, "Control", kControlTable);
}

// Registers every GUI script table in one call: the HUD, NRectangle, and then Control, Form,
// Button and RadioButton.
void RegisterScriptTables(lua_State* state)
{
    RegisterHUDScript(state);
    RegisterNRectangleScript(state);
    RegisterControlScript(state);
    RegisterFormScript(state);
    RegisterButtonScript(state);
    RegisterRadioButtonScript(state);
}

} // namespace GUI
