// Core::Runtime brings Core up and down: the memory mutex and the time source.
//   int main() { Core::Runtime runtime; runtime.Initialize(); ...; runtime.Shutdown(); }
// Start-ups are counted: only the outermost Initialize/Shutdown pair acts. Before the
// first Initialize and after the last Shutdown allocation still works (on an internal
// lock that lives for the whole process).
// Core::GetTime() answers milliseconds (CLOCK_MONOTONIC) as a double; it never decreases.
#ifndef VELMORA_CORE_RUNTIME_H
#define VELMORA_CORE_RUNTIME_H

namespace PAL {
class ThreadManager;
struct Mutex;
} // namespace PAL

namespace Core {

class Runtime {
public:
    Runtime() = default;

    void Initialize();
    void Shutdown();

    // True when the high-resolution clock was chosen by the outermost Initialize.
    bool IsHighResolution() const { return m_highResolution; }

    // Core's static thread manager: it holds the memory mutex. Exists before main.
    static PAL::ThreadManager& GetThreadManager();
    // The memory mutex, null before start-up and after shutdown.
    static PAL::Mutex* GetMemoryMutex();
    static int GetStartCount();

private:
    bool m_highResolution = false;
};

// Current time in milliseconds from the chosen source (the monotonic clock also before
// the first Initialize).
double GetTime();

} // namespace Core

#endif
