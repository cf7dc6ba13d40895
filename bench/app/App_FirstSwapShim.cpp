// Loaded ahead of SDL (LD_PRELOAD) by bench_app_menu: the program's first buffer swap of a
// frame that drew something (a clear or a draw call) is presented and then ends the process
// at once, so the parent's clock from launch to the child's exit is the time to the first
// frame with a picture on the screen. A swap of a frame nobody drew into (a game's frame
// that only built its first screen) shows nothing new and does not count; with
// VELMORA_FIRST_SWAP_ANY set, the very first swap ends the process whatever it shows.
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

namespace {
bool drew = false;

template <typename Function> Function Real(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}
} // namespace

extern "C" {

void glClear(unsigned mask)
{
    using F = void (*)(unsigned);
    static F real = Real<F>("glClear");
    drew = true;
    if (real != nullptr)
        real(mask);
}

void glDrawArrays(unsigned mode, int first, int count)
{
    using F = void (*)(unsigned, int, int);
    static F real = Real<F>("glDrawArrays");
    drew = true;
    if (real != nullptr)
        real(mode, first, count);
}

void glDrawElements(unsigned mode, int count, unsigned type, const void* indices)
{
    using F = void (*)(unsigned, int, unsigned, const void*);
    static F real = Real<F>("glDrawElements");
    drew = true;
    if (real != nullptr)
        real(mode, count, type, indices);
}

void SDL_GL_SwapWindow(void* window)
{
    using Swap = void (*)(void*);
    static Swap real = Real<Swap>("SDL_GL_SwapWindow");
    static const bool any = getenv("VELMORA_FIRST_SWAP_ANY") != nullptr;
    if (real != nullptr)
        real(window);
    if (drew || any)
        _exit(0);
}

} // extern "C"
