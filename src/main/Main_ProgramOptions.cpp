/*
 * Reads the program's arguments and, for the demo only, its environment into the public fields;
 * the first problem found stops the read and is kept as the error text. Read scans the arguments
 * before it looks at the environment, so a --help anywhere wins over any bad setting.
 * ReadWholeNumber parses the frame count. Name and Usage give fixed text for each of the two
 * programs.
 */
#include "main/Main_ProgramOptions.h"

#include <cstring>
#include <limits>

namespace {

// Decimal digits only, at least one, and no more than an int64 holds.
bool ReadWholeNumber(const char* text, int64_t& out)
{
    // A null or empty value is refused; out is left untouched on every failure, so frameLimit
    // keeps -1.
    if (text == nullptr || *text == '\0')
        return false;
    int64_t value = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        const int digit = *p - '0';
        // This tests for overflow before the multiply. For the digit 8 the limit is
        // (9223372036854775807 - 8) / 10 = 922337203685477579, so "9223372036854775808" fails at
        // its last digit, while a last digit of 7 still fits exactly.
        if (value > (std::numeric_limits<int64_t>::max() - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    out = value;
    return true;
}

} // namespace

ProgramOptions::Outcome ProgramOptions::Read(int argc, const char* const* argv, const char* (*getenv)(const char*))
{
    // The whole argument list is scanned first, so "velmora --bad --help" prints the help text,
    // not an error.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return Outcome::Help;
    }
    // Only argv[1] is named in the error: for "velmora -x -y" the message quotes "-x".
    if (argc > 1) {
        error = std::string("unknown argument \"") + argv[1] + "\" (the program takes no arguments but --help)";
        return Outcome::Error;
    }
    // The game returns here and never reads the environment, so even a malformed
    // VELMORA_DEMO_FRAMES cannot stop it.
    if (program == Program::Game)
        return Outcome::Run;

    // "0" is accepted; a sign, a space or a decimal point, as in "+5", " 5" or "5.0", is refused.
    if (const char* frames = getenv("VELMORA_DEMO_FRAMES")) {
        if (!ReadWholeNumber(frames, frameLimit)) {
            error =
                std::string("VELMORA_DEMO_FRAMES must be a whole number of frames (0 or more), not \"") + frames + "\"";
            return Outcome::Error;
        }
    }
    // Frames are read before this check, so the frameLimit < 0 test sees the count set by this
    // same Read.
    if (const char* path = getenv("VELMORA_DEMO_SCREENSHOT")) {
        screenshotPath = path;
        if (screenshotPath.empty()) {
            error = "VELMORA_DEMO_SCREENSHOT is set but empty: give the PNG file to write";
            return Outcome::Error;
        }
        // The screenshot is the last frame of a counted run; without a count there is no
        // last frame, and the file would silently never appear.
        if (frameLimit < 0) {
            error = "VELMORA_DEMO_SCREENSHOT needs VELMORA_DEMO_FRAMES: the screenshot is the last of that many frames";
            return Outcome::Error;
        }
    }
    // "1" turns the lock off, and "0" or an empty value leaves it on; any other value, such as
    // "true", is an error.
    if (const char* unlockedValue = getenv("VELMORA_DEMO_UNLOCKED")) {
        if (std::strcmp(unlockedValue, "1") == 0)
            unlocked = true;
        else if (std::strcmp(unlockedValue, "0") != 0 && unlockedValue[0] != '\0') {
            error =
                std::string("VELMORA_DEMO_UNLOCKED must be 1 (no frame-rate lock) or 0, not \"") + unlockedValue + "\"";
            return Outcome::Error;
        }
    }
    return Outcome::Run;
}

const char* ProgramOptions::Name(Program program)
{
    // Every program other than Game gets the demo's name.
    return program == Program::Game ? "velmora" : "velmora_demo";
}

std::string ProgramOptions::Usage(Program program)
{
    if (program == Program::Game)
        return "Usage: velmora [--help]\n"
               "\n"
               "Velmora: steer a swarm of bees with the mouse against guards, turrets, generators and\n"
               "doors. The game opens with three splash screens (a key or a click skips them), then the\n"
               "main menu: arrow keys and Enter, or the mouse.\n"
               "\n"
               "In a level: hold the left button to lead the swarm to the pointer, the right button to\n"
               "attack, left Shift to scatter, Space to call the bees back, left Ctrl to send the bee\n"
               "nearest the pointer; Escape pauses.\n"
               "\n"
               "Leave with the main menu's Exit, by closing the window, or with Ctrl+C in the terminal.\n"
               "\n"
               "The program takes no other arguments. Environment:\n"
               "  DISPLAY                         the X display to open the window on; without one,\n"
               "                                  run it under a virtual screen: xvfb-run -a ./velmora\n"
               "  VELMORA_HEADLESS_MESSAGE_BOXES=1  print message boxes to stderr instead of waiting for a click\n"
               "\n"
               "Exit codes: 0 done; 2 a wrong argument; any other a failure: 1 for no display, the\n"
               "system's error number for a system call that failed.\n";
    return "Usage: velmora_demo [--help]\n"
           "\n"
           "The engine's demo: a textured, rotating, blended scene at a locked 60 frames per second.\n"
           "\n"
           "Leave by closing the window or pressing Ctrl+C in the terminal.\n"
           "\n"
           "The program takes no other arguments. Environment:\n"
           "  DISPLAY                         the X display to open the window on; without one,\n"
           "                                  run it under a virtual screen: xvfb-run -a ./velmora_demo\n"
           "  VELMORA_DEMO_FRAMES=N           quit after N frames\n"
           "  VELMORA_DEMO_SCREENSHOT=FILE    with VELMORA_DEMO_FRAMES: write the last frame to FILE (PNG)\n"
           "  VELMORA_DEMO_UNLOCKED=1         run without the frame-rate lock\n"
           "  VELMORA_HEADLESS_MESSAGE_BOXES=1  print message boxes to stderr instead of waiting for a click\n"
           "\n"
           "Exit codes: 0 done; 2 a wrong argument or setting; any other a failure: 1 for no\n"
           "display or a screenshot not written, the system's error number for a system call\n"
           "that failed.\n";
}
