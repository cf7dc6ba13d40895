/*
 * Maps two kinds of key number to Windows-style virtual keys through lookup tables built once at
 * static initialisation. Engine codes go through kEngineTable, which is filled from consecutive
 * ranges, and SDL scancodes go through kScancodeTable. Entries with no mapping stay 0, and both
 * lookups return 0 for input out of range. Scancode lookup also depends on Num Lock, which
 * reroutes the keypad keys.
 */
#include "input/Input_KeyCodeTable.h"

#include <SDL_scancode.h>

#include <array>
#include <cstdint>

namespace Input {
namespace {
// A run of engine codes: either the codes from firstCode to lastCode get consecutive keys starting
// at firstKey, or, when keys is set, each code takes its entry from keys, which must hold lastCode
// - firstCode + 1 values.
struct Range {
    int firstCode;
    int lastCode;
    int firstKey; // consecutive virtual keys from here, unless keys is given
    const std::uint8_t* keys;
};

const std::uint8_t kImeKeys[] = {21, 21, 21, 23, 24, 25, 25};
const std::uint8_t kOemKeys[] = {146, 146, 147, 148, 149, 150};
const std::uint8_t kSpecialKeys[] = {91, 92, 93, 95};
const std::uint8_t kEditKeys[] = {8, 9, 12, 13, 16, 17, 18, 19, 20};

// Engine code -> virtual key, as ranges of the 196-entry table.
const Range kEngineRanges[] = {
    {0, 5, 1, nullptr},        // mouse buttons and cancel
    {6, 14, 0, kEditKeys},     // back, tab, clear, return, shift, control, menu, pause, capital
    {15, 21, 0, kImeKeys},     // input-method keys
    {22, 22, 27, nullptr},     // escape
    {23, 26, 28, nullptr},     // input-method keys
    {27, 42, 32, nullptr},     // space, paging, arrows, select ... help
    {43, 52, 48, nullptr},     // digits
    {53, 78, 65, nullptr},     // letters
    {79, 82, 0, kSpecialKeys}, // windows keys, apps, sleep
    {83, 98, 96, nullptr},     // keypad
    {99, 122, 112, nullptr},   // F1 to F24
    {123, 124, 144, nullptr},  // num lock, scroll lock
    {125, 130, 0, kOemKeys},   {131, 136, 160, nullptr}, // left and right shift, control, alt
    {137, 154, 166, nullptr},                            // browser, volume, media, launch
    {155, 161, 186, nullptr},                            // ; = , - . / `
    {162, 166, 219, nullptr},                            // [ \ ] ' and the eighth punctuation key
    {167, 173, 225, nullptr},  {174, 195, 233, nullptr},
};

// The ranges cover codes 0 to 195 one after another with no gaps, so every entry is written
// exactly once. Example: code 45 falls in {43, 52, 48}, so it gets 48 + (45 - 43) = 50; code 8
// falls in {6, 14, kEditKeys} and takes kEditKeys[2].
std::array<std::uint8_t, KeyCodeTable::kEngineCodeCount> BuildEngineTable()
{
    std::array<std::uint8_t, KeyCodeTable::kEngineCodeCount> table {};
    for (const Range& r : kEngineRanges)
        for (int code = r.firstCode; code <= r.lastCode; ++code)
            table[static_cast<size_t>(code)] = static_cast<std::uint8_t>(
                r.keys != nullptr ? r.keys[code - r.firstCode] : r.firstKey + (code - r.firstCode));
    return table;
}

const std::array<std::uint8_t, KeyCodeTable::kEngineCodeCount> kEngineTable = BuildEngineTable();

struct ScancodeKey {
    int scancode;
    std::uint8_t key;
};

// Keys whose virtual key does not follow from a range below. Punctuation keys are named
// by their position on a US layout, as Windows does.
const ScancodeKey kScancodeKeys[] = {
    {SDL_SCANCODE_RETURN, 13},       {SDL_SCANCODE_ESCAPE, 27},        {SDL_SCANCODE_BACKSPACE, 8},
    {SDL_SCANCODE_TAB, 9},           {SDL_SCANCODE_SPACE, 32},         {SDL_SCANCODE_MINUS, 189},
    {SDL_SCANCODE_EQUALS, 187},      {SDL_SCANCODE_LEFTBRACKET, 219},  {SDL_SCANCODE_RIGHTBRACKET, 221},
    {SDL_SCANCODE_BACKSLASH, 220},   {SDL_SCANCODE_NONUSHASH, 220},    {SDL_SCANCODE_SEMICOLON, 186},
    {SDL_SCANCODE_APOSTROPHE, 222},  {SDL_SCANCODE_GRAVE, 192},        {SDL_SCANCODE_COMMA, 188},
    {SDL_SCANCODE_PERIOD, 190},      {SDL_SCANCODE_SLASH, 191},        {SDL_SCANCODE_CAPSLOCK, 20},
    {SDL_SCANCODE_PRINTSCREEN, 44},  {SDL_SCANCODE_SCROLLLOCK, 145},   {SDL_SCANCODE_PAUSE, 19},
    {SDL_SCANCODE_INSERT, 45},       {SDL_SCANCODE_HOME, 36},          {SDL_SCANCODE_PAGEUP, 33},
    {SDL_SCANCODE_DELETE, 46},       {SDL_SCANCODE_END, 35},           {SDL_SCANCODE_PAGEDOWN, 34},
    {SDL_SCANCODE_RIGHT, 39},        {SDL_SCANCODE_LEFT, 37},          {SDL_SCANCODE_DOWN, 40},
    {SDL_SCANCODE_UP, 38},           {SDL_SCANCODE_NUMLOCKCLEAR, 144}, {SDL_SCANCODE_KP_DIVIDE, 111},
    {SDL_SCANCODE_KP_MULTIPLY, 106}, {SDL_SCANCODE_KP_MINUS, 109},     {SDL_SCANCODE_KP_PLUS, 107},
    {SDL_SCANCODE_KP_ENTER, 13},     {SDL_SCANCODE_KP_COMMA, 108},     {SDL_SCANCODE_NONUSBACKSLASH, 226},
    {SDL_SCANCODE_APPLICATION, 93},  {SDL_SCANCODE_MENU, 93},          {SDL_SCANCODE_EXECUTE, 43},
    {SDL_SCANCODE_HELP, 47},         {SDL_SCANCODE_SELECT, 41},        {SDL_SCANCODE_CLEAR, 12},
    {SDL_SCANCODE_CANCEL, 3},        {SDL_SCANCODE_MUTE, 173},         {SDL_SCANCODE_VOLUMEDOWN, 174},
    {SDL_SCANCODE_VOLUMEUP, 175},    {SDL_SCANCODE_AUDIONEXT, 176},    {SDL_SCANCODE_AUDIOPREV, 177},
    {SDL_SCANCODE_AUDIOSTOP, 178},   {SDL_SCANCODE_AUDIOPLAY, 179},    {SDL_SCANCODE_MAIL, 180},
    {SDL_SCANCODE_MEDIASELECT, 181}, {SDL_SCANCODE_APP1, 182},         {SDL_SCANCODE_APP2, 183},
    {SDL_SCANCODE_AC_BACK, 166},     {SDL_SCANCODE_AC_FORWARD, 167},   {SDL_SCANCODE_AC_REFRESH, 168},
    {SDL_SCANCODE_AC_STOP, 169},     {SDL_SCANCODE_AC_SEARCH, 170},    {SDL_SCANCODE_AC_BOOKMARKS, 171},
    {SDL_SCANCODE_AC_HOME, 172},     {SDL_SCANCODE_SLEEP, 95},         {SDL_SCANCODE_LCTRL, 162},
    {SDL_SCANCODE_LSHIFT, 160},      {SDL_SCANCODE_LALT, 164},         {SDL_SCANCODE_LGUI, 91},
    {SDL_SCANCODE_RCTRL, 163},       {SDL_SCANCODE_RSHIFT, 161},       {SDL_SCANCODE_RALT, 165},
    {SDL_SCANCODE_RGUI, 92},
};

// Keypad 1 to 9, 0 and the decimal key with Num Lock off.
const std::uint8_t kKeypadNavigation[] = {35, 40, 34, 37, 12, 39, 36, 38, 33, 45, 46};

// The consecutive runs are filled first, and the kScancodeKeys pass comes last, so any explicit
// entry overrides a run value and the other scancodes stay 0.
std::array<std::uint8_t, SDL_NUM_SCANCODES> BuildScancodeTable()
{
    std::array<std::uint8_t, SDL_NUM_SCANCODES> table {};
    for (int i = 0; i < 26; ++i)
        table[static_cast<size_t>(SDL_SCANCODE_A + i)] = static_cast<std::uint8_t>(65 + i);
    for (int i = 0; i < 9; ++i) // SDL orders the digit row 1 .. 9, 0
        table[static_cast<size_t>(SDL_SCANCODE_1 + i)] = static_cast<std::uint8_t>(49 + i);
    // SDL puts 0 after 9, so it is set apart from the 1 to 9 loop.
    table[SDL_SCANCODE_0] = 48;
    for (int i = 0; i < 12; ++i)
        table[static_cast<size_t>(SDL_SCANCODE_F1 + i)] = static_cast<std::uint8_t>(112 + i);
    // F13 to F24 continue the F1 to F12 keys from 124.
    for (int i = 0; i < 12; ++i)
        table[static_cast<size_t>(SDL_SCANCODE_F13 + i)] = static_cast<std::uint8_t>(124 + i);
    for (int i = 0; i < 9; ++i)
        table[static_cast<size_t>(SDL_SCANCODE_KP_1 + i)] = static_cast<std::uint8_t>(97 + i);
    table[SDL_SCANCODE_KP_0] = 96;
    table[SDL_SCANCODE_KP_PERIOD] = 110;
    for (const ScancodeKey& k : kScancodeKeys)
        table[static_cast<size_t>(k.scancode)] = k.key;
    return table;
}

const std::array<std::uint8_t, SDL_NUM_SCANCODES> kScancodeTable = BuildScancodeTable();
} // namespace

// Rejects codes outside the table and returns 0 for them.
int KeyCodeTable::GetVirtualKey(int engineCode)
{
    if (engineCode < 0 || engineCode >= kEngineCodeCount)
        return 0;
    return kEngineTable[static_cast<size_t>(engineCode)];
}

// Scancodes outside SDL's range give 0.
int KeyCodeTable::GetVirtualKeyFromScancode(int scancode, bool numLock)
{
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES)
        return 0;
    // With Num Lock off, keypad 1 to 9 and 0 take kKeypadNavigation in the same order, since SDL
    // orders them KP_1 to KP_9 and then KP_0. Example: KP_5 with Num Lock off reads index 4 and
    // gives 12; with it on, the table gives 97 + 4 = 101.
    if (!numLock) {
        if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_0)
            return kKeypadNavigation[scancode - SDL_SCANCODE_KP_1];
        // The decimal key is not next to KP_0 in this check, so it is matched on its own and takes
        // the last entry.
        if (scancode == SDL_SCANCODE_KP_PERIOD)
            return kKeypadNavigation[10];
    }
    return kScancodeTable[static_cast<size_t>(scancode)];
}
} // namespace Input
