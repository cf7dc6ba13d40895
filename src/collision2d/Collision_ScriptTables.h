// The collision tables of the engine, its layers, tile maps and shapes.
#pragma once
// Each class's table sits in its own *Script.cpp file beside the class; each is reachable on
// its own (null-ended) so that its names can be checked, and Collision2D::RegisterScriptClasses
// registers them all with the library's other tables.
#include <string>

#include "script/Lua_Binding.h"

struct lua_State;

namespace Collision2D {

class CollisionEngine;
class CollisionLayer;
class TileMap;
class Cell;
class Tile;
class DynamicCollisionCircle;
class DynamicCollisionLineSegment;
class DynamicCollisionHotSpot;
class StaticCollisionCircle;
class StaticCollisionLineSegment;

const ScriptFunction<CollisionEngine>* CollisionEngineScriptTable();
const ScriptFunction<CollisionLayer>* CollisionLayerScriptTable();
const ScriptFunction<TileMap>* CollisionTileMapScriptTable();
const ScriptFunction<Cell>* CellScriptTable();
const ScriptField* CellScriptFields();
const ScriptFunction<Tile>* TileScriptTable();
const ScriptField* TileScriptFields();
const ScriptFunction<DynamicCollisionCircle>* DynamicCollisionCircleScriptTable();
const ScriptField* DynamicCollisionCircleScriptFields();
const ScriptFunction<DynamicCollisionLineSegment>* DynamicCollisionLineSegmentScriptTable();
const ScriptField* DynamicCollisionLineSegmentScriptFields();
const ScriptFunction<DynamicCollisionHotSpot>* DynamicCollisionHotSpotScriptTable();
const ScriptFunction<StaticCollisionCircle>* StaticCollisionCircleScriptTable();
const ScriptField* StaticCollisionCircleScriptFields();
const ScriptFunction<StaticCollisionLineSegment>* StaticCollisionLineSegmentScriptTable();
const ScriptField* StaticCollisionLineSegmentScriptFields();

void RegisterCollisionEngineScript(lua_State* state);
void RegisterCollisionLayerScript(lua_State* state);
void RegisterTileMapScripts(lua_State* state);      // "CollisionTileMap", "Cell", "Tile"
void RegisterDynamicShapeScripts(lua_State* state); // the three frame shapes
void RegisterStaticShapeScripts(lua_State* state);  // the two static shapes

// A tile-map file named by a script becomes a file path only through this rule, which the
// program installs (the collision library knows no resource folders): false refuses the
// name. Until one is installed, a script's ReadInformation reads nothing.
using ScriptPathRule = bool (*)(const std::string& given, std::string& path);
void SetTileMapPathRule(ScriptPathRule rule);

} // namespace Collision2D
