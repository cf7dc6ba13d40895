#pragma once
// One collision engine's settings and creation counters, handed down to its layers and
// the objects in them: the upper bound of the swept tests' interpolation steps and the
// counters that number layers, static circles, static segments and tile maps. Each engine
// owns one, so engines side by side (a saved game loaded beside the running one) never
// number each other's objects or change each other's bound.
#include <cstdint>

namespace Collision2D {

// The largest bound a saved object may bring back: it decides how many sub-steps every
// swept test runs.
constexpr int32_t kMaxInterpolationValue = 100;

struct EngineSettings {
    static constexpr int32_t kDefaultMaximumInterpolationValue = 20;

    int32_t maximumInterpolationValue = kDefaultMaximumInterpolationValue;
    uint8_t layerCounter = 0;
    int32_t staticCircleCounter = 1;
    int32_t staticSegmentCounter = 1;
    int32_t tileMapCounter = 1;

    // Only values above 1 are taken (the script method's rule).
    void SetMaximumInterpolationValue(int32_t value);
    // A value read from a saved object: clamped to 1..kMaxInterpolationValue.
    void RestoreMaximumInterpolationValue(int32_t value);
    // The counters as after an engine's Reset; the bound stays.
    void ResetCounters();
};

}  // namespace Collision2D
