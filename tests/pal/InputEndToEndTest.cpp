#include "input/Input_KeyboardImp.h"
#include "input/Input_MouseImp.h"
#include "pal/PAL_MessagePump.h"
#include "pal/PAL_Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace
{
bool Xdotool(const std::string& arguments)
{
    return std::system(("xdotool " + arguments).c_str()) == 0;
}

std::string DebugText(PAL::Window& window)
{
    int wx, wy, cx, cy;
    SDL_GetWindowPosition(window.GetHandle(), &wx, &wy);
    SDL_GetGlobalMouseState(&cx, &cy);
    return "window " + std::to_string(wx) + "," + std::to_string(wy) + " cursor " + std::to_string(cx) + "," + std::to_string(cy);
}

// Pumps and updates the devices until the condition holds or two seconds have passed.
bool FramesUntil(Input::Keyboard& keyboard, Input::Mouse& mouse, const std::function<bool()>& done)
{
    for (int frame = 0; frame < 200; ++frame)
    {
        PAL::PumpMessages();
        keyboard.Update();
        mouse.Update();
        if (done())
            return true;
        SDL_Delay(10);
    }
    return false;
}
}

// Real X input (XTest through xdotool) reaches the devices through SDL: the key and the
// click arrive as their virtual keys, the cursor in client coordinates from the bottom.
TEST(InputEndToEndTest, RealKeyAndClickReachTheDevices)
{
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (tools/packages.txt lists it)";

    PAL::Window window(200, 150);
    window.SetPosition(100, 100);
    window.SetVisible(true);
    Core::RefPtr<Input::Keyboard> keyboard = Input::CreateKeyboard();
    Core::RefPtr<Input::Mouse> mouse = Input::CreateMouse();
    mouse->SetWindow(window.GetHandle());

    // The window is found by its class name. Without a window manager the pointer gives
    // the focus, so the cursor goes inside first, through the mouse's own warp.
    ASSERT_TRUE(Xdotool("search --sync --onlyvisible --classname ORV3DRenderingWindow >/dev/null"));
    mouse->SetPosition(50, 49); // screen (150, 200)
    // Other suites open windows on the same server: take the keyboard focus explicitly.
    SDL_RaiseWindow(window.GetHandle());
    SDL_SetWindowInputFocus(window.GetHandle());
    ASSERT_TRUE(FramesUntil(*keyboard, *mouse, [&] {
        return mouse->GetPositionX() == 50 && mouse->GetPositionY() == 49 && mouse->IsInWindow();
    })) << "cursor at " << mouse->GetPositionX() << "," << mouse->GetPositionY() << " " << DebugText(window);

    ASSERT_TRUE(Xdotool("keydown shift+a"));
    bool triggered = false;
    EXPECT_TRUE(FramesUntil(*keyboard, *mouse, [&] {
        triggered = triggered || keyboard->IsTriggered(53);
        return keyboard->IsPressed(53) && keyboard->IsPressed(10) && keyboard->IsPressed(131);
    })) << "A with the left Shift (and Shift of either side)";
    EXPECT_TRUE(triggered);
    EXPECT_EQ(keyboard->GetKeyAsChar(53), 'A');
    ASSERT_TRUE(Xdotool("keyup shift+a"));
    EXPECT_TRUE(FramesUntil(*keyboard, *mouse, [&] { return !keyboard->IsPressed(53); }));

    ASSERT_TRUE(Xdotool("mousedown 1"));
    EXPECT_TRUE(FramesUntil(*keyboard, *mouse, [&] {
        return mouse->IsPressed(Input::Mouse::kLeft) && keyboard->IsPressed(0);
    })) << "the left button, also as virtual key 1";
    ASSERT_TRUE(Xdotool("mouseup 1"));
    bool released = false;
    EXPECT_TRUE(FramesUntil(*keyboard, *mouse, [&] {
        released = released || mouse->IsUp(Input::Mouse::kLeft);
        return !mouse->IsPressed(Input::Mouse::kLeft);
    }));
    EXPECT_TRUE(released);

    // Motion made through the X test extension (xdotool, remote desktops, input tools)
    // moves no raw device, so only the window's own motion events carry it: the position
    // must follow them, with no button held and while the left one is held (the swarm is
    // steered so). Several places, so a stale position cannot pass by chance.
    struct Move {
        int screenX, screenY; // where xdotool puts the pointer
        int x, y;             // the mouse's position: client coordinates from the bottom
        bool held;            // the left button is held during the move
    };
    for (const Move move : {Move {130, 210, 30, 39, false}, Move {270, 120, 170, 129, false},
                            Move {200, 160, 100, 89, true}, Move {140, 230, 40, 19, true}}) {
        if (move.held) {
            ASSERT_TRUE(Xdotool("mousedown 1"));
        }
        ASSERT_TRUE(Xdotool("mousemove " + std::to_string(move.screenX) + " " + std::to_string(move.screenY)));
        EXPECT_TRUE(FramesUntil(*keyboard, *mouse, [&] {
            return mouse->GetPositionX() == move.x && mouse->GetPositionY() == move.y && mouse->IsInWindow() &&
                   mouse->IsPressed(Input::Mouse::kLeft) == move.held;
        })) << "xdotool mousemove " << move.screenX << "," << move.screenY << (move.held ? " held" : "")
            << ": cursor at " << mouse->GetPositionX() << "," << mouse->GetPositionY() << " " << DebugText(window);
        if (move.held) {
            ASSERT_TRUE(Xdotool("mouseup 1"));
        }
        EXPECT_TRUE(FramesUntil(*keyboard, *mouse, [&] { return !mouse->IsPressed(Input::Mouse::kLeft); }));
    }

    // A second warp lands where asked, in client coordinates from the bottom.
    mouse->SetPosition(10, 20);
    EXPECT_TRUE(FramesUntil(*keyboard, *mouse, [&] {
        return mouse->GetPositionX() == 10 && mouse->GetPositionY() == 20;
    })) << "cursor at " << mouse->GetPositionX() << "," << mouse->GetPositionY();
    mouse->ShowCursor(false);
    EXPECT_FALSE(mouse->IsCursorVisible());
    mouse->ShowCursor(true);
    EXPECT_TRUE(mouse->IsCursorVisible());
}
