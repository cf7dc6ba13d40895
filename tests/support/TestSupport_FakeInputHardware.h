#pragma once
// Input hardware fed by the test instead of the machine: the keyboard and mouse read it
// through their state seam. Installed for its lifetime. (Link velmora_input.)
#include "input/Input_Hardware.h"

#include <array>
#include <cstddef>

namespace TestSupport
{

class FakeInputHardware : public Input::Hardware
{
public:
    FakeInputHardware() { m_previous = Input::Hardware::Set(this); }
    ~FakeInputHardware() override { Input::Hardware::Set(m_previous); }

    void ReadKeys(bool held[256]) override
    {
        for (int i = 0; i < 256; ++i)
            held[i] = keys[static_cast<size_t>(i)];
    }
    bool IsCapsLockOn() override { return capsLock; }
    bool IsNumLockOn() override { return numLock; }
    void GetCursorPosition(int& x, int& y) override
    {
        x = cursorX;
        y = cursorY;
    }
    void SetCursorPosition(int x, int y) override
    {
        cursorX = x;
        cursorY = y;
    }
    bool GetClientArea(SDL_Window* window, int& x, int& y, int& width, int& height) override
    {
        if (window == nullptr)
            return false;
        x = clientX;
        y = clientY;
        width = clientWidth;
        height = clientHeight;
        return true;
    }
    void ShowCursor(bool show) override { cursorVisible = show; }
    bool IsCursorVisible() override { return cursorVisible; }

    std::array<bool, 256> keys{};
    bool capsLock = false;
    bool numLock = false;
    int cursorX = 0;
    int cursorY = 0;
    int clientX = 100;
    int clientY = 50;
    int clientWidth = 640;
    int clientHeight = 480;
    bool cursorVisible = true;

private:
    Input::Hardware* m_previous = nullptr;
};

// A window handle for the mouse; the fake never dereferences it.
inline SDL_Window* FakeWindow()
{
    static char dummy;
    return reinterpret_cast<SDL_Window*>(&dummy);
}

} // namespace TestSupport
