// Script face of the collision actors: scripts build actors as the game's collision-actor
// data does (frames with rectangles and shapes, frames into animations, animations into
// an actor).
#include "collision2d/Collision_Actor.h"

#include "script/Lua_Binding.h"
#include "script/Lua_Values.h"

namespace Collision2D {

namespace {

// Two arguments add a hot spot; four add a line segment when the second is a point table,
// a circle otherwise.
int AddCollisionData(CollisionFrame& frame, lua_State* state)
{
    const int count = lua_gettop(state);
    if (count == 2) {
        frame.AddHotSpot(LuaGetPoint2D(state, 1), lua_toboolean(state, 2) != 0);
    } else if (count == 4 && lua_istable(state, 2)) {
        frame.AddLineSegment(LuaGetPoint2D(state, 1), LuaGetPoint2D(state, 2), LuaGetInt32(state, 3),
                             lua_toboolean(state, 4) != 0);
    } else if (count == 4) {
        frame.AddCircle(LuaGetPoint2D(state, 1), static_cast<float>(lua_tonumber(state, 2)), LuaGetInt32(state, 3),
                        lua_toboolean(state, 4) != 0);
    }
    return 0;
}

int SetBoundingRectangle(CollisionFrame& frame, lua_State* state)
{
    const int count = lua_gettop(state);
    if (count < 1 || count > 2)
        return 0;
    const OrvRect* rect = ScriptBinding::ObjectArgument<OrvRect>(state, 1);
    if (!rect)
        return 0;
    frame.SetBoundingRectangle(*rect, count == 1 ? true : lua_toboolean(state, 2) != 0);
    return 0;
}

int AddCollisionFrame(CollisionAnimation& animation, lua_State* state)
{
    if (CollisionFrame* frame = ScriptBinding::ObjectArgument<CollisionFrame>(state, 1))
        animation.AddCollisionFrame(frame);
    return 0;
}

int AddCollisionAnimation(CollisionActor& actor, lua_State* state)
{
    if (CollisionAnimation* animation = ScriptBinding::ObjectArgument<CollisionAnimation>(state, 1))
        actor.AddCollisionAnimation(animation);
    return 0;
}

const ScriptFunction<CollisionFrame> kFrameFunctions[] = {
    {"AddCollisionData", &AddCollisionData},
    {"SetBoundingRectangle", &SetBoundingRectangle},
    {nullptr, nullptr},
};

const ScriptFunction<CollisionAnimation> kAnimationFunctions[] = {
    {"AddCollisionFrame", &AddCollisionFrame},
    {nullptr, nullptr},
};

const ScriptFunction<CollisionActor> kActorFunctions[] = {
    {"AddCollisionAnimation", &AddCollisionAnimation},
    {nullptr, nullptr},
};

} // namespace

void CollisionFrame::RegisterScript(lua_State* state)
{
    RegisterScriptClass(state, "CollisionFrame", kFrameFunctions);
}

void CollisionAnimation::RegisterScript(lua_State* state)
{
    RegisterScriptClass(state, "CollisionAnimation", kAnimationFunctions);
}

void CollisionActor::RegisterScript(lua_State* state)
{
    RegisterScriptClass(state, "CollisionActor", kActorFunctions);
}

} // namespace Collision2D
