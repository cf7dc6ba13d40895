// PAL::Thread: the record of one thread made by a PAL::ThreadManager. The thread's main
// and cleanup functions receive it; they read their data with GetUserData and poll
// PAL::ThreadManager::IsThreadRunning(thread) (or sleep with ThreadManager::Sleep(ms,
// thread)) and return when told to stop. The record is freed by the thread itself after
// main and cleanup have returned; a manager ignores stale records it no longer lists.
#ifndef VELMORA_PAL_THREAD_H
#define VELMORA_PAL_THREAD_H

#include <atomic>
#include <pthread.h>

namespace PAL {

class ThreadManager;
struct Thread;

using ThreadFunction = void (*)(Thread* thread);

struct Thread {
    pthread_t handle;
    pthread_attr_t attributes;
    ThreadFunction main;
    ThreadFunction cleanup;
    void* userData;
    std::atomic<ThreadManager*> manager; // owning manager; null once orphaned
    std::atomic<bool> stopRequested;
    std::atomic<int> exitCode; // -1 once the thread was found stopped

    void* GetUserData() const { return userData; }
};

} // namespace PAL

#endif
