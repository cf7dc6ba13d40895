/*
 * Registers every collision script class in one Lua state: the rectangle, frame, animation, actor
 * and dynamic-object classes through their own RegisterScript, then the engine, layer, tile-map
 * and shape tables.
 */
#include "collision2d/Collision_Script.h"

#include "collision2d/Collision_Actor.h"
#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_Rect.h"
#include "collision2d/Collision_ScriptTables.h"

namespace Collision2D {

void RegisterScriptClasses(lua_State* state)
{
    OrvRect::RegisterScript(state);
    CollisionFrame::RegisterScript(state);
    CollisionAnimation::RegisterScript(state);
    CollisionActor::RegisterScript(state);
    DynamicObject::RegisterScript(state);
    RegisterCollisionEngineScript(state);
    RegisterCollisionLayerScript(state);
    RegisterTileMapScripts(state);
    RegisterDynamicShapeScripts(state);
    RegisterStaticShapeScripts(state);
}

} // namespace Collision2D
