/*
 * Gives a session player its input devices. The local host player uses the game's own keyboard and
 * mouse, or null while there is no game. Every other player uses the networked pair that
 * CreateNetworkDevices stores, which is null until that call.
 */
#include "framework/net/Orvane_OrvPlayer.h"

#include "engine/app/Engine_RenderingApplication.h"
#include "framework/Orvane_Game.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"

namespace Orvane {

OrvPlayer::OrvPlayer(const Core::String& name, bool isLocal, bool isHost, const Network::NetAddress& address)
    : m_name(name), m_isLocal(isLocal), m_isHost(isHost), m_address(address)
{
}

OrvPlayer::~OrvPlayer() = default;

int OrvPlayer::PushToScript(lua_State* state)
{
    return Core::Base::PushUserdata(state, this, "OrvPlayer");
}

Input::Keyboard* OrvPlayer::GetKeyboard() const
{
    if (m_isLocal && m_isHost) {
        Game* game = GetGame();
        return game != nullptr ? game->GetKeyboard().Get() : nullptr;
    }
    return m_keyboard.Get();
}

Input::Mouse* OrvPlayer::GetMouse() const
{
    if (m_isLocal && m_isHost) {
        Game* game = GetGame();
        return game != nullptr ? game->GetMouse().Get() : nullptr;
    }
    return m_mouse.Get();
}

// Each call makes a new keyboard and mouse and replaces any pair stored before.
void OrvPlayer::CreateNetworkDevices()
{
    m_keyboard = Input::CreateRemoteKeyboard();
    m_mouse = Input::CreateRemoteMouse();
}

} // namespace Orvane
