/*
 * Shared support for the network tests, built on gtest and raw POSIX sockets. A global gtest
 * environment keeps one Core::Runtime initialized for the whole run. Recorder copies each event
 * passed to Callback into one list behind a static mutex; tests read it back per session with
 * Take, or with All and Count. PumpUntil drives polled sessions until a condition holds. The Raw
 * helpers open loopback peers outside the transport, and RunInOwnNetworkNamespace runs the current
 * test again in a fresh namespace and judges its gtest output.
 */
#include "NetworkTestSupport.h"

#include "core/Core_Runtime.h"
#include "network/Network_FrameHeader.h"
#include "TestSupport_Command.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace NetTest {

namespace {

// Core up for the whole run, as the program has it.
class CoreEnvironment : public ::testing::Environment {
public:
    void SetUp() override { m_runtime.Initialize(); }
    void TearDown() override { m_runtime.Shutdown(); }

private:
    Core::Runtime m_runtime;
};

// Registered during static initialization, so gtest initializes the runtime before the first test
// and shuts it down after the last.
const ::testing::Environment* const g_core = ::testing::AddGlobalTestEnvironment(new CoreEnvironment());

// Returns 0 when stat fails.
unsigned long long NetworkNamespaceInode()
{
    struct stat info {};
    if (stat("/proc/self/ns/net", &info) != 0) {
        return 0;
    }
    return static_cast<unsigned long long>(info.st_ino);
}

} // namespace

// The thread waits up to `seconds` for the destructor to set m_done. If the wait times out, it
// reports and calls _Exit(3), which skips destructors and atexit handlers, so a hung test cannot
// block the exit.
Watchdog::Watchdog(int seconds, const char* what)
{
    m_thread = std::thread([this, seconds, what] {
        std::unique_lock<std::mutex> lock(m_lock);
        if (!m_wake.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_done; })) {
            std::fprintf(stderr, "watchdog: '%s' still running after %d s\n", what, seconds);
            std::fflush(stderr);
            std::_Exit(3);
        }
    });
}

// m_done is set under the lock so the waiting predicate cannot miss it. The join must finish
// before the mutex and condition variable are destroyed.
Watchdog::~Watchdog()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_done = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

std::mutex Recorder::s_lock;
std::vector<Seen> Recorder::s_events;
std::function<bool(Network::NetEvent&)> Recorder::s_hook;

// The hook is copied under the lock and called outside it, so a hook may itself call Recorder
// methods without deadlocking on the non-recursive s_lock. The payload is copied, so the record
// does not depend on the event's buffer after the callback returns.
bool Recorder::Callback(Network::NetEvent& event)
{
    std::function<bool(Network::NetEvent&)> hook;
    {
        std::lock_guard<std::mutex> lock(s_lock);
        hook = s_hook;
    }
    const bool answer = hook ? hook(event) : true;
    Seen seen;
    seen.kind = event.kind;
    seen.socketId = event.socketId;
    seen.flag = event.flag;
    seen.messageId = event.messageId;
    seen.peer = event.peer;
    seen.record = event.userValue;
    seen.session = event.session;
    if (event.payload != nullptr && event.payloadLength > 0) {
        seen.payload.assign(event.payload, event.payload + event.payloadLength);
    }
    std::lock_guard<std::mutex> lock(s_lock);
    s_events.push_back(seen);
    return answer;
}

void Recorder::Reset()
{
    std::lock_guard<std::mutex> lock(s_lock);
    s_events.clear();
    s_hook = nullptr;
}

void Recorder::SetHook(std::function<bool(Network::NetEvent&)> hook)
{
    std::lock_guard<std::mutex> lock(s_lock);
    s_hook = std::move(hook);
}

// Removes only this session's events and returns them in arrival order; other sessions' events
// stay, in their order.
std::vector<Seen> Recorder::Take(Network::Orv_Session* session)
{
    std::lock_guard<std::mutex> lock(s_lock);
    std::vector<Seen> taken;
    std::vector<Seen> kept;
    for (Seen& seen : s_events) {
        (seen.session == session ? taken : kept).push_back(seen);
    }
    s_events.swap(kept);
    return taken;
}

std::vector<Seen> Recorder::All()
{
    std::lock_guard<std::mutex> lock(s_lock);
    return s_events;
}

int Recorder::Count(Network::Orv_Session* session, int kind)
{
    std::lock_guard<std::mutex> lock(s_lock);
    int count = 0;
    for (const Seen& seen : s_events) {
        count += (seen.session == session && seen.kind == kind) ? 1 : 0;
    }
    return count;
}

// done is checked before the deadline, so a condition that already holds returns true even with a
// timeout of 0. Only sessions in polled mode are pumped here.
bool PumpUntil(const std::vector<Network::Orv_Session*>& sessions, const std::function<bool()>& done, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        for (Network::Orv_Session* session : sessions) {
            if (session->GetDispatcher().GetMode() == Network::NetEventDispatcher::kPolled) {
                session->ProcessEvents(5, 1, nullptr, nullptr);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// The header takes 8 bytes, and its length counts the header. For example, payload {1,2,3} gives
// an 11-byte frame whose length field is 11.
std::vector<unsigned char> MakeFrame(int messageId, const std::vector<unsigned char>& payload)
{
    std::vector<unsigned char> frame(8 + payload.size());
    Network::FrameHeader::Write(frame.data(), messageId, static_cast<std::int32_t>(frame.size()));
    std::copy(payload.begin(), payload.end(), frame.begin() + 8);
    return frame;
}

// Each value keeps only its low 8 bits: 256 becomes 0 and -1 becomes 255.
std::vector<unsigned char> Bytes(std::initializer_list<int> values)
{
    std::vector<unsigned char> bytes;
    for (int value : values) {
        bytes.push_back(static_cast<unsigned char>(value));
    }
    return bytes;
}

// Blocking connect to 127.0.0.1. On failure the socket is closed and -1 is returned.
int RawConnect(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<std::uint16_t>(port));
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof(target)) != 0) {
        if (fd >= 0) {
            close(fd);
        }
        return -1;
    }
    return fd;
}

// Port 0 lets the kernel pick a free port. Callers read it back if they need it.
int RawUdp()
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) {
        if (fd >= 0) {
            close(fd);
        }
        return -1;
    }
    return fd;
}

// Loops over partial sends and retries on EINTR. MSG_NOSIGNAL makes a closed peer return an error
// instead of raising SIGPIPE. A return of 0 also counts as failure, so the loop cannot spin.
bool RawWriteAll(int fd, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t sent = send(fd, bytes, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return false;
        }
        bytes += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

// Polls in 20 ms slices and reads and drops any data. End of stream (0), or an error other than
// EINTR or EAGAIN, such as a reset, counts as the close.
bool RawSeesClose(int fd, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    unsigned char sink[4096];
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd entry{fd, POLLIN, 0};
        if (poll(&entry, 1, 20) > 0) {
            const ssize_t got = recv(fd, sink, sizeof(sink), 0);
            if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
                return true;
            }
        }
    }
    return false;
}

// Binds port 0 and reads the kernel's choice back with getsockname, then closes the socket so the
// port is free again.
int UnusedPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(local);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0) {
        return -1;
    }
    close(fd);
    return ntohs(local.sin_port);
}

void RawClose(int fd)
{
    if (fd >= 0) {
        close(fd);
    }
}

// With VELMORA_NETNS_PARENT unset, this process is the parent. It checks that unshare works, then
// runs only the current test again inside a new namespace, passing its own namespace inode. The
// re-run finds the variable set and answers Inside only when its namespace inode differs from the
// parent's.
Namespace RunInOwnNetworkNamespace(const std::string& setup, std::string& why)
{
    const char* parent = std::getenv("VELMORA_NETNS_PARENT");
    if (parent != nullptr) {
        // Never broadcast from the namespace we were started in.
        if (std::strtoull(parent, nullptr, 10) == NetworkNamespaceInode()) {
            why = "re-run is not inside a network namespace of its own";
            return Namespace::Failed;
        }
        return Namespace::Inside;
    }
    // Probe: system returns nonzero when unshare is missing or not permitted.
    if (std::system("unshare -n true >/dev/null 2>&1") != 0) {
        why = "network namespaces are not permitted here (unshare -n failed)";
        return Namespace::Unavailable;
    }
    char self[4096] = {};
    // readlink adds no terminator; the zeroed buffer and the size - 1 limit keep the path
    // terminated.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0) {
        why = "cannot find the test executable";
        return Namespace::Failed;
    }
    // gtest gives a test's info only while that test runs, so this must be called from inside a
    // test body.
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string filter = std::string(info->test_suite_name()) + "." + info->name();
    // The executable and filter reach sh as $0 and $1, each quoted; only `setup` is placed in the
    // script as given. A new namespace starts with lo down, hence the ip command. timeout 90
    // bounds the re-run, and 2>&1 brings its stderr into the captured output.
    std::string command = "VELMORA_NETNS_PARENT=" + std::to_string(NetworkNamespaceInode()) +
                          " timeout 90 unshare -n sh -c 'ip link set lo up && " + setup +
                          " && exec \"$0\" --gtest_filter=\"$1\"' " + TestSupport::ShellQuoted(self) + " " +
                          TestSupport::ShellQuoted(filter) + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        why = "cannot start the namespace re-run";
        return Namespace::Failed;
    }
    std::string output;
    char chunk[512];
    while (std::fgets(chunk, sizeof(chunk), pipe) != nullptr) {
        output += chunk;
    }
    // pclose returns the shell's wait status, which is 0 only on a clean exit.
    const int status = pclose(pipe);
    // The re-run must have run (not skipped) this very test and passed it.
    const bool passed = status == 0 && output.find("[  PASSED  ] 1 test") != std::string::npos &&
                        output.find("[  SKIPPED ]") == std::string::npos;
    // The full output is returned on pass and on fail alike, so the caller can print it.
    why = output;
    return passed ? Namespace::Passed : Namespace::Failed;
}

} // namespace NetTest
