#include "renderer/Renderer_Adapter.h"

#include "pal/PAL_Window.h"

#include <SDL.h>

#include <algorithm>

namespace Renderer {

namespace {
Adapter* current = nullptr;
int32_t useCount = 0;
} // namespace

Core::RefPtr<Adapter> Adapter::GetInstance()
{
    ++useCount;
    if (!current)
        current = new ("Renderer_AdapterInformation", __LINE__) Adapter();
    return Core::RefPtr<Adapter>(current);
}

void Adapter::Release(Core::RefPtr<Adapter>& holder)
{
    --useCount;
    holder = Core::RefPtr<Adapter>();
}

Adapter* Adapter::GetCurrent()
{
    return current;
}

Adapter::Adapter()
{
    currentMode = DisplayModes::GetCurrentDisplayMode();
    // Nothing of the window system's own extension list exists under SDL on X11; the list
    // stays empty, and with it swap control, multisample and the extended format choice.
    swapControl = HasWGLExtension("WGL_EXT_swap_control");
    multisample = HasWGLExtension("WGL_ARB_multisample");
}

Adapter::~Adapter()
{
    if (current == this)
        current = nullptr;
}

bool Adapter::HasWGLExtension(const char* name) const
{
    return std::find(wglExtensions.begin(), wglExtensions.end(), name) != wglExtensions.end();
}

bool Adapter::HasPixelFormatExtension() const
{
    return HasWGLExtension("WGL_ARB_pixel_format");
}

bool Adapter::HasSwapHint() const
{
    return HasWGLExtension("GL_WIN_swap_hint");
}

int32_t Adapter::ChoosePixelFormat(const PixelFormat& request)
{
    // X11 fixed the visual when the window was created from the same request (colour,
    // depth 24, stencil 8, double buffer, samples); the one format there is to choose is
    // that one, numbered 1 as the first entry of a catalogue would be.
    return 1;
}

namespace {
// Full screen takes the whole display at the mode's size while the game draws its own size
// from the corner of it: in a larger mode the picture would sit in one corner of an otherwise
// black screen. A mode of another size is therefore no mode for the request; the closest
// depth and refresh rate are (a display rarely runs the rate asked for).
bool SameSize(const DisplayMode& a, const DisplayMode& b)
{
    return a.width == b.width && a.height == b.height;
}
} // namespace

bool Adapter::CanSetDisplayMode() const
{
    const DisplayMode closest = displayModes.GetClosestMode(requestedMode);
    const std::vector<DisplayMode>& modes = displayModes.GetModes();
    return SameSize(closest, requestedMode) && std::find(modes.begin(), modes.end(), closest) != modes.end();
}

bool Adapter::SetDisplayMode(const DisplayMode& mode)
{
    if (!window || !window->GetHandle())
        return false;
    const DisplayMode closest = displayModes.GetClosestMode(mode);
    if (!SameSize(closest, mode))
        return false;
    SDL_DisplayMode chosen {};
    bool listed = false;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count && !listed; ++i) {
        SDL_DisplayMode m {};
        if (SDL_GetDisplayMode(0, i, &m) != 0)
            break;
        if (m.w == closest.width && m.h == closest.height &&
            int32_t(SDL_BITSPERPIXEL(m.format)) == closest.bitsPerPixel && m.refresh_rate == closest.refreshRate) {
            chosen = m;
            listed = true;
        }
    }
    if (!listed)
        return false;
    SDL_Window* handle = window->GetHandle();
    if (SDL_SetWindowDisplayMode(handle, &chosen) != 0 || SDL_SetWindowFullscreen(handle, SDL_WINDOW_FULLSCREEN) != 0) {
        SDL_SetWindowFullscreen(handle, 0);
        return false;
    }
    return true;
}

bool Adapter::SetFullScreen(bool on)
{
    if (on) {
        if (!fullScreen && SetDisplayMode(requestedMode))
            fullScreen = true;
        return fullScreen;
    }
    if (fullScreen && window && window->GetHandle() && SDL_SetWindowFullscreen(window->GetHandle(), 0) == 0)
        fullScreen = false;
    return !fullScreen;
}

} // namespace Renderer
