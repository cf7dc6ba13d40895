/*
 * Advances the base solver's state by one explicit Euler step and saves or loads only the base
 * fields. A load that fails marks the file as failed.
 */
#include "physics2d/Physics_ODESolverEuler.h"
#include "physics2d/Physics_StreamIO.h"

namespace Physics2D {

void ODESolverEuler::Step(float h)
{
    if (!BuffersMatch(m_state))
        return; // a half-loaded integrator is never stepped out of bounds
    Evaluate(m_time, m_state, m_next);
    const size_t n = m_next.size();
    for (size_t i = 0; i < n; ++i)
        m_next[i] = h * m_next[i] + m_state[i];
    m_state = m_next;
    m_time += h;
}

void ODESolverEuler::SaveToFile(Core::File& file)
{
    SaveBase(file);
}

bool ODESolverEuler::LoadPayload(Core::File& file)
{
    return LoadBase(file);
}

void ODESolverEuler::LoadFromFile(Core::File& file)
{
    if (!LoadPayload(file))
        file.MarkFailed();
}

} // namespace Physics2D
