#pragma once
// A network test peer (framework_net_peer) run as a child process: lines go to its stdin,
// its stdout is read line by line. Every line it printed stays in Log() for failure output.
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace NetPeer {

// How long a test waits for a line or a state it expects. The peers run as processes of
// their own beside the whole suite, so on a busy machine a line may come seconds late; a
// passing wait ends as soon as the line is there, so the deadline costs nothing.
constexpr int kPatientMs = 20000;

class PeerProcess {
public:
    // Starts the peer program of the build; `name` labels its lines in the log.
    explicit PeerProcess(const std::string& name);
    ~PeerProcess(); // sends "quit", then ends the process if it lingers
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    bool IsRunning() const { return m_pid > 0; }
    void Send(const std::string& line);
    // The first unread line that starts with `prefix` (earlier unread lines that do not
    // match stay unread); empty when none arrives within the time.
    std::string Expect(const std::string& prefix, int timeoutMs = kPatientMs);
    // Sends a command and waits for its answer line.
    std::string Ask(const std::string& command, const std::string& answerPrefix, int timeoutMs = kPatientMs);
    // Asks again (20 ms apart) until `done` holds for the answer or the time runs out;
    // answers the last answer.
    std::string AskUntil(const std::string& command, const std::string& answerPrefix,
                         const std::function<bool(const std::string&)>& done, int timeoutMs = kPatientMs);
    // Whether a line with this prefix arrives within the time (consumed when it does).
    bool Sees(const std::string& prefix, int timeoutMs) { return !Expect(prefix, timeoutMs).empty(); }
    // Every line so far, as "<name>: <line>".
    std::string Log() const;
    // Unread lines that start with `prefix` (consumed).
    std::vector<std::string> TakeAll(const std::string& prefix);

private:
    bool ReadSome(int timeoutMs);

    std::string m_name;
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    std::string m_partial;
    std::vector<std::string> m_unread;
    std::vector<std::string> m_log;
};

// The peer program's path (built beside the tests).
std::string PeerProgram();

} // namespace NetPeer
