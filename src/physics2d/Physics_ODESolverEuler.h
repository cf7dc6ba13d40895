#pragma once

#include "physics2d/Physics_ODESolver.h"

namespace Physics2D {

// Explicit Euler: state += h * f(t, state).
class ODESolverEuler : public ODESolver {
public:
    ODESolverEuler() { }
    ODESolverEuler(DerivativeFunction function, const std::vector<float>& initialState, void* userData)
        : ODESolver(function, initialState, userData)
    {
    }

    void Step(float h) override;

    CORE_OBJECT_CLASS(ODESolverEuler, "Physics2D::ODESolverEuler")
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;
    // Reads the payload; false when the stream is damaged or hostile.
    bool LoadPayload(Core::File& file);
};

} // namespace Physics2D
