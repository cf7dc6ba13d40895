#include "collision2d/Collision_Script.h"

#include "collision2d/Collision_Actor.h"
#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_Rect.h"

namespace Collision2D {

void RegisterScriptClasses(lua_State* state)
{
    OrvRect::RegisterScript(state);
    CollisionFrame::RegisterScript(state);
    CollisionAnimation::RegisterScript(state);
    CollisionActor::RegisterScript(state);
    DynamicObject::RegisterScript(state);
}

} // namespace Collision2D
