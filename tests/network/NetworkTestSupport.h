// Shared pieces of the network tests: a watchdog that ends a stuck test, an event recorder
// behind the plain-function callback, raw POSIX peers, and the re-run of a test inside a
// network namespace of its own.
#ifndef VELMORA_TESTS_NETWORK_SUPPORT_H
#define VELMORA_TESTS_NETWORK_SUPPORT_H

#include "network/Network_Manager.h"
#include "network/Network_Session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace NetTest {

// Ends the process (exit code 3) when not destroyed within `seconds`.
class Watchdog {
public:
    Watchdog(int seconds, const char* what);
    ~Watchdog();

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread;
};

struct Seen {
    int kind = -1;
    int socketId = -1;
    bool flag = false;
    int messageId = -1;
    std::vector<unsigned char> payload;
    Network::NetAddress peer;
    Network::NetSocket* record = nullptr;
    Network::Orv_Session* session = nullptr;
};

// Every event of every session reaches Recorder::Callback; tests read them back here.
class Recorder {
public:
    static bool Callback(Network::NetEvent& event);

    static void Reset();
    // Called inside the callback before the event is recorded; its answer is the
    // callback's (true: the transport frees a data event's frame).
    static void SetHook(std::function<bool(Network::NetEvent&)> hook);
    static std::vector<Seen> Take(Network::Orv_Session* session);
    static std::vector<Seen> All();
    static int Count(Network::Orv_Session* session, int kind);

private:
    static std::mutex s_lock;
    static std::vector<Seen> s_events;
    static std::function<bool(Network::NetEvent&)> s_hook;
};

// Pumps polled sessions (ProcessEvents) until `done` holds or timeoutMs pass.
bool PumpUntil(const std::vector<Network::Orv_Session*>& sessions, const std::function<bool()>& done, int timeoutMs);

// A frame: header (id, 8 + payload size) then the payload.
std::vector<unsigned char> MakeFrame(int messageId, const std::vector<unsigned char>& payload);
std::vector<unsigned char> Bytes(std::initializer_list<int> values);

// Raw POSIX peers on 127.0.0.1.
int RawConnect(int port);                        // blocking TCP client; -1 on failure
int RawUdp();                                    // UDP socket bound to 127.0.0.1:0
bool RawWriteAll(int fd, const void* data, std::size_t size);
// True when the peer closed the connection within timeoutMs (reads and drops data).
bool RawSeesClose(int fd, int timeoutMs);
// A loopback TCP port with nothing listening (bound once, then released).
int UnusedPort();
void RawClose(int fd);

// Runs the calling test again inside a fresh network namespace with `lo` up, after the
// shell commands `setup` (run inside it). Answers Inside when this process is that
// re-run (the test body should go on), Passed/Failed with the re-run's outcome, or
// Unavailable when namespaces cannot be made here (`why` says why).
enum class Namespace { Inside, Passed, Failed, Unavailable };
Namespace RunInOwnNetworkNamespace(const std::string& setup, std::string& why);

// A test of polled sessions on 127.0.0.1 beside raw POSIX peers: the manager starts with the
// test, and its sessions, the raw peers the test opened and the recorded events go with it.
class LoopbackSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Recorder::Reset();
        Network::Orv_Session::SetLocalAddressOverride("127.0.0.1");
        ASSERT_TRUE(m_manager.Init());
    }

    void TearDown() override
    {
        for (int fd : m_raw) {
            RawClose(fd);
        }
        m_manager.RemoveAllSessions();
        Recorder::Reset();
        Network::Orv_Session::SetLocalAddressOverride(nullptr);
    }

    Network::Orv_Network_Manager m_manager;
    std::vector<int> m_raw;
};

} // namespace NetTest

#endif
