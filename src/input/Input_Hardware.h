#pragma once

struct SDL_Window;

namespace Input {
// What the keyboard and mouse read from the machine each frame. The SDL implementation is
// the default; tests install their own to feed frame sequences.
class Hardware {
public:
    virtual ~Hardware() = default;

    // held[k] for every virtual key k (KeyCodeTable), mouse buttons included as on
    // Windows (1 left, 2 right, 4 middle, 5 and 6 the side buttons); 16, 17 and 18 are
    // held when either Shift, Ctrl or Alt is.
    virtual void ReadKeys(bool held[256]) = 0;
    virtual bool IsCapsLockOn() = 0;
    virtual bool IsNumLockOn() = 0;

    // The cursor in screen coordinates.
    virtual void GetCursorPosition(int& x, int& y) = 0;
    virtual void SetCursorPosition(int x, int y) = 0;
    // The window's client area in screen coordinates; false without a window.
    virtual bool GetClientArea(SDL_Window* window, int& x, int& y, int& width, int& height) = 0;

    virtual void ShowCursor(bool show) = 0;
    virtual bool IsCursorVisible() = 0;

    // The hardware the devices read (the SDL one unless replaced).
    static Hardware& Get();
    // Replaces it; null restores the SDL one. Returns the previous replacement (or null).
    static Hardware* Set(Hardware* hardware);
};
} // namespace Input
