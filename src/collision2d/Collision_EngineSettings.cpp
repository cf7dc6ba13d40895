/*
 * Keeps the interpolation bound within 2 to kMaxInterpolationValue and restarts the counters:
 * layers from 0, the rest from 1.
 */
#include "collision2d/Collision_EngineSettings.h"

namespace Collision2D {

void EngineSettings::SetMaximumInterpolationValue(int32_t value)
{
    if (value > 1 && value <= kMaxInterpolationValue)
        maximumInterpolationValue = value;
}

void EngineSettings::ResetCounters()
{
    layerCounter = 0;
    staticCircleCounter = 1;
    staticSegmentCounter = 1;
    tileMapCounter = 1;
}

} // namespace Collision2D
