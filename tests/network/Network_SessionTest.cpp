// Sessions over loopback (127.0.0.1 only): start and close, socket ids, connects, framing
// over real TCP and UDP, hostile peers, synchronous receive and the delivery modes.
#include "NetworkTestSupport.h"

#include "network/Network_FrameHeader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <random>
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

// Fixture shared by every test. Each test starts with an empty recorder, sessions that report
// loopback as their local address, and a manager that has already been initialized. TearDown
// removes every session before it resets the recorder, so close events raised during teardown are
// thrown away and never reach the next test.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The recorder is static and collects events from every session, so it must be emptied
        // before any session of this test is created.
        Recorder::Reset();
        // Set before any session exists so that each session created in the test picks it up;
        // StartAndCloseReachTheCallbackAtOnce checks the result through GetLocalAddressText.
        Orv_Session::SetLocalAddressOverride("127.0.0.1");
        // A fatal failure here makes gtest skip the test body, so no test runs against a manager
        // that is not initialized.
        ASSERT_TRUE(m_manager.Init());
    }

    void TearDown() override
    {
        // Removing the sessions here still raises their close events into the recorder; the Reset
        // on the next line discards them.
        m_manager.RemoveAllSessions();
        Recorder::Reset();
        Orv_Session::SetLocalAddressOverride(nullptr);
    }

    // Every session is named "test" and uses the recorder's static callback, so tests tell
    // sessions apart by the session pointer in each event.
    Orv_Session* NewSession(bool threaded = false, unsigned int workers = 0)
    {
        // The threaded and workers arguments choose the delivery mode that DeliveryModeTest checks
        // through GetDispatcher().GetMode(): false with 0 workers gives mode 0, true with 0 gives
        // mode 1, and true with 2 gives mode 2.
        return m_manager.CreateSession("test", "", false, &Recorder::Callback, 0, threaded, workers, threaded ? 1 : 0,
                                       1);
    }

    // Starts hosting on 127.0.0.1 at a free port; answers the port.
    static int Host(Orv_Session* session)
    {
        // Port 0 lets the system pick a free port, which is read back below, so tests never depend
        // on a fixed port.
        if (!session->StartHosting(NetAddress("127.0.0.1", 0), 8)) {
            return -1;
        }
        NetAddress bound;
        // Both a failed StartHosting and a failed address lookup answer -1, so one ASSERT_GT(port,
        // 0) in the caller catches either failure.
        return session->GetLocalAddress(Orv_Session::kHostSocket, bound) ? bound.GetPort() : -1;
    }

    // Connects socket 3 of `client` to the host's port; waits for both ends.
    bool Join(Orv_Session* host, Orv_Session* client, int port, int mode = NetSocket::kWatched)
    {
        // The socket is non-blocking, so Connect returns before the handshake ends. The outcome
        // arrives later as a kConnectFinished event on the client.
        if (client->OpenSocket(3, NetSocket::kStream, NetAddress("127.0.0.1", 0), mode, NetSocket::kNonBlocking) ==
                nullptr ||
            !client->Connect(3, NetAddress("127.0.0.1", port))) {
            return false;
        }
        // Both sessions are pumped because each end reports its half separately: the client
        // reports kConnectFinished and the host reports kConnectionAccepted. Join fails if either
        // is missing after 5000 ms.
        return PumpUntil({host, client},
                         [&] {
                             return Recorder::Count(client, NetEvent::kConnectFinished) >= 1 &&
                                    Recorder::Count(host, NetEvent::kConnectionAccepted) >= 1;
                         },
                         5000);
    }

    // The result of GetLocalAddress is ignored. If the id is not open, the caller gets a
    // default-constructed NetAddress.
    static NetAddress LocalOf(Orv_Session* session, int id)
    {
        NetAddress address;
        session->GetLocalAddress(id, address);
        return address;
    }

    // Keeps the recorded order. Tests that index the result, such as data[0] and data[1], rely on
    // that order.
    static std::vector<Seen> OfKind(const std::vector<Seen>& events, int kind)
    {
        std::vector<Seen> found;
        for (const Seen& seen : events) {
            if (seen.kind == kind) {
                found.push_back(seen);
            }
        }
        return found;
    }

    // Declared before the manager, so it is constructed first and destroyed last. It therefore
    // still exists while the manager's destructor runs.
    NetTest::Watchdog m_watchdog{90, "network session test"};
    Network::Orv_Network_Manager m_manager;
};

} // namespace

TEST_F(SessionTest, StartAndCloseReachTheCallbackAtOnce)
{
    Orv_Session* session = NewSession();
    ASSERT_NE(nullptr, session);
    EXPECT_EQ(1u, m_manager.GetSessionCount());
    EXPECT_EQ(std::string("127.0.0.1"), session->GetLocalAddressText().c_str());
    // Session-level events carry socket id -1, because they belong to no socket.
    std::vector<Seen> started = Recorder::Take(session);
    ASSERT_EQ(1u, started.size());
    EXPECT_EQ(NetEvent::kSessionStarted, started[0].kind);
    EXPECT_EQ(-1, started[0].socketId);

    // A session can only be removed by the manager that created it. A different manager refuses
    // it, and so does a null pointer.
    Network::Orv_Network_Manager other;
    EXPECT_FALSE(other.RemoveSession(session));
    EXPECT_FALSE(m_manager.RemoveSession(nullptr));

    // Close raises kSessionClosed during the call itself. The Take right after it finds the event
    // without any pumping.
    ASSERT_TRUE(session->Close());
    std::vector<Seen> closed = Recorder::Take(session);
    ASSERT_EQ(1u, closed.size());
    EXPECT_EQ(NetEvent::kSessionClosed, closed[0].kind);
    // A second Close on the same session reports false.
    EXPECT_FALSE(session->Close());
    // The manager was already initialized in SetUp, so a second Init is refused.
    EXPECT_FALSE(m_manager.Init());
}

TEST_F(SessionTest, SocketIdsAreUniqueWhileOpenAndFreeAfterClose)
{
    Orv_Session* session = NewSession();
    ASSERT_NE(nullptr, session);
    const NetAddress loopback("127.0.0.1", 0);
    // Mode 0 with flags 0 gives an unwatched, blocking socket, which is enough to take the id.
    ASSERT_NE(nullptr, session->OpenSocket(2, NetSocket::kStream, loopback, 0, 0));
    // An id that is already open is refused even for a different socket type. The refused open
    // raises no second kSocketOpened.
    EXPECT_EQ(nullptr, session->OpenSocket(2, NetSocket::kDatagram, loopback, 0, 0));
    EXPECT_EQ(1, Recorder::Count(session, NetEvent::kSocketOpened));
    EXPECT_TRUE(session->CloseSocket(2, true));
    // After the first close the id is no longer open, so closing it again reports false.
    EXPECT_FALSE(session->CloseSocket(2, true));
    // The waiting close returned after the network thread closed it; event 6 follows.
    EXPECT_TRUE(PumpUntil({session}, [&] { return Recorder::Count(session, NetEvent::kSocketClosed) == 1; }, 2000));
    // Once closed, the id can be reused.
    EXPECT_NE(nullptr, session->OpenSocket(2, NetSocket::kStream, loopback, 0, 0));

    // A UDP port in use: without address reuse the second bind fails and leaves the id free.
    ASSERT_NE(nullptr, session->OpenSocket(4, NetSocket::kDatagram, loopback, 0, 0));
    // Same port as socket 4, so this bind collides with it.
    const NetAddress taken("127.0.0.1", LocalOf(session, 4).GetPort());
    EXPECT_EQ(nullptr, session->OpenSocket(5, NetSocket::kDatagram, taken, 0, 0));
    // SetSocketMode fails because no socket 5 exists. This shows that the failed open kept nothing
    // under that id.
    EXPECT_FALSE(session->SetSocketMode(5, NetSocket::kWatched));
    EXPECT_NE(nullptr, session->OpenSocket(5, NetSocket::kDatagram, loopback, 0, 0));
    // With reuse on both, the port can be shared.
    ASSERT_NE(nullptr, session->OpenSocket(6, NetSocket::kDatagram, loopback, 0, NetSocket::kReuseAddress));
    const NetAddress shared("127.0.0.1", LocalOf(session, 6).GetPort());
    // Succeeds only because both sockets set kReuseAddress, the one bound first and the one bound
    // now.
    EXPECT_NE(nullptr, session->OpenSocket(7, NetSocket::kDatagram, shared, 0, NetSocket::kReuseAddress));
}

TEST_F(SessionTest, RefusedConnectIsReportedAsFailure)
{
    Orv_Session* session = NewSession();
    ASSERT_NE(nullptr, session);
    // The port is checked to be positive before anything connects to it.
    const int port = NetTest::UnusedPort();
    ASSERT_GT(port, 0);

    // Non-blocking: the network thread reports event 2 with the failure flag.
    ASSERT_NE(nullptr, session->OpenSocket(3, NetSocket::kStream, NetAddress("127.0.0.1", 0), NetSocket::kWatched,
                                           NetSocket::kNonBlocking));
    ASSERT_TRUE(session->Connect(3, NetAddress("127.0.0.1", port)));
    ASSERT_TRUE(PumpUntil({session}, [&] { return Recorder::Count(session, NetEvent::kConnectFinished) > 0; }, 5000));
    std::vector<Seen> finished = OfKind(Recorder::Take(session), NetEvent::kConnectFinished);
    ASSERT_EQ(1u, finished.size());
    // On kConnectFinished the flag marks failure. Here it is set because the connection was
    // refused.
    EXPECT_TRUE(finished[0].flag);
    // The failure event still names the target in its peer address.
    EXPECT_EQ(port, finished[0].peer.GetPort());
    NetAddress peer;
    ASSERT_TRUE(session->GetPeerAddress(3, peer));
    // The socket stays open after the failed connect, but it records no peer, so its peer port
    // reads 0.
    EXPECT_EQ(0, peer.GetPort());

    // Blocking: Connect itself answers false.
    ASSERT_NE(nullptr, session->OpenSocket(8, NetSocket::kStream, NetAddress("127.0.0.1", 0), 0, 0));
    // Socket 8 is blocking (flags 0), so the refusal shows up as Connect's own return value and
    // not as an event.
    EXPECT_FALSE(session->Connect(8, NetAddress("127.0.0.1", port)));
    // No such socket.
    EXPECT_FALSE(session->Connect(9, NetAddress("127.0.0.1", port)));
}

TEST_F(SessionTest, SecondNonBlockingConnectWhileOneIsQueuedIsRefused)
{
    // A listener whose accept queue is full drops new handshakes, so a connect to it
    // stays under way (loopback only).
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(local);
    ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof(local)));
    ASSERT_EQ(0, listen(listener, 0));
    ASSERT_EQ(0, getsockname(listener, reinterpret_cast<sockaddr*>(&local), &size));
    std::vector<int> fillers;
    for (int i = 0; i < 3; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        // The return value is ignored because a non-blocking connect normally reports that it is
        // still in progress.
        connect(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local));
        fillers.push_back(fd);
    }
    // Gives the filler handshakes time to settle into the queue before the session connects.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    Orv_Session* session = NewSession();
    ASSERT_NE(nullptr, session);
    const NetAddress target("127.0.0.1", ntohs(local.sin_port));
    ASSERT_NE(nullptr, session->OpenSocket(3, NetSocket::kStream, NetAddress("127.0.0.1", 0), NetSocket::kWatched,
                                           NetSocket::kNonBlocking));
    // The first request is accepted and queued for the network thread.
    EXPECT_TRUE(session->Connect(3, target));
    // Refused at once, because a request is already queued on this socket.
    EXPECT_FALSE(session->Connect(3, target));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Taken by the thread and under way: still one request, still refused.
    EXPECT_FALSE(session->Connect(3, target));
    // One round of processing delivers no kConnectFinished. This confirms the connect is still
    // pending and not failed.
    session->ProcessEvents(5, 3, nullptr, nullptr);
    EXPECT_EQ(0, Recorder::Count(session, NetEvent::kConnectFinished));
    // The fillers and the listener are closed by hand because they are raw descriptors that the
    // fixture does not track.
    for (int fd : fillers) {
        NetTest::RawClose(fd);
    }
    NetTest::RawClose(listener);
}

TEST_F(SessionTest, HostAndClientExchangeFramesDirectAndQueued)
{
    Orv_Session* host = NewSession();
    Orv_Session* client = NewSession();
    ASSERT_NE(nullptr, host);
    ASSERT_NE(nullptr, client);
    const int port = Host(host);
    ASSERT_GT(port, 0);
    ASSERT_TRUE(Join(host, client, port));
    std::vector<Seen> connected = OfKind(Recorder::Take(client), NetEvent::kConnectFinished);
    ASSERT_EQ(1u, connected.size());
    // A clear flag on both events means success.
    EXPECT_FALSE(connected[0].flag);
    std::vector<Seen> accepted = OfKind(Recorder::Take(host), NetEvent::kConnectionAccepted);
    ASSERT_EQ(1u, accepted.size());
    EXPECT_FALSE(accepted[0].flag);
    // Accepted connections are reported on the host socket's id, and the peer address tells them
    // apart.
    EXPECT_EQ(Orv_Session::kHostSocket, accepted[0].socketId);
    const NetAddress clientAddress = accepted[0].peer;
    // The host sees the client's address as exactly the local address of client socket 3.
    EXPECT_EQ(LocalOf(client, 3), clientAddress);

    // Client to host, sent at once: 100 payload bytes are 108 on the wire.
    std::vector<unsigned char> hundred(100);
    for (std::size_t i = 0; i < hundred.size(); ++i) {
        hundred[i] = static_cast<unsigned char>(i * 7);
    }
    int sent = 0;
    ASSERT_TRUE(client->Send(3, 42, hundred.data(), 100, NetAddress("127.0.0.1", port), &sent));
    EXPECT_EQ(108, sent);
    // Only to its own peer.
    EXPECT_FALSE(client->Send(3, 42, hundred.data(), 100, NetAddress("127.0.0.1", port + 1), nullptr));
    ASSERT_TRUE(client->Send(3, 43, nullptr, 0, NetAddress("127.0.0.1", port), &sent));
    // An empty payload is still a whole frame: 8 header bytes and no body.
    EXPECT_EQ(8, sent);
    ASSERT_TRUE(PumpUntil({host}, [&] { return Recorder::Count(host, NetEvent::kDataReceived) == 2; }, 5000));
    std::vector<Seen> data = OfKind(Recorder::Take(host), NetEvent::kDataReceived);
    ASSERT_EQ(2u, data.size());
    EXPECT_EQ(42, data[0].messageId);
    EXPECT_EQ(hundred, data[0].payload);
    EXPECT_EQ(Orv_Session::kHostSocket, data[0].socketId);
    // Data from an accepted connection comes in on the host socket id, with the client's address
    // as its peer.
    EXPECT_EQ(clientAddress, data[0].peer);
    EXPECT_EQ(43, data[1].messageId);
    EXPECT_TRUE(data[1].payload.empty());

    // Host to client through the listener, at once and then queued through the thread.
    ASSERT_TRUE(host->Send(Orv_Session::kHostSocket, 50, "abc", 3, clientAddress, &sent));
    EXPECT_EQ(11, sent);
    // Send 50 was direct and raises no kSendFinished. From this point, sends go through the
    // network thread and each one reports kSendFinished.
    ASSERT_TRUE(host->SetSocketMode(Orv_Session::kHostSocket, NetSocket::kWatched | NetSocket::kQueuedSends));
    ASSERT_TRUE(host->Send(Orv_Session::kHostSocket, 51, "defg", 4, clientAddress, nullptr));
    // A queued send to a peer with no connection fails with event 4 and its frame is freed.
    ASSERT_TRUE(host->Send(Orv_Session::kHostSocket, 52, "x", 1, NetAddress("127.0.0.1", 9), nullptr));
    ASSERT_TRUE(PumpUntil({host, client},
                          [&] {
                              return Recorder::Count(client, NetEvent::kDataReceived) == 2 &&
                                     Recorder::Count(host, NetEvent::kSendFinished) == 2;
                          },
                          5000));
    std::vector<Seen> atClient = OfKind(Recorder::Take(client), NetEvent::kDataReceived);
    EXPECT_EQ(50, atClient[0].messageId);
    EXPECT_EQ(Bytes({'a', 'b', 'c'}), atClient[0].payload);
    EXPECT_EQ(51, atClient[1].messageId);
    EXPECT_EQ(Bytes({'d', 'e', 'f', 'g'}), atClient[1].payload);
    std::vector<Seen> finished = OfKind(Recorder::Take(host), NetEvent::kSendFinished);
    ASSERT_EQ(2u, finished.size());
    // The test does not rely on the order of the two kSendFinished events. It only requires
    // exactly one failure, the one aimed at port 9.
    int failures = 0;
    for (const Seen& seen : finished) {
        failures += seen.flag ? 1 : 0;
        if (seen.flag) {
            EXPECT_EQ(9, seen.peer.GetPort());
        }
    }
    EXPECT_EQ(1, failures);

    // The client leaves: the host sees its accepted connection closed.
    ASSERT_TRUE(client->CloseSocket(3, true));
    ASSERT_TRUE(PumpUntil({host}, [&] { return Recorder::Count(host, NetEvent::kConnectionClosed) == 1; }, 5000));
    std::vector<Seen> closed = OfKind(Recorder::Take(host), NetEvent::kConnectionClosed);
    EXPECT_EQ(clientAddress, closed[0].peer);
    // The accepted connection's close is also reported on the host socket id.
    EXPECT_EQ(Orv_Session::kHostSocket, closed[0].socketId);
}

TEST_F(SessionTest, CallbackMayKeepTheFrame)
{
    Orv_Session* host = NewSession();
    ASSERT_NE(nullptr, host);
    ASSERT_NE(nullptr, host->OpenSocket(4, NetSocket::kDatagram, NetAddress("127.0.0.1", 0), NetSocket::kWatched, 0));
    const NetAddress target = LocalOf(host, 4);
    unsigned char* kept = nullptr;
    // Returning false from the callback for kDataReceived keeps the frame buffer. The test then
    // owns it and frees it with delete[] at the end. Every other event returns true and is left to
    // the session.
    Recorder::SetHook([&](NetEvent& event) {
        if (event.kind != NetEvent::kDataReceived) {
            return true;
        }
        kept = event.buffer;
        return false;
    });
    ASSERT_TRUE(host->Send(4, 9, "keep", 4, target, nullptr));
    ASSERT_TRUE(PumpUntil({host}, [&] { return kept != nullptr; }, 5000));
    // Still ours and whole after delivery.
    Network::FrameHeader header;
    // The kept buffer starts with the 8-byte header. Its total length of 12 is the 8 header bytes
    // plus the 4 payload bytes.
    ASSERT_TRUE(Network::FrameHeader::Read(kept, 8, header));
    EXPECT_EQ(9, header.messageId);
    EXPECT_EQ(12, header.totalLength);
    EXPECT_EQ(0, std::memcmp(kept + 8, "keep", 4));
    delete[] kept;
}

TEST_F(SessionTest, TenThousandFramesOfRandomSizesInRandomSplitsArriveIntactAndInOrder)
{
    constexpr int kFrames = 10000;
    // Fixed seeds make the same sizes, contents and splits on every run.
    std::mt19937 random(777);
    std::vector<std::vector<unsigned char>> frames;
    std::vector<unsigned char> stream;
    for (int i = 0; i < kFrames; ++i) {
        // Every thousandth frame (i = 999, 1999, ...) has a 200000 to 200999 byte payload, so 10
        // large frames are mixed in. All others are 0 to 599 bytes, which includes empty ones.
        const std::size_t size = (i % 1000 == 999) ? 200000 + random() % 1000 : random() % 600;
        std::vector<unsigned char> payload(size);
        for (unsigned char& byte : payload) {
            byte = static_cast<unsigned char>(random());
        }
        frames.push_back(payload);
        const std::vector<unsigned char> frame = MakeFrame(i, payload);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    // The client connects once its frames are ready: a host closes connections that owe
    // their first frame for long (slow under a sanitizer).
    Orv_Session* host = NewSession();
    ASSERT_NE(nullptr, host);
    const int port = Host(host);
    ASSERT_GT(port, 0);
    const int fd = NetTest::RawConnect(port);
    ASSERT_GE(fd, 0);
    const int one = 1;
    // TCP_NODELAY sends each small write promptly, so the host really sees the random split points
    // instead of coalesced segments.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    std::vector<Seen> received;
    std::atomic<bool> writerOk{true};
    std::thread writer([&] {
        std::mt19937 splits(99);
        std::size_t offset = 0;
        int written = 0;
        while (offset < stream.size()) {
            // Each write is 1 to 1500 bytes, capped at what remains. Splits therefore land
            // anywhere, including inside headers.
            const std::size_t step = std::min<std::size_t>(stream.size() - offset, 1 + splits() % 1500);
            if (!NetTest::RawWriteAll(fd, stream.data() + offset, step)) {
                writerOk = false;
                return;
            }
            offset += step;
            // Now and then a pause, so that some reads end inside a header or a body.
            if (++written % 64 == 0) {
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
        }
    });
    // Only data events are kept. Because the hook returns true and leaves the buffer with the
    // session (compare CallbackMayKeepTheFrame), the payload is copied out.
    Recorder::SetHook([&](NetEvent& event) {
        if (event.kind == NetEvent::kDataReceived) {
            Seen seen;
            seen.messageId = event.messageId;
            seen.payload.assign(event.payload, event.payload + event.payloadLength);
            received.push_back(std::move(seen));
        }
        return true;
    });
    // The main thread pumps while the writer thread feeds the socket. The 60000 ms limit allows
    // for the large frames and slow builds.
    const bool all = PumpUntil({host}, [&] { return received.size() >= static_cast<std::size_t>(kFrames); }, 60000);
    // The writer is joined before the descriptor is closed, so its writes never hit a closed fd.
    writer.join();
    NetTest::RawClose(fd);
    EXPECT_TRUE(writerOk.load());
    ASSERT_TRUE(all) << received.size() << " frames arrived";
    ASSERT_EQ(static_cast<std::size_t>(kFrames), received.size());
    for (int i = 0; i < kFrames; ++i) {
        // Frame i carries message id i, so matching ids by index checks both that nothing is
        // missing and that the order held.
        ASSERT_EQ(i, received[i].messageId);
        ASSERT_EQ(frames[i], received[i].payload) << "frame " << i;
    }
}

TEST_F(SessionTest, HostileTcpFramesCloseTheConnection)
{
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    // Builds a bare header with message id 3 and the given total length. It has no body, so only
    // the length field is on trial.
    auto header = [](std::int32_t total) {
        std::vector<unsigned char> bytes(8);
        Network::FrameHeader::Write(bytes.data(), 3, total);
        return bytes;
    };
    // Each case gives a total length below the header size, a negative one, or one above
    // kMaxTotalLength.
    const Case cases[] = {
        {"total length 0", header(0)},
        {"total length 7 (shorter than its header)", header(7)},
        {"negative total length", header(-100)},
        {"most negative total length", header(INT_MIN)},
        {"one past the cap", header(Network::FrameHeader::kMaxTotalLength + 1)},
        {"largest int", header(INT_MAX)},
    };
    Orv_Session* host = NewSession();
    ASSERT_NE(nullptr, host);
    const int port = Host(host);
    ASSERT_GT(port, 0);
    for (const Case& c : cases) {
        // Clears the previous case's events, so the counts below apply to this connection only.
        Recorder::Take(host);
        const int fd = NetTest::RawConnect(port);
        ASSERT_GE(fd, 0) << c.what;
        // A valid frame first, then the hostile header: the first still arrives.
        std::vector<unsigned char> bytes = MakeFrame(1, Bytes({7}));
        bytes.insert(bytes.end(), c.bytes.begin(), c.bytes.end());
        ASSERT_TRUE(NetTest::RawWriteAll(fd, bytes.data(), bytes.size())) << c.what;
        // The raw peer must see the host close the socket, which is more than just the host
        // raising an event.
        EXPECT_TRUE(NetTest::RawSeesClose(fd, 5000)) << c.what << ": the host kept the connection";
        EXPECT_TRUE(PumpUntil({host}, [&] { return Recorder::Count(host, NetEvent::kConnectionClosed) == 1; }, 5000))
            << c.what;
        std::vector<Seen> data = OfKind(Recorder::Take(host), NetEvent::kDataReceived);
        ASSERT_EQ(1u, data.size()) << c.what;
        EXPECT_EQ(Bytes({7}), data[0].payload) << c.what;
        NetTest::RawClose(fd);
    }
    // The host still serves a well-behaved client.
    const int fd = NetTest::RawConnect(port);
    const std::vector<unsigned char> good = MakeFrame(2, Bytes({1, 2, 3}));
    ASSERT_TRUE(NetTest::RawWriteAll(fd, good.data(), good.size()));
    EXPECT_TRUE(PumpUntil({host}, [&] { return Recorder::Count(host, NetEvent::kDataReceived) == 1; }, 5000));
    NetTest::RawClose(fd);
}

TEST_F(SessionTest, ClosingMidFrameThenConnectingAgainDoesNotMixBytes)
{
    Orv_Session* host = NewSession();
    ASSERT_NE(nullptr, host);
    const int port = Host(host);
    ASSERT_GT(port, 0);
    for (int round = 0; round < 5; ++round) {
        // Each round starts with empty events, so the counts of exactly 1 apply per round.
        Recorder::Take(host);
        // Half a frame whose header promises 100 bytes, then the peer leaves.
        const int first = NetTest::RawConnect(port);
        ASSERT_GE(first, 0);
        // 92 payload bytes plus the 8-byte header make a 100-byte frame. Writing 50 of them leaves
        // the host holding a header and part of a body when the peer leaves.
        const std::vector<unsigned char> whole = MakeFrame(66, std::vector<unsigned char>(92, 0xAA));
        ASSERT_TRUE(NetTest::RawWriteAll(first, whole.data(), 50));
        // Waits for the accept before closing, so the host really holds the partial frame rather
        // than never seeing the connection.
        ASSERT_TRUE(PumpUntil({host}, [&] { return Recorder::Count(host, NetEvent::kConnectionAccepted) == 1; }, 5000));
        NetTest::RawClose(first);
        ASSERT_TRUE(PumpUntil({host}, [&] { return Recorder::Count(host, NetEvent::kConnectionClosed) == 1; }, 5000));
        // The next connection (very likely on the same descriptor number) starts clean.
        const int second = NetTest::RawConnect(port);
        ASSERT_GE(second, 0);
        const std::vector<unsigned char> fresh = MakeFrame(77, Bytes({1, 2, 3, 4, 5}));
        ASSERT_TRUE(NetTest::RawWriteAll(second, fresh.data(), fresh.size()));
        ASSERT_TRUE(PumpUntil({host}, [&] { return Recorder::Count(host, NetEvent::kDataReceived) == 1; }, 5000));
        std::vector<Seen> data = OfKind(Recorder::Take(host), NetEvent::kDataReceived);
        ASSERT_EQ(1u, data.size());
        // Only frame 77 arrives. Had leftover bytes from the first connection been mixed in, the
        // id or payload would differ.
        EXPECT_EQ(77, data[0].messageId);
        EXPECT_EQ(Bytes({1, 2, 3, 4, 5}), data[0].payload);
        NetTest::RawClose(second);
        ASSERT_TRUE(PumpUntil({host}, [&] { return Recorder::Count(host, NetEvent::kConnectionClosed) == 1; }, 5000));
    }
}

TEST_F(SessionTest, HostileDatagramsAreDroppedAndTheSocketStaysOpen)
{
    struct Case {
        const char* what;
        std::vector<unsigned char> datagram;
        bool taken;
    };
    // A 12-byte frame cut to 10 bytes, so its header claims two bytes more than arrive.
    std::vector<unsigned char> shortBody = MakeFrame(5, Bytes({1, 2, 3, 4}));
    shortBody.resize(10);
    // A 9-byte frame with one extra byte, so the datagram is longer than its header claims.
    std::vector<unsigned char> extra = MakeFrame(5, Bytes({1}));
    extra.push_back(0);
    // The taken column marks the datagrams that must be delivered, "header only" and
    // "well-formed", so expected ends at 2.
    const Case cases[] = {
        {"empty", {}, false},
        {"three bytes", Bytes({1, 2, 3}), false},
        {"header only", Bytes({21, 0, 0, 0, 8, 0, 0, 0}), true},
        {"total length 4", Bytes({5, 0, 0, 0, 4, 0, 0, 0}), false},
        {"negative total length", Bytes({5, 0, 0, 0, 0, 0, 0, 0x80}), false},
        {"claims more than arrived", shortBody, false},
        {"claims less than arrived", extra, false},
        {"large claim", Bytes({5, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}), false},
        {"well-formed", MakeFrame(22, Bytes({9, 8, 7})), true},
    };
    Orv_Session* host = NewSession();
    ASSERT_NE(nullptr, host);
    ASSERT_NE(nullptr, host->OpenSocket(4, NetSocket::kDatagram, NetAddress("127.0.0.1", 0), NetSocket::kWatched,
                                        NetSocket::kNonBlocking));
    const NetAddress target = LocalOf(host, 4);
    const int fd = NetTest::RawUdp();
    ASSERT_GE(fd, 0);
    int expected = 0;
    for (const Case& c : cases) {
        // Each datagram, the empty one included, must leave whole, otherwise the case would not
        // test what its label says.
        ASSERT_EQ(static_cast<ssize_t>(c.datagram.size()),
                  sendto(fd, c.datagram.data(), c.datagram.size(), 0, target.GetSockAddr(), NetAddress::kSockAddrSize))
            << c.what;
        expected += c.taken ? 1 : 0;
    }
    // A last marker, so we know every datagram before it was looked at.
    const std::vector<unsigned char> marker = MakeFrame(99, {});
    sendto(fd, marker.data(), marker.size(), 0, target.GetSockAddr(), NetAddress::kSockAddrSize);
    ASSERT_TRUE(PumpUntil({host},
                          [&] {
                              // Recorder::All searches the events of every session without taking
                              // them, so the Take below still finds them.
                              for (const Seen& seen : Recorder::All()) {
                                  if (seen.kind == NetEvent::kDataReceived && seen.messageId == 99) {
                                      return true;
                                  }
                              }
                              return false;
                          },
                          5000));
    std::vector<Seen> events = Recorder::Take(host);
    std::vector<Seen> data = OfKind(events, NetEvent::kDataReceived);
    // Only the taken datagrams plus the marker arrive, in send order: 21 first, then 22.
    ASSERT_EQ(static_cast<std::size_t>(expected + 1), data.size());
    EXPECT_EQ(21, data[0].messageId);
    EXPECT_TRUE(data[0].payload.empty());
    EXPECT_EQ(22, data[1].messageId);
    EXPECT_EQ(Bytes({9, 8, 7}), data[1].payload);
    // Dropping bad datagrams never closes the socket.
    EXPECT_TRUE(OfKind(events, NetEvent::kSocketClosed).empty());
    NetTest::RawClose(fd);
}

TEST_F(SessionTest, SynchronousReceiveWaitsForWholeFramesWithinItsTimeOut)
{
    // A raw server, and socket 3 of the session as a blocking, unwatched client.
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(local);
    ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof(local)));
    ASSERT_EQ(0, listen(listener, 4));
    ASSERT_EQ(0, getsockname(listener, reinterpret_cast<sockaddr*>(&local), &size));
    const int port = ntohs(local.sin_port);

    Orv_Session* client = NewSession();
    ASSERT_NE(nullptr, client);
    // Mode 0 with flags 0 gives a blocking, unwatched socket. Only Receive reads it, not the
    // network thread.
    ASSERT_NE(nullptr, client->OpenSocket(3, NetSocket::kStream, NetAddress("127.0.0.1", 0), 0, 0));
    ASSERT_TRUE(client->Connect(3, NetAddress("127.0.0.1", port)));
    const int server = accept(listener, nullptr, nullptr);
    ASSERT_GE(server, 0);

    // Nothing arrives: false once the time-out has passed.
    Network::NetEventList events;
    auto start = std::chrono::steady_clock::now();
    // With no data, Receive waits about its time-out of 200 ms and then reports false. The bounds
    // below allow for timer slack.
    EXPECT_FALSE(client->Receive(3, events, 200));
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_GE(waited.count(), 150);
    EXPECT_LT(waited.count(), 3000);

    // A frame in three pieces (the first inside the header) gives one event.
    const std::vector<unsigned char> answer = MakeFrame(2, Bytes({4, 0, 0, 0}));
    // The pieces are 5 bytes, then 5, then 2. The first ends inside the header and the second
    // inside the body, so Receive must keep waiting across partial reads.
    std::thread pieces([&] {
        NetTest::RawWriteAll(server, answer.data(), 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        NetTest::RawWriteAll(server, answer.data() + 5, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        NetTest::RawWriteAll(server, answer.data() + 10, answer.size() - 10);
    });
    EXPECT_TRUE(client->Receive(3, events, 5000));
    pieces.join();
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(2, events[0].messageId);
    EXPECT_EQ(4, events[0].payloadLength);
    client->DeliverEvents(events);
    // ClearEventList empties the list so it can be reused. The following checks rely on an empty
    // start.
    client->ClearEventList(events);
    EXPECT_TRUE(events.empty());

    // Frames larger than one read, queued up before the first read.
    std::vector<unsigned char> large;
    for (int i = 0; i < 3; ++i) {
        // Each frame is 400008 bytes, so one frame needs several reads.
        const std::vector<unsigned char> frame = MakeFrame(20 + i, std::vector<unsigned char>(400000, static_cast<unsigned char>(i)));
        large.insert(large.end(), frame.begin(), frame.end());
    }
    std::thread bulk([&] { NetTest::RawWriteAll(server, large.data(), large.size()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Receive appends to the list, so calls are repeated until all three frames are in. The round
    // limit caps the wait.
    for (int round = 0; round < 50 && events.size() < 3; ++round) {
        client->Receive(3, events, 2000);
    }
    bulk.join();
    ASSERT_EQ(3u, events.size());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(20 + i, events[i].messageId);
        ASSERT_EQ(400000, events[i].payloadLength);
        // Checking the last payload byte shows the tail of each large frame was assembled into the
        // right event.
        EXPECT_EQ(static_cast<unsigned char>(i), events[i].payload[399999]);
    }
    client->ClearEventList(events);

    // Two frames and half of a third in one write: two now, the third once the socket is
    // watched and its rest has come.
    std::vector<unsigned char> burst = MakeFrame(10, Bytes({1}));
    const std::vector<unsigned char> second = MakeFrame(11, Bytes({2, 2}));
    const std::vector<unsigned char> third = MakeFrame(12, Bytes({3, 3, 3}));
    burst.insert(burst.end(), second.begin(), second.end());
    burst.insert(burst.end(), third.begin(), third.begin() + 6);
    ASSERT_TRUE(NetTest::RawWriteAll(server, burst.data(), burst.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Returns only the two whole frames. The 6-byte header fragment stays buffered in the session.
    ASSERT_TRUE(client->Receive(3, events, 5000));
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(10, events[0].messageId);
    EXPECT_EQ(11, events[1].messageId);
    client->ClearEventList(events);
    Recorder::Take(client);
    // Once the socket is watched, the network thread reads it, and the buffered fragment must
    // carry over into that reader.
    ASSERT_TRUE(client->SetSocketMode(3, NetSocket::kWatched));
    EXPECT_FALSE(client->Receive(3, events, 10)) << "a watched socket is read by the network thread";
    ASSERT_TRUE(NetTest::RawWriteAll(server, third.data() + 6, third.size() - 6));
    ASSERT_TRUE(PumpUntil({client}, [&] { return Recorder::Count(client, NetEvent::kDataReceived) == 1; }, 5000));
    std::vector<Seen> data = OfKind(Recorder::Take(client), NetEvent::kDataReceived);
    // The completed frame joins the 6 bytes buffered before the mode change with the 5 bytes
    // written after it.
    EXPECT_EQ(12, data[0].messageId);
    EXPECT_EQ(Bytes({3, 3, 3}), data[0].payload);

    // Back to synchronous: a header past the cap ends the connection.
    ASSERT_TRUE(client->SetSocketMode(3, 0));
    std::vector<unsigned char> hostile(8);
    Network::FrameHeader::Write(hostile.data(), 1, Network::FrameHeader::kMaxTotalLength + 1);
    ASSERT_TRUE(NetTest::RawWriteAll(server, hostile.data(), hostile.size()));
    // A header past the cap makes Receive fail with no event and close the connection. The raw
    // server then sees that close.
    EXPECT_FALSE(client->Receive(3, events, 2000));
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(NetTest::RawSeesClose(server, 5000));
    NetTest::RawClose(server);
    NetTest::RawClose(listener);
}

TEST_F(SessionTest, SynchronousReceiveOfDatagramsSkipsHostileOnes)
{
    Orv_Session* session = NewSession();
    ASSERT_NE(nullptr, session);
    // Mode 0 makes socket 5 synchronous, so only Receive reads it.
    ASSERT_NE(nullptr, session->OpenSocket(5, NetSocket::kDatagram, NetAddress("127.0.0.1", 0), 0, 0));
    const NetAddress target = LocalOf(session, 5);
    const int fd = NetTest::RawUdp();
    const std::vector<unsigned char> bad = Bytes({1, 0, 0, 0, 99, 0, 0, 0});
    const std::vector<unsigned char> good = MakeFrame(4, Bytes({5, 6}));
    // The first datagram is malformed and the second is empty. Both are skipped inside one Receive
    // call, which then returns the well-formed third.
    sendto(fd, bad.data(), bad.size(), 0, target.GetSockAddr(), NetAddress::kSockAddrSize);
    sendto(fd, nullptr, 0, 0, target.GetSockAddr(), NetAddress::kSockAddrSize);
    sendto(fd, good.data(), good.size(), 0, target.GetSockAddr(), NetAddress::kSockAddrSize);
    Network::NetEventList events;
    ASSERT_TRUE(session->Receive(5, events, 2000));
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(4, events[0].messageId);
    EXPECT_EQ(2, events[0].payloadLength);
    session->ClearEventList(events);
    // Nothing is left after the good datagram, so the next Receive times out and reports false.
    EXPECT_FALSE(session->Receive(5, events, 100));
    NetTest::RawClose(fd);
}

// Parameterized by delivery mode. Mode 0 passes false and 0 workers to NewSession, mode 1 passes
// true and 0, and mode 2 passes true and 2.
class DeliveryModeTest : public SessionTest, public ::testing::WithParamInterface<int> {};

TEST_P(DeliveryModeTest, CallbackThatSendsDuringDeliveryCompletes)
{
    // Mode 0 polled, 1 one consumer thread, 2 worker threads (at most 2).
    const int mode = GetParam();
    Orv_Session* host = NewSession(mode != 0, mode == 2 ? 2u : 0u);
    Orv_Session* client = NewSession();
    ASSERT_NE(nullptr, host);
    ASSERT_NE(nullptr, client);
    // Confirms that the NewSession arguments produced the intended mode before relying on it.
    ASSERT_EQ(mode, host->GetDispatcher().GetMode());
    const int port = Host(host);
    ASSERT_GT(port, 0);
    ASSERT_TRUE(Join(host, client, port));
    Recorder::Take(client);

    // The host echoes every frame from inside its callback, alternately at once and
    // through the network thread.
    std::atomic<int> echoed{0};
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    // The hook only handles host data events. It measures how many callbacks run at once, then
    // sends an echo from inside the callback.
    Recorder::SetHook([&](NetEvent& event) {
        if (event.session != host || event.kind != NetEvent::kDataReceived) {
            return true;
        }
        const int now = ++running;
        int seen = mostAtOnce.load();
        // Compare-exchange loop that raises mostAtOnce to now unless another callback already
        // stored a higher value.
        while (now > seen && !mostAtOnce.compare_exchange_weak(seen, now)) {
        }
        // Even ids are echoed with a direct send. Odd ids briefly switch the host socket to queued
        // sends, so that echo goes through the network thread, and then switch back.
        if (event.messageId % 2 == 0) {
            event.session->Send(Orv_Session::kHostSocket, event.messageId, event.payload, event.payloadLength,
                                event.peer, nullptr);
        } else {
            event.session->SetSocketMode(Orv_Session::kHostSocket, NetSocket::kWatched | NetSocket::kQueuedSends);
            event.session->Send(Orv_Session::kHostSocket, event.messageId, event.payload, event.payloadLength,
                                event.peer, nullptr);
            event.session->SetSocketMode(Orv_Session::kHostSocket, NetSocket::kWatched);
        }
        // Keeps each callback running long enough for callbacks to overlap when worker threads are
        // used.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        --running;
        ++echoed;
        return true;
    });
    constexpr int kFrames = 40;
    for (int i = 0; i < kFrames; ++i) {
        const unsigned char byte = static_cast<unsigned char>(i);
        ASSERT_TRUE(client->Send(3, i, &byte, 1, NetAddress("127.0.0.1", port), nullptr));
    }
    ASSERT_TRUE(PumpUntil({host, client},
                          [&] {
                              return Recorder::Count(client, NetEvent::kDataReceived) == kFrames &&
                                     echoed.load() == kFrames;
                          },
                          20000));
    // With two workers, at most two callbacks overlap. In the other modes they never overlap, so
    // the maximum is exactly 1.
    if (mode == 2) {
        EXPECT_LE(mostAtOnce.load(), 2);
    } else {
        EXPECT_EQ(1, mostAtOnce.load());
    }
    std::vector<Seen> echoes = OfKind(Recorder::Take(client), NetEvent::kDataReceived);
    // The echoes may come back in any order. Each id only has to return once with its own byte.
    std::vector<bool> back(kFrames, false);
    for (const Seen& seen : echoes) {
        ASSERT_GE(seen.messageId, 0);
        ASSERT_LT(seen.messageId, kFrames);
        ASSERT_EQ(1u, seen.payload.size());
        EXPECT_EQ(seen.messageId, seen.payload[0]);
        back[static_cast<std::size_t>(seen.messageId)] = true;
    }
    EXPECT_EQ(std::vector<bool>(kFrames, true), back);
    // Clears the hook so that later events in this test go to the recorder's default handling.
    Recorder::SetHook(nullptr);
}

// The name function turns the mode numbers into readable test names.
INSTANTIATE_TEST_SUITE_P(Modes, DeliveryModeTest, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("Polled")
                                                    : (info.param == 1 ? std::string("ConsumerThread")
                                                                       : std::string("WorkerThreads"));
                         });

TEST_F(SessionTest, CloseReportsEveryOpenSocketAndConnection)
{
    Orv_Session* host = NewSession();
    Orv_Session* client = NewSession();
    ASSERT_NE(nullptr, host);
    ASSERT_NE(nullptr, client);
    const int port = Host(host);
    ASSERT_TRUE(Join(host, client, port));
    ASSERT_NE(nullptr, host->OpenSocket(4, NetSocket::kDatagram, NetAddress("127.0.0.1", 0), NetSocket::kWatched, 0));
    // Drops the events from setup, so that only those raised by RemoveSession are counted below.
    Recorder::Take(host);
    ASSERT_TRUE(m_manager.RemoveSession(host));
    EXPECT_EQ(1u, m_manager.GetSessionCount());
    std::vector<Seen> events = Recorder::Take(host);
    // The host has its listener, one accepted connection and datagram socket 4. Removing it gives
    // two kSocketClosed, one kConnectionClosed and a final kSessionClosed, four events in all.
    ASSERT_EQ(4u, events.size());
    EXPECT_EQ(2u, OfKind(events, NetEvent::kSocketClosed).size());
    EXPECT_EQ(1u, OfKind(events, NetEvent::kConnectionClosed).size());
    EXPECT_EQ(NetEvent::kSessionClosed, events.back().kind);
    // The client sees its peer go.
    EXPECT_TRUE(PumpUntil({client}, [&] { return Recorder::Count(client, NetEvent::kSocketClosed) == 1; }, 5000));
}

TEST_F(SessionTest, ProcessEventsReturnsWhenIdle)
{
    Orv_Session* session = NewSession();
    ASSERT_NE(nullptr, session);
    // Both outputs start at -1, so the checks prove that ProcessEvents wrote them.
    int delivered = -1;
    int remaining = -1;
    const auto start = std::chrono::steady_clock::now();
    // With nothing pending, ProcessEvents returns quickly with zero delivered and zero remaining.
    // It does not wait.
    session->ProcessEvents(5, 3, &delivered, &remaining);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(0, delivered);
    EXPECT_EQ(0, remaining);
    EXPECT_LT(took.count(), 1000);
}

TEST_F(SessionTest, SendToAPeerThatDoesNotReadReturnsAtOnceAndTheCloseWaitsForTheFrame)
{
    // A raw server that does not read at first, so a large frame cannot go out at once.
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(local);
    ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof(local)));
    // A small receive window (the accepted socket inherits it) keeps the send from
    // fitting into the socket buffers.
    const int small = 4096;
    // Set before listen so the accepted socket inherits it. The small window keeps most of the
    // large frame from fitting into the socket buffers.
    setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
    ASSERT_EQ(0, listen(listener, 4));
    ASSERT_EQ(0, getsockname(listener, reinterpret_cast<sockaddr*>(&local), &size));
    const NetAddress server("127.0.0.1", ntohs(local.sin_port));

    Orv_Session* client = NewSession();
    ASSERT_NE(nullptr, client);
    ASSERT_NE(nullptr, client->OpenSocket(3, NetSocket::kStream, NetAddress("127.0.0.1", 0), 0, 0));
    ASSERT_TRUE(client->Connect(3, server));
    const int peer = accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);

    // The close may wait as long as the (slow, small-window) reader needs here.
    Orv_Session::PeerLimits patient;
    // 80000 ms is longer than the 60-second read deadline below, so the held-back close cannot
    // give up before the reader finishes.
    patient.closeLingerMs = 80000;
    client->SetPeerLimits(patient);
    // The payload is 8 bytes short of kMaxTotalLength, so the whole frame is exactly at the cap.
    const std::vector<unsigned char> big(Network::FrameHeader::kMaxTotalLength - 8, 0xC3);
    // Nothing reads yet: what the socket cannot take waits in the session, and Send
    // reports the frame as sent without waiting for the reader.
    EXPECT_TRUE(client->Send(3, 5, big.data(), static_cast<int>(big.size()), server, nullptr));
    // Closed while most of the frame still waits for the reader: the close is held back.
    EXPECT_TRUE(client->CloseSocket(3, false));
    // The predicate is always false, so this only pumps events for 300 ms, giving a premature
    // close time to show up.
    PumpUntil({client}, [] { return false; }, 300);
    EXPECT_EQ(0, Recorder::Count(client, NetEvent::kSocketClosed)) << "closed before the frame went out";

    // Now read: the whole frame arrives, then the close.
    std::vector<unsigned char> got;
    unsigned char chunk[65536];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Reads until the 8-byte header and the whole payload are in, stopping early on an error, on
    // end of stream, or at the deadline.
    while (got.size() < big.size() + 8 && std::chrono::steady_clock::now() < deadline) {
        const ssize_t n = recv(peer, chunk, sizeof(chunk), 0);
        if (n <= 0) {
            break;
        }
        got.insert(got.end(), chunk, chunk + n);
    }
    ASSERT_EQ(big.size() + 8, got.size());
    // Skips the 8 header bytes and compares the payload byte for byte.
    EXPECT_TRUE(std::equal(big.begin(), big.end(), got.begin() + 8));
    // The close is reported only after the reader has taken the whole frame.
    EXPECT_TRUE(PumpUntil({client}, [&] { return Recorder::Count(client, NetEvent::kSocketClosed) == 1; }, 5000));
    EXPECT_TRUE(NetTest::RawSeesClose(peer, 5000));
    NetTest::RawClose(peer);
    NetTest::RawClose(listener);
}

TEST_F(SessionTest, QueuedDatagramSendsAreReportedAndArrive)
{
    Orv_Session* session = NewSession();
    ASSERT_NE(nullptr, session);
    ASSERT_NE(nullptr, session->OpenSocket(4, NetSocket::kDatagram, NetAddress("127.0.0.1", 0),
                                           NetSocket::kWatched | NetSocket::kQueuedSends, NetSocket::kNonBlocking));
    const NetAddress self = LocalOf(session, 4);
    // Five 1-byte frames sent to the socket's own address, with ids 30 to 34 carrying bytes 0x40
    // to 0x44.
    for (int i = 0; i < 5; ++i) {
        const unsigned char byte = static_cast<unsigned char>(0x40 + i);
        ASSERT_TRUE(session->Send(4, 30 + i, &byte, 1, self, nullptr));
    }
    // Too large for one datagram: the network thread reports the failure.
    const std::vector<unsigned char> oversized(Orv_Session::kMaxDatagramFrame, 1);
    // Send returns true because it only queues the frame. The size failure shows up later as the
    // flag on one kSendFinished.
    ASSERT_TRUE(session->Send(4, 40, oversized.data(), static_cast<int>(oversized.size()), self, nullptr));
    ASSERT_TRUE(PumpUntil({session},
                          [&] {
                              return Recorder::Count(session, NetEvent::kSendFinished) == 6 &&
                                     Recorder::Count(session, NetEvent::kDataReceived) == 5;
                          },
                          5000));
    std::vector<Seen> events = Recorder::Take(session);
    int failed = 0;
    for (const Seen& seen : OfKind(events, NetEvent::kSendFinished)) {
        failed += seen.flag ? 1 : 0;
    }
    EXPECT_EQ(1, failed);
    std::vector<Seen> data = OfKind(events, NetEvent::kDataReceived);
    for (int i = 0; i < 5; ++i) {
        // The datagrams loop back on loopback in the order they were sent, each with the socket's
        // own address as its peer.
        EXPECT_EQ(30 + i, data[static_cast<std::size_t>(i)].messageId);
        EXPECT_EQ(Bytes({0x40 + i}), data[static_cast<std::size_t>(i)].payload);
        EXPECT_EQ(self, data[static_cast<std::size_t>(i)].peer);
    }
}
