// Script face of Orvane::OrvNet: the table "OrvNet" and the layer's push to scripts.
//
// The layer is no engine object and has no reference count, so its userdata holds only the
// address, and a method looks the address up among the layers that live before it uses
// it: the running session's layer and the game's. A script that keeps the userdata past
// the layer's end (or past a session's end, for a layer that is no game's) holds a
// userdata whose methods answer nothing.
#include "framework/net/Internal_NetScriptArguments.h"
#include "framework/Internal_PlainScriptClass.h"
#include "framework/Internal_ScriptArguments.h"
#include "framework/Orvane_Game.h"
#include "framework/Orvane_GameObject.h"
#include "framework/net/Orvane_OrvGroup.h"
#include "framework/net/Orvane_OrvNet.h"
#include "framework/net/Orvane_OrvPlayer.h"
#include "framework/Orvane_ScriptTables.h"

namespace Orvane {
namespace {

using namespace ScriptArguments;

const char* const kOrvNetClassName = "OrvNet";

struct NetBlock {
    OrvNet* net;
};

OrvNet* LiveNetwork(OrvNet* net)
{
    if (net == nullptr)
        return nullptr;
    if (net == OrvNet::GetCurrentNetwork())
        return net;
    Game* game = GetGame();
    return game != nullptr && game->GetNetworkEngine() == net ? net : nullptr;
}

int AddBaseNetObject(OrvNet& net, lua_State* s)
{
    if (!Has(s, 2))
        return 0;
    GameObject* object = ScriptBinding::ObjectArgument<GameObject>(s, 1);
    if (object == nullptr)
        return 0;
    return PushBool(s, net.AddBaseNetObject(object, String(s, 2)));
}

int RemoveNetObjectsControlledBy(OrvNet& net, lua_State* s)
{
    if (OrvPlayer* player = Has(s, 1) ? ScriptBinding::ObjectArgument<OrvPlayer>(s, 1) : nullptr)
        net.RemoveNetObjectsControlledBy(player);
    return 0;
}

template <bool (OrvNet::*Operation)(OrvGroup*)> int OnGroup(OrvNet& net, lua_State* s)
{
    OrvGroup* group = Has(s, 1) ? ScriptBinding::ObjectArgument<OrvGroup>(s, 1) : nullptr;
    if (group == nullptr)
        return 0;
    return PushBool(s, (net.*Operation)(group));
}

// (reliable, text [, echo]) to everyone; (reliable, text, group, echo) to a group.
int SendTextMessage(OrvNet& net, lua_State* s)
{
    if (!Has(s, 2))
        return 0;
    const bool reliable = Bool(s, 1);
    const Core::String text = String(s, 2);
    if (!Has(s, 4))
        return PushBool(s, net.SendTextMessage(text, reliable, Has(s, 3) && Bool(s, 3)));
    return PushBool(
        s, net.SendTextMessageToGroup(text, ScriptBinding::ObjectArgument<OrvGroup>(s, 3), reliable, Bool(s, 4)));
}

// (reliable, text, player [, echo])
int SendTextMessageToPlayer(OrvNet& net, lua_State* s)
{
    if (!Has(s, 3))
        return 0;
    return PushBool(s,
                    net.SendTextMessageToPlayer(String(s, 2), ScriptBinding::ObjectArgument<OrvPlayer>(s, 3),
                                                Bool(s, 1), Has(s, 4) && Bool(s, 4)));
}

// Data messages have no script form: these entries do nothing.
int NoValue(OrvNet&, lua_State*)
{
    return 0;
}

int QueryPlayer(OrvNet& net, lua_State* s)
{
    if (!Has(s, 1))
        return 0;
    if (NetArguments::IsIdentifier(s, 1)) {
        uint32_t id = 0;
        return PushObject(s, NetArguments::PlayerId(s, 1, id) ? net.FindPlayerById(id) : nullptr);
    }
    return PushObject(s, net.FindPlayerByName(String(s, 1)));
}

// (identifier or name [, owner]): groups of that owner (the local player when absent) and
// groups without owner.
int QueryGroup(OrvNet& net, lua_State* s)
{
    if (!Has(s, 1))
        return 0;
    const OrvPlayer* owner = nullptr;
    if (Has(s, 2) && !lua_isnil(s, 2)) {
        owner = ScriptBinding::ObjectArgument<OrvPlayer>(s, 2);
        if (owner == nullptr)
            return 0;
    }
    if (NetArguments::IsIdentifier(s, 1)) {
        int32_t id = 0;
        return PushObject(s, NetArguments::GroupId(s, 1, id) ? net.FindGroupById(id, owner) : nullptr);
    }
    return PushObject(s, net.FindGroupByName(String(s, 1), owner));
}

// The players under 1, 2, ...; nil when there are none.
int GetSessionPlayers(OrvNet& net, lua_State* s)
{
    const std::vector<Core::RefPtr<OrvPlayer>> players = net.GetSessionPlayers();
    if (players.empty() || !lua_checkstack(s, 4)) {
        lua_pushnil(s);
        return 1;
    }
    lua_createtable(s, static_cast<int>(players.size()), 0);
    int key = 0;
    for (const Core::RefPtr<OrvPlayer>& player : players) {
        PushObject(s, player.Get());
        lua_rawseti(s, -2, ++key);
    }
    return 1;
}

int GetSessionPlayersNumber(OrvNet& net, lua_State* s)
{
    const OrvGroup* all = net.GetAllPlayers();
    return PushNumber(s, all != nullptr ? static_cast<double>(all->GetSize()) : 0.0);
}

int GetLocalPlayer(OrvNet& net, lua_State* s)
{
    return PushObject(s, net.GetLocalPlayer());
}

int GetBroadcastTimeOut(OrvNet& net, lua_State* s)
{
    return PushNumber(s, net.GetBroadcastTimeOut());
}

const ScriptFunction<OrvNet> kOrvNetTable[] = {
    {"AddBaseNetObject", &AddBaseNetObject},
    {"RemoveNetObjectsControlledBy", &RemoveNetObjectsControlledBy},
    {"CreateGroup", &OnGroup<&OrvNet::CreateGroup>},
    {"DestroyGroup", &OnGroup<&OrvNet::DestroyGroup>},
    {"SendTextMessage", &SendTextMessage},
    {"SendTextMessageToPlayer", &SendTextMessageToPlayer},
    {"SendDataMessage", &NoValue},
    {"SendDataMessageToPlayer", &NoValue},
    {"QueryPlayer", &QueryPlayer},
    {"QueryGroup", &QueryGroup},
    {"GetSessionPlayers", &GetSessionPlayers},
    {"GetSessionPlayersNumber", &GetSessionPlayersNumber},
    {"GetLocalPlayer", &GetLocalPlayer},
    {"GetBroadcastTimeOut", &GetBroadcastTimeOut},
    {nullptr, nullptr},
};

// Runs one entry on the receiver at position 1 (taken off the stack); nothing for a layer
// that is gone or a userdata of anything else.
int InvokeOrvNet(lua_State* s)
{
    ScriptBinding::ChargeMethodCall();
    const auto* entry = static_cast<const ScriptFunction<OrvNet>*>(lua_touserdata(s, lua_upvalueindex(1)));
    if (lua_type(s, 1) != LUA_TUSERDATA)
        return luaL_error(s, "method called without its object (use obj:Method())");
    auto* block = static_cast<NetBlock*>(PlainScriptClass::Block(s, 1, kOrvNetClassName, sizeof(NetBlock)));
    OrvNet* net = block != nullptr ? LiveNetwork(block->net) : nullptr;
    if (net == nullptr)
        return 0;
    lua_remove(s, 1);
    return entry->function(*net, s);
}

} // namespace

int OrvNet::PushToScript(lua_State* state)
{
    if (!lua_checkstack(state, 4))
        return 0;
    auto* block = static_cast<NetBlock*>(lua_newuserdata(state, sizeof(NetBlock)));
    block->net = this;
    PlainScriptClass::PushMetatable(state, kOrvNetClassName, kOrvNetTable, &InvokeOrvNet, nullptr);
    lua_setmetatable(state, -2);
    return 1;
}

const ScriptFunction<OrvNet>* OrvNetScriptTable()
{
    return kOrvNetTable;
}

void RegisterOrvNetScript(lua_State* state)
{
    lua_checkstack(state, 6);
    PlainScriptClass::PushMetatable(state, kOrvNetClassName, kOrvNetTable, &InvokeOrvNet, nullptr);
    lua_pop(state, 1);
}

} // namespace Orvane
