#pragma once

#include "physics2d/Physics_ODESolver.h"

namespace Physics2D {

// Heun's method (improved Euler): an Euler predictor, then the mean of the two slopes.
class ODESolverHeun : public ODESolver {
public:
    ODESolverHeun() { }
    ODESolverHeun(DerivativeFunction function, const std::vector<float>& initialState, void* userData)
        : ODESolver(function, initialState, userData), m_k(initialState)
    {
    }

    void Step(float h) override;

    CORE_OBJECT_CLASS(ODESolverHeun, "Physics2D::ODESolverHeun")
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;
    // Reads the payload; false when the stream is damaged or hostile.
    bool LoadPayload(Core::File& file);

private:
    std::vector<float> m_k;
};

} // namespace Physics2D
