// The main loop and the rendering application's frame-rate limiter, on a real window.
#include "engine/app/Engine_Main.h"
#include "engine/app/Engine_RenderingApplication.h"
#include "pal/PAL_MessagePump.h"
#include "renderer/Renderer_Adapter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Counts what the loop calls; quits after a given number of frames.
class CountingApplication : public Engine::RenderingApplication {
public:
    // Main builds the application through the static Create factory, so settings go in, and counts
    // come out, through statics that outlive each instance.
    static int framesToRun;
    static bool lockRate;
    static int width, height; // the window's client size
    static int begun, framed, ended, idled, shutdowns;
    static double longestRate;
    static double shortestFrameMs;

    // Statics persist across tests, so every test calls this before building an application.
    static void ResetCounts(int frames, bool locked)
    {
        framesToRun = frames;
        lockRate = locked;
        begun = framed = ended = idled = shutdowns = 0;
        longestRate = 0.0;
        // Starts high so that the first measured frame lowers it.
        shortestFrameMs = 1e9;
    }

    static Core::RefPtr<Engine::Application> Create(const char*)
    {
        return Core::RefPtr<Engine::Application>(new CountingApplication());
    }

    // Settings runs before the base is built and reads width and height at that moment only.
    CountingApplication() : Engine::RenderingApplication(Settings())
    {
        SetDesiredFrameRate(60.0);
        // lockRate is read here, at construction, so it must be set before the application is
        // made.
        LockFrameRate(lockRate);
    }

    static Engine::ApplicationSettings Settings()
    {
        Engine::ApplicationSettings s;
        s.width = width;
        s.height = height;
        return s;
    }

    void BeginFrame() override
    {
        ++begun;
        Engine::RenderingApplication::BeginFrame();
    }
    void Frame() override
    {
        ++framed;
        GetRenderer()->ClearColor(Renderer::Color(0.2f, 0.3f, 0.4f, 1.0f));
        // Quitting from Frame still lets this frame's EndFrame run; the locked test expects equal
        // begun, framed and ended counts.
        if (framed >= framesToRun)
            Quit();
    }
    void EndFrame() override
    {
        ++ended;
        Engine::RenderingApplication::EndFrame();
        const double rate = GetCurrentFrameRate();
        if (rate > longestRate)
            longestRate = rate;
        // A zero rate is skipped, avoiding a division by zero. A rate of 60 gives 16.67 ms.
        if (rate > 0.0 && 1000.0 / rate < shortestFrameMs)
            shortestFrameMs = 1000.0 / rate;
    }
    void Idle() override
    {
        ++idled;
        Engine::RenderingApplication::Idle();
    }
    void Shutdown() override { ++shutdowns; }
};

int CountingApplication::framesToRun = 0;
int CountingApplication::width = 320;
int CountingApplication::height = 240;
bool CountingApplication::lockRate = true;
int CountingApplication::begun = 0;
int CountingApplication::framed = 0;
int CountingApplication::ended = 0;
int CountingApplication::idled = 0;
int CountingApplication::shutdowns = 0;
double CountingApplication::longestRate = 0.0;
double CountingApplication::shortestFrameMs = 1e9;

TEST(MainLoop, QuitPostedBeforeTheLoopEndsItAfterZeroFrames)
{
    CountingApplication::ResetCounts(1000, true);
    PAL::InitializeEvents();
    // The quit is queued before Main starts, so the loop ends before any BeginFrame, yet Shutdown
    // still runs once.
    PAL::PostQuit();
    EXPECT_EQ(0, Engine::Main("", &CountingApplication::Create));
    EXPECT_EQ(0, CountingApplication::begun);
    EXPECT_EQ(0, CountingApplication::framed);
    EXPECT_EQ(0, CountingApplication::ended);
    EXPECT_EQ(1, CountingApplication::shutdowns);
    // Everything the application made is gone with it.
    EXPECT_EQ(nullptr, Engine::Application::GetInstance());
    EXPECT_EQ(nullptr, Engine::RenderingApplication::GetFontCache());
    EXPECT_EQ(nullptr, Renderer::GetCurrentRenderer());
    EXPECT_EQ(nullptr, Renderer::Adapter::GetCurrent());
}

TEST(MainLoop, LockedFramesLastAtLeastTheFrameTime)
{
    CountingApplication::ResetCounts(12, true);
    EXPECT_EQ(0, Engine::Main("", &CountingApplication::Create));
    EXPECT_EQ(12, CountingApplication::begun);
    EXPECT_EQ(12, CountingApplication::framed);
    EXPECT_EQ(12, CountingApplication::ended);
    // With the rate locked, the loop waits out each frame's remaining time in Idle.
    EXPECT_GT(CountingApplication::idled, 0);
    // The limiter holds every frame for 1000 / 60 ms, so no frame measures above 60.
    EXPECT_LE(CountingApplication::longestRate, 60.0 + 1e-9);
    EXPECT_GE(CountingApplication::shortestFrameMs, 1000.0 / 60.0 - 1e-9);
}

TEST(MainLoop, UnlockedFramesPresentAndMeasureWithoutWaiting)
{
    CountingApplication::ResetCounts(5, false);
    EXPECT_EQ(0, Engine::Main("", &CountingApplication::Create));
    EXPECT_EQ(5, CountingApplication::ended);
    // Unlocked, the loop never waits, so Idle is never reached.
    EXPECT_EQ(0, CountingApplication::idled);
    EXPECT_GT(CountingApplication::longestRate, 0.0);
}

// The application's own operations, without the loop.
class ApplicationFixture : public testing::Test {
protected:
    void SetUp() override
    {
        // Zero frames and an unlocked rate: these tests never enter the loop.
        CountingApplication::ResetCounts(0, false);
        app = Core::RefPtr<CountingApplication>(new CountingApplication());
    }
    void TearDown() override { app.Release(); }
    Core::RefPtr<CountingApplication> app;
};

TEST_F(ApplicationFixture, DesiredRateOfZeroOrBelowIsRefused)
{
    EXPECT_TRUE(app->SetDesiredFrameRate(50.0));
    // Frame time is in milliseconds, 1000 / rate: 50 gives 20.
    EXPECT_DOUBLE_EQ(20.0, app->GetFrameTime());
    // Each rejected value leaves both the desired rate and the frame time as they were.
    for (double bad : {0.0, -1.0, std::nan(""), double(INFINITY)}) {
        EXPECT_FALSE(app->SetDesiredFrameRate(bad)) << bad;
        EXPECT_DOUBLE_EQ(50.0, app->GetDesiredFrameRate());
        EXPECT_DOUBLE_EQ(20.0, app->GetFrameTime());
    }
}

TEST_F(ApplicationFixture, StartsWindowedShownWithTheRendererAndDevices)
{
    EXPECT_EQ(app.Get(), Engine::RenderingApplication::GetInstance());
    EXPECT_EQ(app.Get(), Engine::Application::GetInstance());
    EXPECT_NE(nullptr, Engine::RenderingApplication::GetFontCache());
    EXPECT_TRUE(app->GetWindow().IsVisible());
    ASSERT_TRUE(app->GetRenderer());
    EXPECT_EQ(320, app->GetRenderer()->GetSettings().width);
    EXPECT_TRUE(app->GetMouse());
    EXPECT_TRUE(app->GetKeyboard());
    EXPECT_FALSE(app->IsFullScreen());
    EXPECT_TRUE(app->IsVSync()); // asked for; a refused interval is not an error
    EXPECT_DOUBLE_EQ(0.0, app->GetCurrentFrameRate());
}

TEST_F(ApplicationFixture, FullScreenToggleOnlyWhenItDiffers)
{
    // A request for the state already held returns true without switching.
    EXPECT_TRUE(app->ToggleFullScreen(false)); // already windowed: nothing happens
    EXPECT_FALSE(app->IsFullScreen());
    // The display has no mode of the window's size: it stays windowed and says so.
    EXPECT_FALSE(app->ToggleFullScreen(true));
    EXPECT_FALSE(app->IsFullScreen());

    // Made again at the display's own size, full screen can be taken.
    const Renderer::DisplayMode desktop = Renderer::Adapter::GetCurrent()->GetCurrentDisplayMode();
    // The first application goes before the second is made at the desktop size. Width and height
    // are restored right after construction, since Settings reads them only then and the other
    // tests expect 320 by 240.
    app.Release();
    CountingApplication::width = desktop.width;
    CountingApplication::height = desktop.height;
    app = Core::RefPtr<CountingApplication>(new CountingApplication());
    CountingApplication::width = 320;
    CountingApplication::height = 240;
    EXPECT_TRUE(app->ToggleFullScreen(true));
    EXPECT_TRUE(app->IsFullScreen());
    EXPECT_TRUE(app->ToggleFullScreen(true)); // no second switch
    EXPECT_TRUE(app->IsFullScreen());
    // Switches whatever the current state, here from full screen back to windowed.
    EXPECT_TRUE(app->AutoToggleFullScreen()); // always switches
    EXPECT_FALSE(app->IsFullScreen());
}

} // namespace
