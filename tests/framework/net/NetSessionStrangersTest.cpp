// A host whose connection table strangers try to hold: 300 connections, from twenty
// loopback aliases, each asking once to join with a wrong password, reading the refusal
// and then staying silent, opened again whenever the host closes one, for the whole test.
// Players with the right password still join at once, twice. Host, strangers and players
// are processes of their own inside a network namespace the test makes; the test skips
// when namespaces cannot be made here.
#include "NetworkTestSupport.h"
#include "support/PeerProcess.h"

#include "network/Network_Session.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using NetPeer::PeerProcess;
using NetTest::Namespace;

namespace {

// The numbers after the first word of a peer's line.
std::vector<long long> NumbersIn(const std::string& line)
{
    std::istringstream in(line);
    std::string word;
    in >> word;
    std::vector<long long> numbers;
    long long value = 0;
    while (in >> word) {
        std::istringstream number(word);
        if (number >> value)
            numbers.push_back(value);
    }
    return numbers;
}

} // namespace

TEST(NetSessionStrangers, PlayersJoinAtOnceWhileThreeHundredStrangersHoldConnectionsOpen)
{
    std::string why;
    const Namespace where = NetTest::RunInOwnNetworkNamespace("true", why);
    if (where == Namespace::Unavailable) {
        GTEST_SKIP() << why;
    }
    if (where != Namespace::Inside) {
        ASSERT_EQ(Namespace::Passed, where) << "namespace re-run:\n" << why;
        const std::size_t figures = why.find("strangers:");
        if (figures != std::string::npos)
            std::printf("%s\n", why.substr(figures, why.find('\n', figures) - figures).c_str());
        return;
    }
    NetTest::Watchdog watchdog(85, "strangers test");
    constexpr int kStrangers = 300;
    const int table = Network::Orv_Session::PeerLimits().maxConnections;
    ASSERT_GT(kStrangers, table);

    PeerProcess host("host");
    const std::string hosted = host.Ask("host Meadow Ann secret 8 3000", "host");
    ASSERT_EQ(0u, hosted.rfind("hosted 127.0.0.1 ", 0)) << host.Log();
    const std::string port = hosted.substr(std::string("hosted 127.0.0.1 ").size());

    // Twenty aliases of fifteen connections each: no one address stands out, and together
    // they are more than the host's table holds.
    PeerProcess strangers("strangers");
    ASSERT_EQ("strangers started",
              strangers.Ask("strangers " + std::to_string(kStrangers) + " 127.0.2.1 20 127.0.0.1 " + port + " wrong",
                            "strangers"));
    // The attack is in force once every stranger has connected, and strangers fill the
    // host's table but for a few places. What the table holds is the transport's own count
    // ("queue": <queued> <most queued> <the game's strangers> <table> <table strangers>
    // <closed connections' events> <most of those>): the game learns of a stranger only
    // from its events, so its count lags the table, the more the further behind it is.
    constexpr std::size_t kTableStrangers = 4;
    const std::string opened = strangers.AskUntil("strangerstats", "strangers", [&](const std::string& line) {
        const std::vector<long long> n = NumbersIn(line);
        return n.size() == 4 && n[3] >= kStrangers;
    });
    ASSERT_GE(NumbersIn(opened)[3], kStrangers) << opened;
    const std::string held = host.AskUntil(
        "queue", "queue",
        [&](const std::string& line) {
            const std::vector<long long> n = NumbersIn(line);
            return n.size() == 7 && n[kTableStrangers] >= table - 8;
        },
        45000);
    ASSERT_EQ(7u, NumbersIn(held).size()) << held;
    ASSERT_GE(NumbersIn(held)[kTableStrangers], table - 8) << held << "\n"
                                                           << strangers.Ask("strangerstats", "strangers");

    std::vector<long long> joinMs;
    for (const char* name : {"Bob", "Cid"}) {
        PeerProcess player(name);
        ASSERT_EQ("searching", player.Ask("search 3001", "search"));
        // The join is timed inside the player's process, from its connect to the host's
        // answer; a host that cannot take the connection fails it at once, one whose system
        // drops it retries after a second.
        const std::string joined =
            player.Ask(std::string("timedjoin ") + name + " secret 127.0.0.1 " + port, "timedjoin");
        ASSERT_EQ(0u, joined.rfind("timedjoin ok ", 0)) << joined << "\n"
                                                        << host.Ask("queue", "queue") << "\n"
                                                        << strangers.Ask("strangerstats", "strangers");
        const std::vector<long long> n = NumbersIn(joined);
        ASSERT_EQ(2u, n.size()) << joined;
        joinMs.push_back(n[1]);
        EXPECT_LT(n[1], 1000) << name << " took " << n[1] << " ms to join";
        ASSERT_TRUE(host.Sees(std::string("event added ") + std::to_string(n[0]) + " " + name, NetPeer::kPatientMs))
            << host.Log();
        // The strangers still hold the table while the player is in it.
        const std::vector<long long> queue = NumbersIn(host.Ask("queue", "queue"));
        ASSERT_EQ(7u, queue.size());
        EXPECT_GE(queue[kTableStrangers], table / 2) << "the strangers no longer held the table";
        ASSERT_EQ("closed 1", player.Ask("close", "closed"));
        // The second player comes once the host has closed strangers as many times again
        // as there are, and they have opened their connections again.
        const long long closedBefore = NumbersIn(strangers.Ask("strangerstats", "strangers"))[2];
        const std::string again = strangers.AskUntil("strangerstats", "strangers", [&](const std::string& line) {
            const std::vector<long long> s = NumbersIn(line);
            return s.size() == 4 && s[2] >= closedBefore + kStrangers;
        });
        ASSERT_GE(NumbersIn(again)[2], closedBefore + kStrangers) << again;
    }
    // Read before the strangers go: their own closes are not the host's churn. A stranger
    // that gives way leaves the game at most its close (nothing when the game had not heard
    // of it yet), and only one the game has heard of while it was in the table, so what the
    // closed ones leave waiting is bounded by the table, however far behind the game is
    // (left waiting in full, they reached thousands).
    const std::vector<long long> queue = NumbersIn(host.Ask("queue", "queue"));
    ASSERT_EQ(7u, queue.size());
    EXPECT_LE(queue[6], 2 * table) << "events of closed connections waiting at once";
    const std::string stats = strangers.Ask("strangersstop", "strangers");
    std::printf("strangers: %s (open, answered, closed by the host, opened); joins took %lld and %lld ms; "
                "most events queued %lld, of closed connections %lld\n",
                stats.c_str(), joinMs[0], joinMs[1], queue[1], queue[6]);
}
