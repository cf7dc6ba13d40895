#pragma once
#include <cstdint>

// Power-of-two rounding of texture sizes, on signed 32-bit values as the device takes them.
namespace Renderer {

// Exactly one bit set (0 is not a power of two).
inline bool IsPowerOfTwo(int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    return u != 0 && (u & (u - 1)) == 0;
}

inline int HighestSetBit(uint32_t u)
{
    int bit = -1;
    while (u) {
        ++bit;
        u >>= 1;
    }
    return bit;
}

// 1 for 0; else 2 to the power (highest set bit + 1): a power of two gives the next one
// up. A value whose highest set bit is bit 31 gives 0x80000000.
inline int32_t NextPowerOfTwo(int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    if (u == 0)
        return 1;
    const int bit = HighestSetBit(u);
    if (bit >= 31)
        return static_cast<int32_t>(0x80000000u);
    return static_cast<int32_t>(1u << (bit + 1));
}

// 1 for 0 and 1; the highest set bit's value for a non-power of two (12 gives 8); the
// next one down for a power of two (8 gives 4).
inline int32_t PreviousPowerOfTwo(int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    const int bit = HighestSetBit(u);
    if (bit <= 0)
        return 1;
    if (IsPowerOfTwo(v))
        return static_cast<int32_t>(1u << (bit - 1));
    return static_cast<int32_t>(1u << bit);
}

// v itself when a power of two; else the nearer of the two neighbours, the upper one on a
// tie (12 gives 16, 11 gives 8, 13 gives 16).
inline int32_t NearestPowerOfTwo(int32_t v)
{
    if (IsPowerOfTwo(v))
        return v;
    const int64_t lower = PreviousPowerOfTwo(v);
    const int64_t upper = static_cast<uint32_t>(NextPowerOfTwo(v));
    return (int64_t(v) - lower < upper - int64_t(v)) ? static_cast<int32_t>(lower) : static_cast<int32_t>(upper);
}

} // namespace Renderer
