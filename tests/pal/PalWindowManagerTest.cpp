// The window on a display that a window manager runs, as on a player's desktop: the window
// manager frames the window when it is shown and gives it back when it is hidden. The tests
// run on an X server of their own, with openbox on it, so that no other test's window meets a
// window manager.
#include "pal/PAL_MessagePump.h"
#include "pal/PAL_Window.h"

#include "TestSupport_XServer.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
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

bool ManagerHoldsTheScreen(Display* display)
{
    return XGetSelectionOwner(display, XInternAtom(display, "WM_S0", False)) != None;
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
        setenv("DISPLAY", s_server.display.c_str(), 1);
    }

    static void TearDownTestSuite()
    {
        TestSupport::StopProcess(s_manager);
        TestSupport::StopProcess(s_server.pid);
    }

    void SetUp() override
    {
        ASSERT_FALSE(s_server.display.empty()) << "Xvfb did not start";
        Display* display = XOpenDisplay(s_server.display.c_str());
        ASSERT_NE(display, nullptr);
        const Clock::time_point until = Clock::now() + std::chrono::seconds(20);
        while (!ManagerHoldsTheScreen(display) && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const bool managed = ManagerHoldsTheScreen(display);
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
