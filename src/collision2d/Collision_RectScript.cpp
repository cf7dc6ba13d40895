// Script face of OrvRect: the four sides as number properties, no methods.
#include "collision2d/Collision_Rect.h"

#include "script/Lua_Binding.h"
#include "script/Lua_Values.h"

namespace Collision2D {

void OrvRect::RegisterScript(lua_State* state)
{
    static const ScriptField kFields[] = {
        {"top", &LuaSetFloat, &LuaGetFloat, ScriptFieldOffset(&OrvRect::top)},
        {"left", &LuaSetFloat, &LuaGetFloat, ScriptFieldOffset(&OrvRect::left)},
        {"right", &LuaSetFloat, &LuaGetFloat, ScriptFieldOffset(&OrvRect::right)},
        {"bottom", &LuaSetFloat, &LuaGetFloat, ScriptFieldOffset(&OrvRect::bottom)},
        {nullptr, nullptr, nullptr, 0},
    };
    RegisterScriptClass<OrvRect>(state, "OrvRect", nullptr, kFields);
}

} // namespace Collision2D
