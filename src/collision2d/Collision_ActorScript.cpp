// Script face of the collision actors: scripts build actors as the game's collision-actor
// data does (frames with rectangles and shapes, frames into animations, animations into
// an actor).
#include "collision2d/Collision_Actor.h"

#include "script/Lua_Binding.h"
#include "script/Lua_Values.h"

namespace Collision2D {

int CollisionFrame::ScriptAddCollisionData(lua_State* state)
{
    const int count = lua_gettop(state);
    if (count == 2) {
        AddHotSpot(LuaGetPoint2D(state, 1), lua_toboolean(state, 2) != 0);
    } else if (count == 4 && lua_istable(state, 2)) {
        AddLineSegment(LuaGetPoint2D(state, 1), LuaGetPoint2D(state, 2),
                       LuaGetInt32(state, 3), lua_toboolean(state, 4) != 0);
    } else if (count == 4) {
        AddCircle(LuaGetPoint2D(state, 1), static_cast<float>(lua_tonumber(state, 2)),
                  LuaGetInt32(state, 3), lua_toboolean(state, 4) != 0);
    }
    return 0;
}

int CollisionFrame::ScriptSetBoundingRectangle(lua_State* state)
{
    const int count = lua_gettop(state);
    if (count < 1 || count > 2) return 0;
    const OrvRect* rect = ScriptBinding::ObjectArgument<OrvRect>(state, 1);
    if (!rect) return 0;
    SetBoundingRectangle(*rect, count == 1 ? true : lua_toboolean(state, 2) != 0);
    return 0;
}

int CollisionAnimation::ScriptAddCollisionFrame(lua_State* state)
{
    if (CollisionFrame* frame = ScriptBinding::ObjectArgument<CollisionFrame>(state, 1)) AddCollisionFrame(frame);
    return 0;
}

int CollisionActor::ScriptAddCollisionAnimation(lua_State* state)
{
    if (CollisionAnimation* animation = ScriptBinding::ObjectArgument<CollisionAnimation>(state, 1)) AddCollisionAnimation(animation);
    return 0;
}

void CollisionFrame::RegisterScript(lua_State* state)
{
    static const ScriptMethod<CollisionFrame> kMethods[] = {
        {"AddCollisionData", &CollisionFrame::ScriptAddCollisionData},
        {"SetBoundingRectangle", &CollisionFrame::ScriptSetBoundingRectangle},
        {nullptr, nullptr},
    };
    RegisterScriptClass(state, "CollisionFrame", kMethods);
}

void CollisionAnimation::RegisterScript(lua_State* state)
{
    static const ScriptMethod<CollisionAnimation> kMethods[] = {
        {"AddCollisionFrame", &CollisionAnimation::ScriptAddCollisionFrame},
        {nullptr, nullptr},
    };
    RegisterScriptClass(state, "CollisionAnimation", kMethods);
}

void CollisionActor::RegisterScript(lua_State* state)
{
    static const ScriptMethod<CollisionActor> kMethods[] = {
        {"AddCollisionAnimation", &CollisionActor::ScriptAddCollisionAnimation},
        {nullptr, nullptr},
    };
    RegisterScriptClass(state, "CollisionActor", kMethods);
}

}  // namespace Collision2D
