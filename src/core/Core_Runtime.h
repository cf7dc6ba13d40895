// Core::Runtime brings Core up and down: the memory mutex, the time source and the C heap's
// handling of large blocks.
//   int main() { Core::Runtime runtime; runtime.Initialize(); ...; runtime.Shutdown(); }
// Start-ups are counted: only the outermost Initialize/Shutdown pair acts. Before the
// first Initialize and after the last Shutdown allocation still works (on an internal
// lock that lives for the whole process).
// Core::GetTime() answers milliseconds (CLOCK_MONOTONIC) as a double; it never decreases.
// The memory mutex is made through the thread layer's hooks (Core_ThreadHooks.h), which
// PAL's thread manager installs before main: on its static manager for Core.
#ifndef VELMORA_CORE_RUNTIME_H
#define VELMORA_CORE_RUNTIME_H

#include <cstddef>

namespace Core {

struct ThreadHooks;

class Runtime {
public:
    Runtime() = default;

    void Initialize();
    void Shutdown();

    // Blocks of at least this many bytes are mapped apart from the C heap and given back to
    // the system as soon as they are freed (glibc); the outermost Initialize sets it.
    static constexpr size_t kLargeBlockBytes = size_t(256) << 10;
    static void ReturnLargeBlocksToTheSystem();

    // True when the high-resolution clock was chosen by the outermost Initialize.
    bool IsHighResolution() const { return m_highResolution; }

    // Given once by the thread layer, before the first Initialize; `hooks` lives for the
    // whole process. At process exit Core lets go of its memory mutex through them.
    static void InstallThreadHooks(const ThreadHooks* hooks);
    // The memory mutex (a handle of the thread hooks), null before start-up, after
    // shutdown, and when no thread layer installed its hooks.
    static void* GetMemoryMutex();
    static int GetStartCount();

private:
    bool m_highResolution = false;
};

// Current time in milliseconds from the chosen source (the monotonic clock also before
// the first Initialize).
double GetTime();

} // namespace Core

#endif
