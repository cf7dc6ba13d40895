// The program run as a player runs it, from the bin folder, each way it can go wrong:
// what it says, on which stream, and the exit code. A failure is said once and the code
// is not 0; a wrong argument or setting is code 2, before any window opens.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Outcome {
    int exitCode = -1;
    std::string out, err;
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// program: "velmora" (the game) or "velmora_demo" in the bin folder, or a command with a
// path of its own; environment: words for env(1)
// ("-u NAME" or "NAME=value"), then the program's arguments.
Outcome RunProgram(const std::string& program, const std::string& environment, const std::string& arguments)
{
    const std::string base = testing::TempDir() + "velmora_cli_" + std::to_string(getpid());
    // The demo's own switches start unset, whatever the test's environment holds; env(1)
    // takes its -u options before any assignment.
    const std::string command = "env -u VELMORA_DEMO_FRAMES -u VELMORA_DEMO_SCREENSHOT -u VELMORA_DEMO_UNLOCKED " +
                                environment + " VELMORA_HEADLESS_MESSAGE_BOXES=1 " +
                                (program.find('/') == std::string::npos ? "./" : "") + program + " " + arguments +
                                " > '" + base + ".out' 2> '" + base + ".err'";
    Outcome run;
    const int status = std::system(command.c_str());
    if (status != -1 && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    run.out = ReadFile(base + ".out");
    run.err = ReadFile(base + ".err");
    std::remove((base + ".out").c_str());
    std::remove((base + ".err").c_str());
    return run;
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

struct Case {
    const char* what;
    std::string program;
    std::string environment;
    std::string arguments;
    int exitCode;
    std::vector<std::string> onStdout; // each exactly once
    std::vector<std::string> onStderr; // each exactly once; an empty list: nothing from the program
};

TEST(ProgramFailures, EachIsSaidOnceWithAnExitCodeThatSaysSo)
{
    const std::string unwritable = "/nonexistent-velmora-folder/shot.png";
    const Case cases[] = {
        {"help", "velmora", "", "--help", 0, {"Usage: velmora [--help]", "left button", "Ctrl+C"}, {}},
        {"short help", "velmora", "", "-h", 0, {"Usage: velmora [--help]"}, {}},
        {"unknown argument", "velmora", "", "--fullscreen", 2, {}, {"unknown argument \"--fullscreen\"", "velmora --help"}},
        {"a second argument", "velmora", "", "level1 --help", 0, {"Usage: velmora"}, {}},
        {"no display", "velmora", "-u DISPLAY", "", 1, {}, {"DISPLAY is not set", "xvfb-run -a ./velmora"}},
        {"a display that does not exist", "velmora", "DISPLAY=:9876", "", 1, {},
         {"cannot open the display \":9876\"", "xvfb-run -a ./velmora"}},
        {"demo help", "velmora_demo", "", "--help", 0, {"Usage: velmora_demo [--help]", "VELMORA_DEMO_FRAMES=N", "Ctrl+C"}, {}},
        {"demo unknown argument", "velmora_demo", "", "--fullscreen", 2, {}, {"velmora_demo --help"}},
        {"frame count with letters", "velmora_demo", "VELMORA_DEMO_FRAMES=12abc", "", 2, {},
         {"VELMORA_DEMO_FRAMES must be a whole number of frames (0 or more), not \"12abc\""}},
        {"negative frame count", "velmora_demo", "VELMORA_DEMO_FRAMES=-3", "", 2, {}, {"not \"-3\""}},
        {"empty frame count", "velmora_demo", "VELMORA_DEMO_FRAMES=", "", 2, {}, {"not \"\""}},
        {"screenshot without a frame count", "velmora_demo", "VELMORA_DEMO_SCREENSHOT=/tmp/x.png", "", 2, {},
         {"VELMORA_DEMO_SCREENSHOT needs VELMORA_DEMO_FRAMES"}},
        {"unlock switch not 0 or 1", "velmora_demo", "VELMORA_DEMO_UNLOCKED=yes", "", 2, {}, {"not \"yes\""}},
        {"demo without a display", "velmora_demo", "-u DISPLAY", "", 1, {}, {"DISPLAY is not set", "xvfb-run -a ./velmora_demo"}},
        {"screenshot that cannot be written", "velmora_demo",
         "VELMORA_DEMO_FRAMES=2 VELMORA_DEMO_UNLOCKED=1 VELMORA_DEMO_SCREENSHOT=" + unwritable, "", 1, {"demo: 2 frames,"},
         {"could not write the screenshot \"" + unwritable + "\": No such file or directory"}},
        {"a run that goes well", "velmora_demo", "VELMORA_DEMO_FRAMES=2 VELMORA_DEMO_UNLOCKED=1", "", 0,
         {"this is the engine's demo", "2 frames, frame rate unlocked"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome run = RunProgram(c.program, c.environment, c.arguments);
        EXPECT_EQ(c.exitCode, run.exitCode) << run.out << run.err;
        for (const std::string& part : c.onStdout) {
            EXPECT_EQ(1u, Count(run.out, part)) << "stdout: " << run.out;
        }
        for (const std::string& part : c.onStderr) {
            EXPECT_EQ(1u, Count(run.err, part)) << "stderr: " << run.err;
        }
        if (c.onStderr.empty()) {
            // Nothing from the program (a sanitizer build may add its own summary).
            EXPECT_EQ(std::string::npos, run.err.find("velmora")) << run.err;
            EXPECT_EQ(std::string::npos, run.err.find("Error")) << run.err;
        }
        if (c.exitCode == 2) {
            EXPECT_EQ(std::string::npos, run.out.find("engine's demo")) << "refused before it started";
        }
    }
}

// The game copied away from its Resources folder says once that the folder is missing and
// where it looked, before any window opens, and leaves with 1; no file-by-file lines follow.
// The copy runs under timeout(1): a game that did not stop would otherwise run for good.
TEST(ProgramFailures, AGameWithoutItsDataFolderSaysWhereItLookedAndStops)
{
    const std::string folder = testing::TempDir() + "velmora_alone_" + std::to_string(getpid());
    ASSERT_EQ(0, std::system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "' && cp ./velmora '" + folder + "/'").c_str()));
    const Outcome run = RunProgram("timeout 60 " + folder + "/velmora", "", "");
    std::system(("rm -rf '" + folder + "'").c_str());
    EXPECT_EQ(1, run.exitCode) << run.out << run.err;
    EXPECT_EQ(1u, Count(run.err, "the game's data folder is missing: looked for \"" + folder + "/Resources\"")) << run.err;
    EXPECT_EQ(2u, Count(run.err, "\n")) << "the message and what to do, nothing more: " << run.err;
    EXPECT_EQ(std::string::npos, run.err.find("cannot read")) << run.err;
    EXPECT_EQ("", run.out);
}

// Without a sound device the game runs on and says so once; OpenAL's and ALSA's own lines
// stay off the terminal. OpenAL is held to ALSA and ALSA to a configuration without any
// device, so the device is missing on any machine. The game is left with Ctrl+C once it
// has spoken (or after a minute and a half).
TEST(ProgramFailures, NoSoundDeviceIsSaidOnceAndTheGameRunsOn)
{
    const std::string base = testing::TempDir() + "velmora_silent_" + std::to_string(getpid());
    {
        std::ofstream config(base + ".conf");
        config << "# no device\n";
    }
    const std::string err = base + ".err";
    const std::string command =
        "env -u ALSOFT_LOGLEVEL ALSOFT_DRIVERS=alsa ALSA_CONFIG_PATH='" + base + ".conf' VELMORA_HEADLESS_MESSAGE_BOXES=1 "
        "timeout -s INT 90 ./velmora > /dev/null 2> '" + err + "' & game=$!; "
        "i=0; while [ $i -lt 450 ] && ! grep -q 'no sound device' '" + err + "'; do sleep 0.1; i=$((i+1)); done; "
        "sleep 1; kill -0 $game && echo running > '" + base + ".alive'; kill -INT $game; wait $game";
    std::system(command.c_str());
    const std::string said = ReadFile(err);
    const bool alive = !ReadFile(base + ".alive").empty();
    for (const char* suffix : {".conf", ".err", ".alive"})
        std::remove((base + suffix).c_str());
    EXPECT_EQ(1u, Count(said, "velmora: no sound device: the game runs without sound\n")) << said;
    EXPECT_EQ(1u, Count(said, "\n")) << "nothing else: " << said;
    EXPECT_EQ(std::string::npos, said.find("ALSA lib")) << said;
    EXPECT_EQ(std::string::npos, said.find("AL lib")) << said;
    EXPECT_TRUE(alive) << "the game runs on without sound";
}

} // namespace
