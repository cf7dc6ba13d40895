/*
 * Advances the state by one Heun step and saves or loads the base fields followed by the extra
 * buffer m_k. A load is refused unless m_k also matches in size.
 */
#include "physics2d/Physics_ODESolverHeun.h"
#include "physics2d/Physics_StreamIO.h"

namespace Physics2D {

void ODESolverHeun::Step(float h)
{
    if (!BuffersMatch(m_state) || !BuffersMatch(m_k))
        return; // a half-loaded integrator is never stepped out of bounds
    Evaluate(m_time, m_state, m_next);
    const size_t n = m_next.size();
    for (size_t i = 0; i < n; ++i)
        m_k[i] = h * m_next[i] + m_state[i];
    const float end = m_time + h;
    // m_k is both input and output here: the predicted state is replaced by the slope at the
    // step's end.
    Evaluate(end, m_k, m_k);
    const float halfStep = h * 0.5f;
    for (size_t i = 0; i < n; ++i)
        m_next[i] = (m_k[i] + m_next[i]) * halfStep + m_state[i];
    m_state = m_next;
    m_time += h;
}

void ODESolverHeun::SaveToFile(Core::File& file)
{
    SaveBase(file);
    WriteFloatVector(file, m_k);
}

bool ODESolverHeun::LoadPayload(Core::File& file)
{
    return LoadBase(file) && ReadFloatVector(file, m_k) && BuffersMatch(m_k);
}

void ODESolverHeun::LoadFromFile(Core::File& file)
{
    if (!LoadPayload(file))
        file.MarkFailed();
}

} // namespace Physics2D
