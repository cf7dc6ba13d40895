// Core::TimeSource: the system clock behind Core::GetTime (CLOCK_MONOTONIC).
#ifndef VELMORA_CORE_TIMESOURCE_H
#define VELMORA_CORE_TIMESOURCE_H

namespace Core {

class TimeSource {
public:
    // True when the monotonic clock answers.
    static bool IsAvailable();
    // Milliseconds from the monotonic clock (an arbitrary origin); never decreases.
    static double GetMilliseconds();
    // Milliseconds from the steady clock of the C++ library, for a system without the
    // monotonic clock.
    static double GetFallbackMilliseconds();
};

} // namespace Core

#endif
