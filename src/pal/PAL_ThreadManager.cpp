#include "pal/PAL_ThreadManager.h"

#include "core/Core_MemoryPool.h"
#include "core/Core_Runtime.h"
#include "core/Core_Stopwatch.h"
#include "core/Core_ThreadHooks.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <sched.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace PAL {

// A lock remembers its manager (so it leaves the right list wherever it is destroyed)
// and, for mutexes, the thread holding it (so a destroy never unlocks another thread's).
struct Mutex {
    pthread_mutex_t mutex;
    std::atomic<pthread_t> owner;
    int depth; // recursion depth of the owner; only the owner changes it
    ThreadManager* manager;
};

struct RWLock {
    pthread_rwlock_t lock;
    ThreadManager* manager;
};

struct Condition {
    pthread_cond_t condition;
    ThreadManager* manager;
};

namespace {

// Taken by a finishing thread around the look-up of its manager and by a manager handing
// its remaining threads to the fallback: a thread never locks a manager mutex that is
// being handed over or destroyed. Constant-initialised and never destroyed.
pthread_mutex_t g_handOverLock = PTHREAD_MUTEX_INITIALIZER;
std::atomic<int> g_liveThreads {0};

struct PriorityTable {
    int values[static_cast<int>(ThreadPriority::Maximum) + 1];

    int& operator[](ThreadPriority level) { return values[static_cast<int>(level)]; }
    int operator[](ThreadPriority level) const { return values[static_cast<int>(level)]; }
};

const PriorityTable& Priorities()
{
    static const PriorityTable table = [] {
        PriorityTable t;
        const int minimum = sched_get_priority_min(0);
        const int maximum = sched_get_priority_max(0);
        const int normal = (minimum + maximum) / 2;
        t[ThreadPriority::Minimum] = minimum;
        t[ThreadPriority::Low] = minimum + (normal - minimum) / 2;
        t[ThreadPriority::Normal] = normal;
        t[ThreadPriority::High] = normal + (maximum - normal) / 2;
        t[ThreadPriority::Maximum] = maximum;
        return t;
    }();
    return table;
}

void SleepMilliseconds(unsigned int milliseconds)
{
    timespec wait;
    wait.tv_sec = static_cast<time_t>(milliseconds / 1000);
    wait.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    while (nanosleep(&wait, &wait) != 0) {
    }
}

// A thread sleeping on its own record (Sleep with a thread) waits on this condition
// rather than waking every millisecond to look at its stop request: whatever ends a
// thread's run (a stop request, the loss of its manager) changes the record first and
// then wakes every sleeper, which looks again. The lock is only held around those looks
// and the wake-up, never while another lock is taken. Constant-initialised, never
// destroyed: sleepers may outlive every manager.
pthread_mutex_t g_sleepLock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t g_sleepWake = PTHREAD_COND_INITIALIZER;

void WakeSleepers()
{
    pthread_mutex_lock(&g_sleepLock);
    pthread_cond_broadcast(&g_sleepWake);
    pthread_mutex_unlock(&g_sleepLock);
}

// Waits on the sleepers' condition (its lock held) for at most `milliseconds`.
void WaitForWake(double milliseconds)
{
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    const long long nanoseconds = static_cast<long long>(milliseconds * 1000000.0) + 1;
    deadline.tv_sec += static_cast<time_t>(nanoseconds / 1000000000LL);
    deadline.tv_nsec += static_cast<long>(nanoseconds % 1000000000LL);
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_nsec -= 1000000000L;
        ++deadline.tv_sec;
    }
    pthread_cond_clockwait(&g_sleepWake, &g_sleepLock, CLOCK_MONOTONIC, &deadline);
}

void SetMinimumPriority(Thread* thread)
{
    sched_param parameter {};
    parameter.sched_priority = Priorities()[ThreadPriority::Minimum];
    pthread_setschedparam(thread->handle, 0, &parameter);
}

// Locks that could not be destroyed safely (held by another thread, or possibly still in
// use by threads that outlived a shutdown) stay alive for the rest of the process; this
// list keeps them reachable.
struct AbandonedLock {
    void* lock;
    AbandonedLock* next;
};
std::atomic<AbandonedLock*> g_abandonedLocks {nullptr};

void KeepAlive(void* lock)
{
    auto* node = static_cast<AbandonedLock*>(std::malloc(sizeof(AbandonedLock)));
    if (node == nullptr) {
        return;
    }
    node->lock = lock;
    node->next = g_abandonedLocks.load();
    while (!g_abandonedLocks.compare_exchange_weak(node->next, node)) {
    }
}

void ShutDownFallback()
{
    ThreadManager::GetFallback().Shutdown();
}

void ShutDownCoreManager()
{
    ThreadManager::GetCoreManager().Shutdown();
}

// Core's memory mutex: a normal mutex on Core's manager.
void* CreateCoreMutex()
{
    return ThreadManager::GetCoreManager().CreateMutex(0);
}

void DestroyCoreMutex(void* mutex)
{
    ThreadManager::GetCoreManager().DestroyMutex(static_cast<Mutex*>(mutex));
}

bool LockCoreMutex(void* mutex)
{
    return ThreadManager::LockMutex(static_cast<Mutex*>(mutex));
}

bool UnlockCoreMutex(void* mutex)
{
    return ThreadManager::UnlockMutex(static_cast<Mutex*>(mutex));
}

const Core::ThreadHooks kCoreHooks = {&CreateCoreMutex, &DestroyCoreMutex, &LockCoreMutex, &UnlockCoreMutex,
                                      &ThreadManager::GetLiveThreadCount};

// After the calling thread has taken the mutex: a re-entry deepens the count, a first
// lock makes the thread the owner.
void RecordLocked(Mutex* mutex)
{
    if (pthread_equal(mutex->owner.load(std::memory_order_relaxed), pthread_self())) {
        ++mutex->depth;
    } else {
        mutex->owner.store(pthread_self(), std::memory_order_relaxed);
        mutex->depth = 1;
    }
}

// The registries of live locks and conditions are shared by every thread of the manager;
// each change to one is made under the manager's list lock.
template <class T> void AddUnder(pthread_mutex_t& listLock, std::list<T*>& list, T* item)
{
    pthread_mutex_lock(&listLock);
    list.push_back(item);
    pthread_mutex_unlock(&listLock);
}

template <class T> void RemoveUnder(pthread_mutex_t& listLock, std::list<T*>& list, T* item)
{
    pthread_mutex_lock(&listLock);
    list.remove(item);
    pthread_mutex_unlock(&listLock);
}

} // namespace

struct ThreadEntry {
    static void* Run(void* argument)
    {
        Thread* thread = static_cast<Thread*>(argument);
        if (thread->main != nullptr) {
            thread->main(thread);
        }
        if (thread->cleanup != nullptr) {
            thread->cleanup(thread);
        }
        pthread_mutex_lock(&g_handOverLock);
        ThreadManager* manager = thread->manager.load();
        if (manager != nullptr) {
            manager->RemoveThread(thread);
        }
        pthread_mutex_unlock(&g_handOverLock);
        // No list holds the record any more, so nobody else can reach it.
        delete thread;
        g_liveThreads.fetch_sub(1);
        return nullptr;
    }
};

ThreadManager::ThreadManager()
    : m_creator(pthread_self()), m_managerMutex(nullptr), m_shuttingDown(false), m_waitLimit(kWaitLimit)
{
    pthread_mutex_init(&m_listLock, nullptr);
    Priorities();
    m_managerMutex = CreateMutex(0);
}

ThreadManager::~ThreadManager()
{
    Shutdown();
    pthread_mutex_destroy(&m_listLock);
}

Thread* ThreadManager::CreateThread(ThreadFunction main, ThreadFunction cleanup, void* userData, int priority,
                                    bool inheritScheduling)
{
    if (m_shuttingDown.load()) {
        return nullptr;
    }
    Thread* thread = new ("PAL_ThreadManager", 187) Thread();
    thread->manager.store(this);
    thread->stopRequested.store(false);
    thread->exitCode.store(0);
    if (pthread_attr_init(&thread->attributes) != 0) {
        delete thread;
        return nullptr;
    }
    sched_param parameter {};
    parameter.sched_priority = priority;
    if (pthread_attr_setdetachstate(&thread->attributes, PTHREAD_CREATE_DETACHED) != 0 ||
        pthread_attr_setinheritsched(&thread->attributes,
                                     inheritScheduling ? PTHREAD_INHERIT_SCHED : PTHREAD_EXPLICIT_SCHED) != 0 ||
        pthread_attr_setschedparam(&thread->attributes, &parameter) != 0) {
        pthread_attr_destroy(&thread->attributes);
        delete thread;
        return nullptr;
    }
    thread->main = main;
    thread->cleanup = cleanup;
    thread->userData = userData;
    if (!LockMutex(m_managerMutex)) {
        pthread_attr_destroy(&thread->attributes);
        delete thread;
        return nullptr;
    }
    m_threads.push_back(thread);
    g_liveThreads.fetch_add(1);
    if (pthread_create(&thread->handle, &thread->attributes, &ThreadEntry::Run, thread) != 0) {
        m_threads.pop_back();
        g_liveThreads.fetch_sub(1);
        pthread_attr_destroy(&thread->attributes);
        delete thread;
        UnlockMutex(m_managerMutex);
        return nullptr;
    }
    pthread_attr_destroy(&thread->attributes);
    UnlockMutex(m_managerMutex);
    return thread;
}

void ThreadManager::StopThread(Thread* thread, bool lowerPriority)
{
    if (thread == nullptr || !LockMutex(m_managerMutex)) {
        return;
    }
    // A thread that has already ended has freed its record: only listed ones are touched.
    if (IsListed(thread)) {
        thread->stopRequested.store(true);
        if (lowerPriority) {
            SetMinimumPriority(thread);
        }
    }
    UnlockMutex(m_managerMutex);
    WakeSleepers();
}

void ThreadManager::StopAllThreads(bool lowerPriority)
{
    if (LockMutex(m_managerMutex)) {
        for (Thread* thread : m_threads) {
            thread->stopRequested.store(true);
            if (lowerPriority) {
                SetMinimumPriority(thread);
            }
        }
        UnlockMutex(m_managerMutex);
    }
    WakeSleepers();
    if (!m_shuttingDown.load()) {
        return;
    }
    for (int step = 0; step < m_waitLimit && GetThreadCount() > 0; ++step) {
        SleepMilliseconds(1);
    }
    AdoptRemaining();
}

void ThreadManager::AdoptRemaining()
{
    ThreadManager& fallback = GetFallback();
    pthread_mutex_lock(&g_handOverLock);
    if (LockMutex(m_managerMutex)) {
        if (!m_threads.empty()) {
            m_lateThreads = true;
            // The fallback frees their records when they end; once the fallback itself is
            // shutting down they end with no manager and free their records alone.
            ThreadManager* target = (&fallback == this || fallback.m_shuttingDown.load()) ? nullptr : &fallback;
            const bool targetLocked = target != nullptr && LockMutex(target->m_managerMutex);
            if (!targetLocked) {
                target = nullptr;
            }
            for (Thread* thread : m_threads) {
                thread->manager.store(target);
                if (target != nullptr) {
                    target->m_threads.push_back(thread);
                }
            }
            m_threads.clear();
            if (targetLocked) {
                UnlockMutex(target->m_managerMutex);
            }
        }
        UnlockMutex(m_managerMutex);
    }
    pthread_mutex_unlock(&g_handOverLock);
    // A thread left without a manager is told to stop: a sleeping one looks again.
    WakeSleepers();
}

void ThreadManager::RemoveThread(Thread* thread)
{
    if (LockMutex(m_managerMutex)) {
        m_threads.remove(thread);
        UnlockMutex(m_managerMutex);
    }
}

bool ThreadManager::IsListed(Thread* thread) const
{
    return std::find(m_threads.begin(), m_threads.end(), thread) != m_threads.end();
}

int ThreadManager::GetThreadCount() const
{
    if (!LockMutex(m_managerMutex)) {
        return static_cast<int>(m_threads.size());
    }
    const int count = static_cast<int>(m_threads.size());
    UnlockMutex(m_managerMutex);
    return count;
}

void ThreadManager::Shutdown()
{
    if (m_shuttingDown.exchange(true)) {
        return;
    }
    StopAllThreads(false);
    std::vector<Mutex*> mutexes;
    std::vector<RWLock*> rwlocks;
    std::vector<Condition*> conditions;
    pthread_mutex_lock(&m_listLock);
    mutexes.assign(m_mutexes.begin(), m_mutexes.end());
    rwlocks.assign(m_rwlocks.begin(), m_rwlocks.end());
    conditions.assign(m_conditions.begin(), m_conditions.end());
    pthread_mutex_unlock(&m_listLock);
    if (m_lateThreads) {
        // Threads that did not stop in time may still use these locks: they stay alive.
        for (Mutex* mutex : mutexes) {
            KeepAlive(mutex);
        }
        for (RWLock* lock : rwlocks) {
            KeepAlive(lock);
        }
        for (Condition* condition : conditions) {
            KeepAlive(condition);
        }
        pthread_mutex_lock(&m_listLock);
        m_mutexes.clear();
        m_rwlocks.clear();
        m_conditions.clear();
        pthread_mutex_unlock(&m_listLock);
        return;
    }
    // The manager mutex is destroyed with the others; nothing needs it any more (no
    // thread is listed and none can be created).
    for (Mutex* mutex : mutexes) {
        if (mutex == m_managerMutex) {
            m_managerMutex = nullptr;
        }
        DestroyMutex(mutex);
    }
    for (RWLock* lock : rwlocks) {
        DestroyRWLock(lock);
    }
    for (Condition* condition : conditions) {
        DestroyCondition(condition);
    }
}

bool ThreadManager::IsThreadRunning(Thread* thread)
{
    if (thread == nullptr) {
        return false;
    }
    if (!thread->stopRequested.load() && thread->manager.load() != nullptr) {
        return true;
    }
    thread->exitCode.store(-1);
    return false;
}

unsigned ThreadManager::GetUsableCoreCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return unsigned(count);
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? unsigned(online) : 1u;
}

bool ThreadManager::Sleep(unsigned int milliseconds, Thread* thread)
{
    if (thread == nullptr || milliseconds == 0) {
        if (milliseconds == 0) {
            sched_yield();
        } else {
            SleepMilliseconds(milliseconds);
        }
        return true;
    }
    // The stop request is looked at before every wait, and every stop request wakes the
    // wait: a stop is seen at once, without waking every millisecond to look for it.
    Core::Stopwatch stopwatch;
    stopwatch.Start();
    bool running = true;
    pthread_mutex_lock(&g_sleepLock);
    for (;;) {
        const double left = static_cast<double>(milliseconds) - stopwatch.GetElapsed();
        if (left <= 0.0) {
            break;
        }
        if (!IsThreadRunning(thread)) {
            running = false;
            break;
        }
        WaitForWake(left);
    }
    pthread_mutex_unlock(&g_sleepLock);
    return running;
}

Mutex* ThreadManager::CreateMutex(int kind)
{
    Mutex* mutex = new ("PAL_ThreadManager", __LINE__) Mutex();
    mutex->owner.store(pthread_t());
    mutex->depth = 0;
    mutex->manager = this;
    pthread_mutexattr_t attributes;
    if (pthread_mutexattr_init(&attributes) != 0) {
        delete mutex;
        return nullptr;
    }
    if (pthread_mutexattr_settype(&attributes, kind) != 0 || pthread_mutex_init(&mutex->mutex, &attributes) != 0) {
        pthread_mutexattr_destroy(&attributes);
        delete mutex;
        return nullptr;
    }
    if (pthread_mutexattr_destroy(&attributes) != 0) {
        pthread_mutex_destroy(&mutex->mutex);
        delete mutex;
        return nullptr;
    }
    AddUnder(m_listLock, m_mutexes, mutex);
    return mutex;
}

RWLock* ThreadManager::CreateRWLock()
{
    RWLock* lock = new ("PAL_ThreadManager", __LINE__) RWLock();
    lock->manager = this;
    if (pthread_rwlock_init(&lock->lock, nullptr) != 0) {
        delete lock;
        return nullptr;
    }
    AddUnder(m_listLock, m_rwlocks, lock);
    return lock;
}

Condition* ThreadManager::CreateCondition()
{
    Condition* condition = new ("PAL_ThreadManager", __LINE__) Condition();
    condition->manager = this;
    if (pthread_cond_init(&condition->condition, nullptr) != 0) {
        delete condition;
        return nullptr;
    }
    AddUnder(m_listLock, m_conditions, condition);
    return condition;
}

void ThreadManager::DestroyMutex(Mutex* mutex)
{
    if (mutex == nullptr) {
        return;
    }
    bool destroy = false;
    if (pthread_equal(mutex->owner.load(), pthread_self())) {
        // The caller holds it: unlock first, as many times as it locked.
        while (mutex->depth > 0) {
            UnlockMutex(mutex);
        }
        destroy = true;
    } else if (pthread_mutex_trylock(&mutex->mutex) == 0) {
        pthread_mutex_unlock(&mutex->mutex);
        destroy = true;
    }
    // Held by another thread: it is neither unlocked nor destroyed; it leaves the list and
    // stays alive, so the holder can still unlock it.
    ThreadManager* manager = mutex->manager != nullptr ? mutex->manager : this;
    RemoveUnder(manager->m_listLock, manager->m_mutexes, mutex);
    if (destroy) {
        pthread_mutex_destroy(&mutex->mutex);
        delete mutex;
    } else {
        KeepAlive(mutex);
    }
}

void ThreadManager::DestroyRWLock(RWLock* lock)
{
    if (lock == nullptr) {
        return;
    }
    // Only a lock nobody holds is destroyed (a read-write lock does not say who holds it).
    const bool destroy = pthread_rwlock_trywrlock(&lock->lock) == 0;
    if (destroy) {
        pthread_rwlock_unlock(&lock->lock);
    }
    ThreadManager* manager = lock->manager != nullptr ? lock->manager : this;
    RemoveUnder(manager->m_listLock, manager->m_rwlocks, lock);
    if (destroy) {
        pthread_rwlock_destroy(&lock->lock);
        delete lock;
    } else {
        KeepAlive(lock);
    }
}

void ThreadManager::DestroyCondition(Condition* condition)
{
    if (condition == nullptr) {
        return;
    }
    pthread_cond_broadcast(&condition->condition);
    ThreadManager* manager = condition->manager != nullptr ? condition->manager : this;
    RemoveUnder(manager->m_listLock, manager->m_conditions, condition);
    pthread_cond_destroy(&condition->condition);
    delete condition;
}

bool ThreadManager::LockMutex(Mutex* mutex)
{
    if (mutex == nullptr || pthread_mutex_lock(&mutex->mutex) != 0) {
        return false;
    }
    RecordLocked(mutex);
    return true;
}

bool ThreadManager::TryLockMutex(Mutex* mutex)
{
    if (mutex == nullptr || pthread_mutex_trylock(&mutex->mutex) != 0) {
        return false;
    }
    RecordLocked(mutex);
    return true;
}

bool ThreadManager::UnlockMutex(Mutex* mutex)
{
    // Unlocking a mutex this thread does not hold is refused rather than left undefined.
    if (mutex == nullptr || !pthread_equal(mutex->owner.load(std::memory_order_relaxed), pthread_self())) {
        return false;
    }
    if (--mutex->depth == 0) {
        mutex->owner.store(pthread_t(), std::memory_order_relaxed);
    }
    return pthread_mutex_unlock(&mutex->mutex) == 0;
}

bool ThreadManager::LockRead(RWLock* lock)
{
    return lock != nullptr && pthread_rwlock_rdlock(&lock->lock) == 0;
}

bool ThreadManager::LockWrite(RWLock* lock)
{
    return lock != nullptr && pthread_rwlock_wrlock(&lock->lock) == 0;
}

bool ThreadManager::TryLockWrite(RWLock* lock)
{
    return lock != nullptr && pthread_rwlock_trywrlock(&lock->lock) == 0;
}

bool ThreadManager::UnlockRWLock(RWLock* lock)
{
    return lock != nullptr && pthread_rwlock_unlock(&lock->lock) == 0;
}

bool ThreadManager::SignalCondition(Condition* condition, bool all)
{
    if (condition == nullptr) {
        return false;
    }
    return (all ? pthread_cond_broadcast(&condition->condition) : pthread_cond_signal(&condition->condition)) == 0;
}

bool ThreadManager::WaitCondition(Condition* condition, Mutex* mutex)
{
    if (condition == nullptr || mutex == nullptr ||
        !pthread_equal(mutex->owner.load(std::memory_order_relaxed), pthread_self())) {
        return false;
    }
    // The wait gives the mutex up and takes it back: the owner record follows.
    const int depth = mutex->depth;
    mutex->depth = 0;
    mutex->owner.store(pthread_t(), std::memory_order_relaxed);
    const int result = pthread_cond_wait(&condition->condition, &mutex->mutex);
    mutex->owner.store(pthread_self(), std::memory_order_relaxed);
    mutex->depth = depth;
    return result == 0;
}

int ThreadManager::GetPriority(ThreadPriority level)
{
    return Priorities()[level];
}

ThreadManager& ThreadManager::GetCoreManager()
{
    static ThreadManager* manager = [] {
        // Never deleted: threads that outlive the exit handlers may still reach it.
        auto* created = new ("PAL_ThreadManager", __LINE__) ThreadManager();
        std::atexit(&ShutDownCoreManager);
        return created;
    }();
    return *manager;
}

ThreadManager& ThreadManager::GetFallback()
{
    static ThreadManager* fallback = [] {
        // Never deleted: threads it adopted may end after the exit handlers have run.
        auto* manager = new ("PAL_ThreadManager", __LINE__) ThreadManager();
        std::atexit(&ShutDownFallback);
        return manager;
    }();
    return *fallback;
}

int ThreadManager::GetLiveThreadCount()
{
    return g_liveThreads.load();
}

namespace {

// Both static managers exist before main, and Core has its hooks. The order sets the exit
// handlers' order (the reverse): the fallback shuts down first, then Core lets go of its
// memory mutex, then Core's manager shuts down and destroys its locks.
[[maybe_unused]] const bool s_staticManagersBuilt =
    (ThreadManager::GetCoreManager(), Core::Runtime::InstallThreadHooks(&kCoreHooks), ThreadManager::GetFallback(),
     true);

} // namespace

} // namespace PAL
