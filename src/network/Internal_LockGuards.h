// Network::MutexGuard (the platform layer's), Network::ListGuard: scoped holds of the
// thread manager's locks, so that no way out of a function can leave a lock held. A guard
// whose lock could not be taken holds nothing (IsHeld false) and releases nothing.
#ifndef VELMORA_NETWORK_INTERNAL_LOCKGUARDS_H
#define VELMORA_NETWORK_INTERNAL_LOCKGUARDS_H

#include "pal/PAL_MutexGuard.h"
#include "pal/PAL_ThreadManager.h"

namespace Network {

using MutexGuard = PAL::MutexGuard;

// The session's socket-list lock, taken for reading or for writing.
class ListGuard {
public:
    enum class Access { Read, Write };

    ListGuard(PAL::RWLock* lock, Access access)
        : m_lock(lock),
          m_held(access == Access::Read ? PAL::ThreadManager::LockRead(lock) : PAL::ThreadManager::LockWrite(lock))
    {
    }
    ~ListGuard() { Release(); }
    ListGuard(const ListGuard&) = delete;
    ListGuard& operator=(const ListGuard&) = delete;

    bool IsHeld() const { return m_held; }
    void Release()
    {
        if (m_held) {
            PAL::ThreadManager::UnlockRWLock(m_lock);
            m_held = false;
        }
    }

private:
    PAL::RWLock* m_lock;
    bool m_held;
};

} // namespace Network

#endif
