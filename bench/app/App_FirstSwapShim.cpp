// Loaded ahead of SDL (LD_PRELOAD) by bench_app_menu: the program's first buffer swap of a
// frame that drew something (a clear or a draw call) is presented and then ends the process
// at once, so the parent's clock from launch to the child's exit is the time to the first
// frame with a picture on the screen. A swap of a frame nobody drew into (a game's frame
// that only built its first screen) shows nothing new and does not count; with
// VELMORA_FIRST_SWAP_ANY set, the very first swap ends the process whatever it shows.
//
// With VELMORA_FIRST_FRAME_TRACE naming a file, the window and GL calls on the way to that
// swap are timed and written there when the process ends, one line each:
//   <ms since launch> <ms spent in the call> <call> <thread: main or other>
// "Since launch" counts from VELMORA_FIRST_FRAME_T0 (CLOCK_MONOTONIC nanoseconds, set by the
// parent just before it starts the program) or, without it, from the shim's loading. Texture
// uploads are many: they are summed per thread (count, bytes, time, first start, last end)
// instead of listed. The same calls are timed in every program launched, the references
// included, so their costs can be laid side by side. Without the variable nothing is timed.
//
// With VELMORA_SWAP_LOG naming a file, the program is not ended: it runs on, and the shim
// appends a line there for each of the moments a benchmark driving the program from outside
// waits for (CLOCK_MONOTONIC milliseconds, the clock of std::chrono::steady_clock):
//   <ms> build <index>                       a level's build read its first layer's collision
//                                            file ("level<index>_layer0.txt"): the level's
//                                            first frame is the next drawn swap
//   <ms> press                               the program took a mouse button press from SDL
//   <ms> key                                 the program took a key press from SDL
//   <ms> swap <drawn> <uploads> <upload ms>  a swap returned; drawn is 1 when the frame cleared
//                                            or drew, uploads counts its main thread's texture
//                                            uploads and the time they took
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace {
bool drew = false;

template <typename Function> Function Real(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

int64_t NowNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

bool OnMainThread()
{
    return syscall(SYS_gettid) == getpid();
}

// The moments of a program left running (VELMORA_SWAP_LOG). Lines are written whole with
// one write each, so a reader polling the file sees complete lines or none of a line.
struct SwapLog {
    int fd = -1;
    int uploads = 0;
    int64_t uploadNs = 0;
};

SwapLog& GetSwapLog()
{
    static SwapLog log = [] {
        SwapLog l;
        const char* path = getenv("VELMORA_SWAP_LOG");
        if (path != nullptr && path[0] != '\0')
            l.fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        return l;
    }();
    return log;
}

bool SwapLogOn()
{
    return GetSwapLog().fd >= 0;
}

void LogLine(const char* what)
{
    char line[128];
    const int64_t now = NowNs();
    const int n =
        snprintf(line, sizeof line, "%lld.%06lld %s\n", (long long)(now / 1000000), (long long)(now % 1000000), what);
    if (n > 0 && n < int(sizeof line) && write(GetSwapLog().fd, line, size_t(n)) < 0)
        GetSwapLog().fd = -1;
}

// A level's build reads "level<index>_layer0.txt" of its collision files first; the index
// that follows "level", when the path names such a file.
int BuiltLevelIndex(const char* path)
{
    if (path == nullptr)
        return -1;
    const char* name = strrchr(path, '/');
    name = name != nullptr ? name + 1 : path;
    if (strncmp(name, "level", 5) != 0)
        return -1;
    char* end = nullptr;
    const long index = strtol(name + 5, &end, 10);
    if (end == name + 5 || strcmp(end, "_layer0.txt") != 0)
        return -1;
    return int(index);
}

void NoteOpened(const char* path)
{
    if (!SwapLogOn())
        return;
    const int index = BuiltLevelIndex(path);
    if (index < 0)
        return;
    char what[32];
    snprintf(what, sizeof what, "build %d", index);
    LogLine(what);
}

struct Event {
    int64_t start;
    int64_t end;
    const char* name;
    bool main;
};

struct UploadSum {
    int count;
    int64_t bytes;
    int64_t busy;
    int64_t first;
    int64_t last;
};

// Fixed storage: the trace allocates nothing and takes no lock on the main thread's calls;
// the uploads of other threads go through one atomic slot counter.
struct Trace {
    bool on = false;
    int64_t origin = 0;
    const char* path = nullptr;
    Event events[256];
    int count = 0;
    UploadSum uploads[2] = {}; // [0] main thread, [1] the others
};

Trace& GetTrace()
{
    static Trace trace = [] {
        Trace t;
        t.path = getenv("VELMORA_FIRST_FRAME_TRACE");
        t.on = t.path != nullptr && t.path[0] != '\0';
        const char* origin = getenv("VELMORA_FIRST_FRAME_T0");
        t.origin = origin != nullptr ? strtoll(origin, nullptr, 10) : NowNs();
        return t;
    }();
    return trace;
}

// Times one call when tracing; the call itself runs either way.
struct Timed {
    const char* name;
    int64_t start;
    bool on;
    explicit Timed(const char* n) : name(n), start(0), on(GetTrace().on)
    {
        if (on)
            start = NowNs();
    }
    ~Timed()
    {
        if (!on)
            return;
        Trace& t = GetTrace();
        const int slot = __atomic_fetch_add(&t.count, 1, __ATOMIC_RELAXED);
        if (slot < int(sizeof t.events / sizeof t.events[0]))
            t.events[slot] = Event {start, NowNs(), name, OnMainThread()};
    }
};

void AddUpload(int64_t start, int64_t end, int64_t bytes)
{
    Trace& t = GetTrace();
    UploadSum& u = t.uploads[OnMainThread() ? 0 : 1];
    // Uploads of one thread are sequential; only the main thread's and one worker's meet here.
    if (u.count == 0 || start < u.first)
        u.first = start;
    if (end > u.last)
        u.last = end;
    ++u.count;
    u.bytes += bytes;
    u.busy += end - start;
}

void WriteTrace()
{
    Trace& t = GetTrace();
    if (!t.on)
        return;
    FILE* f = fopen(t.path, "w");
    if (f == nullptr)
        return;
    const int count = t.count < int(sizeof t.events / sizeof t.events[0]) ? t.count : 256;
    for (int i = 0; i < count; ++i) {
        const Event& e = t.events[i];
        fprintf(f, "%.2f %.2f %s %s\n", double(e.start - t.origin) * 1e-6, double(e.end - e.start) * 1e-6, e.name,
                e.main ? "main" : "other");
    }
    for (int i = 0; i < 2; ++i) {
        const UploadSum& u = t.uploads[i];
        if (u.count > 0)
            fprintf(f, "%.2f %.2f glTexImage2D %s count=%d bytes=%lld busy=%.2f\n", double(u.first - t.origin) * 1e-6,
                    double(u.last - u.first) * 1e-6, i == 0 ? "main" : "other", u.count, (long long)u.bytes,
                    double(u.busy) * 1e-6);
    }
    fclose(f);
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

// Only the first draw call is listed: it is the one that pays for the driver's first
// program; the rest of a frame's are cheap and many.
void glDrawArrays(unsigned mode, int first, int count)
{
    using F = void (*)(unsigned, int, int);
    static F real = Real<F>("glDrawArrays");
    static bool listed = false;
    const bool list = !listed && OnMainThread();
    listed = listed || list;
    Timed timed(list ? "glDrawArrays(first)" : nullptr);
    timed.on = timed.on && list;
    drew = true;
    if (real != nullptr)
        real(mode, first, count);
}

void glDrawElements(unsigned mode, int count, unsigned type, const void* indices)
{
    using F = void (*)(unsigned, int, unsigned, const void*);
    static F real = Real<F>("glDrawElements");
    static bool listed = false;
    const bool list = !listed && OnMainThread();
    listed = listed || list;
    Timed timed(list ? "glDrawElements(first)" : nullptr);
    timed.on = timed.on && list;
    drew = true;
    if (real != nullptr)
        real(mode, count, type, indices);
}

void glTexImage2D(unsigned target, int level, int internalFormat, int width, int height, int border, unsigned format,
                  unsigned type, const void* pixels)
{
    using F = void (*)(unsigned, int, int, int, int, int, unsigned, unsigned, const void*);
    static F real = Real<F>("glTexImage2D");
    const bool on = GetTrace().on;
    const bool logged = SwapLogOn() && OnMainThread();
    const int64_t start = on || logged ? NowNs() : 0;
    if (real != nullptr)
        real(target, level, internalFormat, width, height, border, format, type, pixels);
    const int64_t end = on || logged ? NowNs() : 0;
    if (on)
        AddUpload(start, end, int64_t(width) * height * 4);
    if (logged) {
        ++GetSwapLog().uploads;
        GetSwapLog().uploadNs += end - start;
    }
}

void glFinish()
{
    using F = void (*)();
    static F real = Real<F>("glFinish");
    // The texture worker finishes after every upload; only the main thread's are of interest.
    Timed timed("glFinish");
    timed.on = timed.on && OnMainThread();
    if (real != nullptr)
        real();
}

int SDL_Init(uint32_t flags)
{
    using F = int (*)(uint32_t);
    static F real = Real<F>("SDL_Init");
    Timed timed("SDL_Init");
    return real != nullptr ? real(flags) : -1;
}

int SDL_InitSubSystem(uint32_t flags)
{
    using F = int (*)(uint32_t);
    static F real = Real<F>("SDL_InitSubSystem");
    Timed timed("SDL_InitSubSystem");
    return real != nullptr ? real(flags) : -1;
}

void* SDL_CreateWindow(const char* title, int x, int y, int w, int h, uint32_t flags)
{
    using F = void* (*)(const char*, int, int, int, int, uint32_t);
    static F real = Real<F>("SDL_CreateWindow");
    Timed timed("SDL_CreateWindow");
    return real != nullptr ? real(title, x, y, w, h, flags) : nullptr;
}

void* SDL_GL_CreateContext(void* window)
{
    using F = void* (*)(void*);
    static F real = Real<F>("SDL_GL_CreateContext");
    Timed timed("SDL_GL_CreateContext");
    return real != nullptr ? real(window) : nullptr;
}

int SDL_SetWindowFullscreen(void* window, uint32_t flags)
{
    using F = int (*)(void*, uint32_t);
    static F real = Real<F>("SDL_SetWindowFullscreen");
    Timed timed(flags != 0 ? "SDL_SetWindowFullscreen(on)" : "SDL_SetWindowFullscreen(off)");
    return real != nullptr ? real(window, flags) : -1;
}

void SDL_ShowWindow(void* window)
{
    using F = void (*)(void*);
    static F real = Real<F>("SDL_ShowWindow");
    Timed timed("SDL_ShowWindow");
    if (real != nullptr)
        real(window);
}

void SDL_HideWindow(void* window)
{
    using F = void (*)(void*);
    static F real = Real<F>("SDL_HideWindow");
    Timed timed("SDL_HideWindow");
    if (real != nullptr)
        real(window);
}

// The window calls of a switch to full screen, each of which may wait on the X server.
void SDL_SetWindowBordered(void* window, int bordered)
{
    using F = void (*)(void*, int);
    static F real = Real<F>("SDL_SetWindowBordered");
    Timed timed("SDL_SetWindowBordered");
    if (real != nullptr)
        real(window, bordered);
}

void SDL_SetWindowPosition(void* window, int x, int y)
{
    using F = void (*)(void*, int, int);
    static F real = Real<F>("SDL_SetWindowPosition");
    Timed timed("SDL_SetWindowPosition");
    if (real != nullptr)
        real(window, x, y);
}

void SDL_SetWindowSize(void* window, int w, int h)
{
    using F = void (*)(void*, int, int);
    static F real = Real<F>("SDL_SetWindowSize");
    Timed timed("SDL_SetWindowSize");
    if (real != nullptr)
        real(window, w, h);
}

int SDL_SetWindowDisplayMode(void* window, const void* mode)
{
    using F = int (*)(void*, const void*);
    static F real = Real<F>("SDL_SetWindowDisplayMode");
    Timed timed("SDL_SetWindowDisplayMode");
    return real != nullptr ? real(window, mode) : -1;
}

void SDL_SetWindowAlwaysOnTop(void* window, int on)
{
    using F = void (*)(void*, int);
    static F real = Real<F>("SDL_SetWindowAlwaysOnTop");
    Timed timed("SDL_SetWindowAlwaysOnTop");
    if (real != nullptr)
        real(window, on);
}

void SDL_GL_SwapWindow(void* window)
{
    using Swap = void (*)(void*);
    static Swap real = Real<Swap>("SDL_GL_SwapWindow");
    static const bool any = getenv("VELMORA_FIRST_SWAP_ANY") != nullptr;
    {
        Timed timed(drew ? "SDL_GL_SwapWindow(drawn)" : "SDL_GL_SwapWindow(empty)");
        if (real != nullptr)
            real(window);
    }
    if (SwapLogOn()) {
        SwapLog& log = GetSwapLog();
        char what[64];
        snprintf(what, sizeof what, "swap %d %d %.3f", drew ? 1 : 0, log.uploads, double(log.uploadNs) * 1e-6);
        LogLine(what);
        log.uploads = 0;
        log.uploadNs = 0;
        drew = false;
        return;
    }
    if (drew || any) {
        WriteTrace();
        _exit(0);
    }
}

// What the program takes from SDL's queue: the presses a benchmark sends with real X input.
int SDL_PollEvent(void* event)
{
    using F = int (*)(void*);
    static F real = Real<F>("SDL_PollEvent");
    const int got = real != nullptr ? real(event) : 0;
    if (got != 0 && event != nullptr && SwapLogOn()) {
        uint32_t type = 0;
        memcpy(&type, event, sizeof type);
        if (type == 0x401) // SDL_MOUSEBUTTONDOWN
            LogLine("press");
        else if (type == 0x300) // SDL_KEYDOWN
            LogLine("key");
    }
    return got;
}

// The level builds' collision files, read through the C library (directly or by the C++
// streams).
FILE* fopen(const char* path, const char* mode)
{
    using F = FILE* (*)(const char*, const char*);
    static F real = Real<F>("fopen");
    NoteOpened(path);
    return real != nullptr ? real(path, mode) : nullptr;
}

FILE* fopen64(const char* path, const char* mode)
{
    using F = FILE* (*)(const char*, const char*);
    static F real = Real<F>("fopen64");
    NoteOpened(path);
    return real != nullptr ? real(path, mode) : nullptr;
}

} // extern "C"
