// The program's demo under Xvfb: its screenshot, shrunk 8 times, against a golden picture
// that a person has looked at. Set VELMORA_UPDATE_GOLDEN=1 to rewrite the golden file.
#include "renderer/Renderer_Surface.h"

#include "TestSupport_GoldenPicture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const char* const kGolden = VELMORA_SOURCE_DIR "/tests/renderer/fixtures/DemoGolden.png";
constexpr int kShrink = 8;

std::string RunDemo(const std::string& screenshot, int& status)
{
    const std::string command = "VELMORA_HEADLESS_MESSAGE_BOXES=1 VELMORA_DEMO_UNLOCKED=1 VELMORA_DEMO_FRAMES=30 "
                                "VELMORA_DEMO_SCREENSHOT='" + screenshot + "' ./velmora_demo 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return output;
    }
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    status = pclose(pipe);
    return output;
}

TEST(Demo, ScreenshotShowsTheTexturedAndBlendedQuads)
{
    const std::string shot = testing::TempDir() + "velmora_demo_" + std::to_string(getpid()) + ".png";
    int status = 0;
    const std::string output = RunDemo(shot, status);
    ASSERT_EQ(0, status) << output;
    EXPECT_NE(std::string::npos, output.find("this is the engine's demo")) << output;
    EXPECT_NE(std::string::npos, output.find("30 frames, frame rate unlocked")) << output;

    std::vector<uint8_t> rgba;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(Renderer::Surface::ReadImageFile(shot.c_str(), rgba, w, h));
    std::remove(shot.c_str());
    ASSERT_EQ(1024, w);
    ASSERT_EQ(768, h);
    const TestSupport::RgbPicture small = TestSupport::Shrink(rgba, w, h, kShrink);
    const int sw = small.width;

    if (TestSupport::UpdateGoldenRequested()) {
        ASSERT_TRUE(TestSupport::WriteGolden(kGolden, small));
        GTEST_SKIP() << "golden picture rewritten: " << kGolden;
    }

    // Software rasterisers may differ in the last bit of filtering and blending: a small
    // mean difference, and no block far off.
    const TestSupport::GoldenDifference difference = TestSupport::CompareWithGolden(kGolden, small, 24);
    ASSERT_EQ("", difference.problem);
    EXPECT_LT(difference.mean, 2.0);
    EXPECT_LE(difference.beyond, 10u);

    // What the picture must show, whatever the golden says: the background, the grey
    // test pattern, and the orange quad blended over it.
    auto at = [&](int x, int y) { return &small.rgb[(size_t(y) * sw + x) * 3]; }; // top row first
    EXPECT_NEAR(26, at(4, 4)[0], 3);   // background (0.10, 0.12, 0.20)
    EXPECT_NEAR(51, at(4, 4)[2], 3);
    const uint8_t* grey = at(36, 40);  // the left quad, outside the orange one
    EXPECT_NEAR(grey[0], grey[2], 2);
    const uint8_t* orange = at(90, 48); // the right quad, over the background only
    EXPECT_GT(orange[0], orange[2] + 40);
}

} // namespace
