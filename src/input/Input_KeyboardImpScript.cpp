#include "input/Input_KeyboardImp.h"

#include "script/Lua_Binding.h"

namespace Input
{
namespace
{
bool HasArgument(lua_State* state)
{
    return lua_gettop(state) >= 1;
}

int Code(lua_State* state)
{
    return static_cast<int>(lua_tointeger(state, 1));
}
}

const ScriptMethod<KeyboardImp> KeyboardImp::kScriptMethods[] = {
    {"IsPressed", &KeyboardImp::ScriptIsPressed},
    {"IsTriggered", &KeyboardImp::ScriptIsTriggered},
    {"IsDown", &KeyboardImp::ScriptIsDown},
    {"IsUp", &KeyboardImp::ScriptIsUp},
    {"AnyKey", &KeyboardImp::ScriptAnyKey},
    {"GetPressed", &KeyboardImp::ScriptGetPressed},
    {"GetTriggered", &KeyboardImp::ScriptGetTriggered},
    {"GetKeyAsChar", &KeyboardImp::ScriptGetKeyAsChar},
    {nullptr, nullptr},
};

int KeyboardImp::ScriptIsPressed(lua_State* state)
{
    if (!HasArgument(state))
        return 0;
    lua_pushboolean(state, IsPressed(Code(state)));
    return 1;
}

int KeyboardImp::ScriptIsTriggered(lua_State* state)
{
    if (!HasArgument(state))
        return 0;
    lua_pushboolean(state, IsTriggered(Code(state)));
    return 1;
}

int KeyboardImp::ScriptIsDown(lua_State* state)
{
    if (!HasArgument(state))
        return 0;
    lua_pushboolean(state, IsDown(Code(state)));
    return 1;
}

int KeyboardImp::ScriptIsUp(lua_State* state)
{
    if (!HasArgument(state))
        return 0;
    lua_pushboolean(state, IsUp(Code(state)));
    return 1;
}

int KeyboardImp::ScriptAnyKey(lua_State* state)
{
    lua_pushboolean(state, AnyKey());
    return 1;
}

int KeyboardImp::ScriptGetPressed(lua_State* state)
{
    int code = 0;
    if (!GetPressed(code))
        return 0;
    lua_pushinteger(state, code);
    return 1;
}

int KeyboardImp::ScriptGetTriggered(lua_State* state)
{
    int code = 0;
    if (!GetTriggered(code))
        return 0;
    lua_pushinteger(state, code);
    return 1;
}

int KeyboardImp::ScriptGetKeyAsChar(lua_State* state)
{
    if (!HasArgument(state))
        return 0;
    lua_pushinteger(state, GetKeyAsChar(Code(state)));
    return 1;
}
}
