// Script faces of TileMap ("CollisionTileMap"), Cell and Tile.
//
// A cell or tile handed to a script is the map's own object; it stands for nothing once
// the map lets it go (a new file read into the map, the map deleted). A cell's tile and
// tile index are read-only to scripts: a cell does not know its map, so it could not tell
// one of its map's tiles from another map's (soon freed) one, and an index past the map's
// tiles would make every later saved game unreadable.
#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_ScriptTables.h"
#include "collision2d/Collision_TileMap.h"
#include "collision2d/Internal_CollisionScript.h"

#include "script/Lua_Values.h"

namespace Collision2D {

namespace {

using namespace Script;

ScriptPathRule g_pathRule = nullptr;

int ReadInformation(TileMap& map, lua_State* s)
{
    if (!Has(s, 1) || lua_type(s, 1) != LUA_TSTRING || g_pathRule == nullptr)
        return 0;
    size_t length = 0;
    const char* text = lua_tolstring(s, 1, &length);
    std::string path;
    if (g_pathRule(std::string(text, length), path))
        map.ReadInformation(path);
    return 0;
}

int SetPosition(TileMap& map, lua_State* s)
{
    if (Has(s, 1) && lua_istable(s, 1))
        map.SetPosition(LuaGetPoint2D(s, 1));
    return 0;
}

int SetZCollision(TileMap& map, lua_State* s)
{
    uint8_t group = 0;
    if (Has(s, 1) && GroupArgument(s, 1, group))
        map.SetZCollision(group);
    return 0;
}

template <int32_t (TileMap::*Get)() const> int Number(TileMap& map, lua_State* s)
{
    return PushNumber(s, (map.*Get)());
}

int SetBoundingRectangle(TileMap& map, lua_State* s)
{
    if (Has(s, 4))
        map.SetBoundingRectangle(Float(s, 1), Float(s, 2), Float(s, 3), Float(s, 4));
    return 0;
}

int GetBoundingRectangle(TileMap& map, lua_State* s)
{
    return PushRectangleCopy(s, map.GetBoundingRectangle());
}

int GetCurrentBoundingRectangle(TileMap& map, lua_State* s)
{
    return PushRectangleCopy(s, map.GetCurrentBoundingRectangle());
}

// Column and row of arguments 1 and 2 when they name a cell of the grid.
bool CellArguments(const TileMap& map, lua_State* s, int32_t& column, int32_t& row)
{
    return Has(s, 2) && Int32Argument(s, 1, column) && Int32Argument(s, 2, row) && map.IsValidCell(column, row);
}

int GetCell(TileMap& map, lua_State* s)
{
    int32_t column = 0, row = 0;
    if (!CellArguments(map, s, column, row))
        return 0;
    return map.GetCell(column, row).PushToScript(s);
}

int GetCellUsed(TileMap& map, lua_State* s)
{
    int32_t column = 0, row = 0;
    if (!Has(s, 2))
        return 0;
    return PushBool(s, CellArguments(map, s, column, row) && map.IsCellUsed(column, row));
}

int GetCollidedCellId(TileMap& map, lua_State* s)
{
    int32_t direction = 0;
    if (!Has(s, 2) || !lua_istable(s, 1) || !Int32Argument(s, 2, direction))
        return 0;
    return PushNumber(s, map.GetCollidedCellId(LuaGetPoint2D(s, 1), direction));
}

int PushIds(lua_State* s, const std::vector<uint8_t>& ids)
{
    lua_createtable(s, static_cast<int>(ids.size()), 0);
    for (size_t i = 0; i < ids.size(); ++i) {
        lua_pushnumber(s, ids[i]);
        lua_rawseti(s, -2, static_cast<int>(i) + 1);
    }
    return 1;
}

template <std::vector<uint8_t> (TileMap::*Collided)(const DynamicObject&, int32_t) const>
int CollidedIds(TileMap& map, lua_State* s)
{
    int32_t direction = 0;
    if (!Has(s, 2) || !Int32Argument(s, 2, direction))
        return 0;
    const DynamicObject* object = ScriptBinding::ObjectArgument<DynamicObject>(s, 1);
    if (object == nullptr)
        return 0;
    return PushIds(s, (map.*Collided)(*object, direction));
}

const ScriptFunction<TileMap> kMapFunctions[] = {
    {"ReadInformation", &ReadInformation},
    {"SetPosition", &SetPosition},
    {"SetZCollision", &SetZCollision},
    {"Dimension", &Number<&TileMap::Dimension>},
    {"Width", &Number<&TileMap::Width>},
    {"Height", &Number<&TileMap::Height>},
    {"NumberOfRows", &Number<&TileMap::NumberOfRows>},
    {"NumberOfColumns", &Number<&TileMap::NumberOfColumns>},
    {"SetBoundingRectangle", &SetBoundingRectangle},
    {"GetBoundingRectangle", &GetBoundingRectangle},
    {"GetCurrentBoundingRectangle", &GetCurrentBoundingRectangle},
    {"GetCell", &GetCell},
    {"GetCellUsed", &GetCellUsed},
    {"GetCollidedCellId", &GetCollidedCellId},
    {"GetCollidedCellsIDWithBoundingRectangle", &CollidedIds<&TileMap::GetCollidedCellsIDWithBoundingRectangle>},
    {"GetCollidedCellsIDWithHotSpots", &CollidedIds<&TileMap::GetCollidedCellsIDWithHotSpots>},
    {nullptr, nullptr},
};

int CellId(Cell& cell, lua_State* s)
{
    return PushNumber(s, cell.Id());
}

int CellImage(Cell& cell, lua_State* s)
{
    return PushNumber(s, cell.MyImage());
}

const ScriptFunction<Cell> kCellFunctions[] = {
    {"Id", &CellId},
    {"MyImage", &CellImage},
    {nullptr, nullptr},
};

int GetCellTile(lua_State* s, void* field)
{
    Tile* tile = *static_cast<Tile**>(field);
    return tile != nullptr ? tile->PushToScript(s) : 0;
}

// The tile and its index are the map's to set (see above); a script's assignment is
// taken and ignored.
int Unwritable(lua_State*, void*)
{
    return 0;
}

const ScriptField kCellFields[] = {
    {"MyTile", &Unwritable, &GetCellTile, ScriptFieldOffset(&Cell::MyTile)},
    {"isUsed", &SetByteFlag, &GetByteFlag, ScriptFieldOffset(&Cell::isUsed)},
    {"myTileIndex", &Unwritable, &GetInt32Field, ScriptFieldOffset(&Cell::myTileIndex)},
    {nullptr, nullptr, nullptr, 0},
};

int TileCurrentId(Tile& tile, lua_State* s)
{
    return PushNumber(s, tile.CurrentId());
}

int TileCurrentImage(Tile& tile, lua_State* s)
{
    return PushNumber(s, tile.CurrentImage());
}

const ScriptFunction<Tile> kTileFunctions[] = {
    {"CurrentId", &TileCurrentId},
    {"CurrentImage", &TileCurrentImage},
    {nullptr, nullptr},
};

const ScriptField kTileFields[] = {
    {"isActivated", &SetByteFlag, &GetByteFlag, ScriptFieldOffset(&Tile::isActivated)},
    {nullptr, nullptr, nullptr, 0},
};

} // namespace

void SetTileMapPathRule(ScriptPathRule rule)
{
    g_pathRule = rule;
}

const ScriptFunction<TileMap>* CollisionTileMapScriptTable()
{
    return kMapFunctions;
}
const ScriptFunction<Cell>* CellScriptTable()
{
    return kCellFunctions;
}
const ScriptField* CellScriptFields()
{
    return kCellFields;
}
const ScriptFunction<Tile>* TileScriptTable()
{
    return kTileFunctions;
}
const ScriptField* TileScriptFields()
{
    return kTileFields;
}

void RegisterTileMapScripts(lua_State* state)
{
    RegisterScriptClass(state, "CollisionTileMap", kMapFunctions);
    RegisterScriptClass(state, "Cell", kCellFunctions, kCellFields);
    RegisterScriptClass(state, "Tile", kTileFunctions, kTileFields);
}

} // namespace Collision2D
