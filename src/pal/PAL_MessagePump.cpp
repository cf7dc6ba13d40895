#include "pal/PAL_MessagePump.h"

#include "pal/PAL_Window.h"

#include <SDL.h>

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
// SDL 2.26 reads D-Bus messages while pumping and leaves libdbus's buffers to the
// application (it cannot know whether anything else still uses D-Bus); they are not ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
#endif

namespace PAL {
namespace {
Uint32 g_quitEventType = 0;
}

void InitializeEvents()
{
    if (g_quitEventType != 0)
        return;
    // The last window's close is the engine's decision (its close callback), not SDL's.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Kept for the life of the process: a quit posted before or after any window must
    // survive until it is pumped.
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0)
        return;
    // SDL's own connections (the X display, D-Bus) are closed at exit.
    std::atexit(SDL_Quit);
    const Uint32 type = SDL_RegisterEvents(1);
    g_quitEventType = type != static_cast<Uint32>(-1) ? type : static_cast<Uint32>(SDL_USEREVENT);
}

std::uint32_t GetQuitEventType()
{
    InitializeEvents();
    return g_quitEventType;
}

void PostQuit()
{
    InitializeEvents();
    SDL_Event event {};
    event.type = g_quitEventType;
    event.user.code = 0;
    SDL_PushEvent(&event);
}

bool PumpMessages()
{
    InitializeEvents();
    SDL_Event event;
    for (;;) {
        // SDL_PollEvent stops at the end of what one pump brought in; events queued while
        // dispatching (a quit posted by the close handling) are taken in the next round.
        while (SDL_PollEvent(&event) != 0) {
            if (event.type == g_quitEventType)
                return false;
            if (event.type == SDL_QUIT) {
                // A termination signal: behave as if the quit message had been posted now,
                // so events already queued before it are still dispatched first.
                PostQuit();
                continue;
            }
            Window::DispatchEvent(event);
        }
        if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0)
            break;
    }
    return true;
}
} // namespace PAL
