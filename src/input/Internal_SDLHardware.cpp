#include "input/Internal_SDLHardware.h"

#include "input/Input_KeyCodeTable.h"

#include <SDL.h>

namespace Input {
namespace {
Hardware* g_replacement = nullptr;
}

Hardware& Hardware::Get()
{
    static SDLHardware sdl;
    return g_replacement != nullptr ? *g_replacement : sdl;
}

Hardware* Hardware::Set(Hardware* hardware)
{
    Hardware* previous = g_replacement;
    g_replacement = hardware;
    return previous;
}

void SDLHardware::ReadKeys(bool held[256])
{
    for (int i = 0; i < 256; ++i)
        held[i] = false;
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    const bool numLock = IsNumLockOn();
    for (int scancode = 0; state != nullptr && scancode < count; ++scancode)
        if (state[scancode] != 0) {
            const int key = KeyCodeTable::GetVirtualKeyFromScancode(scancode, numLock);
            if (key > 0 && key < 256)
                held[key] = true;
        }
    held[KeyCodeTable::kVkShift] = held[KeyCodeTable::kVkLeftShift] || held[KeyCodeTable::kVkRightShift];
    held[KeyCodeTable::kVkControl] = held[KeyCodeTable::kVkLeftControl] || held[KeyCodeTable::kVkRightControl];
    held[KeyCodeTable::kVkMenu] = held[KeyCodeTable::kVkLeftMenu] || held[KeyCodeTable::kVkRightMenu];

    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    int x = 0, y = 0;
    const Uint32 buttons = SDL_GetGlobalMouseState(&x, &y);
    held[KeyCodeTable::kVkLeftButton] = (buttons & SDL_BUTTON_LMASK) != 0;
    held[KeyCodeTable::kVkRightButton] = (buttons & SDL_BUTTON_RMASK) != 0;
    held[KeyCodeTable::kVkMiddleButton] = (buttons & SDL_BUTTON_MMASK) != 0;
    held[KeyCodeTable::kVkExtraButton1] = (buttons & SDL_BUTTON_X1MASK) != 0;
    held[KeyCodeTable::kVkExtraButton2] = (buttons & SDL_BUTTON_X2MASK) != 0;
}

bool SDLHardware::IsCapsLockOn()
{
    return (SDL_GetModState() & KMOD_CAPS) != 0;
}

bool SDLHardware::IsNumLockOn()
{
    return (SDL_GetModState() & KMOD_NUM) != 0;
}

namespace {
// How many reads a warp's place is held for at most while its motion event is on its way:
// about two seconds of frames, far more than a loaded machine takes to deliver it.
constexpr int kWarpReads = 120;
} // namespace

void SDLHardware::GetCursorPosition(int& x, int& y)
{
    x = 0;
    y = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    int globalX = 0, globalY = 0;
    SDL_GetGlobalMouseState(&globalX, &globalY);
    // SDL refreshes its global pointer only on raw device input. Motion made through the X
    // test extension (remote desktops, input tools) has none, so over our window the window's
    // own motion events are the truth; they also follow a drag held beyond the window's edge.
    if (SDL_Window* window = SDL_GetMouseFocus()) {
        int left = 0, top = 0;
        SDL_GetWindowPosition(window, &left, &top);
        SDL_GetMouseState(&x, &y);
        x += left;
        y += top;
    } else if (globalX != m_globalX || globalY != m_globalY) {
        // Out of the window the global pointer is all there is; it is only taken once it has
        // changed, so a stale one cannot pull the cursor back to where the window last saw it
        // before it left (its leave event gave the place it crossed the edge).
        x = globalX;
        y = globalY;
    } else {
        x = m_lastX;
        y = m_lastY;
    }
    if (m_warpPending) {
        // The warp's own motion event ends the wait; a pointer that never reports it (the
        // warp landed where it already was, or outside the window) is given a few reads.
        if ((x == m_warpX && y == m_warpY) || --m_warpReadsLeft <= 0) {
            m_warpPending = false;
        } else {
            x = m_warpX;
            y = m_warpY;
        }
    }
    m_globalX = globalX;
    m_globalY = globalY;
    m_lastX = x;
    m_lastY = y;
}

void SDLHardware::SetCursorPosition(int x, int y)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    SDL_WarpMouseGlobal(x, y);
    m_warpPending = true;
    m_warpX = x;
    m_warpY = y;
    m_warpReadsLeft = kWarpReads;
}

bool SDLHardware::GetClientArea(SDL_Window* window, int& x, int& y, int& width, int& height)
{
    x = y = width = height = 0;
    if (window == nullptr)
        return false;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &width, &height);
    return true;
}

void SDLHardware::ShowCursor(bool show)
{
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

bool SDLHardware::IsCursorVisible()
{
    return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
}
} // namespace Input
