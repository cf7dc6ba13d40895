// Script face of Orvane::TileBank (the table "TileBank") and of the tile-bank entries scripts
// hold (the metatable "TileBankEntry", no methods).
#include "framework/Orvane_TileBankScript.h"

#include <vector>

#include "framework/Internal_ScriptArguments.h"
#include "framework/Orvane_ScriptTables.h"

namespace Orvane {
namespace {

using namespace ScriptArguments;

// At most one frame per tile of the bank and a little more: a larger count is a script's error.
constexpr int32_t kMaxFrames = 4096;

// tile entry, n, n frame entries, n delays.
int SetAnimation(TileBank& bank, lua_State* s)
{
    if (!Has(s, 4))
        return 0;
    auto* tile = dynamic_cast<ScriptTileBankEntry*>(ScriptBinding::ObjectAt(s, 1));
    const int32_t n = Index(s, 2);
    if (tile == nullptr || n < 0 || n > kMaxFrames || !Has(s, 2 + 2 * n))
        return 0;
    std::vector<TileBankEntry> frames;
    std::vector<float> delays;
    for (int32_t i = 0; i < n; ++i) {
        auto* frame = dynamic_cast<ScriptTileBankEntry*>(ScriptBinding::ObjectAt(s, 3 + i));
        if (frame == nullptr)
            return 0;
        frames.push_back(frame->entry);
    }
    for (int32_t i = 0; i < n; ++i)
        delays.push_back(Float(s, 3 + n + i));
    bank.SetAnimation(tile->entry, frames, delays);
    return 0;
}

const ScriptFunction<TileBank> kTileBankTable[] = {
    {"SetAnimation", &SetAnimation},
    {nullptr, nullptr},
};

const ScriptFunction<ScriptTileBankEntry> kEntryTable[] = {
    {nullptr, nullptr},
};

} // namespace

const ScriptFunction<TileBank>* TileBankScriptTable()
{
    return kTileBankTable;
}

void RegisterTileBankScript(lua_State* state)
{
    RegisterScriptClass(state, "TileBank", kTileBankTable);
    RegisterScriptClass(state, "TileBankEntry", kEntryTable);
}

} // namespace Orvane
