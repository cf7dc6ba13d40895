// Back-pressure: the received events wait in one lane per connection (and per source of a
// datagram socket), the lanes take turns, and each lane is bounded. A peer that floods
// cannot grow the queue past its lane's bound nor make another peer's events wait behind
// its backlog; a connection whose lane is full is read again, without loss, once the game
// has caught up.
#include "NetworkTestSupport.h"

#include "network/Network_FrameHeader.h"
#include "network/Network_NetEventDispatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using NetTest::MakeFrame;
using NetTest::Recorder;
using NetTest::Seen;
using Network::NetAddress;
using Network::NetEvent;
using Network::NetEventDispatcher;
using Network::Orv_Session;

namespace {

struct Delivered {
    std::uint64_t lane;
    int messageId;
    bool flag;
    // Lane 5 blocked right after this one was taken out.
    bool blockedAfter;
};
std::vector<Delivered> g_delivered;
NetEventDispatcher* g_watched = nullptr;

void Deliver(NetEvent& event)
{
    const bool blocked = g_watched != nullptr && g_watched->IsLaneBlocked(5);
    g_delivered.push_back({event.lane, event.messageId, event.flag, blocked});
    event.FreeBuffer();
}

// A data event of `size` bytes in all (header included) in that lane.
NetEvent Data(std::uint64_t lane, int messageId, int size = Network::FrameHeader::kSize + 4)
{
    auto* frame = new unsigned char[static_cast<std::size_t>(size)]();
    Network::FrameHeader::Write(frame, messageId, size);
    NetEvent event = NetEvent::Make(NetEvent::kDataReceived, nullptr, nullptr, 2, nullptr, NetAddress(), frame, false);
    event.lane = lane;
    return event;
}

struct Polled {
    NetEventDispatcher dispatcher;
    int rooms = 0;
    Polled(std::size_t events, std::size_t bytes)
    {
        g_delivered.clear();
        EXPECT_TRUE(dispatcher.SetUp(&Deliver, false, 0, 0, 0));
        dispatcher.SetLaneLimits(events, bytes);
        dispatcher.SetRoomHandler([this]() { ++rooms; });
        g_watched = &dispatcher;
    }
    ~Polled() { g_watched = nullptr; }
    // Delivers until the queue is empty.
    void Drain() { dispatcher.Poll(10000, 0, nullptr, nullptr); }
};

std::size_t PositionOf(std::uint64_t lane, std::size_t nth)
{
    std::size_t seen = 0;
    for (std::size_t i = 0; i < g_delivered.size(); ++i) {
        if (g_delivered[i].lane == lane && seen++ == nth) {
            return i;
        }
    }
    return g_delivered.size();
}

} // namespace

TEST(EventLanes, LanesTakeTurnsAndEachKeepsItsOrder)
{
    Polled polled(1000, 1u << 20);
    // A flood of 300 events on connection 7 queued first, then three of connection 9 and
    // one of the session's own.
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(polled.dispatcher.Queue(Data(7, i), nullptr));
    }
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(polled.dispatcher.Queue(Data(9, 1000 + i), nullptr));
    }
    ASSERT_TRUE(polled.dispatcher.Queue(Data(0, 5000), nullptr));
    EXPECT_EQ(polled.dispatcher.GetQueuedCount(), 304u);
    polled.Drain();
    ASSERT_EQ(g_delivered.size(), 304u);
    // Connection 9 waits for one flood event per turn, not for the flood.
    for (std::size_t nth = 0; nth < 3; ++nth) {
        EXPECT_LE(PositionOf(9, nth), 3 * nth + 2) << nth;
    }
    EXPECT_LE(PositionOf(0, 0), 3u);
    // Each lane in the order it was queued.
    for (std::uint64_t lane : {7u, 9u}) {
        int last = -1;
        for (const Delivered& d : g_delivered) {
            if (d.lane == lane) {
                EXPECT_GT(d.messageId, last) << lane;
                last = d.messageId;
            }
        }
    }
    EXPECT_EQ(polled.dispatcher.GetQueuedCount(), 0u);
}

TEST(EventLanes, AFullConnectionLaneBlocksUntilHalfIsTakenAndAFullDatagramLaneDrops)
{
    Polled polled(8, 1u << 20);
    std::size_t events = 0;
    std::size_t bytes = 0;
    ASSERT_TRUE(polled.dispatcher.LaneRoom(5, events, bytes));
    EXPECT_EQ(events, 8u);
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(polled.dispatcher.Queue(Data(5, i), nullptr)) << i;
    }
    EXPECT_TRUE(polled.dispatcher.IsLaneBlocked(5));
    EXPECT_FALSE(polled.dispatcher.LaneRoom(5, events, bytes));
    // A connection's data is never dropped by the queue (the network thread reads no more
    // than the room): one more is still taken.
    EXPECT_TRUE(polled.dispatcher.Queue(Data(5, 8), nullptr));

    // A datagram source's lane drops what comes past the bound.
    const std::uint64_t source = NetEvent::kDatagramLane | 77;
    int accepted = 0;
    for (int i = 0; i < 12; ++i) {
        NetEvent event = Data(source, 100 + i);
        if (polled.dispatcher.Queue(event, nullptr)) {
            ++accepted;
        } else {
            event.FreeBuffer();
        }
    }
    EXPECT_EQ(accepted, 8);
    EXPECT_EQ(polled.dispatcher.GetRefusedCount(), 4u);
    EXPECT_FALSE(polled.dispatcher.IsLaneBlocked(source)) << "a datagram socket is shared: never blocked";

    // Taking events: lane 5 stays blocked until at most half of its bound is left in it,
    // then the room handler runs, once.
    NetEventDispatcher& d = polled.dispatcher;
    d.Poll(10000, 0, nullptr, nullptr);
    EXPECT_EQ(polled.rooms, 1);
    ASSERT_EQ(g_delivered.size(), 17u);
    std::size_t leftInLane = 9;
    for (const Delivered& e : g_delivered) {
        if (e.lane != 5) {
            continue;
        }
        --leftInLane;
        EXPECT_EQ(e.blockedAfter, leftInLane > 4) << leftInLane << " left in the lane";
    }
    // Exactly the event that filled the lane carries the flag.
    for (const Delivered& e : g_delivered) {
        EXPECT_EQ(e.flag, e.lane == 5 && e.messageId == 7) << e.messageId;
    }
    EXPECT_TRUE(d.LaneRoom(5, events, bytes));
    EXPECT_EQ(events, 8u) << "an empty lane is gone with its memory";
}

TEST(EventLanes, BytesBoundALaneButOneLargeFrameAlwaysFits)
{
    Polled polled(1000, 64);
    // A frame larger than the whole byte bound still arrives in an empty lane ...
    ASSERT_TRUE(polled.dispatcher.Queue(Data(3, 1, 200), nullptr));
    EXPECT_TRUE(polled.dispatcher.IsLaneBlocked(3));
    polled.Drain();
    ASSERT_EQ(g_delivered.size(), 1u);
    EXPECT_EQ(polled.rooms, 1);
    // ... and small ones fill it by bytes long before the event bound.
    int queued = 0;
    while (!polled.dispatcher.IsLaneBlocked(3) && queued < 100) {
        ASSERT_TRUE(polled.dispatcher.Queue(Data(3, 10 + queued), nullptr));
        ++queued;
    }
    EXPECT_EQ(queued, 6) << "six frames of 12 bytes reach 64";
    // Datagram sources: at most kMaxDatagramLanes of them wait at once.
    std::size_t refused = 0;
    for (std::uint64_t source = 0; source < NetEventDispatcher::kMaxDatagramLanes + 10; ++source) {
        NetEvent event = Data(NetEvent::kDatagramLane | source, 1);
        if (!polled.dispatcher.Queue(event, nullptr)) {
            event.FreeBuffer();
            ++refused;
        }
    }
    EXPECT_EQ(refused, 10u);
    // Taken out at once (a closing session), they come oldest first whatever their lane.
    std::deque<NetEvent> all;
    polled.dispatcher.TakeAll(all);
    ASSERT_EQ(all.size(), 6u + NetEventDispatcher::kMaxDatagramLanes);
    EXPECT_EQ(all.front().lane, 3u);
    EXPECT_EQ(all[5].messageId, 15);
    EXPECT_EQ(all[6].lane, NetEvent::kDatagramLane);
    for (NetEvent& event : all) {
        event.FreeBuffer();
    }
    EXPECT_EQ(polled.dispatcher.GetQueuedCount(), 0u);
}

namespace {

class BackPressureTest : public NetTest::LoopbackSessionTest {
protected:
    Orv_Session* Host(std::size_t laneEvents, int& port)
    {
        Orv_Session* host = m_manager.CreateSession("host", "", false, &Recorder::Callback, 0, false, 0, 0, 1);
        if (host == nullptr) {
            return nullptr;
        }
        Orv_Session::PeerLimits limits;
        limits.maxQueuedEvents = laneEvents;
        host->SetPeerLimits(limits);
        NetAddress bound;
        if (!host->StartHosting(NetAddress("127.0.0.1", 0), 16) ||
            !host->GetLocalAddress(Orv_Session::kHostSocket, bound)) {
            return nullptr;
        }
        port = bound.GetPort();
        return host;
    }

    int Keep(int fd)
    {
        if (fd >= 0) {
            m_raw.push_back(fd);
        }
        return fd;
    }

};

using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The counter a flood frame carries.
std::uint32_t CounterOf(const Seen& seen)
{
    std::uint32_t value = 0;
    if (seen.payload.size() == sizeof(value)) {
        std::memcpy(&value, seen.payload.data(), sizeof(value));
    }
    return value;
}

} // namespace

TEST_F(BackPressureTest, FloodingConnectionIsHeldToItsLaneAndLosesNothingWhileAnHonestOneIsServed)
{
    NetTest::Watchdog watchdog(120, "back-pressure flood");
    constexpr std::size_t kLane = 64;
    int port = 0;
    Orv_Session* host = Host(kLane, port);
    ASSERT_NE(host, nullptr);
    const int flooder = Keep(NetTest::RawConnect(port));
    const int honest = Keep(NetTest::RawConnect(port));
    ASSERT_GE(flooder, 0);
    ASSERT_GE(honest, 0);

    // The game does not read: the flooder writes 12-byte frames until its sends have
    // stood still for 300 ms (everything between it and the host is full) or 60,000 went.
    std::vector<unsigned char> stream;
    constexpr std::uint32_t kMaxFrames = 60000;
    for (std::uint32_t i = 0; i < kMaxFrames; ++i) {
        unsigned char payload[4];
        std::memcpy(payload, &i, sizeof(i));
        const std::vector<unsigned char> frame = MakeFrame(7, {payload, payload + 4});
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    std::size_t written = 0;
    Clock::time_point lastProgress = Clock::now();
    while (written < stream.size() && MsSince(lastProgress) < 300) {
        const ssize_t n = send(flooder, stream.data() + written, stream.size() - written, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            lastProgress = Clock::now();
        } else {
            ASSERT_TRUE(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) << std::strerror(errno);
            usleep(2000);
        }
    }
    // The kernel may have taken the whole stream at once: wait until the host has read up
    // to the flooder's bound, then a little longer to see it read no further.
    const Clock::time_point readAt = Clock::now();
    while (host->GetDispatcher().GetQueuedCount() < kLane && MsSince(readAt) < 10000) {
        usleep(1000);
    }
    usleep(200000);
    // Accept events and at most a lane and a little of the flood wait; the rest stays in
    // the sockets' buffers, where the flooder is held.
    const std::size_t queuedDuringFlood = host->GetDispatcher().GetQueuedCount();
    EXPECT_LE(queuedDuringFlood, kLane + 1 + 2) << "events queued while the game did not read";
    EXPECT_GE(queuedDuringFlood, kLane) << "the flood never filled its lane";

    // The honest connection's frame comes within a few events, not behind the flood.
    std::uint32_t expected = 0;
    bool inOrder = true;
    int paused = 0;
    int before = 0;
    bool honestSeen = false;
    const auto take = [&]() {
        for (const Seen& seen : Recorder::Take(host)) {
            if (seen.kind != NetEvent::kDataReceived) {
                continue;
            }
            if (seen.messageId == 99) {
                honestSeen = true;
                continue;
            }
            before += honestSeen ? 0 : 1;
            inOrder = inOrder && CounterOf(seen) == expected;
            ++expected;
            paused += seen.flag ? 1 : 0;
        }
    };
    ASSERT_TRUE(NetTest::RawWriteAll(honest, MakeFrame(99, {1, 2, 3}).data(), 11));
    // The flooder's lane is blocked, so the one event more is the honest frame, queued
    // behind the whole flood backlog.
    const Clock::time_point sentAt = Clock::now();
    while (host->GetDispatcher().GetQueuedCount() <= queuedDuringFlood && MsSince(sentAt) < 10000) {
        usleep(1000);
    }
    const Clock::time_point askAt = Clock::now();
    while (!honestSeen && MsSince(askAt) < 10000) {
        host->ProcessEvents(1, 0, nullptr, nullptr);
        take();
    }
    ASSERT_TRUE(honestSeen);
    EXPECT_LE(before, 3) << "flood frames delivered before the honest one";

    // The game catches up while the flooder sends the rest: every frame arrives, in order,
    // and reading paused (the flag) at least once; the queue never passed the bound.
    const std::uint32_t total = static_cast<std::uint32_t>(stream.size() / 12);
    const Clock::time_point drainAt = Clock::now();
    while (expected < total && MsSince(drainAt) < 60000) {
        if (written < stream.size()) {
            const ssize_t n =
                send(flooder, stream.data() + written, stream.size() - written, MSG_DONTWAIT | MSG_NOSIGNAL);
            written += n > 0 ? static_cast<std::size_t>(n) : 0;
        }
        host->ProcessEvents(5, 0, nullptr, nullptr);
        take();
    }
    EXPECT_EQ(expected, total) << "frames of the flood delivered (written " << written << " bytes)";
    EXPECT_TRUE(inOrder);
    EXPECT_GE(paused, 1);
    EXPECT_LE(host->GetDispatcher().GetPeakQueuedCount(), kLane + 1 + 2);
    std::printf("flood: %u frames, reading paused %d times, at most %zu events queued\n", total, paused,
                host->GetDispatcher().GetPeakQueuedCount());
}

TEST_F(BackPressureTest, DatagramSourcesEachHaveALaneAndAFloodingOneDropsItsOwnExcess)
{
    NetTest::Watchdog watchdog(60, "datagram lanes");
    Orv_Session* host = m_manager.CreateSession("host", "", false, &Recorder::Callback, 0, false, 0, 0, 1);
    ASSERT_NE(host, nullptr);
    Orv_Session::PeerLimits limits;
    limits.maxQueuedEvents = 32;
    host->SetPeerLimits(limits);
    ASSERT_NE(host->OpenSocket(Orv_Session::kHostDatagramSocket, Network::NetSocket::kDatagram,
                               NetAddress("127.0.0.1", 0), Network::NetSocket::kWatched,
                               Network::NetSocket::kNonBlocking),
              nullptr);
    NetAddress bound;
    ASSERT_TRUE(host->GetLocalAddress(Orv_Session::kHostDatagramSocket, bound));
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(bound.GetPort()));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int flood = Keep(NetTest::RawUdp());
    const int honest = Keep(NetTest::RawUdp());
    ASSERT_GE(flood, 0);
    ASSERT_GE(honest, 0);
    const std::vector<unsigned char> floodFrame = MakeFrame(7, {1, 2, 3, 4});
    for (int i = 0; i < 3000; ++i) {
        sendto(flood, floodFrame.data(), floodFrame.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
        if (i % 500 == 499) {
            usleep(1000); // lets the network thread keep up, so the kernel drops nothing
        }
    }
    // Wait (without delivering) until the flooder's lane is full: the network thread has
    // read up to it and drops the rest.
    const Clock::time_point start = Clock::now();
    while (host->GetDispatcher().GetRefusedCount() == 0 && MsSince(start) < 10000) {
        usleep(1000);
    }
    ASSERT_GT(host->GetDispatcher().GetRefusedCount(), 0u);
    // Then until the socket's buffer is drained (nothing more refused for 100 ms), so the
    // kernel has room for the honest datagram.
    for (std::size_t refused = 0; refused != host->GetDispatcher().GetRefusedCount() && MsSince(start) < 20000;) {
        refused = host->GetDispatcher().GetRefusedCount();
        usleep(100000);
    }
    const std::vector<unsigned char> honestFrame = MakeFrame(99, {9});
    const std::size_t queuedBefore = host->GetDispatcher().GetQueuedCount();
    sendto(honest, honestFrame.data(), honestFrame.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    // The flooder's lane is full, so the one event more is the honest datagram.
    const Clock::time_point sentAt = Clock::now();
    while (host->GetDispatcher().GetQueuedCount() <= queuedBefore && MsSince(sentAt) < 10000) {
        usleep(1000);
    }
    bool honestSeen = false;
    int before = 0;
    const Clock::time_point askAt = Clock::now();
    while (!honestSeen && MsSince(askAt) < 10000) {
        host->ProcessEvents(1, 0, nullptr, nullptr);
        for (const Seen& seen : Recorder::Take(host)) {
            if (seen.kind == NetEvent::kDataReceived && seen.messageId == 99) {
                honestSeen = true;
                break;
            }
            before += seen.kind == NetEvent::kDataReceived ? 1 : 0;
        }
    }
    ASSERT_TRUE(honestSeen);
    EXPECT_LE(before, 2) << "flood datagrams delivered before the honest one";
    EXPECT_LE(host->GetDispatcher().GetPeakQueuedCount(), 32u + 2u);
}

TEST(EventLanes, DiscardingALaneFreesItsDataAndKeepsItsOtherEvents)
{
    Polled polled(1000, 1u << 20);
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(polled.dispatcher.Queue(Data(5, i), nullptr));
        ASSERT_TRUE(polled.dispatcher.Queue(Data(6, 100 + i), nullptr));
    }
    NetEvent closed =
        NetEvent::Make(NetEvent::kConnectionClosed, nullptr, nullptr, 2, nullptr, NetAddress(), nullptr, false);
    closed.lane = 5;
    ASSERT_TRUE(polled.dispatcher.Queue(closed, nullptr));
    polled.dispatcher.DiscardData(5);
    EXPECT_EQ(polled.dispatcher.GetQueuedCount(), 11u);
    // A lane with only data goes with its turn.
    polled.dispatcher.DiscardData(6);
    EXPECT_EQ(polled.dispatcher.GetQueuedCount(), 1u);
    ASSERT_TRUE(polled.dispatcher.Queue(Data(6, 200), nullptr));
    polled.Drain();
    ASSERT_EQ(g_delivered.size(), 2u);
    EXPECT_EQ(g_delivered[0].lane, 5u);
    EXPECT_EQ(g_delivered[0].messageId, -1) << "the close, without data";
    EXPECT_EQ(g_delivered[1].messageId, 200);
    EXPECT_EQ(polled.dispatcher.GetQueuedCount(), 0u);
}

TEST(EventLanes, AnUntrustedLaneHoldsFewEventsUntilTrusted)
{
    Polled polled(1000, 1u << 20);
    polled.dispatcher.SetLaneCap(5, 4);
    std::size_t events = 0;
    std::size_t bytes = 0;
    ASSERT_TRUE(polled.dispatcher.LaneRoom(5, events, bytes));
    EXPECT_EQ(events, 4u);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(polled.dispatcher.Queue(Data(5, i), nullptr));
    }
    EXPECT_TRUE(polled.dispatcher.IsLaneBlocked(5));
    EXPECT_FALSE(polled.dispatcher.IsLaneBlocked(6)) << "other lanes keep the ordinary bound";
    // Trusted: the lane takes the ordinary bound at once, and the network thread is told.
    polled.dispatcher.ClearLaneCap(5);
    EXPECT_FALSE(polled.dispatcher.IsLaneBlocked(5));
    EXPECT_EQ(polled.rooms, 1);
    ASSERT_TRUE(polled.dispatcher.LaneRoom(5, events, bytes));
    EXPECT_EQ(events, 996u);
    polled.Drain();
}
