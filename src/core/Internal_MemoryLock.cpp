#include "core/Internal_MemoryLock.h"

#include "core/Core_ThreadHooks.h"

#include <atomic>
#include <pthread.h>
#include <sched.h>

namespace Core {

namespace {

// Constant-initialised: usable by static initialisers in any order and never destroyed.
pthread_mutex_t g_internalLock = PTHREAD_MUTEX_INITIALIZER;
std::atomic<const ThreadHooks*> g_hooks {nullptr};
std::atomic<void*> g_memoryMutex {nullptr};
// Threads that may be about to lock, or hold, the installed memory mutex. Raised before
// the handle is read, so Detach can wait until nobody can still touch the old mutex.
std::atomic<int> g_memoryMutexUsers {0};

} // namespace

MemoryLock::MemoryLock() noexcept
{
    for (;;) {
        g_memoryMutexUsers.fetch_add(1);
        void* mutex = g_memoryMutex.load();
        if (mutex != nullptr) {
            // A mutex is only ever installed after the hooks.
            const ThreadHooks* hooks = g_hooks.load();
            if (hooks->lockMutex(mutex)) {
                if (g_memoryMutex.load() == mutex) {
                    m_held = mutex;
                    return;
                }
                hooks->unlockMutex(mutex);
            }
            g_memoryMutexUsers.fetch_sub(1);
            sched_yield();
            continue;
        }
        g_memoryMutexUsers.fetch_sub(1);
        pthread_mutex_lock(&g_internalLock);
        if (g_memoryMutex.load() == nullptr) {
            m_held = nullptr;
            return;
        }
        pthread_mutex_unlock(&g_internalLock);
    }
}

MemoryLock::~MemoryLock()
{
    if (m_held != nullptr) {
        g_hooks.load()->unlockMutex(m_held);
        g_memoryMutexUsers.fetch_sub(1);
    } else {
        pthread_mutex_unlock(&g_internalLock);
    }
}

void MemoryLock::SetThreadHooks(const ThreadHooks* hooks)
{
    g_hooks.store(hooks);
}

const ThreadHooks* MemoryLock::GetThreadHooks()
{
    return g_hooks.load();
}

void MemoryLock::Install(void* mutex)
{
    // Under the internal lock: whoever holds it has finished before the switch, and whoever
    // takes it next sees the new handle and moves over.
    pthread_mutex_lock(&g_internalLock);
    g_memoryMutex.store(mutex);
    pthread_mutex_unlock(&g_internalLock);
}

void* MemoryLock::Detach()
{
    void* mutex = g_memoryMutex.load();
    if (mutex == nullptr) {
        return nullptr;
    }
    // Under the memory mutex: every holder has finished; later arrivals see null.
    const ThreadHooks* hooks = g_hooks.load();
    hooks->lockMutex(mutex);
    g_memoryMutex.store(nullptr);
    hooks->unlockMutex(mutex);
    while (g_memoryMutexUsers.load() != 0) {
        sched_yield();
    }
    return mutex;
}

void* MemoryLock::GetHandle()
{
    return g_memoryMutex.load();
}

} // namespace Core
