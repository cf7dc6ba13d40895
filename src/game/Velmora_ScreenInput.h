#pragma once
#include <cstdint>
#include <initializer_list>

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
inline void UpdateBeeCursor()
{
    MoveBeeCursor(true);
}

// Full screen <-> window on the running game.
void ToggleWindowMode();

namespace Orvane {
class Sprite;
}

// The window-mode entry of the options screen and the pause menu: its label names the mode it
// would switch to; a click switches. Nothing without the entry.
void UpdateWindowModeEntry(Orvane::Sprite* entry, const char* name);

// The controls page of the options screen and the pause menu, with its back button: shown;
// a click on the back button, or Enter while the keyboard is in charge, closes it (false);
// an arrow key puts the keyboard in charge and lights the back button.
bool UpdateControlsPage(Orvane::Sprite* page, Orvane::Sprite* back, const char* backName, int32_t& mode);

// Shows or hides each sprite of the list that exists.
void ShowSprites(std::initializer_list<Orvane::Sprite*> sprites, bool visible);
// True when every sprite of the list exists.
bool AllFound(std::initializer_list<const Orvane::Sprite*> sprites);

// True when the key went down in this frame (false without a game or keyboard).
bool IsKeyTriggered(int code);
