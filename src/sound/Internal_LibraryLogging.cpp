#include "sound/Internal_LibraryLogging.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {
// ALSA's error handler, as its header declares it: the engine reaches ALSA only through
// OpenAL, so this one switch of it is looked up by the loader rather than linked.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler);

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) { }
} // namespace

void QuietSoundLibraryLogging()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (std::getenv("ALSOFT_LOGLEVEL") != nullptr)
            return;
        // OpenAL reads its log level at its first call.
        setenv("ALSOFT_LOGLEVEL", "0", 0);
        // The same library OpenAL loads later; the handle is never closed, since ALSA keeps
        // the handler only while it stays loaded.
        void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (alsa == nullptr)
            return;
        void* symbol = dlsym(alsa, "snd_lib_error_set_handler");
        if (symbol == nullptr)
            return;
        AlsaSetErrorHandler setHandler = nullptr;
        std::memcpy(&setHandler, &symbol, sizeof setHandler);
        setHandler(&IgnoreAlsaError);
    });
}
