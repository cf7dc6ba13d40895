// The script face of Input::MouseImp (binding table "MouseImp").
#include "input/Input_MouseImp.h"
#include "input/Input_Script.h"

#include "script/Lua_Binding.h"
#include "script/Lua_Values.h"

namespace Input {
namespace {
// Hands the whole cursor position to the script as one point value built by LuaPushPoint2D; the 1
// returned is the number of results left on the stack.
int GetPosition(MouseImp& mouse, lua_State* state)
{
    const Math::Vector2D position = mouse.GetPosition();
    LuaPushPoint2D(state, position.x, position.y);
    return 1;
}

// Turns any const MouseImp getter that returns an int into a binding function; the member pointer
// is a template argument, so each table entry is its own instantiation.
template <int (MouseImp::*Get)() const> int Number(MouseImp& mouse, lua_State* state)
{
    lua_pushinteger(state, (mouse.*Get)());
    return 1;
}

// Does the same as Number for getters that return a bool, pushed as a Lua boolean.
template <bool (MouseImp::*Get)() const> int Flag(MouseImp& mouse, lua_State* state)
{
    lua_pushboolean(state, (mouse.*Get)());
    return 1;
}

// A query of one button by its number: a boolean, nothing without a number.
template <bool (MouseImp::*Query)(int) const> int ButtonQuery(MouseImp& mouse, lua_State* state)
{
    if (lua_gettop(state) < 1)
        return 0;
    // lua_tointeger yields 0 for an argument that is not a number, so a call such as
    // IsDown("left") asks about button 0.
    lua_pushboolean(state, (mouse.*Query)(static_cast<int>(lua_tointeger(state, 1))));
    return 1;
}

// The names in this table are the ones scripts call on the "MouseImp" table.
const ScriptFunction<MouseImp> kMouseImpFunctions[] = {
    {"GetPosition", &GetPosition},
    {"GetPositionX", &Number<&MouseImp::GetPositionX>},
    {"GetPositionY", &Number<&MouseImp::GetPositionY>},
    {"IsInWindow", &Flag<&MouseImp::IsInWindow>},
    {"IsMoved", &Flag<&MouseImp::IsMoved>},
    {"IsCursorVisible", &Flag<&MouseImp::IsCursorVisible>},
    {"IsPressed", &ButtonQuery<&MouseImp::IsPressed>},
    {"IsTriggered", &ButtonQuery<&MouseImp::IsTriggered>},
    {"IsDown", &ButtonQuery<&MouseImp::IsDown>},
    {"IsUp", &ButtonQuery<&MouseImp::IsUp>},
    {nullptr, nullptr},
};
} // namespace

void RegisterMouseImpScript(lua_State* state)
{
    RegisterScriptClass(state, "MouseImp", kMouseImpFunctions);
}
} // namespace Input
