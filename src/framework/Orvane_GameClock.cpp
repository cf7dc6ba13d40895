/*
 * Backs the real clock with Core::GetTime and validates the fixed clock's step.
 */
#include "framework/Orvane_GameClock.h"

#include <cmath>

#include "core/Core_Runtime.h"

namespace Orvane {

double RealClock::Now()
{
    return Core::GetTime();
}

// Infinite steps also fall back.
FixedStepClock::FixedStepClock(double stepMilliseconds)
    : m_step(stepMilliseconds > 0.0 && std::isfinite(stepMilliseconds) ? stepMilliseconds : 1000.0 / 60.0)
{
}

} // namespace Orvane
