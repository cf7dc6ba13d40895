#include "collision2d/Collision_EngineSettings.h"

namespace Collision2D {

void EngineSettings::SetMaximumInterpolationValue(int32_t value)
{
    if (value > 1) maximumInterpolationValue = value;
}

void EngineSettings::RestoreMaximumInterpolationValue(int32_t value)
{
    // A saved game is outside input: the bound decides how many sub-steps every swept
    // test runs, so it is kept within what the engine was tuned for.
    maximumInterpolationValue = value < 1 ? 1 : (value > kMaxInterpolationValue ? kMaxInterpolationValue : value);
}

void EngineSettings::ResetCounters()
{
    layerCounter = 0;
    staticCircleCounter = 1;
    staticSegmentCounter = 1;
    tileMapCounter = 1;
}

}  // namespace Collision2D
