// Script face of Orvane::OrvPlayer: the table "OrvPlayer".
#include "framework/Internal_ScriptArguments.h"
#include "framework/net/Orvane_OrvPlayer.h"
#include "framework/Orvane_ScriptTables.h"

namespace Orvane {
namespace {

using namespace ScriptArguments;

// Each entry gets the player as its receiver and returns what its push call returns.
int GetName(OrvPlayer& p, lua_State* s)
{
    return PushString(s, p.GetName());
}

int IsLocal(OrvPlayer& p, lua_State* s)
{
    return PushBool(s, p.IsLocal());
}

int IsHost(OrvPlayer& p, lua_State* s)
{
    return PushBool(s, p.IsHost());
}

int GetID(OrvPlayer& p, lua_State* s)
{
    // The uint32_t identifier is exact as a double, since every 32-bit value fits in its 53-bit
    // mantissa. It stays 0 until SetId gives it a value.
    return PushNumber(s, static_cast<double>(p.GetId()));
}

// Milliseconds of the last measured round trip.
int GetPingTime(OrvPlayer& p, lua_State* s)
{
    return PushNumber(s, p.GetPingTime());
}

// The {nullptr, nullptr} pair closes the table.
const ScriptFunction<OrvPlayer> kOrvPlayerTable[] = {
    {"GetName", &GetName}, {"IsLocal", &IsLocal},         {"IsHost", &IsHost},
    {"GetID", &GetID},     {"GetPingTime", &GetPingTime}, {nullptr, nullptr},
};

} // namespace

const ScriptFunction<OrvPlayer>* OrvPlayerScriptTable()
{
    return kOrvPlayerTable;
}

// The name "OrvPlayer" has to match the metatable name that OrvPlayer::PushToScript uses.
void RegisterOrvPlayerScript(lua_State* state)
{
    RegisterScriptClass(state, "OrvPlayer", kOrvPlayerTable);
}

} // namespace Orvane
