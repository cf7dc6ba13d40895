#include "core/Core_Runtime.h"

#include "core/Core_MemoryPool.h"
#include "core/Core_ThreadHooks.h"
#include "core/Core_TimeSource.h"
#include "core/Internal_MemoryLock.h"

#include <atomic>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Core {

namespace {

using TimeFunction = double (*)();

std::atomic<int> g_startCount {0};
std::atomic<TimeFunction> g_timeSource {nullptr};
std::atomic<bool> g_highResolution {false};

void ReleaseMemoryMutex()
{
    void* mutex = MemoryLock::Detach();
    if (mutex != nullptr) {
        MemoryLock::GetThreadHooks()->destroyMutex(mutex);
    }
}

// At process exit: the memory mutex is taken out of use before the thread layer destroys
// its locks (its own exit handlers were registered before the hooks came, so they run
// after this one), so releases made later in the exit never meet a destroyed mutex.
void ReleaseAtExit()
{
    g_startCount.store(0);
    ReleaseMemoryMutex();
}

} // namespace

void Runtime::ReturnLargeBlocksToTheSystem()
{
#if defined(__GLIBC__)
    // A picture's texels, its decode buffers and a level's sound samples are megabytes each
    // and go once the device has them or the level ends. glibc maps such blocks of their own
    // and unmaps them when freed, but after the first such free it raises its threshold to
    // that block's size and carves the later ones out of its heaps, from which freed memory
    // seldom goes back: a fixed threshold keeps every large block mapped apart.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargeBlockBytes));
#endif
}

void Runtime::Initialize()
{
    if (g_startCount.fetch_add(1) != 0) {
        m_highResolution = g_highResolution.load();
        return;
    }
    ReturnLargeBlocksToTheSystem();
    if (const ThreadHooks* hooks = MemoryLock::GetThreadHooks()) {
        MemoryLock::Install(hooks->createMutex());
    }
    if (TimeSource::IsAvailable()) {
        g_timeSource.store(&TimeSource::GetMilliseconds);
        g_highResolution.store(true);
    } else {
        g_timeSource.store(&TimeSource::GetFallbackMilliseconds);
        g_highResolution.store(false);
    }
    m_highResolution = g_highResolution.load();
}

void Runtime::Shutdown()
{
    // A Shutdown without a matching Initialize does nothing (the count never goes below
    // 0, so a later Initialize still starts Core).
    int count = g_startCount.load();
    do {
        if (count <= 0) {
            return;
        }
    } while (!g_startCount.compare_exchange_weak(count, count - 1));
    if (count == 1) {
        ReleaseMemoryMutex();
    }
}

void Runtime::InstallThreadHooks(const ThreadHooks* hooks)
{
    if (hooks == nullptr || MemoryLock::GetThreadHooks() != nullptr) {
        return;
    }
    MemoryLock::SetThreadHooks(hooks);
    std::atexit(&ReleaseAtExit);
}

void* Runtime::GetMemoryMutex()
{
    return MemoryLock::GetHandle();
}

int Runtime::GetStartCount()
{
    return g_startCount.load();
}

double GetTime()
{
    TimeFunction source = g_timeSource.load();
    return source != nullptr ? source() : TimeSource::GetMilliseconds();
}

} // namespace Core
