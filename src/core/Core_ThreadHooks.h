// Core::ThreadHooks: the calls through which Core makes and takes its memory mutex with the
// thread layer's mutexes. Core sits below that layer, so the layer hands them over (PAL's
// thread manager does, before main) with Core::Runtime::InstallThreadHooks; until then,
// and in a program that links no thread layer, Core's internal lock alone guards memory.
#ifndef VELMORA_CORE_THREADHOOKS_H
#define VELMORA_CORE_THREADHOOKS_H

namespace Core {

struct ThreadHooks {
    void* (*createMutex)();            // a normal (non-recursive) mutex, null on failure
    void (*destroyMutex)(void* mutex); // unlocks first when the caller holds it
    bool (*lockMutex)(void* mutex);    // false for null or a failure
    bool (*unlockMutex)(void* mutex);
    int (*getLiveThreadCount)(); // threads the layer made that have not ended
};

} // namespace Core

#endif
