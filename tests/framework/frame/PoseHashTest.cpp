// The pose-hash command repeats: two runs of 300 frames print the same line, and the hash
// moves with the simulation (299 frames give another one).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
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

// "pose hash <16 hex digits> objects 501 frames <frames>\n", and the hash's digits.
bool WellFormed(const std::string& line, int frames, std::string& hash)
{
    char digits[17] = {};
    int objects = 0;
    int ran = 0;
    int end = 0;
    if (std::sscanf(line.c_str(), "pose hash %16[0-9a-f] objects %d frames %d%n", digits, &objects, &ran, &end) != 3)
        return false;
    hash = digits;
    return hash.size() == 16 && objects == 501 && ran == frames && line.substr(static_cast<std::size_t>(end)) == "\n";
}

} // namespace

TEST(PoseHash, TwoRunsPrintTheSameHash)
{
    const std::string first = RunCommand(300);
    const std::string second = RunCommand(300);
    std::string hash, again, earlier;
    EXPECT_TRUE(WellFormed(first, 300, hash)) << first;
    EXPECT_TRUE(WellFormed(second, 300, again)) << second;
    EXPECT_EQ(first, second);
    const std::string shorter = RunCommand(299);
    EXPECT_TRUE(WellFormed(shorter, 299, earlier)) << shorter;
    EXPECT_NE(hash, earlier);
}
