// SoundLockGuard: a scoped hold of one of the sound engine's mutexes, so that no way out
// of a function can leave it held. A guard whose mutex could not be taken holds nothing
// (IsHeld false) and releases nothing.
#ifndef VELMORA_SOUND_INTERNAL_SOUNDLOCKGUARD_H
#define VELMORA_SOUND_INTERNAL_SOUNDLOCKGUARD_H

#include "pal/PAL_ThreadManager.h"

class SoundLockGuard {
public:
    explicit SoundLockGuard(PAL::Mutex* mutex) : m_mutex(mutex), m_held(PAL::ThreadManager::LockMutex(mutex)) { }
    ~SoundLockGuard() { Release(); }
    SoundLockGuard(const SoundLockGuard&) = delete;
    SoundLockGuard& operator=(const SoundLockGuard&) = delete;

    bool IsHeld() const { return m_held; }
    void Release()
    {
        if (m_held) {
            PAL::ThreadManager::UnlockMutex(m_mutex);
            m_held = false;
        }
    }

private:
    PAL::Mutex* m_mutex;
    bool m_held;
};

#endif
