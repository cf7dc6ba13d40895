#include "core/Core_Random.h"

#include <atomic>

namespace Core {

namespace {

std::atomic<std::uint32_t> g_state {1};

// A 32-bit linear congruential step; the output is bits 16..30 of the new state.
constexpr std::uint32_t Advance(std::uint32_t state)
{
    return state * 214013u + 2531011u;
}

} // namespace

void Random::Seed(std::uint32_t seed)
{
    g_state.store(seed);
}

int Random::Next()
{
    std::uint32_t state = g_state.load();
    std::uint32_t next = Advance(state);
    while (!g_state.compare_exchange_weak(state, next)) {
        next = Advance(state);
    }
    return static_cast<int>((next >> 16) & 0x7FFFu);
}

std::uint32_t Random::GetState()
{
    return g_state.load();
}

void Random::SetState(std::uint32_t state)
{
    g_state.store(state);
}

} // namespace Core
