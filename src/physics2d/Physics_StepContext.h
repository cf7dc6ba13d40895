#pragma once

namespace Physics2D {

class RigidBody;

// What one engine's pass tells its bodies, joints, contacts and solver: the step, the
// engine's settings and its static body. Each engine owns one and hands it down, so
// engines side by side in one process (a saved game loaded beside the running one)
// never read each other's settings.
struct StepContext {
    // The largest finite float: the bound of a row that has none.
    static constexpr float kLargestFloat = 3.4028235e38f;
    static constexpr float kDefaultEpsilon = 1e-10f;

    float step = 0.0f;
    // 1 / step, or 0 for a frame time of 0.
    float inverseStep = 0.0f;
    float plusInfinity = kLargestFloat;
    // World units per physics unit: forces and the angular velocity limit are multiplied by it.
    float scale = 1.0f;
    // A velocity component at most this large is stored as 0 after a step.
    float epsilon = kDefaultEpsilon;
    // Set during the position pass: contacts then take their bias from their depth.
    bool positionPass = false;
    // Joint and contact ends without a body are bound to it.
    const RigidBody* staticBody = nullptr;
};

} // namespace Physics2D
