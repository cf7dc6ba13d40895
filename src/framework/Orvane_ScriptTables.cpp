/*
 * Registers every framework binding table in one script state by calling each class's registration
 * routine in turn, ending with the GUI, 2D physics and shape tables. The seven emitter tables
 * share one routine. RegisterScriptClasses calls this after the collision and input tables, so a
 * class left out of this list has no table in scripts made through CreateOwnScript.
 */
#include "framework/Orvane_ScriptTables.h"

#include "gui/GUI_ControlScript.h"
#include "physics2d/Physics_ScriptTables.h"
#include "script/Lua_ShapeScript.h"

namespace Orvane {

void RegisterScriptTables(lua_State* state)
{
    RegisterGameObjectScript(state);
    RegisterSpriteScript(state);
    RegisterLevelScript(state);
    RegisterLayerScript(state);
    RegisterGameScript(state);
    RegisterViewportScript(state);
    RegisterCameraScript(state);
    RegisterTileMapScript(state);
    RegisterTileBankScript(state);
    RegisterSoundScript(state);
    RegisterTextScript(state);
    RegisterParticleSystemScript(state);
    RegisterSpriteAnimationScript(state);
    RegisterJukeBoxScript(state);
    RegisterParticleEmitterScripts(state);
    RegisterOrvPlayerScript(state);
    RegisterOrvGroupScript(state);
    RegisterOrvNetScript(state);
    RegisterOrvBroadcastScript(state);
    GUI::RegisterScriptTables(state);
    Physics2D::RegisterScriptTables(state);
    RegisterShapeScripts(state);
}

} // namespace Orvane
