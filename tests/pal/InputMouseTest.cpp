/*
 * Drives the mouse against the fake input hardware, whose fake window has a 640 x 480 client area
 * at screen (100, 50). Each Update reads the fake cursor and the button virtual keys and turns
 * them into a client position counted from the bottom-left, plus button records and a motion
 * record. A mouse starts settling after creation or Reset, so tests call Settle before they expect
 * records. A remote mouse takes only a 28-byte image produced by a hardware mouse's SaveState.
 */
#include "TestSupport_FakeInputHardware.h"

#include "input/Input_MouseImp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using TestSupport::FakeInputHardware;
using TestSupport::FakeWindow;

class MouseTest : public ::testing::Test
{
protected:
    // The cursor is placed before the mouse is created, so the mouse's first reading starts from
    // screen (400, 300).
    MouseTest()
    {
        hw.cursorX = 400;
        hw.cursorY = 300;
        holder = Input::CreateMouse();
        holder->SetWindow(FakeWindow());
    }

    // Updates until the settle wait is over (at most two updates with no button held).
    void Settle()
    {
        for (int i = 0; i < 3 && mouse().IsSettling(); ++i)
            mouse().Update();
        ASSERT_FALSE(mouse().IsSettling());
    }

    // The fixture holds the interface pointer; the cast gives access to implementation members
    // such as IsSettling.
    Input::MouseImp& mouse() { return static_cast<Input::MouseImp&>(*holder); }

    // Declared before holder, so the fake is built first and destroyed last.
    FakeInputHardware hw;
    Core::RefPtr<Input::Mouse> holder;
};
}

TEST_F(MouseTest, PositionCountsFromTheBottomLeftAndIsClampedToTheClientArea)
{
    // y counts up from the bottom: y = 479 - (screenY - 50), so screen (420, 290) gives (320,
    // 239). Points outside the client area are clamped to the nearest edge and clear IsInWindow.
    Settle();
    // Client area: screen (100, 50), 640 x 480.
    const struct
    {
        int screenX, screenY;
        int x, y;
        bool inWindow;
    } cases[] = {
        {100, 529, 0, 0, true},      // bottom-left pixel
        {739, 50, 639, 479, true},   // top-right pixel
        {420, 290, 320, 239, true},
        {50, 20, 0, 479, false},     // above and left of the window
        {900, 700, 639, 0, false},   // below and right
        {740, 300, 639, 229, false}, // one past the right edge
    };
    for (const auto& c : cases)
    {
        hw.cursorX = c.screenX;
        hw.cursorY = c.screenY;
        mouse().Update();
        // Primed with -1 so a missing write would show.
        int x = -1, y = -1;
        mouse().GetPositionXY(x, y);
        EXPECT_EQ(x, c.x) << c.screenX << "," << c.screenY;
        EXPECT_EQ(y, c.y) << c.screenX << "," << c.screenY;
        EXPECT_EQ(mouse().GetPositionX(), c.x);
        EXPECT_EQ(mouse().GetPositionY(), c.y);
        EXPECT_EQ(mouse().GetPosition(), Math::Vector2D(static_cast<float>(c.x), static_cast<float>(c.y)));
        EXPECT_EQ(mouse().IsInWindow(), c.inWindow) << c.screenX << "," << c.screenY;
    }
}

TEST_F(MouseTest, SetPositionWarpsTheCursorToTheClientPoint)
{
    // Client (10, 0) is the bottom row: screen x is 100 + 10 = 110 and screen y is 50 + 479 - 0 =
    // 529.
    mouse().SetPosition(10, 0);
    EXPECT_EQ(hw.cursorX, 110);
    EXPECT_EQ(hw.cursorY, 529);
    int x = -1, y = -1;
    mouse().GetPositionXY(x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 0);

    // Without a window the warp is skipped, and the position reads as (0, 0), outside any window.
    mouse().SetWindow(nullptr);
    mouse().SetPosition(20, 20);
    EXPECT_EQ(hw.cursorX, 110) << "no window: nothing";
    mouse().GetPositionXY(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_FALSE(mouse().IsInWindow());
}

TEST_F(MouseTest, ButtonsTriggerOnceReleaseOnceAndOnlyChangedButtonsAreListed)
{
    Settle();
    std::string pressed, triggered, up;
    // Pre-filled with 9, so each successful GetChanges is seen to replace the list with the held
    // button 0.
    std::vector<std::uint8_t> buttons{9};
    std::vector<Input::KeyRecord> records;
    Input::MouseMotion motion;
    for (char c : std::string(".XXX.."))
    {
        hw.keys[1] = c == 'X'; // the left button's virtual key
        mouse().Update();
        pressed += mouse().IsPressed(Input::Mouse::kLeft) ? 'X' : '.';
        // Triggered is counted only together with IsDown, so the trace marks just the first held
        // frame.
        triggered += mouse().IsDown(Input::Mouse::kLeft) && mouse().IsTriggered(Input::Mouse::kLeft) ? 'X' : '.';
        up += mouse().IsUp(Input::Mouse::kLeft) ? 'X' : '.';
        if (c == 'X')
        {
            ASSERT_TRUE(mouse().GetChanges(motion, buttons, records));
            EXPECT_EQ(buttons, std::vector<std::uint8_t>{0});
        }
    }
    EXPECT_EQ(pressed, ".XXX..");
    EXPECT_EQ(triggered, ".X....");
    EXPECT_EQ(up, "....X.");
    buttons = {9};
    EXPECT_FALSE(mouse().GetChanges(motion, buttons, records)) << "no button, no movement";
    EXPECT_EQ(buttons, std::vector<std::uint8_t>{9});

    // Middle and right buttons are virtual keys 4 and 2.
    hw.keys[4] = true;
    hw.keys[2] = true;
    mouse().Update();
    EXPECT_TRUE(mouse().IsPressed(Input::Mouse::kMiddle));
    EXPECT_TRUE(mouse().IsPressed(Input::Mouse::kRight));
    // Only buttons 0 to 2 exist; 3 and -1 read as not pressed.
    EXPECT_FALSE(mouse().IsPressed(3));
    EXPECT_FALSE(mouse().IsPressed(-1));

    // Movement alone reports a change, with the motion record.
    hw.keys.fill(false);
    // Two updates after the release let the up record pass, so the next change comes from movement
    // alone.
    mouse().Update();
    mouse().Update();
    hw.cursorX += 5;
    mouse().Update();
    EXPECT_TRUE(mouse().IsMoved());
    EXPECT_TRUE(mouse().GetChanges(motion, buttons, records));
    EXPECT_TRUE(motion.moved);
    // The motion record carries the screen x, not the client x.
    EXPECT_EQ(motion.x, hw.cursorX);
}

TEST_F(MouseTest, SettlingEndsOnceNoButtonIsHeldWhateverTheCursorDoes)
{
    // Each case starts from a mouse settled with the cursor still. The cursor then moves
    // or not, the mouse is reset, and each frame gives one update: 'm' the cursor moves
    // first, 'b' the left button is held, 'B' both, '.' neither. The trace has 'S' while
    // the mouse settles, then 'X' with the left button pressed and '.' without.
    const struct
    {
        const char* what;
        bool movedBeforeReset;
        const char* frames;
        const char* trace;
    } cases[] = {
        {"still", false, "....", "...."},
        {"moved before the reset, then still", true, "....", "S..."},
        {"moving every frame", true, "mmmmmm", "S....."},
        {"moving every frame from the reset on", false, "mmmmmm", "......"},
        {"button held while moving, then released", true, "BBBmmm", "SSS..."},
        {"button held, then released", false, "bbbb..", "SSSS.."},
        {"button pressed once settled", false, "..bb.", "..XX."},
    };
    // As traced: a cursor moved between Settle and Reset costs one settling frame; a button held
    // from the reset keeps the mouse settling until the first frame without it, however the cursor
    // moves; movement that starts only after the reset causes no settling at all.
    for (const auto& c : cases)
    {
        hw.keys.fill(false);
        mouse().Reset();
        Settle();
        if (c.movedBeforeReset)
            hw.cursorX += 7;
        mouse().Reset();
        std::string trace;
        for (const char* f = c.frames; *f != '\0'; ++f)
        {
            if (*f == 'm' || *f == 'B')
                hw.cursorX += 3;
            hw.keys[1] = *f == 'b' || *f == 'B'; // the left button's virtual key
            mouse().Update();
            if (mouse().IsSettling())
            {
                trace += 'S';
                EXPECT_FALSE(mouse().IsPressed(Input::Mouse::kLeft)) << c.what << ": no record moves while settling";
            }
            else
                trace += mouse().IsPressed(Input::Mouse::kLeft) ? 'X' : '.';
        }
        EXPECT_EQ(trace, c.trace) << c.what;
    }

    // Once the mouse has settled, a held button is recorded; Reset then starts settling again and
    // clears the record.
    hw.keys[1] = true;
    mouse().Update();
    EXPECT_TRUE(mouse().IsPressed(Input::Mouse::kLeft));
    mouse().Reset();
    EXPECT_TRUE(mouse().IsSettling());
    EXPECT_FALSE(mouse().IsPressed(Input::Mouse::kLeft)) << "a reset clears the records";
}

TEST_F(MouseTest, StateImageRoundTripsIntoARemoteMouse)
{
    Settle();
    hw.cursorX = 100 + 20;
    hw.cursorY = 50 + 479 - 30; // client (20, 30)
    hw.keys[2] = true;          // right button
    mouse().Update();
    const std::uint8_t* address = nullptr;
    int size = 0;
    mouse().SaveState(address, size);
    ASSERT_EQ(size, 28);
    const std::vector<std::uint8_t> image(address, address + size);
    EXPECT_EQ(image, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, /* left */ 0, 0, 0, 0, 0, /* middle */
                                                1, 1, 1, 1, 0, /* right */ 0,           //
                                                20, 0, 0, 0, 30, 0, 0, 0,               // x, y
                                                1, 1, 1, 0}));                          // in, moved, visible

    Core::RefPtr<Input::Mouse> remote = Input::CreateRemoteMouse();
    EXPECT_EQ(Input::GetMouse(), &mouse());
    // 27 bytes is one short, so nothing loads and the right button stays up.
    remote->LoadState(image.data(), 27);
    EXPECT_FALSE(remote->IsPressed(Input::Mouse::kRight)) << "only exactly 28 bytes load";
    remote->LoadState(image.data(), 28);
    EXPECT_TRUE(remote->IsTriggered(Input::Mouse::kRight));
    EXPECT_EQ(remote->GetPositionX(), 20);
    EXPECT_EQ(remote->GetPositionY(), 30);
    EXPECT_TRUE(remote->IsInWindow());
    EXPECT_TRUE(remote->IsMoved());
    EXPECT_TRUE(remote->IsCursorVisible());
    // A remote mouse has no window of its own.
    EXPECT_EQ(remote->GetWindow(), nullptr);
    remote->SaveState(address, size);
    EXPECT_EQ(size, 0);
    mouse().LoadState(image.data(), 28); // a hardware mouse does not load

    // The fake cursor starts visible, so any change made by the remote mouse would show.
    hw.cursorVisible = true;
    remote->ShowCursor(false);
    EXPECT_TRUE(hw.cursorVisible) << "a remote mouse leaves the cursor alone";
    mouse().ShowCursor(false);
    EXPECT_FALSE(mouse().IsCursorVisible());
}

TEST_F(MouseTest, SetStateTakesPositionAndButtonsAndIgnoresButtonsAbove2)
{
    Input::MouseMotion motion;
    motion.x = 500;
    motion.y = 400;
    // Buttons pair with records by index: 3 and 200 are dropped together with their records, left
    // gets a triggered record and right a released one.
    mouse().SetState(motion, {0, 3, 200, 2}, {{1, 1, 1, 1, 0}, {1, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 0, 0, 0, 1}});
    EXPECT_TRUE(mouse().IsMoved());
    EXPECT_TRUE(mouse().IsTriggered(Input::Mouse::kLeft));
    EXPECT_FALSE(mouse().IsPressed(Input::Mouse::kMiddle));
    EXPECT_TRUE(mouse().IsUp(Input::Mouse::kRight));
    // Each SetState starts from cleared records, so left loses its press because this list carries
    // no record for it.
    mouse().SetState(motion, {1}, {});
    EXPECT_FALSE(mouse().IsMoved()) << "same position as before";
    EXPECT_FALSE(mouse().IsPressed(Input::Mouse::kLeft));
    EXPECT_FALSE(mouse().IsPressed(Input::Mouse::kMiddle)) << "a button without a record is dropped";
}
