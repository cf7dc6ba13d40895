#include "engine/app/Engine_RenderingApplication.h"

#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "pal/PAL_ThreadManager.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace Engine {

namespace {

RenderingApplication* s_renderingInstance = nullptr;
FontCache* fontCacheInstance = nullptr;

// The window's visual is fixed when it is made, so the renderer's pixel-format wishes go
// to the window's constructor.
PAL::GLRequest MakeGLRequest(const ApplicationSettings& s)
{
    PAL::GLRequest gl;
    gl.depthBits = 24;
    gl.stencilBits = 8;
    gl.doubleBuffer = true;
    gl.samples = s.samples;
    return gl;
}

// The adapter exists before the window: it is the first member the constructor fills.
Core::RefPtr<Renderer::Adapter> AcquireAdapter()
{
    return Renderer::Adapter::GetInstance();
}

} // namespace

RenderingApplication::RenderingApplication(const ApplicationSettings& settings)
    : adapter(AcquireAdapter()), window(settings.width, settings.height, MakeGLRequest(settings))
{
    s_renderingInstance = this;
    fontCacheInstance = &fontCache;
    runStopwatch.Start();

    if (settings.fullScreen) {
        window.SetBorder(false);
        window.SetPosition(0, 0);
        window.SetClientSize(settings.width, settings.height);
        window.SetTopMost(true);
    }
    window.SetResizable(false);
    window.SetMaximizeBox(false);
    window.SetVisible(true);
    window.SetCloseCallback([this](PAL::Window*, bool*) { OnWindowClose(); });

    mouse = Input::CreateMouse();
    if (mouse)
        mouse->SetWindow(window.GetHandle());
    keyboard = Input::CreateKeyboard();

    Renderer::RendererSettings rs(settings.width, settings.height);
    rs.refreshRate = settings.refreshRate;
    rs.samples = settings.samples;
    rs.fullScreen = settings.fullScreen;
    rs.verticalSync = settings.verticalSync;
    rs.window = &window;
    renderer = Renderer::CreateRenderer(rs);
}

RenderingApplication::~RenderingApplication()
{
    // Fonts hold textures, and textures must go before the renderer.
    fontCache.clear();
    if (fontCacheInstance == &fontCache)
        fontCacheInstance = nullptr;
    renderer.Release();
    keyboard.Release();
    mouse.Release();
    window.Destory();
    Renderer::Adapter::Release(adapter);
    if (s_renderingInstance == this)
        s_renderingInstance = nullptr;
}

RenderingApplication* RenderingApplication::GetInstance()
{
    return s_renderingInstance;
}

void RenderingApplication::SetInstance(RenderingApplication* application)
{
    Application::SetInstance(application);
    s_renderingInstance = application;
    fontCacheInstance = application != nullptr ? &application->fontCache : nullptr;
}

FontCache* RenderingApplication::GetFontCache()
{
    return fontCacheInstance;
}

void RenderingApplication::BeginFrame()
{
    frameStopwatch.Start();
}

void RenderingApplication::EndFrame()
{
    if (renderer)
        renderer->Present();
    if (limiterOn) {
        // Yielding alone keeps a core busy for the whole idle part of every frame.
        const double asleepFor = frameTime - frameStopwatch.GetElapsed() - kWakeBeforeDeadlineMs;
        if (asleepFor > 0.0)
            std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(asleepFor));
        while (frameStopwatch.GetElapsed() < frameTime)
            Idle();
    }
    const double elapsed = frameStopwatch.GetElapsed();
    // A frame too short for the clock to see keeps the last rate instead of dividing by 0.
    if (elapsed > 0.0)
        currentFrameRate = 1000.0 / elapsed;
    frameStopwatch.Reset();
}

void RenderingApplication::Idle()
{
    PAL::ThreadManager::Sleep(0, nullptr);
}

void RenderingApplication::OnWindowClose()
{
    Quit();
}

bool RenderingApplication::SetDesiredFrameRate(double fps)
{
    // A rate of 0 or below would make the limiter wait for ever.
    if (!(fps > 0.0) || !std::isfinite(fps))
        return false;
    desiredFrameRate = fps;
    frameTime = 1000.0 / fps;
    return true;
}

void RenderingApplication::SetVSync(bool on)
{
    if (renderer)
        renderer->SetVSync(on);
}

bool RenderingApplication::IsVSync() const
{
    return renderer && renderer->GetVSync();
}

bool RenderingApplication::ToggleFullScreen(bool on)
{
    if (!renderer)
        return false;
    if (renderer->GetSettings().fullScreen != on)
        renderer->ToggleFullScreen();
    return renderer->GetSettings().fullScreen == on;
}

bool RenderingApplication::IsFullScreen() const
{
    return renderer && renderer->GetSettings().fullScreen;
}

bool RenderingApplication::AutoToggleFullScreen()
{
    return renderer && renderer->ToggleFullScreen();
}

} // namespace Engine
