// Core::MemoryLock: the lock that every heap operation of Core, and every pool operation
// that reaches the shared lists, takes.
//
// Once Core has started it is the memory mutex (made through the thread hooks); before
// start-up and after shutdown it is a process-lifetime internal mutex, so that threads
// that allocate outside that window (foreign library threads, threads outliving shutdown)
// can never meet on an unguarded pool. The switch between the two is made so that no
// pool operation runs under one lock while another runs under the other, and the memory
// mutex is only destroyed once no thread can still be locking it.
#ifndef VELMORA_CORE_INTERNAL_MEMORYLOCK_H
#define VELMORA_CORE_INTERNAL_MEMORYLOCK_H

namespace Core {

struct ThreadHooks;

class MemoryLock {
public:
    MemoryLock() noexcept;
    ~MemoryLock();
    MemoryLock(const MemoryLock&) = delete;
    MemoryLock& operator=(const MemoryLock&) = delete;

    // The thread layer's mutex calls; set once, before any mutex is installed.
    static void SetThreadHooks(const ThreadHooks* hooks);
    static const ThreadHooks* GetThreadHooks();

    // From now on the memory mutex (a handle of the hooks) guards every operation.
    static void Install(void* mutex);
    // Back to the internal lock. Returns the former memory mutex, unlocked and no longer
    // reachable by any thread (safe to destroy), or null when none was installed.
    static void* Detach();
    static void* GetHandle();

private:
    void* m_held; // null while the internal lock is held
};

} // namespace Core

#endif
