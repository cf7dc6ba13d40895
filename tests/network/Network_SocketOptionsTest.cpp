// Socket set-up and the failures of the calls beneath it: options that cannot be set,
// blocking connects of both socket types, and what a failed receive does to a TCP
// connection. The failures are made on demand (NetworkFaults.h).
#include "NetworkFaults.h"
#include "NetworkTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

using Network::NetAddress;
using Network::NetEvent;
using Network::NetEventList;
using Network::NetSocket;
using Network::Orv_Session;
using NetTest::Bytes;
using NetTest::MakeFrame;
using NetTest::PumpUntil;
using NetTest::Recorder;
using NetTest::Seen;

namespace {

class SocketOptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Recorder::Reset();
        // The override is set through the class, not the session, so it outlives the fixture and
        // TearDown resets it with nullptr.
        Orv_Session::SetLocalAddressOverride("127.0.0.1");
        ASSERT_TRUE(m_manager.Init());
        m_session = m_manager.CreateSession("test", "", false, &Recorder::Callback, 0, false, 0, 0, 1);
        ASSERT_NE(nullptr, m_session);
    }

    void TearDown() override
    {
        // Faults are cleared before the sessions are removed, so a fault left armed by an
        // assertion that ended a test early does not hit the sockets closed here.
        NetTest::ClearFaults();
        m_manager.RemoveAllSessions();
        Recorder::Reset();
        Orv_Session::SetLocalAddressOverride(nullptr);
    }

    // Scans every recorded event in recording order and keeps copies of those matching both kind
    // and socket id, so a PumpUntil predicate that calls it sees fresh results on each check.
    std::vector<Seen> Events(int kind, int id)
    {
        std::vector<Seen> found;
        for (const Seen& seen : Recorder::All()) {
            if (seen.kind == kind && seen.socketId == id) {
                found.push_back(seen);
            }
        }
        return found;
    }

    NetTest::Watchdog m_watchdog{90, "socket options test"};
    Network::Orv_Network_Manager m_manager;
    Orv_Session* m_session = nullptr;
};

} // namespace

TEST_F(SocketOptionsTest, OptionThatCannotBeSetClosesTheSocketThroughTheNetworkThread)
{
    struct Case {
        const char* what;
        int type;
        int option;
        int level;
        int name;
    };
    // Each case pairs the session's option flag with the setsockopt level and name that the fault
    // layer fails with ENOPROTOOPT; the socket types mix stream and datagram.
    const Case cases[] = {
        {"broadcast", NetSocket::kDatagram, NetSocket::kBroadcast, SOL_SOCKET, SO_BROADCAST},
        {"debug", NetSocket::kDatagram, NetSocket::kDebug, SOL_SOCKET, SO_DEBUG},
        {"do not route", NetSocket::kStream, NetSocket::kDontRoute, SOL_SOCKET, SO_DONTROUTE},
        {"keep alive", NetSocket::kStream, NetSocket::kKeepAlive, SOL_SOCKET, SO_KEEPALIVE},
        {"reuse address", NetSocket::kDatagram, NetSocket::kReuseAddress, SOL_SOCKET, SO_REUSEADDR},
        {"no delay", NetSocket::kStream, NetSocket::kNoDelay, IPPROTO_TCP, TCP_NODELAY},
        {"linger", NetSocket::kStream, NetSocket::kLinger, SOL_SOCKET, SO_LINGER},
    };
    const NetAddress loopback("127.0.0.1", 0);
    // The id is raised before each use, so the seven cases open ids 11 to 17 and none reuses an id
    // still held from an earlier case.
    int id = 10;
    for (const Case& c : cases) {
        ++id;
        NetTest::FailSetOption(c.level, c.name, ENOPROTOOPT);
        // A failed option makes OpenSocket return nullptr, yet the socket with this id must still
        // be closed and reported, as the checks below require.
        EXPECT_EQ(nullptr, m_session->OpenSocket(id, c.type, loopback, NetSocket::kWatched, c.option)) << c.what;
        // The fault is cleared at once, so the close and the reopen at the end of the case run
        // with working calls.
        NetTest::ClearFaults();
        // Only a close is reported for this id, never an open; the close arrives once the session
        // is pumped, and exactly one is required.
        EXPECT_TRUE(Events(NetEvent::kSocketOpened, id).empty()) << c.what;
        ASSERT_TRUE(PumpUntil({m_session}, [&] { return Events(NetEvent::kSocketClosed, id).size() == 1; }, 5000))
            << c.what << ": no close reported";
        // The id is free again and the option can be set now.
        EXPECT_NE(nullptr, m_session->OpenSocket(id, c.type, loopback, 0, c.option)) << c.what;
    }
}

TEST_F(SocketOptionsTest, BlockingConnectConnectsStreamAndDatagramSockets)
{
    // A datagram target and a TCP listener on loopback.
    const int udpPeer = NetTest::RawUdp();
    ASSERT_GE(udpPeer, 0);
    sockaddr_in udpName{};
    socklen_t size = sizeof(udpName);
    ASSERT_EQ(0, getsockname(udpPeer, reinterpret_cast<sockaddr*>(&udpName), &size));
    Orv_Session* host = m_manager.CreateSession("host", "", false, &Recorder::Callback, 0, false, 0, 0, 1);
    ASSERT_NE(nullptr, host);
    ASSERT_TRUE(host->StartHosting(NetAddress("127.0.0.1", 0), 4));
    NetAddress listening;
    ASSERT_TRUE(host->GetLocalAddress(Orv_Session::kHostSocket, listening));

    struct Case {
        const char* what;
        int id;
        int type;
        NetAddress target;
    };
    // Ids 3 and 5 differ so the datagram socket, id 5, can be read on its own later.
    const Case cases[] = {
        {"stream", 3, NetSocket::kStream, NetAddress("127.0.0.1", listening.GetPort())},
        {"datagram", 5, NetSocket::kDatagram, NetAddress("127.0.0.1", ntohs(udpName.sin_port))},
    };
    for (const Case& c : cases) {
        // Port 0 binds each socket to a free local port.
        ASSERT_NE(nullptr, m_session->OpenSocket(c.id, c.type, NetAddress("127.0.0.1", 0), 0, 0)) << c.what;
        ASSERT_TRUE(m_session->Connect(c.id, c.target)) << c.what;
        NetAddress peer;
        ASSERT_TRUE(m_session->GetPeerAddress(c.id, peer)) << c.what;
        EXPECT_TRUE(peer == c.target) << c.what;
        // Connected means a send to that peer goes out and its answer comes back.
        const std::vector<unsigned char> payload = Bytes({1, 2, 3});
        // Message id 7 with a 3-byte payload; the stream send lands at the host session, checked
        // at the end, and the datagram send at the raw UDP peer.
        EXPECT_TRUE(m_session->Send(c.id, 7, payload.data(), 3, c.target, nullptr)) << c.what;
    }
    unsigned char got[64] = {};
    sockaddr_in from{};
    socklen_t fromSize = sizeof(from);
    const ssize_t n = recvfrom(udpPeer, got, sizeof(got), 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
    // 11 bytes arrive for the 3-byte payload, so framing adds 8 bytes to each datagram.
    ASSERT_EQ(11, n);
    // The answer goes back to the address recvfrom reported, which is the local address of socket
    // 5, so it is read through that connected socket.
    const std::vector<unsigned char> answer = MakeFrame(8, Bytes({9}));
    ASSERT_EQ(static_cast<ssize_t>(answer.size()),
              sendto(udpPeer, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), fromSize));
    NetEventList events;
    ASSERT_TRUE(m_session->Receive(5, events, 5000));
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(8, events[0].messageId);
    m_session->ClearEventList(events);
    // The stream send shows up as a single data event on the hosting session.
    EXPECT_TRUE(PumpUntil({host}, [&] { return Recorder::Count(host, NetEvent::kDataReceived) == 1; }, 5000));
    NetTest::RawClose(udpPeer);
}

TEST_F(SocketOptionsTest, EveryReceiveErrorButWouldBlockClosesATcpConnection)
{
    // Resets and aborts mean a dead connection everywhere; on Linux so do time-outs,
    // unreachable hosts and the rest, so each closes it. Only "nothing yet" keeps it.
    struct Case {
        const char* what;
        int error;
        bool closes;
    };
    const Case cases[] = {
        {"reset", ECONNRESET, true},         {"aborted", ECONNABORTED, true},
        {"timed out", ETIMEDOUT, true},      {"host unreachable", EHOSTUNREACH, true},
        {"network down", ENETDOWN, true},    {"input/output error", EIO, true},
        {"would block", EAGAIN, false},
    };
    // Here the fixture's own session hosts, and each case connects a fresh raw client to it.
    ASSERT_TRUE(m_session->StartHosting(NetAddress("127.0.0.1", 0), 8));
    NetAddress listening;
    ASSERT_TRUE(m_session->GetLocalAddress(Orv_Session::kHostSocket, listening));
    for (const Case& c : cases) {
        // Draining earlier events matters: without it the close from the previous case would
        // satisfy the close count below at once.
        Recorder::Take(m_session);
        const int fd = NetTest::RawConnect(listening.GetPort());
        ASSERT_GE(fd, 0) << c.what;
        ASSERT_TRUE(PumpUntil({m_session},
                              [&] { return Recorder::Count(m_session, NetEvent::kConnectionAccepted) == 1; }, 5000))
            << c.what;
        const std::vector<Seen> accepted = Recorder::Take(m_session);
        // The accepted event carries the record whose handle is the server-side socket the fault
        // must target.
        const auto event = std::find_if(accepted.begin(), accepted.end(), [](const Seen& seen) {
            return seen.kind == NetEvent::kConnectionAccepted;
        });
        ASSERT_TRUE(event != accepted.end() && event->record != nullptr) << c.what;
        // Only the next receive on that handle fails, with the case's error in place of reading
        // the frame.
        NetTest::FailNextReceive(event->record->handle, c.error);
        const std::vector<unsigned char> frame = MakeFrame(1, Bytes({1}));
        // Writing a frame makes the server call receive, which meets the injected error.
        ASSERT_TRUE(NetTest::RawWriteAll(fd, frame.data(), frame.size())) << c.what;
        if (c.closes) {
            // For closing errors the raw client must see the server drop the connection, and no
            // data event may be reported for the frame.
            EXPECT_TRUE(NetTest::RawSeesClose(fd, 5000)) << c.what;
            EXPECT_TRUE(PumpUntil({m_session},
                                  [&] { return Recorder::Count(m_session, NetEvent::kConnectionClosed) == 1; }, 5000))
                << c.what;
            EXPECT_EQ(0, Recorder::Count(m_session, NetEvent::kDataReceived)) << c.what;
        } else {
            // For EAGAIN the fault is used up without harm, so a later receive reads the frame and
            // the connection stays open.
            EXPECT_TRUE(
                PumpUntil({m_session}, [&] { return Recorder::Count(m_session, NetEvent::kDataReceived) == 1; }, 5000))
                << c.what;
            EXPECT_EQ(0, Recorder::Count(m_session, NetEvent::kConnectionClosed)) << c.what;
        }
        NetTest::ClearFaults();
        NetTest::RawClose(fd);
        // At least one close is awaited because cases that close already recorded one; this leaves
        // no connection open when the next case starts.
        ASSERT_TRUE(PumpUntil({m_session},
                              [&] { return Recorder::Count(m_session, NetEvent::kConnectionClosed) >= 1; }, 5000));
    }
}
