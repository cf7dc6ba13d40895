#include "renderer/Renderer_RenderingContext.h"

#include "pal/PAL_CallCheck.h"
#include "pal/PAL_Window.h"
#include "renderer/Renderer_OpenGLExtensions.h"

#include <SDL.h>

#include <cstring>
#include <dlfcn.h>
#include <link.h>

namespace Renderer {

namespace {

// Mesa unloads its DRI driver when the X display closes, and the driver's own pointers to
// the blocks it keeps go with it: leak checkers then report those blocks, and a context
// made later loads the driver again. The driver stays loaded for the life of the process.
void KeepDriverLoaded()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

} // namespace

RenderingContext::RenderingContext(PAL::Window* w) : window(w), pixelFormat(w ? w->GetPixelFormat() : 0)
{
    SDL_Window* handle = window ? window->GetHandle() : nullptr;
    PAL::BeginWin32Call("SDL_GL_CreateContext", "Renderer::RenderingContext::RenderingContext", __LINE__,
                        "Renderer_RenderingContext");
    context = handle ? SDL_GL_CreateContext(handle) : nullptr;
    PAL::CheckWin32Call(context == nullptr);
    if (context)
        KeepDriverLoaded();
}

RenderingContext::~RenderingContext()
{
    if (!context)
        return;
    SDL_Window* handle = window ? window->GetHandle() : nullptr;
    if (handle && SDL_GL_GetCurrentContext() == context) {
        PAL::BeginWin32Call("SDL_GL_MakeCurrent", "Renderer::RenderingContext::~RenderingContext", __LINE__,
                            "Renderer_RenderingContext");
        PAL::CheckWin32Call(SDL_GL_MakeCurrent(handle, nullptr) != 0);
    }
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
    context = nullptr;
}

bool RenderingContext::MakeCurrent(PAL::Window* newWindow)
{
    if (newWindow) {
        if (window && window->GetHandle()) {
            PAL::BeginWin32Call("SDL_GL_MakeCurrent", "Renderer::RenderingContext::MakeCurrent", __LINE__,
                                "Renderer_RenderingContext");
            PAL::CheckWin32Call(SDL_GL_MakeCurrent(window->GetHandle(), nullptr) != 0);
        }
        window = newWindow;
    }
    SDL_Window* handle = window ? window->GetHandle() : nullptr;
    if (!handle || !context)
        return false;
    PAL::BeginWin32Call("SDL_GL_MakeCurrent", "Renderer::RenderingContext::MakeCurrent", __LINE__,
                        "Renderer_RenderingContext");
    const bool failed = SDL_GL_MakeCurrent(handle, static_cast<SDL_GLContext>(context)) != 0;
    PAL::CheckWin32Call(failed);
    if (failed)
        return false;
    LoadExtensionEntryPoints();
    return true;
}

} // namespace Renderer
