#include "physics2d/Physics_ODESolverRungeKuttaN4.h"
#include "physics2d/Physics_StreamIO.h"

namespace Physics2D {

namespace {
// The weight of the final sum is this float, not an exact sixth: saved replays were
// recorded with it, so a constant slope advances by 1.000002 * h per step.
const float kSixth = 0.166667f;
} // namespace

void ODESolverRungeKuttaN4::Step(float h)
{
    if (!BuffersMatch(m_state) || !BuffersMatch(m_k1) || !BuffersMatch(m_k2) || !BuffersMatch(m_k3) ||
        !BuffersMatch(m_k4))
        return; // a half-loaded integrator is never stepped out of bounds
    const size_t n = m_next.size();
    const float half = h * 0.5f;
    const float midTime = m_time + half;
    const float endTime = m_time + h;

    Evaluate(m_time, m_state, m_k1);
    for (size_t i = 0; i < n; ++i)
        m_k2[i] = half * m_k1[i] + m_state[i];
    Evaluate(midTime, m_k2, m_k2);
    for (size_t i = 0; i < n; ++i)
        m_k3[i] = half * m_k2[i] + m_state[i];
    Evaluate(midTime, m_k3, m_k3);
    for (size_t i = 0; i < n; ++i)
        m_k4[i] = h * m_k3[i] + m_state[i];
    Evaluate(endTime, m_k4, m_k4);

    const float weight = h * kSixth;
    for (size_t i = 0; i < n; ++i) {
        const float sum = m_k2[i] * 2.0f + m_k1[i] + m_k3[i] * 2.0f + m_k4[i];
        m_next[i] = sum * weight + m_state[i];
    }
    m_state = m_next;
    m_time += h;
}

void ODESolverRungeKuttaN4::SaveToFile(Core::File& file)
{
    SaveBase(file);
    WriteFloatVector(file, m_k1);
    WriteFloatVector(file, m_k2);
    WriteFloatVector(file, m_k3);
    WriteFloatVector(file, m_k4);
}

bool ODESolverRungeKuttaN4::LoadPayload(Core::File& file)
{
    return LoadBase(file) && ReadFloatVector(file, m_k1) && ReadFloatVector(file, m_k2) &&
        ReadFloatVector(file, m_k3) && ReadFloatVector(file, m_k4) && BuffersMatch(m_k1) && BuffersMatch(m_k2) &&
        BuffersMatch(m_k3) && BuffersMatch(m_k4);
}

void ODESolverRungeKuttaN4::LoadFromFile(Core::File& file)
{
    if (!LoadPayload(file))
        file.MarkFailed();
}

} // namespace Physics2D
