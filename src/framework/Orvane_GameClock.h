#pragma once
// Orvane::GameClock: where the game reads the time that becomes each frame's dt.
//
// The game reads Now() when it (re)starts its clock and once at the end of every frame,
// then calls FrameDone(). The real clock answers Core::GetTime. The fixed-step clock
// answers a time that moves by exactly one step at each FrameDone, so every frame after
// the first runs with dt = step whatever the machine does: tests, the headless runner and
// replays get the same frames on every run.
#include <memory>

namespace Orvane {

class GameClock {
public:
    virtual ~GameClock() = default;
    // Milliseconds; never decreases.
    virtual double Now() = 0;
    // The frame's work is over (called just before the end-of-frame measure).
    virtual void FrameDone() { }
};

class RealClock : public GameClock {
public:
    double Now() override;
};

class FixedStepClock : public GameClock {
public:
    // A step of 0 or less, or not a number, becomes 1000 / 60 ms.
    explicit FixedStepClock(double stepMilliseconds);
    double Now() override { return m_now; }
    void FrameDone() override { m_now += m_step; }
    double GetStep() const { return m_step; }

private:
    double m_now = 0.0;
    double m_step;
};

} // namespace Orvane
