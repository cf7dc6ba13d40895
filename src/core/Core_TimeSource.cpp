#include "core/Core_TimeSource.h"

#include <chrono>
#include <time.h>

namespace Core {

bool TimeSource::IsAvailable()
{
    timespec now;
    return clock_gettime(CLOCK_MONOTONIC, &now) == 0;
}

double TimeSource::GetMilliseconds()
{
    timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) {
        return GetFallbackMilliseconds();
    }
    // Whole milliseconds and the fraction apart, so the sum keeps sub-microsecond detail.
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

double TimeSource::GetFallbackMilliseconds()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

} // namespace Core
