/*
 * Runs child processes for tests and collects their output: RunCommand goes through the shell with
 * popen and merges standard error into the output, while RunProgram uses posix_spawn and routes
 * only standard output through a pipe.
 */
#include "TestSupport_Command.h"

#include <cerrno>
#include <cstdio>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace TestSupport
{
std::string RunCommand(const std::string& command, int& status)
{
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        status = -1;
        return output;
    }
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    // pclose answers the shell's wait status.
    status = pclose(pipe);
    return output;
}

std::string RunProgram(const std::vector<std::string>& arguments, int& status)
{
    std::string output;
    status = -1;
    int ends[2] = {-1, -1};
    if (arguments.empty() || pipe(ends) != 0)
        return output;
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child the pipe's write end becomes stdout and both original descriptors are closed,
    // so the read end reaches end-of-file once every holder of that stdout exits.
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_addclose(&actions, ends[1]);
    pid_t child = -1;
    // argv[0] is used as a path, not searched for in PATH.
    const int started = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its write end, or read would never return 0.
    close(ends[1]);
    char buffer[512];
    // Reads until end-of-file, retrying on EINTR and stopping on any other error; nothing is read
    // when the spawn failed.
    for (ssize_t got; started == 0 && (got = read(ends[0], buffer, sizeof buffer)) != 0;) {
        if (got > 0)
            output.append(buffer, static_cast<std::size_t>(got));
        else if (errno != EINTR)
            break;
    }
    close(ends[0]);
    if (started != 0)
        return output;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return output;
}
} // namespace TestSupport
