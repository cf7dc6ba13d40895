#pragma once
// Orvane::RegisterScriptTables: registers the framework's binding tables in a script state.
// Each class's table sits in its own *Script.cpp file beside the class; this is the one
// list of them. Each table is also reachable on its own (null-ended), with the routine that
// registers it alone.
#include "script/Lua_Binding.h"

struct lua_State;

namespace Orvane {

class GameObject;
class Sprite;
class Level;
class Layer;
class Game;
class Viewport;
class Camera;
class TileMap;
class TileBank;

void RegisterScriptTables(lua_State* state);

const ScriptFunction<GameObject>* GameObjectScriptTable();
void RegisterGameObjectScript(lua_State* state);
const ScriptFunction<Sprite>* SpriteScriptTable();
void RegisterSpriteScript(lua_State* state);
const ScriptFunction<Level>* LevelScriptTable();
void RegisterLevelScript(lua_State* state);
const ScriptFunction<Layer>* LayerScriptTable();
void RegisterLayerScript(lua_State* state);
const ScriptFunction<Game>* GameScriptTable();
void RegisterGameScript(lua_State* state);
const ScriptFunction<Viewport>* ViewportScriptTable();
void RegisterViewportScript(lua_State* state);
const ScriptFunction<Camera>* CameraScriptTable();
void RegisterCameraScript(lua_State* state);
const ScriptFunction<TileMap>* TileMapScriptTable();
void RegisterTileMapScript(lua_State* state);
const ScriptFunction<TileBank>* TileBankScriptTable();
void RegisterTileBankScript(lua_State* state);

} // namespace Orvane
