// A networked object between a host and a client in two processes on loopback
// (framework_net_peer with its object steps): made on the host, it appears on the client,
// follows the host's moves and settles where the host left it, and leaves when the host
// removes it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <sstream>
#include <string>
#include <thread>

#include "support/PeerProcess.h"

using NetPeer::PeerProcess;

namespace {

int SyncDiscoveryPort()
{
    return 30000 + static_cast<int>(getpid() % 20000);
}

struct Where {
    bool present = false;
    float x = 0, y = 0, targetX = 0, targetY = 0;
    int settled = -1;
};

// "where at <x> <y> target <tx> <ty> settled <n>" or "where none".
Where Parse(const std::string& line)
{
    Where where;
    std::istringstream in(line);
    std::string word, at, target, settled;
    if (in >> word >> at >> where.x >> where.y >> target >> where.targetX >> where.targetY >> settled >>
            where.settled &&
        at == "at")
        where.present = true;
    return where;
}

// Asks until `done` holds or the time is up; answers the last reply.
Where AskUntil(PeerProcess& peer, const std::string& question, bool (*done)(const Where&), int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    Where where;
    do {
        where = Parse(peer.Ask(question, "where"));
        if (done(where))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < deadline);
    return where;
}

} // namespace

TEST(NetSyncTwoProcess, HostsObjectAppearsFollowsSettlesAndLeavesOnTheClient)
{
    PeerProcess host("host");
    const std::string hosted = host.Ask("host Meadow Ann - 4 " + std::to_string(SyncDiscoveryPort()), "host");
    ASSERT_EQ(hosted.compare(0, 7, "hosted "), 0) << host.Log();
    const std::string address = hosted.substr(7);
    ASSERT_EQ(host.Ask("objects-setup", "objects-setup"), "objects-setup ok") << host.Log();

    // The client knows the template before it joins: the full state comes right after.
    PeerProcess client("client");
    ASSERT_EQ(client.Ask("search " + std::to_string(SyncDiscoveryPort() + 1), "search"), "searching") << client.Log();
    ASSERT_EQ(client.Ask("objects-setup", "objects-setup"), "objects-setup ok") << client.Log();
    ASSERT_EQ(client.Ask("join Bob - " + address, "join"), "join ok 2") << client.Log() << host.Log();

    // Joined, it asked for the full state (the host has no objects yet) and became ready.
    bool ready = false;
    for (int i = 0; i < 300 && !ready; ++i) {
        ready = client.Ask("objects-ready", "ready") == "ready 1";
        if (!ready)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(ready) << client.Log() << host.Log();

    // Made on the host: the first networked object of the run, owned by the host's player.
    ASSERT_EQ(host.Ask("object-add 1 3 4", "object-added"), "object-added 1 1") << host.Log();
    Where where = AskUntil(
        client, "object-where 1 1", [](const Where& w) { return w.present; }, 3000);
    ASSERT_TRUE(where.present) << client.Log();

    // The host moves it step by step, then stops at (23, 14).
    for (int step = 1; step <= 10; ++step) {
        const std::string x = std::to_string(3 + 2 * step);
        const std::string y = std::to_string(4 + step);
        ASSERT_EQ(host.Ask("object-move 1 1 " + x + " " + y, "moved"), "moved 1") << host.Log();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    where = AskUntil(
        client, "object-where 1 1",
        [](const Where& w) { return w.present && w.targetX == 23.0f && w.targetY == 14.0f && w.settled >= 0; }, 3000);
    ASSERT_TRUE(where.present) << client.Log();
    EXPECT_EQ(where.targetX, 23.0f) << client.Log();
    EXPECT_EQ(where.targetY, 14.0f) << client.Log();
    EXPECT_LE(std::hypot(where.x - 23.0f, where.y - 14.0f), 0.01f) << client.Log();
    // Half the way each update: from the last step (about 2.2 units) to within 0.01 takes 8.
    EXPECT_GE(where.settled, 1) << client.Log();
    EXPECT_LE(where.settled, 12) << client.Log();

    // Removed on the host: gone from the host's list at once, and from the client soon after.
    EXPECT_EQ(host.Ask("object-remove 1 1", "removing"), "removing 1") << host.Log();
    where = AskUntil(
        client, "object-where 1 1", [](const Where& w) { return !w.present; }, 3000);
    EXPECT_FALSE(where.present) << client.Log();
    EXPECT_EQ(host.Ask("object-where 1 1", "where"), "where none") << host.Log();
}
