#pragma once
// A tile-bank entry as scripts hold it: a copy of the entry in an object of its own (metatable
// "TileBankEntry"), owned by the userdata it was pushed as (TileMap:GetTile), and read back by
// TileMap:SetTile and TileBank:SetAnimation.
#include "core/Core_Object.h"
#include "framework/Orvane_TileBank.h"

namespace Orvane {

class ScriptTileBankEntry : public Core::Base {
public:
    explicit ScriptTileBankEntry(const TileBankEntry& entry) : entry(entry) { }
    int PushToScript(lua_State* state) override { return Core::Base::PushUserdata(state, this, "TileBankEntry"); }

    TileBankEntry entry;
};

} // namespace Orvane
