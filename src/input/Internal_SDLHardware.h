// Input::SDLHardware: the Input::Hardware that reads the machine through SDL.
#pragma once

#include "input/Input_Hardware.h"

namespace Input {
// Keyboard and mouse state from SDL. The keyboard state is the one SDL keeps from the
// events PAL::PumpMessages takes; the cursor and buttons are asked of the X server, so
// they are right even when the cursor is outside the window.
class SDLHardware : public Hardware {
public:
    void ReadKeys(bool held[256]) override;
    bool IsCapsLockOn() override;
    bool IsNumLockOn() override;
    void GetCursorPosition(int& x, int& y) override;
    void SetCursorPosition(int x, int y) override;
    bool GetClientArea(SDL_Window* window, int& x, int& y, int& width, int& height) override;
    void ShowCursor(bool show) override;
    bool IsCursorVisible() override;
};
} // namespace Input
