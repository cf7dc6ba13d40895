// The comparison every golden-picture test relies on: it must see a difference where there
// is one, and refuse a golden file of another size or none at all.
#include "TestSupport_GoldenPicture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace
{

TEST(GoldenPicture, ShrinkAveragesBlocksAndTheComparisonMeasuresEveryChannel)
{
    // 4 x 2 RGBA: the left 2 x 2 block mixes red and blue, the right one is grey.
    const std::vector<std::uint8_t> rgba = {
        255, 0, 0, 255, 0, 0, 255, 255, 100, 100, 100, 255, 100, 100, 100, 255,
        255, 0, 0, 255, 0, 0, 255, 255, 100, 100, 100, 255, 100, 100, 100, 255,
    };
    const TestSupport::RgbPicture small = TestSupport::Shrink(rgba, 4, 2, 2);
    ASSERT_EQ(small.width, 2);
    ASSERT_EQ(small.height, 1);
    EXPECT_EQ(small.rgb, (std::vector<std::uint8_t>{127, 0, 127, 100, 100, 100}));

    const std::string path = testing::TempDir() + "velmora_golden_" + std::to_string(getpid()) + ".png";
    ASSERT_TRUE(TestSupport::WriteGolden(path, small));

    const TestSupport::GoldenDifference same = TestSupport::CompareWithGolden(path, small, 10);
    EXPECT_EQ(same.problem, "");
    EXPECT_EQ(same.mean, 0.0);
    EXPECT_EQ(same.worst, 0);

    TestSupport::RgbPicture changed = small;
    changed.rgb[1] = 30;  // green of the left block
    changed.rgb[5] = 105; // blue of the right block
    const TestSupport::GoldenDifference off = TestSupport::CompareWithGolden(path, changed, 10);
    EXPECT_EQ(off.problem, "");
    EXPECT_EQ(off.worst, 30);
    EXPECT_EQ(off.beyond, 1u);
    EXPECT_DOUBLE_EQ(off.mean, 35.0 / 6.0);

    const TestSupport::RgbPicture wider = TestSupport::Shrink(rgba, 4, 2, 1);
    EXPECT_NE(TestSupport::CompareWithGolden(path, wider, 10).problem, "");
    std::remove(path.c_str());
    EXPECT_NE(TestSupport::CompareWithGolden(path, small, 10).problem, "");
}

} // namespace
