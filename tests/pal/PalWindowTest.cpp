/*
 * Exercises the SDL-backed window and the message pump: creation and placement; show, hide, size,
 * border and position changes; and the event callbacks a window registers. Events are either
 * pushed by hand with WindowEvent and handled by PumpMessages, or come back asynchronously from
 * X11 and are awaited with PumpUntil. PumpMessages returns false when it takes the quit message,
 * so each test starts and ends by draining, which leaves no quit message for the next test.
 */
#include "pal/PAL_MessagePump.h"
#include "pal/PAL_Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <vector>

namespace
{
// Pumps until the predicate holds or about a second has passed; X11 answers asynchronously.
// Returns false if the quit message was taken.
template <class Predicate>
bool PumpUntil(Predicate done)
{
    // At most 100 rounds of 10 ms; a timeout also returns true, so a caller that needs the
    // condition checks it again afterwards.
    for (int i = 0; i < 100 && !done(); ++i)
    {
        if (!PAL::PumpMessages())
            return false;
        SDL_Delay(10);
    }
    return true;
}

// Drains what is queued, including any quit message a test left behind.
void Drain()
{
    // Each call that takes a quit message returns false; the loop stops at the first pump that
    // took none.
    while (!PAL::PumpMessages())
    {
    }
}

SDL_Event WindowEvent(PAL::Window& window, Uint8 kind)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    // The event is addressed by the window's SDL id, as real window events are.
    event.window.windowID = SDL_GetWindowID(window.GetHandle());
    event.window.event = kind;
    return event;
}

class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override { Drain(); }
    void TearDown() override { Drain(); }
};
}

TEST_F(WindowTest, SmallWindowIsCentredHiddenAndSized)
{
    PAL::Window window(320, 200);
    ASSERT_NE(window.GetHandle(), nullptr);
    // A new window is created hidden, both in SDL's flags and in the window's own state.
    EXPECT_EQ(SDL_GetWindowFlags(window.GetHandle()) & SDL_WINDOW_SHOWN, 0u);
    EXPECT_FALSE(window.IsVisible());
    int width = 0, height = 0;
    window.GetClientSize(width, height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);

    SDL_Rect work;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &work), 0);
    int x = -1, y = -1;
    SDL_GetWindowPosition(window.GetHandle(), &x, &y);
    // Centred in the usable bounds: a 1920-wide work area at x 0 puts a 320-wide window at (1920 -
    // 320) / 2 = 800.
    EXPECT_EQ(x, work.x + (work.w - 320) / 2);
    EXPECT_EQ(y, work.y + (work.h - 200) / 2);
    // No pixel format is set until SetPixelFormat is called.
    EXPECT_EQ(window.GetPixelFormat(), 0);
    EXPECT_TRUE(window.GetTitle().empty());
    window.SetTitle("Velmora");
    EXPECT_EQ(window.GetTitle(), "Velmora");
    EXPECT_STREQ(SDL_GetWindowTitle(window.GetHandle()), "Velmora");
}

TEST_F(WindowTest, WindowAsLargeAsTheWorkAreaIsPlacedAtTheOrigin)
{
    SDL_Rect work;
    // The video subsystem is started here so that the work area can be read before the window
    // exists; the matching quit keeps SDL's subsystem count balanced.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &work), 0);
    {
        PAL::Window window(work.w, 100);
        int x = -1, y = -1;
        SDL_GetWindowPosition(window.GetHandle(), &x, &y);
        EXPECT_EQ(x, work.x);
        // Centring would give x = work.x here as well, but the expected y shows that a window as
        // wide as the work area goes to the origin instead of being centred vertically.
        EXPECT_EQ(y, work.y);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(WindowTest, ShowHideResizeAndBorderReachTheOsWindowAndCallbacks)
{
    PAL::Window window(320, 200);
    std::vector<bool> shows;
    std::vector<std::pair<int, int>> sizes;
    window.SetShowCallback([&](PAL::Window* w, bool shown) {
        EXPECT_EQ(w, &window);
        shows.push_back(shown);
    });
    window.SetSizingCallback([&](PAL::Window*, int w, int h) { sizes.emplace_back(w, h); });

    window.SetVisible(true);
    EXPECT_TRUE(window.IsVisible());
    // IsVisible answers at once, while the show callback may come only once the pump handles X11's
    // answer, hence the wait.
    ASSERT_TRUE(PumpUntil([&] { return !shows.empty(); }));
    EXPECT_EQ(shows, std::vector<bool>{true});
    EXPECT_NE(SDL_GetWindowFlags(window.GetHandle()) & SDL_WINDOW_SHOWN, 0u);

    window.SetClientSize(400, 300);
    ASSERT_TRUE(PumpUntil([&] { return !sizes.empty(); }));
    EXPECT_EQ(sizes.back(), std::make_pair(400, 300));
    int width = 0, height = 0;
    window.GetClientSize(width, height);
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 300);

    window.SetBorder(false);
    EXPECT_NE(SDL_GetWindowFlags(window.GetHandle()) & SDL_WINDOW_BORDERLESS, 0u);
    // Removing the border also clears the resizable flag, and restoring the border sets that flag
    // again.
    EXPECT_EQ(SDL_GetWindowFlags(window.GetHandle()) & SDL_WINDOW_RESIZABLE, 0u);
    // A predicate that never holds pumps the full second, giving any size change caused by the
    // border time to arrive before the size is read again.
    ASSERT_TRUE(PumpUntil([] { return false; }));
    window.GetClientSize(width, height);
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 300);
    window.SetBorder(true);
    EXPECT_EQ(SDL_GetWindowFlags(window.GetHandle()) & SDL_WINDOW_BORDERLESS, 0u);
    EXPECT_NE(SDL_GetWindowFlags(window.GetHandle()) & SDL_WINDOW_RESIZABLE, 0u);
    window.SetResizable(false);
    EXPECT_EQ(SDL_GetWindowFlags(window.GetHandle()) & SDL_WINDOW_RESIZABLE, 0u);

    window.SetPosition(10, 20);
    ASSERT_TRUE(PumpUntil([&] {
        int x = 0, y = 0;
        window.GetPosition(x, y);
        // The position is read back in a loop, since X11 applies the move asynchronously.
        return x == 10 && y == 20;
    }));

    window.SetVisible(false);
    ASSERT_TRUE(PumpUntil([&] { return shows.size() == 2; }));
    EXPECT_EQ(shows, (std::vector<bool>{true, false}));
    EXPECT_FALSE(window.IsVisible());
}

TEST_F(WindowTest, PumpStopsAtTheQuitMessageAndLeavesLaterEventsQueued)
{
    PAL::Window window(64, 64);
    int paints = 0;
    window.SetPaintCallback([&](PAL::Window*) { ++paints; });
    SDL_Event paint = WindowEvent(window, SDL_WINDOWEVENT_EXPOSED);
    SDL_PushEvent(&paint);
    PAL::PostQuit();
    SDL_PushEvent(&paint);

    EXPECT_FALSE(PAL::PumpMessages());
    // The pump stops at the quit message after the first paint and leaves the second paint queued
    // for the next call.
    EXPECT_EQ(paints, 1);
    EXPECT_TRUE(PAL::PumpMessages());
    EXPECT_EQ(paints, 2);
}

TEST_F(WindowTest, ATerminationSignalBecomesTheQuitMessage)
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // An SDL_QUIT pushed by hand counts as the quit message, and the next pump finds nothing more.
    EXPECT_FALSE(PAL::PumpMessages());
    EXPECT_TRUE(PAL::PumpMessages());

    // The real signals, through SDL's handlers.
    for (int signal : {SIGINT, SIGTERM})
    {
        std::raise(signal);
        // Each raised signal must yield exactly one quit message, since the following pump returns
        // true again.
        EXPECT_FALSE(PAL::PumpMessages()) << "signal " << signal;
        EXPECT_TRUE(PAL::PumpMessages());
    }
}

TEST_F(WindowTest, CloseWithoutCallbackOrNotCancelledPostsQuitAndCancelledDoesNot)
{
    PAL::Window window(64, 64);
    SDL_Event close = WindowEvent(window, SDL_WINDOWEVENT_CLOSE);

    SDL_PushEvent(&close);
    EXPECT_FALSE(PAL::PumpMessages()) << "no callback: the close posts the quit message";
    EXPECT_NE(window.GetHandle(), nullptr) << "the window is not destroyed by a close";

    int closes = 0;
    window.SetCloseCallback([&](PAL::Window*, bool* cancel) {
        // The cancel flag starts false; setting it to true keeps the close from posting the quit
        // message.
        EXPECT_FALSE(*cancel);
        ++closes;
        *cancel = true;
    });
    SDL_PushEvent(&close);
    EXPECT_TRUE(PAL::PumpMessages());
    EXPECT_EQ(closes, 1);

    // A callback that leaves the flag alone lets the close post the quit message, as when no
    // callback is set.
    window.SetCloseCallback([&](PAL::Window*, bool*) { ++closes; });
    SDL_PushEvent(&close);
    EXPECT_FALSE(PAL::PumpMessages());
    EXPECT_EQ(closes, 2);
}

TEST_F(WindowTest, StateAndFocusEventsReachTheirCallbacksInOrder)
{
    PAL::Window window(64, 64);
    std::vector<std::string> calls;
    window.SetMinimizeCallback([&](PAL::Window*, bool*) { calls.push_back("minimize"); });
    window.SetMinimizedCallback([&](PAL::Window*) { calls.push_back("minimized"); });
    window.SetMaximizeCallback([&](PAL::Window*, bool*) { calls.push_back("maximize"); });
    window.SetMaximizedCallback([&](PAL::Window*) { calls.push_back("maximized"); });
    window.SetRestoreCallback([&](PAL::Window*, bool*) { calls.push_back("restore"); });
    window.SetRestoredCallback([&](PAL::Window*) { calls.push_back("restored"); });
    window.SetActivateCallback([&](PAL::Window*, bool active) { calls.push_back(active ? "active" : "inactive"); });
    window.SetDestroyCallback([&](PAL::Window*) { calls.push_back("destroy"); });

    // Each state change reaches first its callback that carries a cancel flag and then its
    // after-the-fact callback, in the order the events were queued; each focus event gives one
    // activate call.
    for (Uint8 kind : {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_MAXIMIZED, SDL_WINDOWEVENT_RESTORED,
                       SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_FOCUS_LOST})
    {
        SDL_Event event = WindowEvent(window, kind);
        SDL_PushEvent(&event);
    }
    EXPECT_TRUE(PAL::PumpMessages());
    // Destory clears the handle and runs the destroy callback; the expected list shows that the
    // second call did not run it again.
    window.Destory();
    EXPECT_EQ(window.GetHandle(), nullptr);
    window.Destory(); // a second destruction does nothing
    EXPECT_EQ(calls, (std::vector<std::string>{"minimize", "minimized", "maximize", "maximized", "restore",
                                               "restored", "active", "inactive", "destroy"}));
}

TEST_F(WindowTest, GLRequestIsSetBeforeTheWindowExists)
{
    PAL::GLRequest request;
    request.depthBits = 16;
    request.stencilBits = 8;
    // The request is passed at construction, so its depth and stencil sizes are set before the OS
    // window exists.
    PAL::Window window(64, 64, request);
    SDL_GLContext context = SDL_GL_CreateContext(window.GetHandle());
    ASSERT_NE(context, nullptr) << SDL_GetError();
    int depth = 0, stencil = 0, doubleBuffer = 0;
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
    SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencil);
    SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &doubleBuffer);
    EXPECT_GE(depth, 16);
    EXPECT_GE(stencil, 8);
    // Double buffering is on, although the request sets only depth and stencil.
    EXPECT_EQ(doubleBuffer, 1);
    window.SetPixelFormat(7);
    EXPECT_EQ(window.GetPixelFormat(), 7);
    // Destroying the window while its context is current releases the context first.
    window.Destory();
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
    // Destory also resets the stored pixel format to 0.
    EXPECT_EQ(window.GetPixelFormat(), 0);
    // The context outlives the window and is deleted by the test itself afterwards.
    SDL_GL_DeleteContext(context);
}
