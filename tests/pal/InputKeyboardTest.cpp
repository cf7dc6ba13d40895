/*
 * Drives the keyboard against a fake hardware state: each test sets virtual-key flags and lock
 * states in the fake, calls Update once per frame, and reads the per-code records through the
 * query methods. Engine codes are translated through the key code table, so a test writes a
 * virtual key into the fake and reads back the matching engine code. A new keyboard starts
 * settling, so most tests call EndSettle first. Remote keyboards get their state only from
 * LoadState, fed with the bytes a hardware keyboard's SaveState produced.
 */
#include "TestSupport_FakeInputHardware.h"

#include "input/Input_KeyCodeTable.h"
#include "input/Input_KeyboardImp.h"

#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using TestSupport::FakeInputHardware;
using TestSupport::FakeWindow;

// Engine codes and their virtual keys used below.
constexpr int kCodeA = 53;        // 'A', virtual key 65
constexpr int kCodeLeftShift = 131; // virtual key 160
constexpr int kVkA = 65;

// Runs one update per character of `held` ('X' held, '.' not) for virtual key vk and
// writes one character per frame for each query ('X' true, '.' false).
struct Trace
{
    // Each string gets one character per frame, so a whole run compares against a single expected
    // pattern.
    std::string pressed, triggered, down, up;
};

// Sets the fake key for vk before each update but queries by engine code, so code must be the one
// the table maps to vk. For example, with "..XXX..X." the triggered and down strings mark only the
// first held frame of each run, and up marks only the first free frame after a run.
Trace RunFrames(Input::KeyboardImp& keyboard, FakeInputHardware& hw, int vk, int code, const std::string& held)
{
    Trace t;
    for (char c : held)
    {
        hw.keys[static_cast<size_t>(vk)] = c == 'X';
        keyboard.Update();
        t.pressed += keyboard.IsPressed(code) ? 'X' : '.';
        t.triggered += keyboard.IsTriggered(code) ? 'X' : '.';
        t.down += keyboard.IsDown(code) ? 'X' : '.';
        t.up += keyboard.IsUp(code) ? 'X' : '.';
    }
    return t;
}

class KeyboardTest : public ::testing::Test
{
protected:
    // Declared before holder, so the fake is built before the keyboard is created and is destroyed
    // after it.
    FakeInputHardware hw;
    Core::RefPtr<Input::Keyboard> holder = Input::CreateKeyboard();
    // Gives access to members of the implementation type, such as EndSettle, IsSettling and
    // GetRecord; holder keeps the object alive.
    Input::KeyboardImp& keyboard = static_cast<Input::KeyboardImp&>(*holder);
};
}

// Some neighbouring engine codes share one virtual key (15 and 17 both give 21, and 125 and 126
// both give 146), and codes past either end, such as 196 and -1, give 0.
TEST(KeyCodeTableTest, EngineCodesMapToVirtualKeys)
{
    const struct
    {
        int code;
        int vk;
    } cases[] = {{0, 1},     {5, 6},     {6, 8},     {7, 9},     {8, 12},    {9, 13},    {10, 16},   {14, 20},
                 {15, 21},   {17, 21},   {18, 23},   {21, 25},   {22, 27},   {23, 28},   {26, 31},   {27, 32},
                 {32, 37},   {35, 40},   {42, 47},   {43, 48},   {52, 57},   {53, 65},   {78, 90},   {79, 91},
                 {81, 93},   {82, 95},   {83, 96},   {98, 111},  {99, 112},  {122, 135}, {123, 144}, {124, 145},
                 {125, 146}, {126, 146}, {130, 150}, {131, 160}, {136, 165}, {137, 166}, {154, 183}, {155, 186},
                 {161, 192}, {162, 219}, {166, 223}, {167, 225}, {173, 231}, {174, 233}, {195, 254}, {196, 0},
                 {-1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Input::KeyCodeTable::GetVirtualKey(c.code), c.vk) << "engine code " << c.code;
}

// With NumLock off, keypad digits become navigation keys (KP_8 gives 38, KP_0 gives 45) while
// keypad operators keep their key. Unknown, negative and out-of-range scancodes give 0.
TEST(KeyCodeTableTest, ScancodesMapToVirtualKeysWithTheKeypadFollowingNumLock)
{
    const struct
    {
        int scancode;
        bool numLock;
        int vk;
    } cases[] = {
        {SDL_SCANCODE_A, true, 65},        {SDL_SCANCODE_Z, true, 90},          {SDL_SCANCODE_1, true, 49},
        {SDL_SCANCODE_0, true, 48},        {SDL_SCANCODE_RETURN, true, 13},     {SDL_SCANCODE_ESCAPE, true, 27},
        {SDL_SCANCODE_SPACE, true, 32},    {SDL_SCANCODE_LEFT, true, 37},       {SDL_SCANCODE_UP, true, 38},
        {SDL_SCANCODE_LSHIFT, true, 160},  {SDL_SCANCODE_RSHIFT, true, 161},    {SDL_SCANCODE_LCTRL, true, 162},
        {SDL_SCANCODE_RALT, true, 165},    {SDL_SCANCODE_SEMICOLON, true, 186}, {SDL_SCANCODE_GRAVE, true, 192},
        {SDL_SCANCODE_APOSTROPHE, true, 222}, {SDL_SCANCODE_F1, true, 112},     {SDL_SCANCODE_F24, true, 135},
        {SDL_SCANCODE_KP_0, true, 96},     {SDL_SCANCODE_KP_9, true, 105},      {SDL_SCANCODE_KP_PERIOD, true, 110},
        {SDL_SCANCODE_KP_8, false, 38},    {SDL_SCANCODE_KP_0, false, 45},      {SDL_SCANCODE_KP_PERIOD, false, 46},
        {SDL_SCANCODE_KP_5, false, 12},    {SDL_SCANCODE_KP_MULTIPLY, false, 106},
        {SDL_SCANCODE_CAPSLOCK, true, 20}, {SDL_SCANCODE_UNKNOWN, true, 0},     {-5, true, 0},
        {SDL_NUM_SCANCODES, true, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Input::KeyCodeTable::GetVirtualKeyFromScancode(c.scancode, c.numLock), c.vk)
            << "scancode " << c.scancode << " num lock " << c.numLock;
}

TEST_F(KeyboardTest, HeldKeyTriggersOnceAndReleasesOnce)
{
    keyboard.EndSettle();
    const Trace t = RunFrames(keyboard, hw, kVkA, kCodeA, "..XXX..X.");
    EXPECT_EQ(t.pressed, "..XXX..X.");
    EXPECT_EQ(t.triggered, "..X....X.");
    EXPECT_EQ(t.down, "..X....X.");
    EXPECT_EQ(t.up, ".....X..X");
    // The hardware keyboard created by the fixture is the one GetKeyboard returns.
    EXPECT_EQ(Input::GetKeyboard(), &keyboard);
}

TEST_F(KeyboardTest, KeyHeldAtCreationIsIgnoredUntilReleasedOrForAtMost120Updates)
{
    // A is held before the first update, so the new keyboard settles instead of reporting A.
    hw.keys[kVkA] = true;
    for (int i = 0; i < 50; ++i)
        keyboard.Update();
    EXPECT_TRUE(keyboard.IsSettling());
    EXPECT_FALSE(keyboard.IsPressed(kCodeA)) << "no record changes while settling";
    hw.keys[kVkA] = false;
    keyboard.Update();
    EXPECT_FALSE(keyboard.IsSettling());
    EXPECT_FALSE(keyboard.IsUp(kCodeA)) << "a key never seen down is not released";

    // After a reset a stuck key holds the keyboard for 120 updates, then counts as held.
    hw.keys[kVkA] = true;
    // Reset starts a new settle while A is still held. The trace shows the limit: 120 empty
    // frames, then in the 121st A reads as pressed and triggered.
    keyboard.Reset();
    std::string trace;
    for (int i = 0; i < 121; ++i)
    {
        keyboard.Update();
        trace += keyboard.IsPressed(kCodeA) ? 'X' : '.';
    }
    EXPECT_EQ(trace, std::string(120, '.') + "X");
    EXPECT_TRUE(keyboard.IsTriggered(kCodeA));
}

TEST_F(KeyboardTest, GetKeyAsCharFollowsShiftCapsLockAndNumLock)
{
    keyboard.EndSettle();
    // Letters follow Shift XOR CapsLock, so both together give lower case. CapsLock leaves digits
    // alone (47 gives '4'), keypad codes 83, 92 and 97 give characters only with NumLock, and
    // codes with no character give 0.
    const struct
    {
        int code;
        bool shift, caps, num;
        int expected;
    } cases[] = {
        {53, false, false, false, 'a'}, {53, true, false, false, 'A'},  {53, false, true, false, 'A'},
        {53, true, true, false, 'a'},   {78, false, false, false, 'z'}, {43, false, false, false, '0'},
        {44, true, false, false, '!'},  {45, true, false, false, '@'},  {52, true, false, false, '('},
        {43, true, false, false, ')'},  {47, false, true, false, '4'},  {83, false, false, true, '0'},
        {92, false, false, true, '9'},  {83, false, false, false, 0},   {97, false, false, true, '.'},
        {97, false, false, false, 0},   {93, false, false, false, '*'}, {94, false, false, false, '+'},
        {96, false, false, false, '-'}, {98, false, false, false, '/'}, {7, false, false, false, '\t'},
        {9, false, false, false, '\n'}, {27, true, false, false, ' '},  {155, false, false, false, ';'},
        {155, true, false, false, ':'}, {158, true, false, false, '_'}, {161, true, false, false, '~'},
        {163, false, false, false, '\\'}, {163, true, false, false, '|'}, {165, true, false, false, '"'},
        {165, false, false, false, '\''}, {22, false, false, false, 0}, {99, true, true, true, 0},
        {195, false, false, false, 0},
    };
    for (const auto& c : cases)
    {
        // Each case starts from a clean fake so a Shift from the previous case cannot leak into
        // it; one Update takes in the new modifier and lock states.
        hw.keys.fill(false);
        hw.keys[160] = c.shift; // left Shift
        hw.capsLock = c.caps;
        hw.numLock = c.num;
        keyboard.Update();
        EXPECT_EQ(keyboard.GetKeyAsChar(c.code), c.expected)
            << "code " << c.code << " shift " << c.shift << " caps " << c.caps << " num " << c.num;
    }
    hw.keys.fill(false);
    hw.keys[161] = true; // right Shift counts too
    keyboard.Update();
    EXPECT_EQ(keyboard.GetKeyAsChar(kCodeA), 'A');
}

TEST_F(KeyboardTest, PressedAndTriggeredQueriesFindTheFirstCodeFrom6)
{
    keyboard.EndSettle();
    // Starts at -7 to show that the out-parameter is written only on success.
    int code = -7;
    keyboard.Update();
    EXPECT_FALSE(keyboard.GetPressed(code));
    EXPECT_FALSE(keyboard.GetTriggered(code));
    EXPECT_FALSE(keyboard.AnyKey());
    EXPECT_EQ(code, -7) << "left alone when no key qualifies";

    hw.keys[1] = true; // left mouse button: below code 6, not a "key"
    keyboard.Update();
    EXPECT_FALSE(keyboard.AnyKey());
    EXPECT_FALSE(keyboard.GetPressed(code));
    EXPECT_TRUE(keyboard.IsPressed(0)) << "mouse buttons appear as their virtual keys";

    hw.keys[kVkA] = true;
    hw.keys[160] = true;
    // Virtual key 16 maps to engine code 10, the lowest held code from 6 up, so GetPressed returns
    // it ahead of 53 and 131.
    hw.keys[16] = true;
    keyboard.Update();
    EXPECT_TRUE(keyboard.AnyKey());
    ASSERT_TRUE(keyboard.GetPressed(code));
    EXPECT_EQ(code, 10) << "Shift (either side) has the lowest code";
    // Releasing and pressing A again makes it the only triggered key, so GetTriggered returns 53
    // even while codes 10 and 131 are still held.
    hw.keys[kVkA] = false;
    keyboard.Update();
    hw.keys[kVkA] = true;
    keyboard.Update();
    ASSERT_TRUE(keyboard.GetTriggered(code));
    EXPECT_EQ(code, kCodeA);
    // 22 is the engine code the table maps to virtual key 27.
    EXPECT_EQ(keyboard.GetEscapeKey(), 22);
}

TEST_F(KeyboardTest, ChangedListsHoldEveryHeldKeyEachFrameAndReleases)
{
    keyboard.EndSettle();
    // Pre-filled with 99 to show that a false return leaves the output untouched.
    std::vector<std::uint8_t> keys{99};
    std::vector<Input::KeyRecord> records;
    keyboard.Update();
    EXPECT_FALSE(keyboard.GetChanges(keys, records));
    EXPECT_EQ(keys, std::vector<std::uint8_t>{99});

    hw.keys[kVkA] = true;
    hw.keys[90] = true;
    keyboard.Update();
    // A second update with no changes shows that held keys are listed on every frame, not only on
    // the frame they went down.
    keyboard.Update(); // nothing changed, both still listed
    ASSERT_TRUE(keyboard.GetChanges(keys, records));
    EXPECT_EQ(keys, (std::vector<std::uint8_t>{65, 90}));
    // Entries come in ascending virtual-key order, and records[i] belongs to keys[i].
    EXPECT_EQ(records[0], (Input::KeyRecord{1, 0, 1, 0, 0}));

    hw.keys[90] = false;
    // Z is still listed in the frame it is released, with a record that differs from a held one.
    keyboard.Update();
    ASSERT_TRUE(keyboard.GetChanges(keys, records));
    EXPECT_EQ(keys, (std::vector<std::uint8_t>{65, 90}));
    EXPECT_EQ(records[1], (Input::KeyRecord{0, 0, 0, 0, 1}));

    // Key 255 is never updated.
    hw.keys[255] = true;
    keyboard.Update();
    EXPECT_EQ(keyboard.GetRecord(255), Input::KeyRecord{});

    // SetState: clears everything, then applies the lists; unpaired entries are dropped.
    keyboard.SetState({65, 13, 200}, {{1, 1, 1, 1, 0}, {1, 0, 1, 0, 0}});
    EXPECT_TRUE(keyboard.IsTriggered(kCodeA));
    // Virtual key 13 maps to engine code 9.
    EXPECT_TRUE(keyboard.IsPressed(9));
    EXPECT_FALSE(keyboard.IsPressed(78)) << "Z was cleared";
    EXPECT_EQ(keyboard.GetRecord(200), Input::KeyRecord{});
}

TEST_F(KeyboardTest, SavedStateRoundTripsIntoARemoteKeyboard)
{
    keyboard.EndSettle();
    // A non-null dummy address shows that SaveState overwrites it with null when no key changed.
    const std::uint8_t* address = reinterpret_cast<const std::uint8_t*>(1);
    int size = -1;
    keyboard.Update();
    keyboard.SaveState(address, size);
    EXPECT_EQ(address, nullptr);
    EXPECT_EQ(size, 0);

    hw.keys[kVkA] = true;
    keyboard.Update();
    hw.keys[kVkA] = false;
    hw.keys[13] = true;
    keyboard.Update();
    keyboard.SaveState(address, size);
    // Two changed keys, A released and 13 pressed, give two 12-byte entries.
    ASSERT_EQ(size, 24);
    const std::vector<std::uint8_t> bytes(address, address + size);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 1, 1, 1, 0, 0, 0, 0, 13, 0, 0, 0,   //
                                                0, 0, 0, 0, 1, 0, 0, 0, 65, 0, 0, 0})); //

    Core::RefPtr<Input::Keyboard> remote = Input::CreateRemoteKeyboard();
    EXPECT_EQ(Input::GetKeyboard(), &keyboard) << "a remote keyboard is not the process-wide one";
    // The remote keyboard takes the saved frame as it stands: 13 shows as triggered and A as
    // released.
    remote->LoadState(bytes.data(), size);
    EXPECT_TRUE(remote->IsTriggered(9));
    EXPECT_TRUE(remote->IsUp(kCodeA));
    remote->Update(); // a remote keyboard does not read the hardware
    // Still triggered after Update, because nothing is recomputed from hardware.
    EXPECT_TRUE(remote->IsTriggered(9));
    remote->SaveState(address, size);
    EXPECT_EQ(size, 0) << "only a hardware keyboard saves";

    keyboard.LoadState(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_TRUE(keyboard.IsPressed(9)) << "a hardware keyboard does not load";
    remote->LoadState(nullptr, 24);
    EXPECT_FALSE(remote->IsPressed(9)) << "a null state still resets";
}

TEST_F(KeyboardTest, LoadedStateIgnoresKeysOutside0To255AndExtraEntries)
{
    Core::RefPtr<Input::Keyboard> remote = Input::CreateRemoteKeyboard();
    // Builds one 12-byte entry: the held flag in the first byte, the virtual key as a 4-byte int
    // at offset 8, and zeros elsewhere.
    auto entry = [](int key, std::uint8_t held) {
        std::vector<std::uint8_t> e(12, 0);
        e[0] = held;
        std::memcpy(e.data() + 8, &key, 4);
        return e;
    };
    std::vector<std::uint8_t> bytes;
    // Three out-of-range keys and then A; only A may land.
    for (int key : {-1, 256, 1 << 30, 65})
    {
        const auto e = entry(key, 1);
        bytes.insert(bytes.end(), e.begin(), e.end());
    }
    bytes.push_back(0xEE); // a partial entry at the end is not read
    remote->LoadState(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_TRUE(remote->IsPressed(kCodeA));
    // Checks every engine code, so an out-of-range key that wrapped onto another record would be
    // caught.
    for (int code = 0; code < 196; ++code)
    {
        EXPECT_EQ(remote->IsPressed(code), code == kCodeA) << code;
    }

    // 300 entries: only the first 256 are read (the last one names Z).
    std::vector<std::uint8_t> many;
    for (int i = 0; i < 299; ++i)
    {
        const auto e = entry(1, 0);
        many.insert(many.end(), e.begin(), e.end());
    }
    const auto z = entry(90, 1);
    many.insert(many.end(), z.begin(), z.end());
    // Entry 300 names Z but lies past the 256-entry limit, so Z stays up.
    remote->LoadState(many.data(), static_cast<int>(many.size()));
    EXPECT_FALSE(remote->IsPressed(78));
    // A negative size loads nothing.
    remote->LoadState(many.data(), -12);
    EXPECT_FALSE(remote->AnyKey());
}
