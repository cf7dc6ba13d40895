#pragma once
// What the screens share: the keys they answer to (engine key codes), the bee that stands
// for the pointer, and the window-mode switch.
namespace GameKeys {
constexpr int kEnter = 9;
constexpr int kEscape = 22;
constexpr int kSpace = 27;
constexpr int kLeft = 32;
constexpr int kUp = 33;
constexpr int kRight = 34;
constexpr int kDown = 35;
constexpr int kLeftShift = 131;
constexpr int kLeftControl = 133;
} // namespace GameKeys

// When the pointer moved since the last recorded position: the "beecursor" sprite (when it
// exists) jumps to the pointer and faces the movement; then the position is recorded.
// `makeVisible` also shows the bee (the options screen and the pause menu hide it at times).
void MoveBeeCursor(bool makeVisible);
inline void UpdateBeeCursor() { MoveBeeCursor(true); }

// Full screen <-> window on the running game.
void ToggleWindowMode();

// True when the key went down in this frame (false without a game or keyboard).
bool IsKeyTriggered(int code);
