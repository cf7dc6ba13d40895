// Script face of Orvane::TileMap: the shared object entries (less those the kinds leave out)
// and the tile map's cells.
#include <memory>

#include "framework/Internal_ScriptArguments.h"
#include "framework/Orvane_GameObjectScript.h"
#include "framework/Orvane_ScriptTables.h"
#include "framework/Orvane_TileBankScript.h"
#include "framework/Orvane_TileMap.h"
#include "script/Lua_OwnedCopy.h"

namespace Orvane {
namespace {

using namespace ScriptArguments;

// Column and row at positions 1 and 2; false for a negative one (the map clamps large ones).
bool Cell(lua_State* s, uint32_t& column, uint32_t& row)
{
    // Both positions go through Unsigned and a failure at position 1 stops before position 2 is
    // read; the caller then does nothing. A large value is passed on unchanged, so column 1000 on
    // a 10-column map ends up at column 9 inside TileMap.
    return Unsigned(s, 1, column) && Unsigned(s, 2, row);
}

int GetColumnsCount(TileMap& map, lua_State* s)
{
    return PushNumber(s, map.GetColumnsCount());
}

int GetRowsCount(TileMap& map, lua_State* s)
{
    return PushNumber(s, map.GetRowsCount());
}

int SetTile(TileMap& map, lua_State* s)
{
    uint32_t column = 0, row = 0;
    // The third argument must be present and the cell readable, otherwise the call is ignored and
    // returns no values.
    if (!Has(s, 3) || !Cell(s, column, row))
        return 0;
    // The dynamic_cast yields null for any object at position 3 that is not a script tile-bank
    // entry, so a wrong kind of argument leaves the cell unchanged.
    if (auto* entry = dynamic_cast<ScriptTileBankEntry*>(ScriptBinding::ObjectAt(s, 3)))
        map.SetTile(column, row, entry->entry);
    return 0;
}

// A copy of the cell's entry, owned by the script.
int GetTile(TileMap& map, lua_State* s)
{
    uint32_t column = 0, row = 0;
    // With fewer than two arguments or a negative column or row the script receives no value,
    // which reads as nil.
    if (!Has(s, 2) || !Cell(s, column, row))
        return 0;
    return LuaPushOwnedCopy(s, std::make_unique<ScriptTileBankEntry>(map.GetTile(column, row)));
}

// One body serves all three per-cell flag setters; the member pointer picks which one, so another
// bool cell setter needs only a table line.
template <void (TileMap::*Set)(uint32_t, uint32_t, bool)> int SetCellFlag(TileMap& map, lua_State* s)
{
    uint32_t column = 0, row = 0;
    // The flag is the third argument; with fewer than three arguments, or a negative column or
    // row, the cell keeps its flag.
    if (Has(s, 3) && Cell(s, column, row))
        (map.*Set)(column, row, Bool(s, 3));
    return 0;
}

template <bool (TileMap::*Get)(uint32_t, uint32_t) const> int GetCellFlag(TileMap& map, lua_State* s)
{
    uint32_t column = 0, row = 0;
    if (!Has(s, 2) || !Cell(s, column, row))
        return 0;
    return PushBool(s, (map.*Get)(column, row));
}

// Used for ShowAllTiles and HideAllTiles, which take no script arguments; any that are passed are
// ignored.
template <void (TileMap::*Do)()> int All(TileMap& map, lua_State*)
{
    (map.*Do)();
    return 0;
}

int SetHUDObject(TileMap& map, lua_State* s)
{
    if (Has(s, 1))
        map.SetHUDObject(Bool(s, 1));
    return 0;
}

int IsHUDObject(TileMap& map, lua_State* s)
{
    return PushBool(s, map.IsHUDObject());
}

// Terminated by the null entry. The network save/load and Clone entries go through OnKind with
// TileMap as the kind.
const ScriptFunction<TileMap> kTileMapOwn[] = {
    {"SaveNetworkData", &OnKind<TileMap, &ScriptSaveNetworkData>},
    {"LoadNetworkData", &OnKind<TileMap, &ScriptLoadNetworkData>},
    {"GetColumnsCount", &GetColumnsCount},
    {"GetRowsCount", &GetRowsCount},
    {"SetTile", &SetTile},
    {"GetTile", &GetTile},
    {"SetVisibleTile", &SetCellFlag<&TileMap::SetVisibleTile>},
    {"GetVisibleTile", &GetCellFlag<&TileMap::GetVisibleTile>},
    {"SetFlipHorizontal", &SetCellFlag<&TileMap::SetFlipHorizontal>},
    {"GetFlipHorizontal", &GetCellFlag<&TileMap::GetFlipHorizontal>},
    {"SetFlipVertical", &SetCellFlag<&TileMap::SetFlipVertical>},
    {"GetFlipVertical", &GetCellFlag<&TileMap::GetFlipVertical>},
    {"ShowAllTiles", &All<&TileMap::ShowAllTiles>},
    {"HideAllTiles", &All<&TileMap::HideAllTiles>},
    {"SetHUDObject", &SetHUDObject},
    {"IsHUDObject", &IsHUDObject},
    {"Clone", &OnKind<TileMap, &ScriptClone>},
    {nullptr, nullptr},
};

} // namespace

const ScriptFunction<TileMap>* TileMapScriptTable()
{
    // Built once, on the first call, from the shared object entries less those named by
    // ORVANE_KIND_LEFT_OUT, plus kTileMapOwn. The vector is never changed afterwards, so the
    // pointer returned from data() stays valid.
    static const std::vector<ScriptFunction<TileMap>> table =
        ComposeKindScriptTable<TileMap>(ORVANE_KIND_LEFT_OUT, kTileMapOwn);
    return table.data();
}

void RegisterTileMapScript(lua_State* state)
{
    RegisterScriptClass(state, "TileMap", TileMapScriptTable());
}

} // namespace Orvane
