#pragma once
// Runs a program of the build the way a person would at a shell, for the tests that check a
// whole program's output (the runner, the screenshot commands).
#include <string>

namespace TestSupport
{
// Runs `command` through the shell from the current directory and answers what it wrote to
// standard output and standard error, interleaved; `status` is its wait status (-1 when it
// could not be started).
std::string RunCommand(const std::string& command, int& status);
} // namespace TestSupport
