// Core::Stopwatch (also reachable as plain `Stopwatch`): measures milliseconds with
// Core::GetTime.
//   Stopwatch frame;  frame.Start();  ...  double ms = frame.GetElapsed();  frame.Reset();
// Start on a running stopwatch changes nothing; Clear/Reset zero it (stopped, 0 elapsed).
#ifndef VELMORA_CORE_STOPWATCH_H
#define VELMORA_CORE_STOPWATCH_H

namespace Core {

class Stopwatch {
public:
    Stopwatch() { Clear(); }

    void Clear();
    void Reset();
    void Start();
    // now - start while running; stop - start otherwise (0 for a cleared stopwatch).
    double GetElapsed() const;
    bool IsRunning() const { return m_running; }

private:
    double m_startTime;
    double m_stopTime;
    bool m_running;
    bool m_resumePending;
};

} // namespace Core

using Stopwatch = Core::Stopwatch;

#endif
