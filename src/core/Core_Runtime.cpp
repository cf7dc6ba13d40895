#include "core/Core_Runtime.h"

#include "core/Core_MemoryPool.h"
#include "core/Internal_MemoryLock.h"
#include "pal/PAL_ThreadManager.h"
#include "pal/PAL_TimeSource.h"

#include <atomic>
#include <cstdlib>

namespace Core {

namespace {

using TimeFunction = double (*)();

std::atomic<int> g_startCount{0};
std::atomic<TimeFunction> g_timeSource{nullptr};
std::atomic<bool> g_highResolution{false};

void ReleaseMemoryMutex()
{
    PAL::Mutex* mutex = MemoryLock::Detach();
    if (mutex != nullptr) {
        Runtime::GetThreadManager().DestroyMutex(mutex);
    }
}

// At process exit: the memory mutex is taken out of use before Core's manager destroys
// its locks, so releases made later in the exit (static destructors, other threads) never
// meet a destroyed mutex.
void ShutDownCoreManager()
{
    g_startCount.store(0);
    ReleaseMemoryMutex();
    Runtime::GetThreadManager().Shutdown();
}

PAL::ThreadManager* CreateCoreManager()
{
    // Never deleted: threads that outlive the exit handlers may still reach it.
    auto* manager = new ("Core_Runtime", __LINE__) PAL::ThreadManager();
    std::atexit(&ShutDownCoreManager);
    // The fallback manager is registered after this one, so it shuts down first.
    PAL::ThreadManager::GetFallback();
    return manager;
}

// Both static managers exist before main.
[[maybe_unused]] const bool s_managersBuilt = (Runtime::GetThreadManager(), true);

} // namespace

void Runtime::Initialize()
{
    if (g_startCount.fetch_add(1) != 0) {
        m_highResolution = g_highResolution.load();
        return;
    }
    MemoryLock::Install(GetThreadManager().CreateMutex(0));
    if (PAL::TimeSource::IsAvailable()) {
        g_timeSource.store(&PAL::TimeSource::GetMilliseconds);
        g_highResolution.store(true);
    } else {
        g_timeSource.store(&PAL::TimeSource::GetFallbackMilliseconds);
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

PAL::ThreadManager& Runtime::GetThreadManager()
{
    static PAL::ThreadManager* manager = CreateCoreManager();
    return *manager;
}

PAL::Mutex* Runtime::GetMemoryMutex()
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
    return source != nullptr ? source() : PAL::TimeSource::GetMilliseconds();
}

} // namespace Core
