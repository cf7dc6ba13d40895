// The headless runner draws only the frames it takes pictures of: drawing changes nothing
// but the picture, so a scripted run reports the same with every frame drawn.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>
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

// Input files the runner refuses before it starts: not a regular file, too large, or a move
// whose coordinates would overflow the window arithmetic. Each is said in one line (before
// the usage) and ends the runner with code 2, at once.
TEST(GameRunner, RefusesInputItCannotTakeWithOneLineAndCode2)
{
    const std::string stem = testing::TempDir() + "velmora_runner_refused_" + std::to_string(getpid());
    const auto write = [](const std::string& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary);
        out << text;
    };
    write(stem + "_x.input", "0 move 2147483647 0\n");
    write(stem + "_y.input", "3 move 0 -2147483648\n");
    {
        // One byte past the cap, as a sparse file.
        std::ofstream big(stem + "_big.input", std::ios::binary);
        big.seekp(16 * 1024 * 1024);
        big.put('\n');
    }
    struct Row {
        const char* what;
        std::string path;
        const char* said;
    };
    const std::vector<Row> rows = {
        {"a directory", testing::TempDir(), "is not a regular file"},
        {"a device without end", "/dev/zero", "is not a regular file"},
        {"past the size cap", stem + "_big.input", "is larger than"},
        {"x past the range", stem + "_x.input", "line 1"},
        {"y past the range", stem + "_y.input", "line 1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        int status = 0;
        const std::string output =
            TestSupport::RunCommand("ALSOFT_DRIVERS=null ./velmora_sim --frames 5 --input '" + row.path + "'", status);
        ASSERT_TRUE(WIFEXITED(status)) << output;
        EXPECT_EQ(2, WEXITSTATUS(status)) << output;
        const std::string first = output.substr(0, output.find('\n'));
        EXPECT_EQ(0u, first.find("velmora_sim: ")) << output;
        EXPECT_NE(std::string::npos, first.find(row.said)) << output;
        EXPECT_EQ(std::string::npos, output.find("end frame=")) << "the run started: " << output;
    }
    for (const char* suffix : {"_x.input", "_y.input", "_big.input"})
        std::remove((stem + suffix).c_str());
}

} // namespace
