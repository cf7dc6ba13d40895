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
class Sound;
class Text;
class ParticleSystem;
class SpriteAnimation;
class JukeBox;
class ParticleEmitter;
class PointEmitter;
class LineEmitter;
class CircleEmitter;
class DiskEmitter;
class RectangleEmitter;
class FilledRectangleEmitter;
class OrvPlayer;
class OrvGroup;
class OrvNet;
class OrvBroadcast;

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
const ScriptFunction<Sound>* SoundScriptTable();
void RegisterSoundScript(lua_State* state);
const ScriptFunction<Text>* TextScriptTable();
void RegisterTextScript(lua_State* state);
const ScriptFunction<ParticleSystem>* ParticleSystemScriptTable();
void RegisterParticleSystemScript(lua_State* state);
const ScriptFunction<SpriteAnimation>* SpriteAnimationScriptTable();
void RegisterSpriteAnimationScript(lua_State* state);
const ScriptFunction<JukeBox>* JukeBoxScriptTable();
void RegisterJukeBoxScript(lua_State* state);
// The seven emitter classes share their six entries; one routine registers all seven.
const ScriptFunction<ParticleEmitter>* ParticleEmitterScriptTable();
const ScriptFunction<PointEmitter>* PointEmitterScriptTable();
const ScriptFunction<LineEmitter>* LineEmitterScriptTable();
const ScriptFunction<CircleEmitter>* CircleEmitterScriptTable();
const ScriptFunction<DiskEmitter>* DiskEmitterScriptTable();
const ScriptFunction<RectangleEmitter>* RectangleEmitterScriptTable();
const ScriptFunction<FilledRectangleEmitter>* FilledRectangleEmitterScriptTable();
void RegisterParticleEmitterScripts(lua_State* state);
// The network session's classes. OrvNet and OrvBroadcast are no engine objects: their
// entries use the same {name, function} form, and their userdata are checked by metatable.
const ScriptFunction<OrvPlayer>* OrvPlayerScriptTable();
void RegisterOrvPlayerScript(lua_State* state);
const ScriptFunction<OrvGroup>* OrvGroupScriptTable();
void RegisterOrvGroupScript(lua_State* state);
const ScriptFunction<OrvNet>* OrvNetScriptTable();
void RegisterOrvNetScript(lua_State* state);
const ScriptFunction<OrvBroadcast>* OrvBroadcastScriptTable();
void RegisterOrvBroadcastScript(lua_State* state);
// The announced session a script passes at index, or null for anything else.
const OrvBroadcast* ScriptSessionArgument(lua_State* state, int index);

} // namespace Orvane
