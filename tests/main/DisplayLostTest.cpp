// The programs on an X server that stops under them, as when the virtual screen of the play
// command is stopped by Ctrl+C before the game has ended: the program says so once and ends
// with code 1 within seconds, never hanging in its exit handlers.
#include "TestSupport_XServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string ReadLog(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Waits for a child to end; its exit code, -2 when it was killed by a signal, or -1 when it
// still ran after the time.
int WaitFor(pid_t pid, std::chrono::seconds time)
{
    const Clock::time_point until = Clock::now() + time;
    while (Clock::now() < until) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
}

// True once a window with a title shows on the display (the test's server has no other).
bool WindowShows(const std::string& display)
{
    const std::string command = "DISPLAY=" + display + " xdotool search --onlyvisible --name . > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

struct LostCase {
    const char* program;
    std::vector<std::string> environment;
};

TEST(DisplayLost, TheProgramSaysSoOnceAndEndsWhenItsXServerStops)
{
    const LostCase cases[] = {
        {"velmora", {}},
        {"velmora_demo", {"VELMORA_DEMO_FRAMES=1000000"}},
    };
    for (const LostCase& c : cases) {
        SCOPED_TRACE(c.program);
        TestSupport::XServer server = TestSupport::StartXServer("800x600x24");
        ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
        const std::string errPath = testing::TempDir() + "velmora_display_lost_" + std::to_string(getpid());
        const pid_t program = fork();
        if (program == 0) {
            setenv("DISPLAY", server.display.c_str(), 1);
            setenv("ALSOFT_DRIVERS", "null", 1);
            setenv("VELMORA_HEADLESS_MESSAGE_BOXES", "1", 1);
            for (const std::string& setting : c.environment)
                putenv(const_cast<char*>(setting.c_str()));
            const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            dup2(err, STDERR_FILENO);
            const std::string path = std::string("./") + c.program;
            execl(path.c_str(), c.program, static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(program, 0);

        // The window first, then a moment of frames, so the server goes away mid-game.
        const Clock::time_point until = Clock::now() + std::chrono::seconds(60);
        bool shown = false;
        while (!shown && Clock::now() < until && WaitFor(program, std::chrono::seconds(0)) == -1) {
            shown = WindowShows(server.display);
            if (!shown)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!shown) {
            TestSupport::StopProcess(program);
            TestSupport::StopProcess(server.pid);
            FAIL() << "no window: " << ReadLog(errPath);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));

        kill(server.pid, SIGTERM);
        waitpid(server.pid, nullptr, 0);
        const int code = WaitFor(program, std::chrono::seconds(20));
        if (code == -1)
            TestSupport::StopProcess(program);
        const std::string err = ReadLog(errPath);
        std::remove(errPath.c_str());
        EXPECT_EQ(code, 1) << "-1: still running 20 s after the server stopped; stderr: " << err;
        const std::string said = std::string(c.program) + ": the connection to the display \"" + server.display;
        EXPECT_NE(err.find(said), std::string::npos) << err;
        EXPECT_EQ(err.find(said), err.rfind(said)) << "said once: " << err;
        EXPECT_EQ(err.find("X connection to"), std::string::npos) << "Xlib's own line instead: " << err;
    }
}

} // namespace
