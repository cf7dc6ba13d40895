// PAL::MutexGuard: a scoped hold of a thread manager's mutex, so that no way out of a
// function can leave it held. A guard whose mutex could not be taken holds nothing
// (IsHeld false) and releases nothing.
//
//   PAL::MutexGuard hold(m_lock);
//   if (!hold.IsHeld()) return false;
#ifndef VELMORA_PAL_MUTEXGUARD_H
#define VELMORA_PAL_MUTEXGUARD_H

#include "pal/PAL_ThreadManager.h"

namespace PAL {

class MutexGuard {
public:
    explicit MutexGuard(Mutex* mutex) : m_mutex(mutex), m_held(ThreadManager::LockMutex(mutex)) { }
    ~MutexGuard() { Release(); }
    MutexGuard(const MutexGuard&) = delete;
    MutexGuard& operator=(const MutexGuard&) = delete;

    bool IsHeld() const { return m_held; }
    // Gives the lock back before the end of the scope.
    void Release()
    {
        if (m_held) {
            ThreadManager::UnlockMutex(m_mutex);
            m_held = false;
        }
    }

private:
    Mutex* m_mutex;
    bool m_held;
};

} // namespace PAL

#endif
