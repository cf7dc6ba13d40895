// The game object's network owner and the input devices it answers to.
#include "framework/Orvane_Game.h"
#include "framework/Orvane_GameObject.h"
#include "framework/net/Orvane_NetObjectID.h"
#include "framework/net/Orvane_OrvNet.h"
#include "framework/net/Orvane_OrvPlayer.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"

namespace Orvane {

namespace {

// The network layer whose session runs (the game's, in a game); null without a session.
OrvNet* NetworkOfGame()
{
    return OrvNet::GetCurrentNetwork();
}

// The player who owns the object, on a host in a network game; null everywhere else.
OrvPlayer* OwnerOnHost(const NetObjectID* identity)
{
    OrvNet* network = NetworkOfGame();
    if (identity == nullptr || network == nullptr || !network->IsNetworkGame() || !network->IsServer() ||
        identity->GetOwner() == 0)
        return nullptr;
    return network->FindPlayerById(static_cast<uint32_t>(identity->GetOwner()));
}

} // namespace

bool GameObject::ChangeNetworkOwner(OrvPlayer* player)
{
    const NetObjectID* identity = GetNetworkIdentity();
    if (identity == nullptr)
        return false;
    if (player == nullptr) {
        OrvNet* network = NetworkOfGame();
        player = network ? network->GetLocalPlayer() : nullptr;
    }
    if (player == nullptr)
        return false;
    Core::RefPtr<NetObjectID> changed(new ("Orvane_GameObjectNetwork", __LINE__)
                                          NetObjectID(static_cast<int32_t>(player->GetId()), identity->GetNumber()));
    SetNetworkIdentity(changed.Get());
    return true;
}

Input::Keyboard* GameObject::GetNetworkKeyboard() const
{
    if (OrvPlayer* owner = OwnerOnHost(GetNetworkIdentity()))
        return owner->GetKeyboard();
    Game* game = GetGame();
    return game ? game->GetKeyboard().Get() : nullptr;
}

Input::Mouse* GameObject::GetNetworkMouse() const
{
    if (OrvPlayer* owner = OwnerOnHost(GetNetworkIdentity()))
        return owner->GetMouse();
    Game* game = GetGame();
    return game ? game->GetMouse().Get() : nullptr;
}

} // namespace Orvane
