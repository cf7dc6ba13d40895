// The window on a display that a window manager runs, as on a player's desktop: the window
// manager frames the window when it is shown and gives it back when it is hidden. The tests
// run on an X server of their own, with openbox on it, so that no other test's window meets a
// window manager.
#include "pal/PAL_MessagePump.h"
#include "pal/PAL_Window.h"

#include "TestSupport_XServer.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{
using Clock = std::chrono::steady_clock;

TestSupport::XServer s_server;
pid_t s_manager = -1;
// The display the process had before the suite pointed it at its own server.
bool s_hadDisplay = false;
std::string s_previousDisplay;

bool ManagerHoldsTheScreen(Display* display)
{
    return XGetSelectionOwner(display, XInternAtom(display, "WM_S0", False)) != None;
}

// Openbox holds the screen a moment before it answers requests to show a window, and one made
// in between is lost: that window never shows, and SDL, which waits for a show to be done,
// waits for ever. A window of the test's own is asked to show, again each second, until openbox
// has framed it.
bool ManagerFramesWindows(Display* display)
{
    const ::Window root = DefaultRootWindow(display);
    const ::Window probe = XCreateSimpleWindow(display, root, 0, 0, 16, 16, 0, 0, 0);
    const auto framed = [&] {
        ::Window rootOf = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        const Status known = XQueryTree(display, probe, &rootOf, &parent, &children, &count);
        if (children != nullptr)
            XFree(children);
        return known != 0 && parent != root;
    };
    const Clock::time_point until = Clock::now() + std::chrono::seconds(20);
    bool done = false;
    while (!done && Clock::now() < until) {
        XMapWindow(display, probe);
        XSync(display, False);
        const Clock::time_point again = Clock::now() + std::chrono::seconds(1);
        while (!(done = framed()) && Clock::now() < again)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XDestroyWindow(display, probe);
    XSync(display, False);
    return done;
}

// Whether the OS window's parent is the root: no window manager's frame holds it.
bool UnderRoot(PAL::Window& window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window.GetHandle(), &info))
        return false;
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(info.info.x11.display, info.info.x11.window, &root, &parent, &children, &count) == 0)
        return false;
    if (children != nullptr)
        XFree(children);
    return parent == root;
}

SDL_SysWMinfo WindowInfo(PAL::Window& window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window.GetHandle(), &info))
        info.info.x11.display = nullptr;
    return info;
}

bool Viewable(PAL::Window& window)
{
    const SDL_SysWMinfo info = WindowInfo(window);
    XWindowAttributes attributes;
    return info.info.x11.display != nullptr &&
           XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

// The OS window's WM_STATE as the window manager last set it: NormalState, IconicState, or
// WithdrawnState when it set none.
long ManagedState(PAL::Window& window)
{
    const SDL_SysWMinfo info = WindowInfo(window);
    Display* display = info.info.x11.display;
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long state = WithdrawnState;
    if (XGetWindowProperty(display, info.info.x11.window, wmState, 0, 2, False, wmState, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr && format == 32 && count >= 1)
        state = reinterpret_cast<long*>(data)[0];
    if (data != nullptr)
        XFree(data);
    return state;
}

// The title the window manager shows for the window (_NET_WM_VISIBLE_NAME). It sets it once it
// has read a new title, and so once it has handled everything the window asked of it before.
std::string ShownTitle(PAL::Window& window)
{
    const SDL_SysWMinfo info = WindowInfo(window);
    Display* display = info.info.x11.display;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, info.info.x11.window, XInternAtom(display, "_NET_WM_VISIBLE_NAME", False), 0,
                           256, False, XInternAtom(display, "UTF8_STRING", False), &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && format == 8)
        title.assign(reinterpret_cast<char*>(data), count);
    if (data != nullptr)
        XFree(data);
    return title;
}

// Pumps the window's messages until the predicate holds, for up to 20 s: the window manager
// answers in its own time, later still on a loaded machine.
template <class Predicate>
bool PumpWhileManaged(Predicate done)
{
    const Clock::time_point until = Clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (Clock::now() > until)
            return false;
        PAL::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class WindowManagerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_server = TestSupport::StartXServer("1024x768x24");
        if (s_server.display.empty())
            return;
        s_manager = fork();
        if (s_manager == 0) {
            setenv("DISPLAY", s_server.display.c_str(), 1);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            execlp("openbox", "openbox", static_cast<char*>(nullptr));
            _exit(127);
        }
        if (const char* display = std::getenv("DISPLAY")) {
            s_hadDisplay = true;
            s_previousDisplay = display;
        }
        setenv("DISPLAY", s_server.display.c_str(), 1);
    }

    static void TearDownTestSuite()
    {
        TestSupport::StopProcess(s_manager);
        TestSupport::StopProcess(s_server.pid);
        // The tests after these in the process open their windows on the display it had:
        // this suite's server is gone.
        if (s_server.display.empty())
            return;
        if (s_hadDisplay)
            setenv("DISPLAY", s_previousDisplay.c_str(), 1);
        else
            unsetenv("DISPLAY");
    }

    void SetUp() override
    {
        ASSERT_FALSE(s_server.display.empty()) << "Xvfb did not start";
        Display* display = XOpenDisplay(s_server.display.c_str());
        ASSERT_NE(display, nullptr);
        const Clock::time_point until = Clock::now() + std::chrono::seconds(20);
        while (!ManagerHoldsTheScreen(display) && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const bool managed = ManagerHoldsTheScreen(display) && ManagerFramesWindows(display);
        XCloseDisplay(display);
        ASSERT_TRUE(managed) << "openbox did not take the screen (installed?)";
    }
};
} // namespace

// A hidden window is the program's again: the window manager has taken it out of its frame
// by the time the hide returns, so what the program does next to the window (the switch to
// full screen moves and sizes it) is not lost with the frame.
TEST_F(WindowManagerTest, AHiddenWindowIsOutOfTheWindowManagersFrameWhenTheHideReturns)
{
    PAL::Window window(320, 200);
    ASSERT_NE(window.GetHandle(), nullptr);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        window.SetVisible(true);
        ASSERT_TRUE(PumpWhileManaged([&] { return !UnderRoot(window); })) << "never framed";
        window.SetVisible(false);
        EXPECT_TRUE(UnderRoot(window));
    }
}

// The switch to full screen hides the window and shows it again, full screen. The hide takes
// the keyboard focus from the window, and the window manager gives it back in its own time: on
// a loaded machine openbox is now and then later than SDL waits for it (200 ms after a display
// mode change). SDL takes a focus loss it learns of once the window is full screen for the
// player leaving a full-screen game and minimizes the window: the game went from the screen at
// the very switch that was to put it there. Here the window manager never gives the focus back
// (the window's hints tell it not to take any), the far end of a late one.
TEST_F(WindowManagerTest, AFocusedWindowSwitchedToFullScreenStaysOnScreenWithoutTheFocus)
{
    PAL::Window window(1024, 768);
    ASSERT_NE(window.GetHandle(), nullptr);
    window.SetTitle("switching");
    window.SetVisible(true);
    ASSERT_TRUE(PumpWhileManaged([&] { return !UnderRoot(window) && Viewable(window); })) << "never framed";
    const SDL_SysWMinfo info = WindowInfo(window);
    Display* display = info.info.x11.display;
    const ::Window handle = info.info.x11.window;
    XWMHints* hints = XGetWMHints(display, handle);
    ASSERT_NE(hints, nullptr);
    hints->flags |= InputHint;
    hints->input = False;
    XSetWMHints(display, handle, hints);
    XFree(hints);
    Atom closeOnly = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, handle, &closeOnly, 1);
    // The player clicks the window.
    XSetInputFocus(display, handle, RevertToParent, CurrentTime);
    XFlush(display);
    ASSERT_TRUE(PumpWhileManaged([&] { return SDL_GetKeyboardFocus() == window.GetHandle(); })) << "never focused";

    // The switch in the renderer's order: hidden, styled and placed, the display mode and full
    // screen set, shown.
    SDL_DisplayMode mode {};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0);
    window.SetVisible(false);
    window.SetBorder(false);
    window.SetPosition(0, 0);
    window.SetClientSize(1024, 768);
    ASSERT_EQ(SDL_SetWindowDisplayMode(window.GetHandle(), &mode), 0);
    ASSERT_EQ(SDL_SetWindowFullscreen(window.GetHandle(), SDL_WINDOW_FULLSCREEN), 0);
    window.SetVisible(true);
    ASSERT_TRUE(PumpWhileManaged([&] { return Viewable(window); })) << "never shown again";

    // A second of messages goes well past SDL's wait for the focus; whatever SDL asked of the
    // window manager meanwhile has been done once it shows a title asked for after it.
    const Clock::time_point pumped = Clock::now() + std::chrono::seconds(1);
    ASSERT_TRUE(PumpWhileManaged([&] { return Clock::now() >= pumped; }));
    window.SetTitle("switched");
    ASSERT_TRUE(PumpWhileManaged([&] { return ShownTitle(window) == "switched"; })) << "no answer";

    EXPECT_TRUE(Viewable(window));
    EXPECT_EQ(ManagedState(window), NormalState) << "1 shown, 3 minimized";
    EXPECT_EQ(SDL_GetWindowFlags(window.GetHandle()) & SDL_WINDOW_MINIMIZED, 0u);
    EXPECT_NE(SDL_GetWindowFlags(window.GetHandle()) & SDL_WINDOW_FULLSCREEN, 0u);
}
