/*
 * Makes socket faults happen on demand by defining setsockopt and recv in the test program, so
 * calls reach these before the system's. Each call first checks atomics that FailSetOption and
 * FailNextReceive set, and fails with the stored errno on a match. Otherwise it passes through to
 * the next definition, found with dlsym(RTLD_NEXT). ClearFaults resets the keys to -1.
 */
#include "NetworkFaults.h"

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/types.h>

namespace {

std::atomic<int> g_optionLevel{-1};
std::atomic<int> g_optionName{-1};
std::atomic<int> g_optionError{0};
std::atomic<int> g_receiveFd{-1};
std::atomic<int> g_receiveError{0};

template <typename Function>
Function Next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

namespace NetTest {

void FailSetOption(int level, int name, int error)
{
    // The error is stored before the keys, so a call that already sees the new level and name
    // finds its error set too.
    g_optionError.store(error);
    g_optionName.store(name);
    g_optionLevel.store(level);
}

void FailNextReceive(int fd, int error)
{
    g_receiveError.store(error);
    g_receiveFd.store(fd);
}

void ClearFaults()
{
    g_optionLevel.store(-1);
    g_optionName.store(-1);
    g_receiveFd.store(-1);
}

} // namespace NetTest

extern "C" int setsockopt(int fd, int level, int name, const void* value, socklen_t size)
{
    if (level == g_optionLevel.load() && name == g_optionName.load()) {
        errno = g_optionError.load();
        return -1;
    }
    using Real = int (*)(int, int, int, const void*, socklen_t);
    // Looked up once, on the first call that passes through, then reused.
    static const Real real = Next<Real>("setsockopt");
    return real(fd, level, name, value, size);
}

extern "C" ssize_t recv(int fd, void* buffer, size_t size, int flags)
{
    int armed = fd;
    // The exchange matches and disarms in one step, so only one recv fails even when threads race.
    // The fd >= 0 test keeps a call on descriptor -1 from matching the disarmed value.
    if (fd >= 0 && g_receiveFd.compare_exchange_strong(armed, -1)) {
        errno = g_receiveError.load();
        return -1;
    }
    using Real = ssize_t (*)(int, void*, size_t, int);
    static const Real real = Next<Real>("recv");
    return real(fd, buffer, size, flags);
}
