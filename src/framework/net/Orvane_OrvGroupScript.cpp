// Script face of Orvane::OrvGroup: the table "OrvGroup".
#include "framework/net/Internal_NetScriptArguments.h"
#include "framework/Internal_ScriptArguments.h"
#include "framework/net/Orvane_OrvGroup.h"
#include "framework/net/Orvane_OrvPlayer.h"
#include "framework/Orvane_ScriptTables.h"

namespace Orvane {
namespace {

using namespace ScriptArguments;

int GetName(OrvGroup& g, lua_State* s)
{
    return PushString(s, g.GetName());
}

int GetID(OrvGroup& g, lua_State* s)
{
    return PushNumber(s, g.GetId());
}

// nil for All_Players and groups made without owner.
int GetOwner(OrvGroup& g, lua_State* s)
{
    return PushObject(s, g.GetOwner());
}

int GetSize(OrvGroup& g, lua_State* s)
{
    // The size_t member count is converted to a double for Lua.
    return PushNumber(s, static_cast<double>(g.GetSize()));
}

// player: a live player, else nothing happens.
int AddPlayer(OrvGroup& g, lua_State* s)
{
    // With no first argument the function returns no values, so the script sees nil rather than
    // false.
    if (!Has(s, 1))
        return 0;
    // A null result also ends the call with no return values.
    OrvPlayer* player = ScriptBinding::ObjectArgument<OrvPlayer>(s, 1);
    if (player == nullptr)
        return 0;
    // True only when no member already had this player's identifier.
    return PushBool(s, g.AddPlayer(player));
}

// identifier (a number or a numeric string) or name.
int RemovePlayer(OrvGroup& g, lua_State* s)
{
    if (!Has(s, 1))
        return 0;
    // A string made only of digits is read as an identifier, not as a name.
    if (NetArguments::IsIdentifier(s, 1)) {
        uint32_t id = 0;
        // An identifier that PlayerId cannot convert gives false and leaves the group untouched.
        return PushBool(s, NetArguments::PlayerId(s, 1, id) && g.RemovePlayer(id));
    }
    return PushBool(s, g.RemovePlayer(String(s, 1)));
}

int QueryPlayer(OrvGroup& g, lua_State* s)
{
    if (!Has(s, 1))
        return 0;
    if (NetArguments::IsIdentifier(s, 1)) {
        uint32_t id = 0;
        // An unconvertible identifier pushes a null object, just as a failed look-up does.
        return PushObject(s, NetArguments::PlayerId(s, 1, id) ? g.FindPlayerById(id) : nullptr);
    }
    return PushObject(s, g.FindPlayerByName(String(s, 1)));
}

// The {nullptr, nullptr} entry marks the end of the table.
const ScriptFunction<OrvGroup> kOrvGroupTable[] = {
    {"GetName", &GetName},           {"GetID", &GetID},
    {"GetOwner", &GetOwner},         {"AddPlayer", &AddPlayer},
    {"RemovePlayer", &RemovePlayer}, {"QueryPlayer", &QueryPlayer},
    {"GetSize", &GetSize},           {nullptr, nullptr},
};

} // namespace

// Returns the same table that RegisterOrvGroupScript registers.
const ScriptFunction<OrvGroup>* OrvGroupScriptTable()
{
    return kOrvGroupTable;
}

void RegisterOrvGroupScript(lua_State* state)
{
    // Registers under "OrvGroup", the metatable name that OrvGroup::PushToScript gives its
    // userdata.
    RegisterScriptClass(state, "OrvGroup", kOrvGroupTable);
}

} // namespace Orvane
