// Loaded ahead of SDL (LD_PRELOAD) by bench_app_menu: the program's first buffer swap is
// presented and then ends the process at once, so the parent's clock from launch to the
// child's exit is the time to the first frame on the screen.
#include <dlfcn.h>
#include <unistd.h>

extern "C" void SDL_GL_SwapWindow(void* window)
{
    using Swap = void (*)(void*);
    static Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    if (real != nullptr)
        real(window);
    _exit(0);
}
