// libFuzzer target over the remote input states: arbitrary bytes loaded into a remote
// keyboard and a remote mouse, then every query asked. The byte count given is the real
// one, as the network layer passes it.
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Core::RefPtr<Input::Keyboard> keyboard = Input::CreateRemoteKeyboard();
    static Core::RefPtr<Input::Mouse> mouse = Input::CreateRemoteMouse();
    const int count = size > 1 << 20 ? 1 << 20 : static_cast<int>(size);
    keyboard->LoadState(data, count);
    mouse->LoadState(data, count);
    int sink = 0;
    for (int code = 0; code < 196; ++code)
        sink += keyboard->IsPressed(code) + keyboard->IsTriggered(code) + keyboard->IsDown(code) +
                keyboard->IsUp(code) + keyboard->GetKeyAsChar(code);
    for (int button = -1; button < 4; ++button)
        sink += mouse->IsPressed(button) + mouse->IsDown(button) + mouse->IsUp(button);
    int x = 0, y = 0;
    mouse->GetPositionXY(x, y);
    return sink == -1 ? 1 : 0;
}
