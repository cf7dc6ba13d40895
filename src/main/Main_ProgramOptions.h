#pragma once
#include <cstdint>
#include <string>

// What the program was asked to do, read from its arguments and its environment before
// anything opens: a mistake there is said at once, not after a window has come and gone.
//
// Arguments: --help (or -h) alone; anything else is refused.
// Environment, read by the engine's demo only (the game takes no settings):
//   VELMORA_DEMO_FRAMES=N          quit after N frames (a whole number, 0 or more)
//   VELMORA_DEMO_SCREENSHOT=path   with VELMORA_DEMO_FRAMES: write the last frame as a PNG
//   VELMORA_DEMO_UNLOCKED=1        run without the frame-rate lock (0 or unset: locked)
class ProgramOptions {
public:
    // The two programs: the game (velmora) and the engine's demo (velmora_demo).
    enum class Program { Game, Demo };

    enum class Outcome {
        Run,   // start the program with these options
        Help,  // print Usage() and leave with success
        Error, // print GetError() and Usage hint, leave with kUsageExitCode
    };
    // The exit code of a program started the wrong way (as shells and getopt tools use).
    static constexpr int kUsageExitCode = 2;

    explicit ProgramOptions(Program program = Program::Game) : program(program) { }

    // argv[0] is the program's name; getenv is the environment to read (std::getenv in the
    // program, a table in the tests).
    Outcome Read(int argc, const char* const* argv, const char* (*getenv)(const char*));

    // The text of --help, and the program's name as a player types it.
    static std::string Usage(Program program);
    static const char* Name(Program program);
    Program GetProgram() const { return program; }
    const std::string& GetError() const { return error; }

    int64_t frameLimit = -1; // -1: run until the window closes
    std::string screenshotPath;
    bool unlocked = false;

private:
    Program program;
    std::string error;
};
