// The demonstration screen (gui_screenshot, run as its own process from the bin folder)
// against a golden picture that a person has looked at: both shrunk 4 times, each block
// within a tolerance. Set VELMORA_UPDATE_GOLDEN=1 to rewrite the golden file.
#include "renderer/Renderer_Surface.h"

#include "TestSupport_GoldenPicture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "TestSupport_Command.h"

namespace {

const char* const kGolden = VELMORA_SOURCE_DIR "/tests/gui/fixtures/GuiDemoGolden.png";
constexpr int kShrink = 4;
constexpr int kBlockTolerance = 48; // per channel, for one shrunk block
constexpr double kMeanTolerance = 3.0;

TEST(GuiScreenshot, FormButtonsRadioGroupAndCursorMatchTheGoldenPicture)
{
    const std::string shot = testing::TempDir() + "velmora_gui_demo_" + std::to_string(getpid()) + ".png";
    int status = 0;
    const std::string output = TestSupport::RunCommand("./gui_screenshot '" + shot + "'", status);
    ASSERT_EQ(0, status) << output;
    EXPECT_NE(std::string::npos, output.find("hovered: Play")) << output;

    std::vector<uint8_t> rgba;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(Renderer::Surface::ReadImageFile(shot.c_str(), rgba, w, h));
    std::remove(shot.c_str());
    ASSERT_EQ(1024, w);
    ASSERT_EQ(768, h);
    const TestSupport::RgbPicture small = TestSupport::Shrink(rgba, w, h, kShrink);

    if (TestSupport::UpdateGoldenRequested()) {
        ASSERT_TRUE(TestSupport::WriteGolden(kGolden, small));
        GTEST_SKIP() << "golden picture rewritten: " << kGolden;
    }

    const TestSupport::GoldenDifference difference = TestSupport::CompareWithGolden(kGolden, small, kBlockTolerance);
    ASSERT_EQ("", difference.problem);
    EXPECT_LE(difference.worst, kBlockTolerance);
    EXPECT_LE(difference.mean, kMeanTolerance);
}

// The form at full size: its frame pieces meet without a gap, and the frame shows the
// form's blue tint rather than a mix of the tint with a coloured skin. The form lies at
// x 302..721, y 234..533 of the picture (top row first); the screen behind it is the
// clear colour (0.12, 0.14, 0.18).
TEST(GuiScreenshot, FormFrameIsUnbrokenAndBlue)
{
    const std::string shot = testing::TempDir() + "velmora_gui_frame_" + std::to_string(getpid()) + ".png";
    int status = 0;
    const std::string output = TestSupport::RunCommand("./gui_screenshot '" + shot + "'", status);
    ASSERT_EQ(0, status) << output;
    std::vector<uint8_t> rgba;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(Renderer::Surface::ReadImageFile(shot.c_str(), rgba, w, h));
    std::remove(shot.c_str());
    ASSERT_EQ(1024, w);
    auto at = [&](int x, int y) { return &rgba[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4]; };
    auto isBackground = [&](int x, int y) {
        const uint8_t* p = at(x, y);
        return std::abs(p[0] - 31) <= 4 && std::abs(p[1] - 36) <= 4 && std::abs(p[2] - 46) <= 4;
    };
    const int left = 302, right = 721, top = 234, bottom = 533, corner = 8;
    int gaps = 0;
    for (int x : {left + 1, left + 4, right - 1, right - 4})
        for (int y = top + corner; y <= bottom - corner; ++y)
            if (isBackground(x, y)) {
                ++gaps;
                ADD_FAILURE() << "gap in the frame's side at (" << x << ", " << y << ")";
                break;
            }
    for (int y : {top + 1, bottom - 1, bottom - 4})
        for (int x = left + corner; x <= right - corner; ++x)
            if (isBackground(x, y)) {
                ++gaps;
                ADD_FAILURE() << "gap in the frame's caption or bottom at (" << x << ", " << y << ")";
                break;
            }
    EXPECT_EQ(0, gaps);
    // The caption, the sides and the bottom, away from the text: blue well above green
    // and red.
    for (const auto& xy : {std::pair<int, int>{600, top + 10}, {left + 4, 400}, {right - 4, 400}, {500, bottom - 4}}) {
        const uint8_t* p = at(xy.first, xy.second);
        EXPECT_GT(int(p[2]), int(p[1]) + 60) << "at (" << xy.first << ", " << xy.second << ")";
        EXPECT_GT(int(p[2]), int(p[0]) + 100) << "at (" << xy.first << ", " << xy.second << ")";
    }
}

} // namespace
