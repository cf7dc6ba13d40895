#pragma once
// Runs a program of the build the way a person would at a shell, for the tests that check a
// whole program's output (the runner, the screenshot commands).
#include <string>
#include <vector>

namespace TestSupport
{
// Runs `command` through the shell from the current directory and answers what it wrote to
// standard output and standard error, interleaved; `status` is its wait status (-1 when it
// could not be started).
std::string RunCommand(const std::string& command, int& status);
// The text as one word of a shell command, whatever it holds (spaces, quotes, `$`): a path
// below the folder the project was cloned into may hold any of them.
inline std::string ShellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}
// Runs the program arguments[0] with the rest as its arguments, each handed over as it is
// (no shell reads them, so a path may hold spaces or quotes), and answers what it wrote to
// standard output; `status` is its wait status (-1 when it could not be started).
std::string RunProgram(const std::vector<std::string>& arguments, int& status);
} // namespace TestSupport
