/*
 * Declares the fourth-order Runge-Kutta solver. It keeps four stage buffers beside the base state,
 * and they are saved after the base fields in the order k1 to k4.
 */
#pragma once

#include "physics2d/Physics_ODESolver.h"

namespace Physics2D {

// Classic fourth-order Runge-Kutta.
class ODESolverRungeKuttaN4 : public ODESolver {
public:
    ODESolverRungeKuttaN4() { }
    // Each stage buffer starts as a copy of the initial state, so its length is the state's length
    // from the start.
    ODESolverRungeKuttaN4(DerivativeFunction function, const std::vector<float>& initialState, void* userData)
        : ODESolver(function, initialState, userData), m_k1(initialState), m_k2(initialState), m_k3(initialState),
          m_k4(initialState)
    {
    }

    void Step(float h) override;

    CORE_OBJECT_CLASS(ODESolverRungeKuttaN4, "Physics2D::ODESolverRungeKuttaN4")
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;
    // Reads the payload; false when the stream is damaged or hostile.
    bool LoadPayload(Core::File& file);

private:
    // Between stages each buffer first holds a trial state and then, after evaluation, the slope
    // at that trial point.
    std::vector<float> m_k1;
    std::vector<float> m_k2;
    std::vector<float> m_k3;
    std::vector<float> m_k4;
};

} // namespace Physics2D
