#pragma once

// Key identity. Queries use engine key codes (0 to 195); records are indexed by Windows
// virtual-key numbers (0 to 255), which also travel in saved replays and network messages,
// so they stay the key numbers on this platform too. SDL scancodes are translated into
// them by one table.

namespace Input {
class KeyCodeTable {
public:
    enum {
        kEngineCodeCount = 196,
        kVirtualKeyCount = 256,
    };

    // Virtual keys of note.
    enum VirtualKey {
        kVkLeftButton = 1,
        kVkRightButton = 2,
        kVkMiddleButton = 4,
        kVkExtraButton1 = 5,
        kVkExtraButton2 = 6,
        kVkShift = 16,   // either Shift
        kVkControl = 17, // either Ctrl
        kVkMenu = 18,    // either Alt
        kVkCapital = 20,
        kVkNumLock = 144,
        kVkLeftShift = 160,
        kVkRightShift = 161,
        kVkLeftControl = 162,
        kVkRightControl = 163,
        kVkLeftMenu = 164,
        kVkRightMenu = 165,
    };

    // The virtual key of an engine code; 0 for a code outside 0 to 195.
    static int GetVirtualKey(int engineCode);

    // The virtual key of an SDL scancode; 0 when it has none. With Num Lock off the keypad
    // gives the navigation keys, as the Windows keyboard driver does.
    static int GetVirtualKeyFromScancode(int scancode, bool numLock);
};
} // namespace Input
