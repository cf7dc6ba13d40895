// Script face of Orvane::OrvBroadcast: the table "OrvBroadcast". A script gets its own copy
// of an announced session, freed with the userdata, so nothing it keeps refers to the
// layer's list.
#include <new>

#include "framework/Internal_PlainScriptClass.h"
#include "framework/Internal_ScriptArguments.h"
#include "framework/net/Orvane_OrvBroadcast.h"
#include "framework/Orvane_ScriptTables.h"

namespace Orvane {
namespace {

using namespace ScriptArguments;

// The metatable name used by At's type check, PushToScript and RegisterOrvBroadcastScript. All
// three must agree for pushed copies to be recognised.
const char* const kOrvBroadcastClassName = "OrvBroadcast";

int GetNetworkID(OrvBroadcast& b, lua_State* s)
{
    return PushString(s, b.GetNetworkId());
}

int GetHostName(OrvBroadcast& b, lua_State* s)
{
    return PushString(s, b.GetName());
}

int GetSessionMaxPlayers(OrvBroadcast& b, lua_State* s)
{
    return PushNumber(s, b.GetMaxPlayers());
}

int GetSessionPlayersNumber(OrvBroadcast& b, lua_State* s)
{
    return PushNumber(s, b.GetPlayerCount());
}

int IsPasswordProtected(OrvBroadcast& b, lua_State* s)
{
    return PushBool(s, b.IsPasswordProtected());
}

// The null pair ends the table. Each function gets the session already taken off the stack, so its
// own arguments start at index 1.
const ScriptFunction<OrvBroadcast> kOrvBroadcastTable[] = {
    {"GetNetworkID", &GetNetworkID},
    {"GetHostName", &GetHostName},
    {"GetSessionMaxPlayers", &GetSessionMaxPlayers},
    {"GetSessionPlayersNumber", &GetSessionPlayersNumber},
    {"IsPasswordProtected", &IsPasswordProtected},
    {nullptr, nullptr},
};

// The OrvBroadcast stored in the userdata at `index`, found by PlainScriptClass::Block from the
// class name and the block size.
OrvBroadcast* At(lua_State* s, int index)
{
    return static_cast<OrvBroadcast*>(PlainScriptClass::Block(s, index, kOrvBroadcastClassName, sizeof(OrvBroadcast)));
}

int InvokeOrvBroadcast(lua_State* s)
{
    ScriptBinding::ChargeMethodCall();
    // The table entry being called is this closure's first upvalue.
    const auto* entry = static_cast<const ScriptFunction<OrvBroadcast>*>(lua_touserdata(s, lua_upvalueindex(1)));
    if (lua_type(s, 1) != LUA_TUSERDATA)
        return luaL_error(s, "method called without its object (use obj:Method())");
    OrvBroadcast* session = At(s, 1);
    if (session == nullptr)
        return 0;
    // Dropping the object shifts the remaining arguments down, so entry functions read them from
    // index 1.
    lua_remove(s, 1);
    return entry->function(*session, s);
}

int CollectOrvBroadcast(lua_State* s)
{
    // Only the placement-constructed copy is destroyed here; Lua frees the userdata's memory
    // itself.
    if (OrvBroadcast* session = At(s, 1))
        session->~OrvBroadcast();
    return 0;
}

} // namespace

int OrvBroadcast::PushToScript(lua_State* state) const
{
    // Without room on the stack nothing is pushed and 0 values are returned.
    if (!lua_checkstack(state, 4))
        return 0;
    // The metatable first, so that the copy is never without its collector.
    PlainScriptClass::PushMetatable(state, kOrvBroadcastClassName, kOrvBroadcastTable, &InvokeOrvBroadcast,
                                    &CollectOrvBroadcast);
    void* block = lua_newuserdata(state, sizeof(OrvBroadcast));
    new (block) OrvBroadcast(*this);
    // Stack was metatable, userdata. Inserting moves the userdata below the metatable, so setting
    // it at -2 attaches the metatable, pops it, and leaves the userdata as the one returned value.
    lua_insert(state, -2);
    lua_setmetatable(state, -2);
    return 1;
}

const OrvBroadcast* ScriptSessionArgument(lua_State* state, int index)
{
    return At(state, index);
}

const ScriptFunction<OrvBroadcast>* OrvBroadcastScriptTable()
{
    return kOrvBroadcastTable;
}

void RegisterOrvBroadcastScript(lua_State* state)
{
    lua_checkstack(state, 6);
    // Creates the metatable before any session is pushed, then pops it, leaving the stack as it
    // was.
    PlainScriptClass::PushMetatable(state, kOrvBroadcastClassName, kOrvBroadcastTable, &InvokeOrvBroadcast,
                                    &CollectOrvBroadcast);
    lua_pop(state, 1);
}

} // namespace Orvane
