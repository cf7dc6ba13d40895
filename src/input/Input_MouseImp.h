/*
 * Declares the mouse used for both hardware and remote input; the mode fixed at construction
 * decides whether Update, SaveState, Reset and SetWindow act, and whether the position, window and
 * visibility queries read the machine or the loaded image.
 */
#pragma once

#include "input/Input_Mouse.h"

#include <array>

namespace Input {
class MouseImp : public Mouse {
public:
    enum Mode {
        kHardware = 0,
        kRemote = 1,
    };

    explicit MouseImp(Mode mode);
    ~MouseImp() override;

    int PushToScript(lua_State* state) override;
    const char* GetClassName() const override { return "MouseImp"; }
    std::size_t GetClassSize() const override { return sizeof(MouseImp); }

    void Update() override;
    void SetPosition(int x, int y) override;
    Math::Vector2D GetPosition() const override;
    void GetPositionXY(int& x, int& y) const override;
    int GetPositionX() const override;
    int GetPositionY() const override;
    bool IsInWindow() const override;
    bool IsMoved() const override { return m_moved; }
    bool IsPressed(int button) const override;
    bool IsTriggered(int button) const override;
    bool IsDown(int button) const override;
    bool IsUp(int button) const override;
    void ShowCursor(bool show) override;
    bool IsCursorVisible() const override;
    void SetWindow(SDL_Window* window) override;
    SDL_Window* GetWindow() const override;
    void Reset() override;
    // There is no counter to clear, since the mouse's settle wait has no update limit.
    void EndSettle() override { m_settling = false; }
    void LoadState(const void* image, int size) override;
    void SaveState(const std::uint8_t*& address, int& size) override;
    bool GetChanges(MouseMotion& motion, std::vector<std::uint8_t>& buttons,
                    std::vector<KeyRecord>& records) const override;
    void SetState(const MouseMotion& motion, const std::vector<std::uint8_t>& buttons,
                  const std::vector<KeyRecord>& records) override;

    Mode GetMode() const { return m_mode; }
    bool IsSettling() const { return m_settling; }

private:
    // The settle test: the mouse's position differs from the one the previous test saw
    // (whichever mouse made it), or a button is held.
    bool IsActive() const;
    const KeyRecord* RecordOf(int button) const;

    // The hardware mouse's SaveState output, and the remote mouse's source for position and flags.
    std::array<std::uint8_t, kStateSize> m_image {};
    std::array<KeyRecord, 3> m_buttons {};
    Mode m_mode;
    // Screen position at the last update that got past settling, at Reset or at SetState; Update's
    // moved flag compares against it.
    int m_previousX = 0;
    int m_previousY = 0;
    // Stays null for a remote mouse, since SetWindow ignores it there.
    SDL_Window* m_window = nullptr;
    bool m_settling = true;
    bool m_moved = false;
    // The cursor in screen coordinates, not client ones; SetState keeps it within 2^20 of the
    // origin on each axis.
    int m_currentX = 0;
    int m_currentY = 0;
    std::vector<std::uint8_t> m_changedButtons;
    std::vector<KeyRecord> m_changedRecords;
};
} // namespace Input
