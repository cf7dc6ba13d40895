// PAL::ThreadManager: creates, tracks and stops threads, and creates and destroys the
// mutexes, read-write locks and condition variables that go with them (pthreads).
//
//   PAL::ThreadManager threads;                          // e.g. a member of an engine
//   PAL::Mutex* lock = threads.CreateMutex(0);           // 0: normal, not recursive
//   PAL::Thread* t = threads.CreateThread(&Run, nullptr, this,
//       PAL::ThreadManager::GetPriority(PAL::ThreadPriority::Normal), false);
//   static void Run(PAL::Thread* self) {
//       auto* engine = static_cast<Engine*>(self->GetUserData());
//       while (PAL::ThreadManager::Sleep(30, self)) {    // false once told to stop
//           PAL::ThreadManager::LockMutex(engine->m_lock); ...; PAL::ThreadManager::UnlockMutex(engine->m_lock);
//       }
//   }
//   threads.Shutdown();   // stops the threads, waits up to 500 ms, destroys the locks
//
// Handles are opaque pointers valid until destroyed through their manager. Lock calls are
// static: they work on any handle and answer false for null (nothing done) or a failure.
// Shutdown never unlocks or destroys a lock another thread holds (it leaves it alive),
// and when threads outlive the wait it leaves all of its locks alive for them; such
// threads pass to a process-wide fallback manager and free their records there.
// The destructor shuts the manager down when that was not done.
#ifndef VELMORA_PAL_THREADMANAGER_H
#define VELMORA_PAL_THREADMANAGER_H

#include "pal/PAL_Thread.h"

#include <atomic>
#include <list>
#include <pthread.h>

namespace PAL {

struct Mutex;
struct RWLock;
struct Condition;

enum class ThreadPriority { Minimum, Low, Normal, High, Maximum };

class ThreadManager {
public:
    static constexpr int kWaitLimit = 500; // 1 ms waits at shutdown

    ThreadManager();
    ThreadManager(const ThreadManager&) = delete;
    ThreadManager& operator=(const ThreadManager&) = delete;
    ~ThreadManager();

    // A detached thread running main(record), then cleanup(record) when given. `priority`
    // is a scheduling priority value (see GetPriority); with inheritScheduling the thread
    // takes the creator's scheduling instead. Null on failure.
    Thread* CreateThread(ThreadFunction main, ThreadFunction cleanup, void* userData, int priority,
                         bool inheritScheduling);
    // Sets the stop request (and, when asked, the minimum priority); does not wait.
    // A null or no longer listed thread is ignored.
    void StopThread(Thread* thread, bool lowerPriority);
    // Stop request to every thread; while shutting down also waits for them.
    void StopAllThreads(bool lowerPriority);
    void Shutdown();
    bool IsShuttingDown() const { return m_shuttingDown.load(); }
    int GetThreadCount() const;
    // The thread that constructed this manager.
    pthread_t GetCreatorThread() const { return m_creator; }

    // True while the thread's stop is not requested and it has a manager; otherwise sets
    // its exit code to -1 and answers false.
    static bool IsThreadRunning(Thread* thread);
    // Without a thread or for 0 ms: one system sleep (0 yields), true. With a thread:
    // true once `milliseconds` have passed; false as soon as it is told to stop or loses
    // its manager (the stop wakes the sleep; it does not wake to look for it).
    static bool Sleep(unsigned int milliseconds, Thread* thread);

    Mutex* CreateMutex(int kind); // pthread mutex type, 0 normal
    RWLock* CreateRWLock();
    Condition* CreateCondition();
    void DestroyMutex(Mutex* mutex); // unlocks first when the caller holds it
    void DestroyRWLock(RWLock* lock);
    void DestroyCondition(Condition* condition); // wakes all waiters first

    static bool LockMutex(Mutex* mutex);
    static bool TryLockMutex(Mutex* mutex);
    static bool UnlockMutex(Mutex* mutex);
    static bool LockRead(RWLock* lock);
    static bool LockWrite(RWLock* lock);
    static bool TryLockWrite(RWLock* lock);
    static bool UnlockRWLock(RWLock* lock);
    static bool SignalCondition(Condition* condition, bool all);
    // The caller holds `mutex`; it is held again on return.
    static bool WaitCondition(Condition* condition, Mutex* mutex);

    // Scheduling priorities from the system's range: minimum, low, normal, high, maximum.
    static int GetPriority(ThreadPriority level);
    // The cores this process may run on (its affinity mask, as taskset or a container set
    // it), at least 1. std::thread::hardware_concurrency counts every core online instead,
    // which overcommits a process held to a few cores.
    static unsigned GetUsableCoreCount();
    // Core's static manager: it makes the memory mutex (Core reaches it through the thread
    // hooks this file installs before main). Exists before main.
    static ThreadManager& GetCoreManager();
    // The manager that adopts threads still running when their own manager shuts down.
    static ThreadManager& GetFallback();
    // Threads made by any manager that have not ended yet.
    static int GetLiveThreadCount();

private:
    friend struct ThreadEntry;

    void AdoptRemaining();
    void RemoveThread(Thread* thread);
    bool IsListed(Thread* thread) const;

    pthread_t m_creator;
    std::list<Thread*> m_threads;
    std::list<Mutex*> m_mutexes;
    std::list<RWLock*> m_rwlocks;
    std::list<Condition*> m_conditions;
    mutable pthread_mutex_t m_listLock; // guards the three lock lists
    Mutex* m_managerMutex;              // guards the thread list
    std::atomic<bool> m_shuttingDown;
    bool m_lateThreads = false; // threads outlived the shutdown wait
    int m_waitLimit;
};

} // namespace PAL

#endif
