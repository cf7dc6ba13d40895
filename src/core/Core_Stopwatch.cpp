/*
 * Measures milliseconds against Core::GetTime: Start stamps the start time once, and GetElapsed
 * subtracts it from the clock while running, or from the stored stop time otherwise.
 */
#include "core/Core_Stopwatch.h"

#include "core/Core_Runtime.h"

namespace Core {

void Stopwatch::Clear()
{
    m_startTime = 0.0;
    m_stopTime = 0.0;
    m_running = false;
    m_resumePending = false;
}

void Stopwatch::Reset()
{
    Clear();
}

void Stopwatch::Start()
{
    if (m_running) {
        return;
    }
    m_running = true;
    // A pending resume keeps the earlier start time.
    if (m_resumePending) {
        m_resumePending = false;
        return;
    }
    m_startTime = GetTime();
}

double Stopwatch::GetElapsed() const
{
    if (m_running) {
        return GetTime() - m_startTime;
    }
    return m_stopTime - m_startTime;
}

} // namespace Core
