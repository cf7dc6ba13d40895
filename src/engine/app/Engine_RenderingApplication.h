#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "core/Core_RefPtr.h"
#include "core/Core_Stopwatch.h"
#include "core/Core_String.h"
#include "engine/app/Engine_Application.h"
#include "engine/app/Engine_RenderingWindow.h"
#include "renderer/Renderer_Adapter.h"
#include "renderer/Renderer_IRenderer.h"

namespace Input {
class Keyboard;
class Mouse;
} // namespace Input

namespace Engine {

// What the game asks of its window and renderer.
struct ApplicationSettings {
    int32_t width = 1024;
    int32_t height = 768;
    int32_t refreshRate = 85; // for the full-screen mode
    int32_t samples = 0;      // multisample samples asked of the pixel format, 0 = none
    bool fullScreen = false;
    bool verticalSync = true;
};

// Bitmap fonts by name; the fonts find and fill it through GetFontCache. It holds plain
// objects so that this layer needs nothing of the font class.
using FontCache = std::map<Core::String, Core::RefPtr<Core::Object>>;

// The application with a window, the OpenGL renderer, the mouse and keyboard, and the
// frame-rate limiter and measure.
//
// Hooks for a derived application (the game framework): Frame (the frame's work, between
// BeginFrame and EndFrame), Shutdown (after the loop; release every texture, font and
// effect there, since they must go before the renderer), Idle (what the limiter does while
// it waits). BeginFrame and EndFrame may be extended but must call these.
class RenderingApplication : public Application {
public:
    explicit RenderingApplication(const ApplicationSettings& settings);
    ~RenderingApplication() override;

    // Restarts the frame stopwatch.
    void BeginFrame() override;
    // Presents; with the limiter on, waits until the frame has lasted 1000 ÷ desired rate
    // ms: asleep until about kWakeBeforeDeadlineMs before the end, then calling Idle for
    // the last stretch, which a sleep would overshoot; measures the current rate over the
    // whole frame; resets the frame stopwatch.
    void EndFrame() override;
    // Gives up the rest of the time slice once.
    virtual void Idle();

    // How long before the end of a locked frame the limiter wakes: a sleep ends late by
    // the scheduler's latency (tens of microseconds on an idle machine, a millisecond or
    // so on a loaded one), so the last stretch is waited out by yielding.
    static constexpr double kWakeBeforeDeadlineMs = 1.0;

    // The window's close: quits (without cancelling, so the window posts the quit too).
    void OnWindowClose();

    // A rate of 0 or below (or not a number) is refused: false, nothing changes.
    bool SetDesiredFrameRate(double framesPerSecond);
    double GetDesiredFrameRate() const { return desiredFrameRate; }
    // The rate measured at the last end of frame (0 before the first).
    double GetCurrentFrameRate() const { return currentFrameRate; }
    double GetFrameTime() const { return frameTime; }
    void LockFrameRate(bool on) { limiterOn = on; }
    bool IsFrameRateLocked() const { return limiterOn; }

    void SetVSync(bool on);
    bool IsVSync() const;
    // Switches when the renderer's full-screen flag differs from on; answers whether the
    // renderer is then in the asked state.
    bool ToggleFullScreen(bool on);
    bool IsFullScreen() const;
    // Switches unconditionally; false when the switch failed.
    bool AutoToggleFullScreen();

    RenderingWindow& GetWindow() { return window; }
    const Core::RefPtr<Renderer::IRenderer>& GetRenderer() const { return renderer; }
    const Core::RefPtr<Input::Mouse>& GetMouse() const { return mouse; }
    const Core::RefPtr<Input::Keyboard>& GetKeyboard() const { return keyboard; }
    const Stopwatch& GetRunStopwatch() const { return runStopwatch; }

    // Prefixed to stored texture names by stream reads of animations and tile banks.
    Core::String LoadDirectory;

    static RenderingApplication* GetInstance();
    // Makes an application (and its font cache) the running one; for a process that runs
    // several, each while it runs its frame.
    static void SetInstance(RenderingApplication* application);
    // The font cache of the rendering application; null when there is none.
    static FontCache* GetFontCache();

private:
    Core::RefPtr<Renderer::Adapter> adapter;
    Stopwatch runStopwatch;
    Stopwatch frameStopwatch;
    RenderingWindow window;
    FontCache fontCache;
    Core::RefPtr<Input::Mouse> mouse;
    Core::RefPtr<Input::Keyboard> keyboard;
    Core::RefPtr<Renderer::IRenderer> renderer;
    double frameTime = 1.0;
    double desiredFrameRate = 1000.0;
    double currentFrameRate = 0.0;
    bool limiterOn = false;
};

} // namespace Engine
