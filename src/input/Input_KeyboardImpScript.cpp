// The script face of Input::KeyboardImp (binding table "KeyboardImp").
#include "input/Input_KeyboardImp.h"
#include "input/Input_Script.h"

#include "script/Lua_Binding.h"

namespace Input {
namespace {
bool HasArgument(lua_State* state)
{
    return lua_gettop(state) >= 1;
}

int Code(lua_State* state)
{
    return static_cast<int>(lua_tointeger(state, 1));
}

// A query of one key by its engine code: a boolean, nothing without a code.
template <bool (KeyboardImp::*Query)(int) const> int KeyQuery(KeyboardImp& keyboard, lua_State* state)
{
    if (!HasArgument(state))
        return 0;
    lua_pushboolean(state, (keyboard.*Query)(Code(state)));
    return 1;
}

int AnyKey(KeyboardImp& keyboard, lua_State* state)
{
    lua_pushboolean(state, keyboard.AnyKey());
    return 1;
}

// The first qualifying key's engine code, nothing when no key qualifies.
template <bool (KeyboardImp::*Find)(int&) const> int KeyFound(KeyboardImp& keyboard, lua_State* state)
{
    int code = 0;
    if (!(keyboard.*Find)(code))
        return 0;
    lua_pushinteger(state, code);
    return 1;
}

int GetKeyAsChar(KeyboardImp& keyboard, lua_State* state)
{
    if (!HasArgument(state))
        return 0;
    lua_pushinteger(state, keyboard.GetKeyAsChar(Code(state)));
    return 1;
}

const ScriptFunction<KeyboardImp> kKeyboardImpFunctions[] = {
    {"IsPressed", &KeyQuery<&KeyboardImp::IsPressed>},
    {"IsTriggered", &KeyQuery<&KeyboardImp::IsTriggered>},
    {"IsDown", &KeyQuery<&KeyboardImp::IsDown>},
    {"IsUp", &KeyQuery<&KeyboardImp::IsUp>},
    {"AnyKey", &AnyKey},
    {"GetPressed", &KeyFound<&KeyboardImp::GetPressed>},
    {"GetTriggered", &KeyFound<&KeyboardImp::GetTriggered>},
    {"GetKeyAsChar", &GetKeyAsChar},
    {nullptr, nullptr},
};
} // namespace

void RegisterKeyboardImpScript(lua_State* state)
{
    RegisterScriptClass(state, "KeyboardImp", kKeyboardImpFunctions);
}
} // namespace Input
