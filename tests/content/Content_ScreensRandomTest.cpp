// The seven screens (the menus and the splash screens) under a seeded random player for up to
// 30 seconds, in processes of their own: no crash, no sanitizer report, no NaN. A random
// player may leave the game from the main menu; such a run ends early, on the menu.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "TestSupport_Command.h"

namespace {

// The closing line's frame and level: "end frame=F level=L ...".
bool ReadEnd(const std::string& output, long& frame, std::string& level)
{
    const size_t at = output.rfind("end frame=");
    if (at == std::string::npos)
        return false;
    std::istringstream words(output.substr(at + 10));
    std::string levelWord;
    if (!(words >> frame >> levelWord) || levelWord.compare(0, 6, "level=") != 0)
        return false;
    level = levelWord.substr(6);
    return true;
}

class RandomScreenPlayer : public ::testing::TestWithParam<const char*> {};

TEST_P(RandomScreenPlayer, PlaysUntilTheEndOrAQuitWithoutFault)
{
    int status = 0;
    const std::string output = TestSupport::RunCommand(
        "ALSOFT_DRIVERS=null ./velmora_sim --level " + std::string(GetParam()) + " --frames 1800 --random-input 7", status);
    ASSERT_EQ(0, status) << output;
    long frame = 0;
    std::string level;
    ASSERT_TRUE(ReadEnd(output, frame, level)) << output;
    EXPECT_LE(frame, 1800);
    // Only the main menu's exit quits before the frames run out.
    if (frame < 1800) {
        EXPECT_EQ(level, "MenuScreen") << output;
    }
    EXPECT_EQ(output.find("nan=1"), std::string::npos) << output;
    EXPECT_EQ(output.find("runtime error"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Screens, RandomScreenPlayer,
                         ::testing::Values("MenuScreen", "LevelScreen", "OptionScreen", "CreditScreen", "SplashScreenTH",
                                           "SplashScreenQuorvik", "SplashScreenOV"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
