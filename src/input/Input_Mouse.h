#pragma once

#include "core/Core_Object.h"
#include "input/Input_KeyRecord.h"
#include "math/Math_Vector2D.h"

#include <cstdint>
#include <vector>

struct SDL_Window;

namespace Input {
// The cursor's movement in one update (screen coordinates), as replays keep it.
struct MouseMotion {
    std::int32_t previousX = 0;
    std::int32_t previousY = 0;
    bool moved = false;
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// The mouse: the cursor in the window's client area counted from the bottom-left corner,
// and the left (0), middle (1) and right (2) buttons. A hardware mouse reads the machine
// once per frame; a remote one is fed from 28-byte state images.
class Mouse : public Core::Object {
public:
    enum Button {
        kLeft = 0,
        kMiddle = 1,
        kRight = 2,
    };
    enum { kStateSize = 28 };

    ~Mouse() override = 0;

    virtual void Update() = 0;
    // Moves the cursor to the client point (x, y), y counted from the bottom.
    virtual void SetPosition(int x, int y) = 0;
    virtual Math::Vector2D GetPosition() const = 0;
    // Client coordinates from the bottom-left corner, clamped to the client area.
    virtual void GetPositionXY(int& x, int& y) const = 0;
    virtual int GetPositionX() const = 0;
    virtual int GetPositionY() const = 0;
    virtual bool IsInWindow() const = 0;
    virtual bool IsMoved() const = 0;
    virtual bool IsPressed(int button) const = 0;
    virtual bool IsTriggered(int button) const = 0;
    virtual bool IsDown(int button) const = 0;
    virtual bool IsUp(int button) const = 0;
    virtual void ShowCursor(bool show) = 0;
    virtual bool IsCursorVisible() const = 0;
    virtual void SetWindow(SDL_Window* window) = 0;
    virtual SDL_Window* GetWindow() const = 0;
    virtual void Reset() = 0;
    // Ends the settle wait Reset starts: input is read from the next update on, moving or not.
    virtual void EndSettle() = 0;
    // Remote mice only, and only a non-null image of exactly 28 bytes.
    virtual void LoadState(const void* image, int size) = 0;
    // Hardware mice: the 28-byte state image; null and 0 for a remote mouse.
    virtual void SaveState(const std::uint8_t*& address, int& size) = 0;
    virtual bool GetChanges(MouseMotion& motion, std::vector<std::uint8_t>& buttons,
                            std::vector<KeyRecord>& records) const = 0;
    virtual void SetState(const MouseMotion& motion, const std::vector<std::uint8_t>& buttons,
                          const std::vector<KeyRecord>& records) = 0;
};

// Creates the hardware mouse and keeps it as the process-wide one.
Core::RefPtr<Mouse> CreateMouse();
// Creates a mouse fed from state images (not kept).
Core::RefPtr<Mouse> CreateRemoteMouse();
// The process-wide hardware mouse.
Mouse* GetMouse();
// Makes a mouse the process-wide one (a process with several windows, each while it runs).
void SetMouse(Mouse* mouse);
} // namespace Input
