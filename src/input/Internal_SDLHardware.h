// Input::SDLHardware: the Input::Hardware that reads the machine through SDL.
#pragma once

#include "input/Input_Hardware.h"

namespace Input {
// Keyboard and mouse state from SDL. The keyboard state is the one SDL keeps from the
// events PAL::PumpMessages takes. The cursor is the one the window's motion events give
// while it is over the window (or dragged from it), else the one asked of the X server;
// the buttons are asked of the X server, so they are right outside the window too.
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

private:
    // The global pointer as last read, and the cursor last given.
    int m_globalX = 0, m_globalY = 0;
    int m_lastX = 0, m_lastY = 0;
    // Where our own last warp put the pointer, until the window's events have caught up with
    // it: the window learns of a warp only from the motion event it makes, which a busy
    // machine delivers frames later.
    bool m_warpPending = false;
    int m_warpX = 0, m_warpY = 0;
    int m_warpReadsLeft = 0;
};
} // namespace Input
