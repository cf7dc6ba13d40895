// Core::Random: the one process-wide 15-bit pseudo-random generator. Every draw that
// divides by 32767 (Core::Random::kMax) takes its numbers from here, so ranges hold on
// every platform and a replay can restore the sequence with GetState/SetState.
//   float t = Core::Random::Next() / float(Core::Random::kMax);    // 0..1
// Safe to call from several threads (the state advances atomically), but only one
// thread's draws repeat in a replay.
#ifndef VELMORA_CORE_RANDOM_H
#define VELMORA_CORE_RANDOM_H

#include <cstdint>

namespace Core {

class Random {
public:
    static constexpr int kMax = 32767;

    // The state after Seed(s) is s; the process starts as if seeded with 1.
    static void Seed(std::uint32_t seed);
    // 0..kMax.
    static int Next();
    static std::uint32_t GetState();
    static void SetState(std::uint32_t state);
};

} // namespace Core

#endif
