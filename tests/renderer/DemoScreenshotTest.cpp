// The program's demo under Xvfb: its screenshot, shrunk 8 times, against a golden picture
// that a person has looked at. Set VELMORA_UPDATE_GOLDEN=1 to rewrite the golden file.
#include "renderer/Renderer_Surface.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <stb_image_write.h>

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

// Box average of kShrink × kShrink blocks, RGB.
std::vector<uint8_t> Shrink(const std::vector<uint8_t>& rgba, int w, int h)
{
    const int sw = w / kShrink, sh = h / kShrink;
    std::vector<uint8_t> out(size_t(sw) * sh * 3);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < kShrink; ++dy)
                    for (int dx = 0; dx < kShrink; ++dx)
                        sum += rgba[((size_t(y) * kShrink + dy) * w + size_t(x) * kShrink + dx) * 4 + c];
                out[(size_t(y) * sw + x) * 3 + c] = uint8_t(sum / (kShrink * kShrink));
            }
    return out;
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
    const std::vector<uint8_t> small = Shrink(rgba, w, h);
    const int sw = w / kShrink, sh = h / kShrink;

    if (const char* update = std::getenv("VELMORA_UPDATE_GOLDEN"); update && update[0] == '1') {
        ASSERT_NE(0, stbi_write_png(kGolden, sw, sh, 3, small.data(), sw * 3));
        GTEST_SKIP() << "golden picture rewritten: " << kGolden;
    }

    std::vector<uint8_t> golden;
    int32_t gw = 0, gh = 0;
    ASSERT_TRUE(Renderer::Surface::ReadImageFile(kGolden, golden, gw, gh));
    ASSERT_EQ(sw, gw);
    ASSERT_EQ(sh, gh);
    // Software rasterisers may differ in the last bit of filtering and blending: a small
    // mean difference, and no block far off.
    long total = 0;
    int far = 0;
    for (size_t i = 0, g = 0; i < small.size(); i += 3, g += 4)
        for (int c = 0; c < 3; ++c) {
            const int d = std::abs(int(small[i + c]) - int(golden[g + c]));
            total += d;
            far += d > 24;
        }
    const double mean = double(total) / double(small.size());
    EXPECT_LT(mean, 2.0);
    EXPECT_LE(far, 10);

    // What the picture must show, whatever the golden says: the background, the grey
    // test pattern, and the orange quad blended over it.
    auto at = [&](int x, int y) { return &small[(size_t(y) * sw + x) * 3]; }; // top row first
    EXPECT_NEAR(26, at(4, 4)[0], 3);   // background (0.10, 0.12, 0.20)
    EXPECT_NEAR(51, at(4, 4)[2], 3);
    const uint8_t* grey = at(36, 40);  // the left quad, outside the orange one
    EXPECT_NEAR(grey[0], grey[2], 2);
    const uint8_t* orange = at(90, 48); // the right quad, over the background only
    EXPECT_GT(orange[0], orange[2] + 40);
}

} // namespace
