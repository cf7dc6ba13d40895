// The main menu, level select and the options page as a player sees them, each taken by the
// headless runner in a process of its own, against golden pictures a person has looked at
// (both shrunk 4 times, each block within a tolerance). VELMORA_UPDATE_GOLDEN=1 rewrites them.
#include "renderer/Renderer_Surface.h"

#include "TestSupport_GoldenPicture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "TestSupport_Command.h"

namespace {

constexpr int kShrink = 4;
constexpr int kBlockTolerance = 48;   // per channel, for one shrunk block
constexpr double kMeanTolerance = 3.0;

struct Screen {
    const char* level;
    const char* input;    // the runner's input script: where the pointer rests
    const char* golden;
};

// The pointer rests on a button in each, so the picture shows its highlight and the bee.
const Screen kScreens[] = {
    {"MenuScreen", "5 move 240 -225\n", "MenuScreenGolden.png"},
    {"LevelScreen", "5 move 0 -100\n", "LevelScreenGolden.png"},
    {"OptionScreen", "5 move 228 -233\n", "OptionScreenGolden.png"},
};

class GameScreens : public ::testing::TestWithParam<Screen> {};

TEST_P(GameScreens, MatchTheirGoldenPictures)
{
    const Screen& screen = GetParam();
    const std::string base = testing::TempDir() + "velmora_screen_" + std::to_string(getpid()) + "_" + screen.level;
    {
        std::ofstream input(base + ".input");
        input << screen.input;
    }
    int status = 0;
    const std::string output = TestSupport::RunCommand("ALSOFT_DRIVERS=null ./velmora_sim --level " + std::string(screen.level) +
                                              " --frames 40 --input '" + base + ".input' --shot 30 '" + base + ".png'",
                                          status);
    std::remove((base + ".input").c_str());
    ASSERT_EQ(0, status) << output;
    EXPECT_NE(std::string::npos, output.find("level=" + std::string(screen.level))) << output;

    std::vector<uint8_t> rgba;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(Renderer::Surface::ReadImageFile((base + ".png").c_str(), rgba, w, h));
    std::remove((base + ".png").c_str());
    ASSERT_EQ(1024, w);
    ASSERT_EQ(768, h);
    const TestSupport::RgbPicture small = TestSupport::Shrink(rgba, w, h, kShrink);
    const std::string golden = std::string(VELMORA_SOURCE_DIR "/tests/shell/fixtures/") + screen.golden;
    if (TestSupport::UpdateGoldenRequested()) {
        ASSERT_TRUE(TestSupport::WriteGolden(golden, small));
        GTEST_SKIP() << "golden picture rewritten: " << golden;
    }
    const TestSupport::GoldenDifference difference = TestSupport::CompareWithGolden(golden, small, kBlockTolerance);
    ASSERT_EQ("", difference.problem);
    EXPECT_LE(difference.worst, kBlockTolerance);
    EXPECT_LE(difference.mean, kMeanTolerance);
}

INSTANTIATE_TEST_SUITE_P(Screens, GameScreens, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<Screen>& info) { return std::string(info.param.level); });

} // namespace
