/*
 * Runs the peer program as a child process with one pipe on its stdin and one on its stdout, and
 * turns what it prints into lines the tests can wait for. The constructor forks and execs the
 * peer, and Send writes whole lines to it. ReadSome is the only place bytes are read: it splits
 * them into m_unread and m_log and keeps any unfinished line in m_partial. Expect, Ask, AskUntil
 * and TakeAll take lines out of m_unread by prefix. The destructor asks the peer to quit and reaps
 * it. If a pipe or the fork fails, the descriptors stay at -1, so Send does nothing and every wait
 * answers empty.
 */
#include "PeerProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace NetPeer {

std::string PeerProgram()
{
    // The path comes from the build as a preprocessor definition.
    return VELMORA_NET_PEER;
}

PeerProcess::PeerProcess(const std::string& name) : m_name(name)
{
    int toChild[2] = {-1, -1};
    int fromChild[2] = {-1, -1};
    if (pipe(toChild) != 0)
        return;
    if (pipe(fromChild) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        return;
    }
    // A peer that has ended closes its end of the pipe, and a line written to it then
    // would end this test program by SIGPIPE, taking every line of its report with it;
    // ignored, the write fails and the test reports what it saw. The peer gets the
    // default back.
    signal(SIGPIPE, SIG_IGN);
    const std::string program = PeerProgram();
    m_pid = fork();
    // In the child, the pipe ends go onto stdin and stdout and all four originals are closed.
    // _exit(127) follows a failed exec so the copied parent's exit handlers and buffers are not
    // run.
    if (m_pid == 0) {
        signal(SIGPIPE, SIG_DFL);
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        close(toChild[0]);
        close(toChild[1]);
        close(fromChild[0]);
        close(fromChild[1]);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Closing the child's write end here lets the parent's reads see end-of-file once the peer
    // exits.
    close(toChild[0]);
    close(fromChild[1]);
    m_in = toChild[1];
    m_out = fromChild[0];
    if (m_pid < 0) {
        close(m_in);
        close(m_out);
        m_in = m_out = -1;
    }
}

PeerProcess::~PeerProcess()
{
    if (m_pid <= 0)
        return;
    Send("quit");
    close(m_in);
    // The peer gets five seconds to exit before SIGKILL. ReadSome(10) is both the pause between
    // checks and a drain, so a peer blocked on a full output pipe can still finish.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    while (waitpid(m_pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
            break;
        }
        ReadSome(10);
    }
    close(m_out);
}

void PeerProcess::Send(const std::string& line)
{
    if (m_in < 0)
        return;
    m_log.push_back(m_name + " <- " + line);
    const std::string data = line + "\n";
    std::size_t done = 0;
    // A write may take only part of the data, so the loop repeats. On a failure, such as a peer
    // that has ended, the rest of the line is dropped without notice.
    while (done < data.size()) {
        const ssize_t wrote = write(m_in, data.data() + done, data.size() - done);
        if (wrote <= 0)
            return;
        done += static_cast<std::size_t>(wrote);
    }
}

// Each call makes one read of at most 4096 bytes. It answers true when any bytes arrived, even
// without a whole line, and false on timeout, error or end-of-file.
bool PeerProcess::ReadSome(int timeoutMs)
{
    if (m_out < 0)
        return false;
    pollfd fd {m_out, POLLIN, 0};
    if (poll(&fd, 1, timeoutMs) <= 0)
        return false;
    char buffer[4096];
    const ssize_t got = read(m_out, buffer, sizeof(buffer));
    if (got <= 0)
        return false;
    m_partial.append(buffer, static_cast<std::size_t>(got));
    std::size_t end = 0;
    // For example, "ok\nwhe" yields the line "ok" and leaves "whe" waiting for its newline.
    while ((end = m_partial.find('\n')) != std::string::npos) {
        const std::string line = m_partial.substr(0, end);
        m_partial.erase(0, end + 1);
        m_unread.push_back(line);
        m_log.push_back(m_name + ": " + line);
    }
    return true;
}

std::string PeerProcess::Expect(const std::string& prefix, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool last = false;
    for (;;) {
        // Lines already read are scanned first, so an answer that is waiting returns at once.
        for (auto it = m_unread.begin(); it != m_unread.end(); ++it) {
            if (it->compare(0, prefix.size(), prefix) == 0) {
                const std::string line = *it;
                m_unread.erase(it);
                return line;
            }
        }
        if (last)
            return std::string();
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            // The test itself may have been held up past its deadline with the line
            // already waiting in the pipe: everything there is read before giving up.
            while (ReadSome(0)) {
            }
            last = true;
            continue;
        }
        // Each poll is capped at 50 ms, so the deadline is checked again regularly.
        ReadSome(static_cast<int>(std::min<long long>(left.count(), 50)));
    }
}

std::string PeerProcess::Ask(const std::string& command, const std::string& answerPrefix, int timeoutMs)
{
    Send(command);
    return Expect(answerPrefix, timeoutMs);
}

std::string PeerProcess::AskUntil(const std::string& command, const std::string& answerPrefix,
                                  const std::function<bool(const std::string&)>& done, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Each Ask gets the full timeout, and the deadline is checked only after an answer, so the
        // whole call can run past timeoutMs by one Ask's wait.
        const std::string answer = Ask(command, answerPrefix, timeoutMs);
        if (done(answer) || std::chrono::steady_clock::now() > deadline)
            return answer;
        usleep(20000);
    }
}

std::vector<std::string> PeerProcess::TakeAll(const std::string& prefix)
{
    // This is a single non-blocking read, so only what is already in the pipe, up to 4096 bytes,
    // is taken in. Matching lines keep their order.
    ReadSome(0);
    std::vector<std::string> taken;
    for (auto it = m_unread.begin(); it != m_unread.end();) {
        if (it->compare(0, prefix.size(), prefix) == 0) {
            taken.push_back(*it);
            it = m_unread.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

std::string PeerProcess::Log() const
{
    std::string text;
    for (const std::string& line : m_log)
        text += line + "\n";
    return text;
}

} // namespace NetPeer
