#pragma once
// The headless runner's input: the keyboard and mouse read this instead of the machine, and
// a script of timed events (or a seeded random player) decides what is held and where the
// pointer is.
//
// Script file, one event a line ('#' starts a comment):
//   F down KEY      F up KEY      F move X Y
// F is the frame the event applies before; KEY one of the names of KeyNames(); X Y the
// pointer in the game's own frame: pixels from the window centre, y up.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "input/Input_Hardware.h"

struct InputEvent {
    enum class Type { kDown, kUp, kMove };
    int64_t frame = 0;
    Type type = Type::kMove;
    std::string key;
    int32_t x = 0;
    int32_t y = 0;
};

// A move's X and Y lie within this many pixels of the centre.
constexpr int32_t kMaxCoordinate = 1 << 20;
// The largest script file read.
constexpr std::size_t kMaxInputScriptBytes = 16u << 20;

// Reads a script; false with a message naming the line when a line is not an event.
bool ParseInputScript(const std::string& text, std::vector<InputEvent>& events, std::string& error);
// Reads a script file: a regular file of at most kMaxInputScriptBytes; false with a message.
bool ReadInputScriptFile(const std::string& path, std::vector<InputEvent>& events, std::string& error);
// The key names a script may use.
const std::vector<std::string>& KeyNames();

class ScriptedInput : public Input::Hardware {
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;

    // Installs itself as the input hardware for its lifetime.
    ScriptedInput();
    ~ScriptedInput() override;
    ScriptedInput(const ScriptedInput&) = delete;
    ScriptedInput& operator=(const ScriptedInput&) = delete;

    void SetEvents(std::vector<InputEvent> events);
    // Seeded random pointer moves, clicks and keys in place of a script.
    void SetRandom(uint32_t seed);
    // Applies every event of this frame (and, when random, this frame's draws).
    void ApplyFrame(int64_t frame);

    // Direct control, for tests that drive the game in-process.
    bool Press(const std::string& key);
    bool Release(const std::string& key);
    void MoveTo(int32_t x, int32_t y);   // game frame: from the centre, y up

    // What the hands hold and where the pointer stands, to be put back as it was.
    struct Held {
        std::array<bool, 256> keys {};
        int cursorX = 0;
        int cursorY = 0;
    };
    Held GetHeld() const { return Held {m_keys, m_cursorX, m_cursorY}; }
    void SetHeld(const Held& held)
    {
        m_keys = held.keys;
        m_cursorX = held.cursorX;
        m_cursorY = held.cursorY;
    }

    void ReadKeys(bool held[256]) override;
    bool IsCapsLockOn() override { return false; }
    bool IsNumLockOn() override { return false; }
    void GetCursorPosition(int& x, int& y) override;
    void SetCursorPosition(int x, int y) override;
    bool GetClientArea(SDL_Window* window, int& x, int& y, int& width, int& height) override;
    void ShowCursor(bool show) override { m_cursorVisible = show; }
    bool IsCursorVisible() override { return m_cursorVisible; }

private:
    void RandomFrame();
    uint32_t NextRandom();

    std::array<bool, 256> m_keys{};
    std::vector<InputEvent> m_events;
    size_t m_next = 0;
    int m_cursorX = kWidth / 2;
    int m_cursorY = kHeight / 2;
    bool m_cursorVisible = true;
    bool m_random = false;
    uint32_t m_randomState = 1;
    Input::Hardware* m_previous = nullptr;
};
