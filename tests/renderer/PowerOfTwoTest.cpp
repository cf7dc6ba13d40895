/*
 * Checks the power-of-two rounding helpers against a table of values, and checks the mip level
 * sizes a texture of a given size gets, either as a whole chain or as its first level only.
 */
#include "renderer/Internal_TextureOGL.h"
#include "renderer/Renderer_PowerOfTwo.h"

#include <gtest/gtest.h>

namespace {

TEST(PowerOfTwo, RoundingTable)
{
    // In this table next is always strictly above the value, and previous is strictly below it
    // except at 1. The value 0 rounds to 1 in all four columns. On a tie, nearest takes the upper
    // power: 12 lies 4 from both 8 and 16 and gives 16, and 3 gives 4.
    const struct {
        int32_t v;
        bool power;
        int32_t next, previous, nearest;
    } cases[] = {
        {0, false, 1, 1, 1},        {1, true, 2, 1, 1},         {2, true, 4, 1, 2},
        {3, false, 4, 2, 4},        {8, true, 16, 4, 8},        {11, false, 16, 8, 8},
        {12, false, 16, 8, 16},     {13, false, 16, 8, 16},     {60, false, 64, 32, 64},
        {96, false, 128, 64, 128},  {100, false, 128, 64, 128}, {1023, false, 1024, 512, 1024},
        {1024, true, 2048, 512, 1024},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.power, Renderer::IsPowerOfTwo(c.v)) << c.v;
        EXPECT_EQ(c.next, Renderer::NextPowerOfTwo(c.v)) << c.v;
        EXPECT_EQ(c.previous, Renderer::PreviousPowerOfTwo(c.v)) << c.v;
        EXPECT_EQ(c.nearest, Renderer::NearestPowerOfTwo(c.v)) << c.v;
    }
    // 2^30 + 1 rounds up to 2^31, which as an int32_t is the sign bit alone.
    EXPECT_EQ(static_cast<int32_t>(0x80000000u), Renderer::NextPowerOfTwo(0x40000001));
}

TEST(PowerOfTwo, MipLevelSizes)
{
    using Sizes = std::vector<std::pair<int32_t, int32_t>>;
    // Each level halves both sides, rounding down and never going below 1, until it reaches 1 × 1.
    // For 100 × 60, 25 × 15 gives 12 × 7, and 3 × 1 gives 1 × 1.
    EXPECT_EQ((Sizes{{256, 64}, {128, 32}, {64, 16}, {32, 8}, {16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}}),
              Renderer::TextureOGL::MipLevelSizes(256, 64, true));
    EXPECT_EQ((Sizes{{256, 64}}), Renderer::TextureOGL::MipLevelSizes(256, 64, false));
    EXPECT_EQ((Sizes{{100, 60}, {50, 30}, {25, 15}, {12, 7}, {6, 3}, {3, 1}, {1, 1}}),
              Renderer::TextureOGL::MipLevelSizes(100, 60, true));
    EXPECT_EQ((Sizes{{1, 1}}), Renderer::TextureOGL::MipLevelSizes(1, 1, true));
}

} // namespace
