// A host under a flood of connections that never join, as separate processes on loopback
// (framework_net_peer): a joined player's texts keep arriving both ways while six
// connections send small frames as fast as the host takes them, the host closes each of
// them, and its event queue stays within the lanes' bound and empties once they stop.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "network/Network_Session.h"
#include "support/PeerProcess.h"

using NetPeer::PeerProcess;

namespace {

using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// "queue <now> <most> <strangers>"
std::vector<long long> Numbers(const std::string& line)
{
    std::istringstream in(line);
    std::string word;
    in >> word;
    std::vector<long long> numbers;
    long long value = 0;
    while (in >> value)
        numbers.push_back(value);
    return numbers;
}

} // namespace

TEST(NetSessionFlood, ConnectionsThatNeverJoinAreClosedWhileAPlayersTextsKeepArriving)
{
    constexpr int kFlooders = 6;
    PeerProcess host("host");
    const int discovery = 30000 + static_cast<int>((getpid() + 7919) % 20000);
    const std::string hosted = host.Ask("host Meadow Ann - 4 " + std::to_string(discovery), "host");
    ASSERT_EQ(hosted.compare(0, 7, "hosted "), 0) << host.Log();
    const std::string address = hosted.substr(7);
    PeerProcess bob("bob");
    ASSERT_EQ(bob.Ask("search " + std::to_string(discovery + 1), "search"), "searching");
    const std::string joined = bob.Ask("join Bob - " + address, "join");
    ASSERT_EQ(joined.compare(0, 8, "join ok "), 0) << bob.Log() << host.Log();
    const std::string bobId = joined.substr(8);
    ASSERT_TRUE(host.Sees("event added " + bobId + " Bob", NetPeer::kPatientMs)) << host.Log();

    PeerProcess flooder("flooder");
    flooder.Send("flood " + std::to_string(kFlooders) + " " + address + " 3000");
    const Clock::time_point floodStart = Clock::now();
    std::vector<long long> toHost;
    std::vector<long long> toBob;
    long long mostQueued = 0;
    for (int i = 0; MsSince(floodStart) < 2800; ++i) {
        const std::string ping = "ping " + std::to_string(i);
        Clock::time_point sent = Clock::now();
        ASSERT_EQ(bob.Ask("text " + ping, "sent"), "sent 1");
        ASSERT_TRUE(host.Sees("event text " + bobId + " " + ping, 2000)) << "text " << i << "\n" << host.Log();
        toHost.push_back(MsSince(sent));
        const std::string pong = "pong " + std::to_string(i);
        sent = Clock::now();
        ASSERT_EQ(host.Ask("text " + pong, "sent"), "sent 1");
        ASSERT_TRUE(bob.Sees("event text 1 " + pong, 2000)) << "text " << i << "\n" << bob.Log();
        toBob.push_back(MsSince(sent));
        const std::vector<long long> queue = Numbers(host.Ask("queue", "queue"));
        ASSERT_EQ(queue.size(), 7u);
        mostQueued = std::max(mostQueued, queue[0]);
        usleep(50000);
    }
    const std::string flooded = flooder.Expect("flooded", 10000);
    const std::vector<long long> figures = Numbers(flooded);
    ASSERT_EQ(figures.size(), 3u) << flooder.Log();
    // Every connection was closed at least once, for whatever it got out before.
    EXPECT_GE(figures[1], kFlooders) << flooded;
    EXPECT_GT(figures[0], 0) << flooded;

    // Each lane holds at most its bound (and one frame more): flooders, Bob's connection
    // and datagrams, the session's own.
    const long long lane = static_cast<long long>(Network::Orv_Session::PeerLimits().maxQueuedEvents) + 1;
    std::vector<long long> queue = Numbers(host.Ask("queue", "queue"));
    ASSERT_EQ(queue.size(), 7u);
    EXPECT_LE(queue[1], (kFlooders + 4) * lane) << "most events queued at once";
    // Once the flood stops, nothing of it stays behind.
    const Clock::time_point stoppedAt = Clock::now();
    while ((queue[0] != 0 || queue[2] != 0) && MsSince(stoppedAt) < 5000) {
        usleep(20000);
        queue = Numbers(host.Ask("queue", "queue"));
    }
    EXPECT_EQ(queue[0], 0) << "events still queued after the flood";
    EXPECT_EQ(queue[2], 0) << "connections still counted as strangers";
    // The player is still there and served.
    EXPECT_EQ(host.Ask("players", "players"), "players 1:Ann:host:local " + bobId + ":Bob");

    std::sort(toHost.begin(), toHost.end());
    std::sort(toBob.begin(), toBob.end());
    std::printf("flood: %lld frames from %d connections, closed %lld times; %zu texts each way, to the host "
                "median %lld ms max %lld ms, to the player median %lld ms max %lld ms; most queued seen %lld, "
                "at once %lld\n",
                figures[0], kFlooders, figures[1], toHost.size(), toHost[toHost.size() / 2], toHost.back(),
                toBob[toBob.size() / 2], toBob.back(), mostQueued, queue[1]);
}
