// The headless runner draws only the frames it takes pictures of: drawing changes nothing
// but the picture, so a scripted run reports the same with every frame drawn.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

#include "TestSupport_Command.h"

namespace {

TEST(GameRunner, ReportsTheSameWhetherEveryFrameIsDrawnOrNot)
{
    const std::string script = testing::TempDir() + "velmora_runner_" + std::to_string(getpid()) + ".input";
    {
        // Steering, an attack, a scatter, the pause menu's controls page and back, and on.
        std::ofstream input(script);
        input << "5 move 150 80\n6 down MouseLeft\n60 move -200 -100\n90 up MouseLeft\n"
                 "95 down MouseRight\n120 up MouseRight\n125 down LShift\n150 up LShift\n"
                 "160 down Escape\n161 up Escape\n170 down Down\n171 up Down\n175 down Down\n176 up Down\n"
                 "180 down Enter\n181 up Enter\n190 down Enter\n191 up Enter\n200 down Escape\n201 up Escape\n"
                 "210 down LCtrl\n230 up LCtrl\n";
    }
    const std::string run = "ALSOFT_DRIVERS=null ./velmora_sim --level Level05 --frames 260 --seed 9 --input '" + script + "'";
    int quietStatus = 0, drawnStatus = 0;
    const std::string quiet = TestSupport::RunCommand(run, quietStatus);
    const std::string drawn = TestSupport::RunCommand(run + " --draw", drawnStatus);
    std::remove(script.c_str());
    ASSERT_EQ(quietStatus, 0) << quiet;
    ASSERT_EQ(drawnStatus, 0) << drawn;
    EXPECT_NE(quiet.find("end frame=260 "), std::string::npos) << quiet;
    EXPECT_NE(quiet.find(" nan=0 controls=0"), std::string::npos) << quiet;
    EXPECT_EQ(quiet, drawn);
}

} // namespace
