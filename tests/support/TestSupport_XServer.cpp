/*
 * Starts a private Xvfb as a child process and learns, through a pipe, the display number it
 * picks; StopProcess kills a child by pid and reaps it.
 */
#include "TestSupport_XServer.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport
{
XServer StartXServer(const char* screen)
{
    XServer server;
    int fds[2];
    if (pipe(fds) != 0)
        return server;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        const std::string fd = std::to_string(fds[1]);
        // -displayfd makes Xvfb write its chosen display number and a newline to that descriptor;
        // the child's own output goes to /dev/null.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        // If exec fails, the parent reads end-of-file and display stays empty.
        _exit(127);
    }
    close(fds[1]);
    server.pid = pid;
    std::string number;
    pollfd wait {fds[0], POLLIN, 0};
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + std::chrono::seconds(20);
    // Reads one character at a time until a newline, end-of-file, a read or poll error, or 20
    // seconds; a poll timeout just loops.
    while (Clock::now() < until && poll(&wait, 1, 200) >= 0) {
        char c = 0;
        if ((wait.revents & (POLLIN | POLLHUP)) == 0)
            continue;
        if (read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    // pid is set even when no number arrived, so the caller still has to stop the process.
    if (!number.empty())
        server.display = ":" + number;
    return server;
}

void StopProcess(pid_t pid)
{
    if (pid <= 0)
        return;
    // waitpid after SIGKILL reaps the child so no zombie remains.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}
} // namespace TestSupport
