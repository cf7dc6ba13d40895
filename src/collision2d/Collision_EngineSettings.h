#pragma once
// One collision engine's settings and creation counters, handed down to its layers and
// the objects in them: the upper bound of the swept tests' interpolation steps and the
// counters that number layers, static circles, static segments and tile maps. Each engine
// owns one, so engines side by side (a saved game loaded beside the running one) never
// number each other's objects or change each other's bound.
#include <cstdint>

namespace Collision2D {

// The largest interpolation bound a script or a saved object may set: it decides how many
// sub-steps every swept test of a fast object runs.
constexpr int32_t kMaxInterpolationValue = 100;

struct EngineSettings {
    static constexpr int32_t kDefaultMaximumInterpolationValue = 20;

    int32_t maximumInterpolationValue = kDefaultMaximumInterpolationValue;
    uint8_t layerCounter = 0;
    int32_t staticCircleCounter = 1;
    int32_t staticSegmentCounter = 1;
    int32_t tileMapCounter = 1;

    // Only values from 2 to kMaxInterpolationValue are taken, whether set or read from a
    // saved object; any other leaves the bound as it was.
    void SetMaximumInterpolationValue(int32_t value);
    // The counters as after an engine's Reset; the bound stays.
    void ResetCounters();
};

} // namespace Collision2D
