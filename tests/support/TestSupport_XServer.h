#pragma once
// An X server of a test's own, for the tests that must not share the suite's virtual screen:
// one that stops it under a program, one that runs a window manager on it.
#include <string>
#include <sys/types.h>

namespace TestSupport
{
struct XServer {
    pid_t pid = -1;
    std::string display; // ":N", empty when the server did not start
};

// Starts Xvfb with one screen of the given size ("1024x768x24") on a display number it picks
// itself, and waits (up to 20 s) until it says which.
XServer StartXServer(const char* screen);

// Ends a child process, when still running, and reaps it.
void StopProcess(pid_t pid);
} // namespace TestSupport
