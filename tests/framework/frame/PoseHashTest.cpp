// The pose-hash command repeats: two runs of 300 frames print the same line, and the hash
// moves with the simulation (299 frames give another one).
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

namespace {

// The command's output line (the tests run in build/bin).
std::string RunCommand(int frames)
{
    const std::string command = "./framework_pose_hash " + std::to_string(frames) + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return "";
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        output += buffer;
    const int status = pclose(pipe);
    return status == 0 ? output : "exit status " + std::to_string(status) + ": " + output;
}

} // namespace

TEST(PoseHash, TwoRunsPrintTheSameHash)
{
    const std::string first = RunCommand(300);
    const std::string second = RunCommand(300);
    const std::regex line("pose hash [0-9a-f]{16} objects 501 frames 300\n");
    EXPECT_TRUE(std::regex_match(first, line)) << first;
    EXPECT_EQ(first, second);
    const std::string shorter = RunCommand(299);
    EXPECT_TRUE(std::regex_match(shorter, std::regex("pose hash [0-9a-f]{16} objects 501 frames 299\n"))) << shorter;
    EXPECT_NE(first.substr(0, 26), shorter.substr(0, 26));
}
