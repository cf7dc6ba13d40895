#include "input/Input_MouseImp.h"

#include "script/Lua_Binding.h"
#include "script/Lua_Values.h"

namespace Input
{
namespace
{
bool HasArgument(lua_State* state)
{
    return lua_gettop(state) >= 1;
}

int ButtonArgument(lua_State* state)
{
    return static_cast<int>(lua_tointeger(state, 1));
}
}

const ScriptMethod<MouseImp> MouseImp::kScriptMethods[] = {
    {"GetPosition", &MouseImp::ScriptGetPosition},
    {"GetPositionX", &MouseImp::ScriptGetPositionX},
    {"GetPositionY", &MouseImp::ScriptGetPositionY},
    {"IsInWindow", &MouseImp::ScriptIsInWindow},
    {"IsMoved", &MouseImp::ScriptIsMoved},
    {"IsCursorVisible", &MouseImp::ScriptIsCursorVisible},
    {"IsPressed", &MouseImp::ScriptIsPressed},
    {"IsTriggered", &MouseImp::ScriptIsTriggered},
    {"IsDown", &MouseImp::ScriptIsDown},
    {"IsUp", &MouseImp::ScriptIsUp},
    {nullptr, nullptr},
};

int MouseImp::ScriptGetPosition(lua_State* state)
{
    const Math::Vector2D position = GetPosition();
    LuaPushPoint2D(state, position.x, position.y);
    return 1;
}

int MouseImp::ScriptGetPositionX(lua_State* state)
{
    lua_pushinteger(state, GetPositionX());
    return 1;
}

int MouseImp::ScriptGetPositionY(lua_State* state)
{
    lua_pushinteger(state, GetPositionY());
    return 1;
}

int MouseImp::ScriptIsInWindow(lua_State* state)
{
    lua_pushboolean(state, IsInWindow());
    return 1;
}

int MouseImp::ScriptIsMoved(lua_State* state)
{
    lua_pushboolean(state, IsMoved());
    return 1;
}

int MouseImp::ScriptIsCursorVisible(lua_State* state)
{
    lua_pushboolean(state, IsCursorVisible());
    return 1;
}

int MouseImp::ScriptIsPressed(lua_State* state)
{
    if (!HasArgument(state))
        return 0;
    lua_pushboolean(state, IsPressed(ButtonArgument(state)));
    return 1;
}

int MouseImp::ScriptIsTriggered(lua_State* state)
{
    if (!HasArgument(state))
        return 0;
    lua_pushboolean(state, IsTriggered(ButtonArgument(state)));
    return 1;
}

int MouseImp::ScriptIsDown(lua_State* state)
{
    if (!HasArgument(state))
        return 0;
    lua_pushboolean(state, IsDown(ButtonArgument(state)));
    return 1;
}

int MouseImp::ScriptIsUp(lua_State* state)
{
    if (!HasArgument(state))
        return 0;
    lua_pushboolean(state, IsUp(ButtonArgument(state)));
    return 1;
}
}
