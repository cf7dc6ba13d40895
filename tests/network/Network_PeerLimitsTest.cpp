// A host against peers that hold the door: many idle connections, peers that stop short
// of a frame, more connections than it takes, a full descriptor table and peers that do
// not read. Each must cost bounded time, memory and descriptors while honest peers are
// still served.
#include "NetworkTestSupport.h"

#include "network/Network_FrameHeader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using Network::NetAddress;
using Network::NetEvent;
using Network::NetSocket;
using Network::Orv_Session;
using NetTest::Bytes;
using NetTest::MakeFrame;
using NetTest::PumpUntil;
using NetTest::Recorder;
using NetTest::Seen;

namespace {

class PeerLimitsTest : public NetTest::LoopbackSessionTest {
protected:
    // A polled host listening on a free loopback port, with these limits.
    Orv_Session* Host(const Orv_Session::PeerLimits& limits, int& port)
    {
        Orv_Session* host = m_manager.CreateSession("host", "", false, &Recorder::Callback, 0, false, 0, 0, 1);
        if (host == nullptr) {
            return nullptr;
        }
        host->SetPeerLimits(limits);
        NetAddress bound;
        if (!host->StartHosting(NetAddress("127.0.0.1", 0), 512) ||
            !host->GetLocalAddress(Orv_Session::kHostSocket, bound)) {
            return nullptr;
        }
        port = bound.GetPort();
        return host;
    }

    int Connect(int port)
    {
        const int fd = NetTest::RawConnect(port);
        if (fd >= 0) {
            m_raw.push_back(fd);
        }
        return fd;
    }

    static int Accepted(const std::vector<Seen>& events, bool failed)
    {
        return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const Seen& seen) {
            return seen.kind == NetEvent::kConnectionAccepted && seen.flag == failed;
        }));
    }

    NetTest::Watchdog m_watchdog{120, "peer limits test"};
};

// A frame header that promises `total` bytes.
std::vector<unsigned char> Header(std::int32_t total)
{
    std::vector<unsigned char> bytes(8);
    Network::FrameHeader::Write(bytes.data(), 9, total);
    return bytes;
}

} // namespace

TEST_F(PeerLimitsTest, TwoHundredIdleConnectionsAreClosedAndAnHonestClientIsServed)
{
    Orv_Session::PeerLimits limits;
    limits.frameTimeoutMs = 1500;
    int port = 0;
    Orv_Session* host = Host(limits, port);
    ASSERT_NE(nullptr, host);
    constexpr int kIdle = 200;
    std::vector<int> idle;
    for (int i = 0; i < kIdle; ++i) {
        const int fd = Connect(port);
        ASSERT_GE(fd, 0) << "idle connection " << i;
        idle.push_back(fd);
    }
    ASSERT_TRUE(PumpUntil({host}, [&] { return Recorder::Count(host, NetEvent::kConnectionAccepted) == kIdle; },
                          10000));

    // The honest client arrives after all of them and sends at once.
    constexpr int kFrames = 50;
    const int honest = Connect(port);
    ASSERT_GE(honest, 0);
    std::vector<unsigned char> stream;
    for (int i = 0; i < kFrames; ++i) {
        const std::vector<unsigned char> frame = MakeFrame(i, Bytes({i, i + 1, i + 2}));
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    ASSERT_TRUE(NetTest::RawWriteAll(honest, stream.data(), stream.size()));
    ASSERT_TRUE(PumpUntil({host}, [&] { return Recorder::Count(host, NetEvent::kDataReceived) == kFrames; }, 5000))
        << Recorder::Count(host, NetEvent::kDataReceived) << " of " << kFrames << " frames arrived";

    // Every idle connection is closed once the time-out has passed; the client is not.
    for (int i = 0; i < kIdle; ++i) {
        ASSERT_TRUE(NetTest::RawSeesClose(idle[i], 10000)) << "idle connection " << i << " was kept";
    }
    ASSERT_TRUE(PumpUntil({host}, [&] { return Recorder::Count(host, NetEvent::kConnectionClosed) == kIdle; }, 5000));
    const std::vector<unsigned char> late = MakeFrame(500, Bytes({5}));
    ASSERT_TRUE(NetTest::RawWriteAll(honest, late.data(), late.size()));
    ASSERT_TRUE(
        PumpUntil({host}, [&] { return Recorder::Count(host, NetEvent::kDataReceived) == kFrames + 1; }, 5000));
    EXPECT_EQ(kIdle, Recorder::Count(host, NetEvent::kConnectionClosed));
    std::vector<Seen> data;
    for (const Seen& seen : Recorder::Take(host)) {
        if (seen.kind == NetEvent::kDataReceived) {
            data.push_back(seen);
        }
    }
    ASSERT_EQ(static_cast<std::size_t>(kFrames + 1), data.size());
    for (int i = 0; i < kFrames; ++i) {
        EXPECT_EQ(i, data[i].messageId);
        EXPECT_EQ(Bytes({i, i + 1, i + 2}), data[i].payload);
    }
    EXPECT_EQ(500, data[kFrames].messageId);
}

TEST_F(PeerLimitsTest, ConnectionsThatOweAFrameAreClosedAfterTheTimeOut)
{
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        bool closed;
    };
    std::vector<unsigned char> frameThenPart = MakeFrame(1, Bytes({1, 2}));
    const std::vector<unsigned char> next = MakeFrame(2, std::vector<unsigned char>(100, 7));
    frameThenPart.insert(frameThenPart.end(), next.begin(), next.begin() + 60);
    std::vector<unsigned char> headerAndPart = Header(1000);
    headerAndPart.resize(500, 0x55);
    const Case cases[] = {
        {"nothing at all", {}, true},
        {"half a header", Bytes({1, 0, 0, 0}), true},
        {"a header and part of its body", headerAndPart, true},
        {"a whole frame, then part of the next", frameThenPart, true},
        {"a whole frame, then silence", MakeFrame(3, Bytes({3})), false},
    };
    Orv_Session::PeerLimits limits;
    limits.frameTimeoutMs = 600;
    int port = 0;
    Orv_Session* host = Host(limits, port);
    ASSERT_NE(nullptr, host);
    std::vector<int> fds;
    for (const Case& c : cases) {
        const int fd = Connect(port);
        ASSERT_GE(fd, 0) << c.what;
        if (!c.bytes.empty()) {
            ASSERT_TRUE(NetTest::RawWriteAll(fd, c.bytes.data(), c.bytes.size())) << c.what;
        }
        fds.push_back(fd);
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
        // Three time-outs: a connection still open by then is kept for good.
        EXPECT_EQ(cases[i].closed, NetTest::RawSeesClose(fds[i], cases[i].closed ? 5000 : 1800)) << cases[i].what;
    }
    const int expectedClosed = static_cast<int>(
        std::count_if(std::begin(cases), std::end(cases), [](const Case& c) { return c.closed; }));
    EXPECT_TRUE(
        PumpUntil({host}, [&] { return Recorder::Count(host, NetEvent::kConnectionClosed) == expectedClosed; }, 5000));
    EXPECT_EQ(0u, host->GetHeldFrameBytes()) << "closed connections still count their partial frames";
}

TEST_F(PeerLimitsTest, ConnectionsPastTheCapAreClosedAtOnce)
{
    Orv_Session::PeerLimits limits;
    limits.maxConnections = 3;
    int port = 0;
    Orv_Session* host = Host(limits, port);
    ASSERT_NE(nullptr, host);
    std::vector<int> fds;
    for (int i = 0; i < 5; ++i) {
        fds.push_back(Connect(port));
        ASSERT_GE(fds.back(), 0);
        ASSERT_TRUE(PumpUntil({host}, [&] { return Recorder::Count(host, NetEvent::kConnectionAccepted) == i + 1; },
                              5000));
    }
    std::vector<Seen> events = Recorder::Take(host);
    EXPECT_EQ(3, Accepted(events, false));
    EXPECT_EQ(2, Accepted(events, true));
    EXPECT_TRUE(NetTest::RawSeesClose(fds[3], 5000));
    EXPECT_TRUE(NetTest::RawSeesClose(fds[4], 5000));

    // A place that frees up is taken by the next connection.
    NetTest::RawClose(fds[0]);
    m_raw.erase(std::find(m_raw.begin(), m_raw.end(), fds[0]));
    ASSERT_TRUE(PumpUntil({host}, [&] { return Recorder::Count(host, NetEvent::kConnectionClosed) == 1; }, 5000));
    const int again = Connect(port);
    ASSERT_GE(again, 0);
    ASSERT_TRUE(PumpUntil({host}, [&] { return Recorder::Count(host, NetEvent::kConnectionAccepted) == 1; }, 5000));
    EXPECT_EQ(1, Accepted(Recorder::Take(host), false));
    const std::vector<unsigned char> frame = MakeFrame(4, Bytes({4}));
    ASSERT_TRUE(NetTest::RawWriteAll(again, frame.data(), frame.size()));
    EXPECT_TRUE(PumpUntil({host}, [&] { return Recorder::Count(host, NetEvent::kDataReceived) == 1; }, 5000));
}

TEST_F(PeerLimitsTest, PartialFramesOfAllPeersStayWithinTheBound)
{
    Orv_Session::PeerLimits limits;
    limits.maxHeldBytes = 64 * 1024;
    limits.frameTimeoutMs = 1500;
    int port = 0;
    Orv_Session* host = Host(limits, port);
    ASSERT_NE(nullptr, host);
    // Six peers each stop 1 byte short of a 100 KiB frame: together 600 KiB on offer.
    constexpr std::int32_t kTotal = 100 * 1024;
    std::vector<unsigned char> almost = Header(kTotal);
    almost.resize(kTotal - 1, 0xAB);
    std::vector<int> holders;
    for (int i = 0; i < 6; ++i) {
        holders.push_back(Connect(port));
        ASSERT_GE(holders.back(), 0);
        // The host may not read it all, so the writes stay in the socket buffers.
        ASSERT_EQ(static_cast<ssize_t>(almost.size()),
                  send(holders.back(), almost.data(), almost.size(), MSG_NOSIGNAL | MSG_DONTWAIT));
    }
    std::size_t peak = 0;
    PumpUntil({host},
              [&] {
                  peak = std::max(peak, host->GetHeldFrameBytes());
                  return Recorder::Count(host, NetEvent::kConnectionClosed) == 6;
              },
              10000);
    EXPECT_LE(peak, limits.maxHeldBytes);
    EXPECT_GT(peak, limits.maxHeldBytes / 2) << "the host did not read the partial frames at all";
    EXPECT_EQ(6, Recorder::Count(host, NetEvent::kConnectionClosed)) << "holders kept past the time-out";
    EXPECT_EQ(0u, host->GetHeldFrameBytes());

    // With the room given back, an honest frame within the bound arrives whole.
    const int honest = Connect(port);
    ASSERT_GE(honest, 0);
    const std::vector<unsigned char> whole = MakeFrame(8, std::vector<unsigned char>(48 * 1024, 0x11));
    ASSERT_TRUE(NetTest::RawWriteAll(honest, whole.data(), whole.size()));
    ASSERT_TRUE(PumpUntil({host}, [&] { return Recorder::Count(host, NetEvent::kDataReceived) == 1; }, 5000));
}

TEST_F(PeerLimitsTest, AcceptWithoutFreeDescriptorsBacksOffAndTakesTheConnectionLater)
{
    int port = 0;
    Orv_Session* host = Host(Orv_Session::PeerLimits(), port);
    ASSERT_NE(nullptr, host);
    // The client's descriptor exists before the table is filled; the connection then
    // waits in the listener's backlog.
    rlimit saved{};
    ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &saved));
    std::vector<int> filler;
    rlimit tight = saved;
    tight.rlim_cur = 256;
    ASSERT_EQ(0, setrlimit(RLIMIT_NOFILE, &tight));
    for (;;) {
        const int fd = dup(0);
        if (fd < 0) {
            break;
        }
        filler.push_back(fd);
    }
    auto restore = [&] {
        for (int fd : filler) {
            close(fd);
        }
        filler.clear();
        setrlimit(RLIMIT_NOFILE, &saved);
    };
    // Make room for exactly the client's socket, then fill the table again.
    close(filler.back());
    filler.pop_back();
    const int client = Connect(port);
    if (client < 0) {
        restore();
        FAIL() << "no client socket";
    }
    PumpUntil({host}, [] { return false; }, 600);
    const int failures = Recorder::Count(host, NetEvent::kConnectionAccepted);
    restore();
    // Rests of 10, 20, 40, 80, 160 and 320 ms fit into 600 ms: a handful of tries, where
    // asking again at once would fail thousands of times.
    EXPECT_GE(failures, 1);
    EXPECT_LE(failures, 8);
    for (const Seen& seen : Recorder::Take(host)) {
        EXPECT_TRUE(seen.kind != NetEvent::kConnectionAccepted || seen.flag);
    }
    ASSERT_TRUE(PumpUntil({host},
                          [&] {
                              return Recorder::Count(host, NetEvent::kConnectionAccepted) == 1;
                          },
                          5000));
    const std::vector<unsigned char> frame = MakeFrame(6, Bytes({6}));
    ASSERT_TRUE(NetTest::RawWriteAll(client, frame.data(), frame.size()));
    EXPECT_TRUE(PumpUntil({host}, [&] { return Recorder::Count(host, NetEvent::kDataReceived) == 1; }, 5000));
}

TEST_F(PeerLimitsTest, PeerThatDoesNotReadIsDroppedPastTheQueueBoundWithoutHoldingUpTheSender)
{
    struct Case {
        const char* what;
        int mode;
    };
    const Case cases[] = {
        {"sent by the caller", NetSocket::kWatched},
        {"sent by the network thread", NetSocket::kWatched | NetSocket::kQueuedSends},
    };
    for (const Case& c : cases) {
        Recorder::Reset();
        Orv_Session::PeerLimits limits;
        limits.maxQueuedSendBytes = 512 * 1024;
        int port = 0;
        Orv_Session* host = Host(limits, port);
        ASSERT_NE(nullptr, host) << c.what;
        ASSERT_TRUE(host->SetSocketMode(Orv_Session::kHostSocket, c.mode));
        // The slow peer never reads; an honest peer beside it does.
        const int slow = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int small = 4096;
        setsockopt(slow, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(static_cast<std::uint16_t>(port));
        target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(0, connect(slow, reinterpret_cast<sockaddr*>(&target), sizeof(target))) << c.what;
        m_raw.push_back(slow);
        const int honest = Connect(port);
        ASSERT_GE(honest, 0);
        ASSERT_TRUE(PumpUntil({host}, [&] { return Recorder::Count(host, NetEvent::kConnectionAccepted) == 2; }, 5000));
        std::vector<NetAddress> peers;
        for (const Seen& seen : Recorder::Take(host)) {
            if (seen.kind == NetEvent::kConnectionAccepted) {
                peers.push_back(seen.peer);
            }
        }
        NetAddress slowPeer;
        NetAddress honestPeer;
        sockaddr_in name{};
        socklen_t size = sizeof(name);
        ASSERT_EQ(0, getsockname(slow, reinterpret_cast<sockaddr*>(&name), &size));
        for (const NetAddress& peer : peers) {
            (peer.GetPort() == ntohs(name.sin_port) ? slowPeer : honestPeer) = peer;
        }

        // 64 KiB frames to the slow peer until the session gives up on it: the socket
        // buffers (a few MiB at most) and the queue bound take far fewer than 200.
        const std::vector<unsigned char> payload(64 * 1024, 0x5A);
        auto refusedSeen = [&] {
            const std::vector<Seen> seen = Recorder::All();
            return std::any_of(seen.begin(), seen.end(), [](const Seen& event) {
                return (event.kind == NetEvent::kSendFinished && event.flag) ||
                       event.kind == NetEvent::kConnectionClosed;
            });
        };
        int taken = 0;
        bool refused = false;
        for (int i = 0; i < 200 && !refused; ++i) {
            refused = !host->Send(Orv_Session::kHostSocket, 1, payload.data(), static_cast<int>(payload.size()),
                                  slowPeer, nullptr);
            taken += refused ? 0 : 1;
            host->ProcessEvents(1, 0, nullptr, nullptr);
            refused = refused || refusedSeen();
        }
        // Queued sends are carried out by the network thread a little later.
        refused = refused || PumpUntil({host}, refusedSeen, 5000);
        EXPECT_TRUE(refused) << c.what << ": " << taken << " frames taken for a peer that never reads";
        EXPECT_TRUE(NetTest::RawSeesClose(slow, 5000)) << c.what;
        EXPECT_TRUE(PumpUntil({host}, [&] { return Recorder::Count(host, NetEvent::kConnectionClosed) == 1; }, 5000))
            << c.what;

        // The honest peer is served all along.
        const std::vector<unsigned char> hello = {1, 2, 3};
        ASSERT_TRUE(host->Send(Orv_Session::kHostSocket, 2, hello.data(), 3, honestPeer, nullptr)) << c.what;
        unsigned char got[11] = {};
        std::size_t have = 0;
        while (have < sizeof(got)) {
            pollfd entry{honest, POLLIN, 0};
            ASSERT_GT(poll(&entry, 1, 5000), 0) << c.what;
            const ssize_t n = recv(honest, got + have, sizeof(got) - have, 0);
            ASSERT_GT(n, 0) << c.what;
            have += static_cast<std::size_t>(n);
        }
        EXPECT_EQ(MakeFrame(2, hello), std::vector<unsigned char>(got, got + sizeof(got))) << c.what;
        m_manager.RemoveAllSessions();
    }
}

TEST_F(PeerLimitsTest, CloseOfAPeerThatNeverReadsGivesUpAfterTheLinger)
{
    Orv_Session::PeerLimits limits;
    limits.closeLingerMs = 300;
    int port = 0;
    Orv_Session* host = Host(limits, port);
    ASSERT_NE(nullptr, host);
    const int slow = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int small = 4096;
    setsockopt(slow, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<std::uint16_t>(port));
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, connect(slow, reinterpret_cast<sockaddr*>(&target), sizeof(target)));
    m_raw.push_back(slow);
    ASSERT_TRUE(PumpUntil({host}, [&] { return Recorder::Count(host, NetEvent::kConnectionAccepted) == 1; }, 5000));
    NetAddress peer;
    for (const Seen& seen : Recorder::Take(host)) {
        peer = seen.kind == NetEvent::kConnectionAccepted ? seen.peer : peer;
    }
    // More than the socket buffers take: part of it waits in the session's queue.
    const std::vector<unsigned char> big(6 * 1024 * 1024, 0x3C);
    ASSERT_TRUE(host->Send(Orv_Session::kHostSocket, 1, big.data(), static_cast<int>(big.size()), peer, nullptr));
    ASSERT_TRUE(host->CloseConnection(Orv_Session::kHostSocket, peer, false));
    EXPECT_TRUE(PumpUntil({host}, [&] { return Recorder::Count(host, NetEvent::kConnectionClosed) == 1; }, 10000))
        << "the close waited for a reader that never comes";
    EXPECT_TRUE(NetTest::RawSeesClose(slow, 10000));
}

namespace {

// A blocking TCP connection from `source` (a loopback alias: all of 127/8 is local) to
// 127.0.0.1:port; -1 on failure.
int ConnectFrom(const char* source, int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    sockaddr_in local {};
    local.sin_family = AF_INET;
    sockaddr_in target {};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<std::uint16_t>(port));
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (inet_pton(AF_INET, source, &local.sin_addr) != 1 ||
        bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof(target)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// Connections the owner has not trusted yet (strangers) against the owner's table: each rule
// of PeerLimits on a host with a small table, connections from a few loopback aliases.
TEST_F(PeerLimitsTest, StrangersGiveWayByAddressShareAndIdleTimeButTrustedConnectionsStay)
{
    struct Peer {
        const char* source;
        bool sends;   // sends a frame once accepted (its data waits: the host is not pumped)
        bool trusted; // the owner trusts it once accepted
        bool young;   // still within the grace period when the newcomer comes (those before
                      // it are past it)
    };
    struct Case {
        const char* what;
        int maxConnections;
        int perAddress;
        bool giveWay;
        std::vector<Peer> first; // connected in order, each accepted before the next
        Peer newcomer;
        int closed;   // index into `first` of the one that gives way, -1 none
        bool refused; // the newcomer is closed itself
    };
    // Long enough that a connection accepted just before the newcomer is still within it
    // on a busy machine.
    constexpr int kGraceMs = 800;
    const Peer a {"127.0.0.2", false, false, false};
    const Peer aSends {"127.0.0.2", true, false, false};
    const Peer aTrusted {"127.0.0.2", false, true, false};
    const Peer aYoung {"127.0.0.2", false, false, true};
    const Peer b {"127.0.0.3", false, false, false};
    const Peer bSends {"127.0.0.3", true, false, false};
    const Peer bYoung {"127.0.0.3", false, false, true};
    const Peer cYoung {"127.0.0.5", false, false, true};
    const Peer other {"127.0.0.4", false, false, false};
    const std::vector<Case> cases = {
        {"past its address's share: that address's stalest gives way", 16, 2, false, {a, b, a}, a, 0, false},
        {"past the share, all with data waiting: the stalest gives way all the same (its data is dropped)",
         16,
         2,
         false,
         {aSends, aSends},
         a,
         0,
         false},
        {"trusted connections are not counted in a share", 16, 1, false, {aTrusted, aTrusted}, a, -1, false},
        {"full table: the stalest of the address holding most gives way",
         4,
         0,
         true,
         {b, a, a, other},
         other,
         1,
         false},
        {"full table of trusted connections: the newcomer is closed", 2, 0, true, {aTrusted, aTrusted}, b, -1, true},
        {"full table without giving way: the newcomer is closed", 3, 0, false, {a, a, b}, other, -1, true},
        // A player's new connection among strangers whose requests all wait for the owner.
        {"full table, every other stranger's data waiting: the one that may not have asked yet is kept",
         3,
         0,
         true,
         {aSends, bSends, cYoung},
         other,
         0,
         false},
        {"full table, every stranger within the grace period: the stalest gives way, not the newcomer",
         2,
         0,
         true,
         {aYoung, bYoung},
         other,
         0,
         false},
        {"full table: the address holding most gives way first, even a young one of it",
         3,
         0,
         true,
         {b, aYoung, aYoung},
         other,
         1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder::Reset();
        Orv_Session::PeerLimits limits;
        limits.maxConnections = c.maxConnections;
        limits.maxUntrustedPerAddress = c.perAddress;
        limits.untrustedGiveWay = c.giveWay;
        // The grace period is in force in the rows with a young connection only: the others
        // would have to wait it out for each of theirs.
        const bool young = std::any_of(c.first.begin(), c.first.end(), [](const Peer& p) { return p.young; });
        limits.untrustedGraceMs = young ? kGraceMs : 0;
        int port = 0;
        Orv_Session* host = Host(limits, port);
        ASSERT_NE(nullptr, host);
        std::vector<int> fds;
        int accepted = 0;
        bool waitedOutGrace = false;
        // Each is accepted (and trusted when it should be) before the next arrives, and the
        // host is pumped only before anything is sent, so the senders' frames stay waiting.
        for (const Peer& peer : c.first) {
            if (peer.young && !waitedOutGrace) {
                // Those before it are past the grace period.
                if (!fds.empty()) {
                    usleep((kGraceMs + 100) * 1000);
                }
                waitedOutGrace = true;
            }
            const int fd = ConnectFrom(peer.source, port);
            ASSERT_GE(fd, 0) << peer.source;
            m_raw.push_back(fd);
            fds.push_back(fd);
            ++accepted;
            ASSERT_TRUE(PumpUntil(
                {host}, [&] { return Recorder::Count(host, NetEvent::kConnectionAccepted) == accepted; }, 5000));
            if (peer.trusted) {
                NetAddress local;
                sockaddr_in name {};
                socklen_t length = sizeof(name);
                ASSERT_EQ(0, getsockname(fd, reinterpret_cast<sockaddr*>(&name), &length));
                local.address = name;
                ASSERT_TRUE(host->TrustConnection(Orv_Session::kHostSocket, local));
            }
            usleep(5000);
        }
        for (std::size_t i = 0; i < c.first.size(); ++i) {
            if (c.first[i].sends) {
                const std::vector<unsigned char> frame = MakeFrame(7, Bytes({7}));
                ASSERT_TRUE(NetTest::RawWriteAll(fds[i], frame.data(), frame.size()));
            }
        }
        // The frames reach their lanes without being pumped out.
        const std::size_t senders = static_cast<std::size_t>(
            std::count_if(c.first.begin(), c.first.end(), [](const Peer& p) { return p.sends; }));
        for (int waited = 0; waited < 500 && host->GetDispatcher().GetQueuedCount() < senders; ++waited) {
            usleep(10000);
        }
        ASSERT_EQ(senders, host->GetDispatcher().GetQueuedCount());
        const int newcomer = ConnectFrom(c.newcomer.source, port);
        ASSERT_GE(newcomer, 0);
        m_raw.push_back(newcomer);
        EXPECT_EQ(c.refused, NetTest::RawSeesClose(newcomer, c.refused ? 5000 : 300));
        for (std::size_t i = 0; i < fds.size(); ++i) {
            const bool gone = static_cast<int>(i) == c.closed;
            // A connection still open after 300 ms was kept (the rules act at the accept).
            EXPECT_EQ(gone, NetTest::RawSeesClose(fds[i], gone ? 5000 : 300)) << "connection " << i;
        }
        m_manager.RemoveAllSessions();
    }
}

TEST_F(PeerLimitsTest, AStrangerIsClosedOnceIdlePastTheBoundButNotWhileItsDataWaits)
{
    Orv_Session::PeerLimits limits;
    limits.untrustedIdleMs = 400;
    int port = 0;
    Orv_Session* host = Host(limits, port);
    ASSERT_NE(nullptr, host);
    const int quiet = Connect(port);
    const int talker = Connect(port);
    const int trusted = Connect(port);
    ASSERT_GE(quiet, 0);
    ASSERT_GE(talker, 0);
    ASSERT_GE(trusted, 0);
    ASSERT_TRUE(PumpUntil(
        {host}, [&] { return Recorder::Count(host, NetEvent::kConnectionAccepted) == 3; }, 5000));
    sockaddr_in name {};
    socklen_t length = sizeof(name);
    ASSERT_EQ(0, getsockname(trusted, reinterpret_cast<sockaddr*>(&name), &length));
    NetAddress trustedPeer;
    trustedPeer.address = name;
    ASSERT_TRUE(host->TrustConnection(Orv_Session::kHostSocket, trustedPeer));
    // The talker's frame waits, unread by the owner, past the idle bound.
    const std::vector<unsigned char> frame = MakeFrame(3, Bytes({3}));
    ASSERT_TRUE(NetTest::RawWriteAll(talker, frame.data(), frame.size()));
    EXPECT_TRUE(NetTest::RawSeesClose(quiet, 5000)) << "an idle stranger was kept";
    EXPECT_FALSE(NetTest::RawSeesClose(talker, 800)) << "a stranger was closed while its data waited";
    // Once the owner has taken the frame (and sent no answer), the stranger is idle again.
    ASSERT_TRUE(PumpUntil(
        {host}, [&] { return Recorder::Count(host, NetEvent::kDataReceived) == 1; }, 5000));
    EXPECT_TRUE(NetTest::RawSeesClose(talker, 5000)) << "a stranger whose data was taken stayed";
    EXPECT_FALSE(NetTest::RawSeesClose(trusted, 800)) << "a trusted connection was closed";
}

// What the owner hears of a stranger that gave way: its close when it had heard of the
// stranger, but not the data the stranger left waiting (a connection that is gone cannot
// be answered), and nothing at all of one whose accept it had not taken yet. So the events
// of strangers that reconnect whenever closed cannot pile up behind an owner that is late.
TEST_F(PeerLimitsTest, AStrangerThatGivesWayTakesWhatItLeftWaitingWithIt)
{
    Orv_Session::PeerLimits limits;
    limits.maxConnections = 1;
    limits.untrustedGiveWay = true;
    int port = 0;
    Orv_Session* host = Host(limits, port);
    ASSERT_NE(nullptr, host);
    Network::NetEventDispatcher& events = host->GetDispatcher();
    // Heard of: its accept is taken; then its request waits.
    const int heard = ConnectFrom("127.0.0.2", port);
    ASSERT_GE(heard, 0);
    m_raw.push_back(heard);
    ASSERT_TRUE(PumpUntil({host}, [&] { return Recorder::Count(host, NetEvent::kConnectionAccepted) == 1; }, 5000));
    const std::vector<unsigned char> frame = MakeFrame(7, Bytes({7}));
    ASSERT_TRUE(NetTest::RawWriteAll(heard, frame.data(), frame.size()));
    // Waits, five seconds at most, until the owner has `count` events queued.
    const auto queuedReach = [&](std::size_t count) {
        for (int waited = 0; waited < 500 && events.GetQueuedCount() < count; ++waited) {
            usleep(10000);
        }
        return events.GetQueuedCount();
    };
    ASSERT_EQ(1u, queuedReach(1));
    // Not heard of: it takes the first one's place, and the owner is not pumped.
    const int unheard = ConnectFrom("127.0.0.3", port);
    ASSERT_GE(unheard, 0);
    m_raw.push_back(unheard);
    EXPECT_TRUE(NetTest::RawSeesClose(heard, 5000)) << "the stranger whose data waited did not give way";
    // Its close in place of its data, and the newcomer's accept.
    ASSERT_EQ(2u, queuedReach(2));
    // A third takes the place of the second before the owner has heard of it: the third's
    // accept is queued (three at once), then the second's is taken back (two again).
    const int third = ConnectFrom("127.0.0.4", port);
    ASSERT_GE(third, 0);
    m_raw.push_back(third);
    EXPECT_TRUE(NetTest::RawSeesClose(unheard, 5000)) << "the newest stranger did not give way";
    for (int waited = 0; waited < 500 && !(events.GetPeakQueuedCount() >= 3 && events.GetQueuedCount() == 2);
         ++waited) {
        usleep(10000);
    }
    ASSERT_EQ(3u, events.GetPeakQueuedCount());
    ASSERT_EQ(2u, events.GetQueuedCount());
    ASSERT_TRUE(PumpUntil({host}, [&] { return Recorder::Count(host, NetEvent::kConnectionAccepted) == 2; }, 5000));
    ASSERT_TRUE(PumpUntil({host}, [&] { return events.GetQueuedCount() == 0; }, 5000));
    const auto from = [](const char* source) {
        in_addr address {};
        inet_pton(AF_INET, source, &address);
        return address.s_addr;
    };
    std::vector<Seen> seen = Recorder::Take(host);
    const auto count = [&](const char* source, int kind) {
        return std::count_if(seen.begin(), seen.end(), [&](const Seen& event) {
            return event.kind == kind && event.peer.GetAddress() == from(source);
        });
    };
    EXPECT_EQ(1, count("127.0.0.2", NetEvent::kConnectionAccepted));
    EXPECT_EQ(0, count("127.0.0.2", NetEvent::kDataReceived)) << "the data of a stranger that gave way";
    EXPECT_EQ(1, count("127.0.0.2", NetEvent::kConnectionClosed));
    EXPECT_EQ(0, count("127.0.0.3", NetEvent::kConnectionAccepted)) << "a stranger the owner never heard of";
    EXPECT_EQ(0, count("127.0.0.3", NetEvent::kConnectionClosed)) << "a stranger the owner never heard of";
    EXPECT_EQ(1, count("127.0.0.4", NetEvent::kConnectionAccepted));
    EXPECT_EQ(0, count("127.0.0.4", NetEvent::kConnectionClosed));
    std::size_t gone = 0;
    std::size_t goneMost = 0;
    events.GetClosedLaneEvents(gone, goneMost);
    EXPECT_EQ(0u, gone);
    EXPECT_EQ(1u, goneMost) << "events of closed connections waiting at once";
}
