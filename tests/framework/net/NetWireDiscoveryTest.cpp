// Finding a session on the local network: a host announces itself by broadcast, a searching
// client lists it, and drops it once the announcements stop. Host and client run as two
// processes inside a network namespace this test makes (a veth pair, nothing leaves it);
// the test skips when namespaces cannot be made here.
#include "NetworkTestSupport.h"
#include "support/PeerProcess.h"

#include "framework/net/Orvane_AnnouncedSessions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

using NetPeer::PeerProcess;
using NetTest::Namespace;

namespace {

using Clock = std::chrono::steady_clock;

// The discovery port the game uses.
constexpr int kDiscoveryPort = 3000;

long long ElapsedMs(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Polls the client's list every 10 ms until `listed` is what it shows or `limitMs` pass;
// answers the milliseconds it took, or -1.
long long WaitForList(PeerProcess& client, bool listed, const std::string& entry, long long limitMs, std::string& last)
{
    const Clock::time_point start = Clock::now();
    while (ElapsedMs(start) <= limitMs) {
        last = client.Ask("sessions", "sessions", 2000);
        if ((last.find(entry) != std::string::npos) == listed) {
            return ElapsedMs(start);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

// What a searching client saw of a real host started during a flood of made-up sessions.
struct FloodWatch {
    long long listedAfter = -1; // ms from hosting to the host's first listing; -1: not within the limit
    std::size_t most = 0;       // the most sessions listed at one look
    int missing = 0;            // looks that did not list the host
    int asked = 0;
    std::string last;
};

// Hosts a session on 10.77.0.1, waits up to listLimitMs for the client to list it, then
// looks at the client's list every 20 ms for watchMs while the flood goes on.
FloodWatch HostAndWatch(PeerProcess& client, long long listLimitMs, long long watchMs)
{
    FloodWatch seen;
    PeerProcess host("host");
    EXPECT_EQ("localaddress 10.77.0.1", host.Ask("localaddress 10.77.0.1", "localaddress"));
    EXPECT_EQ("netid velmora", host.Ask("netid velmora", "netid"));
    const std::string hosted = host.Ask("host Hive Ann secret 4 " + std::to_string(kDiscoveryPort), "host");
    if (hosted.rfind("hosted 10.77.0.1 ", 0) != 0) {
        ADD_FAILURE() << hosted << "\n" << host.Log();
        return seen;
    }
    const std::string entry = "Hive:velmora:10.77.0.1:" + hosted.substr(std::string("hosted 10.77.0.1 ").size());
    seen.listedAfter = WaitForList(client, true, entry, listLimitMs, seen.last);
    if (seen.listedAfter < 0)
        return seen;
    const Clock::time_point start = Clock::now();
    while (ElapsedMs(start) < watchMs) {
        seen.last = client.Ask("sessions", "sessions", 2000);
        const std::size_t listed = static_cast<std::size_t>(std::count(seen.last.begin(), seen.last.end(), ' '));
        seen.most = std::max(seen.most, listed);
        seen.missing += seen.last.find(entry) == std::string::npos ? 1 : 0;
        ++seen.asked;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return seen;
}

} // namespace

TEST(NetWireDiscovery, ClientListsAnAnnouncedSessionWithinASecondAndDropsItAfterTheHostStops)
{
    std::string why;
    const Namespace where = NetTest::RunInOwnNetworkNamespace(
        "ip link add vm0 type veth peer name vm1 && ip addr add 10.77.0.1/24 dev vm0 && ip link set vm0 up && "
        "ip link set vm1 up",
        why);
    if (where == Namespace::Unavailable) {
        GTEST_SKIP() << why;
    }
    if (where != Namespace::Inside) {
        ASSERT_EQ(Namespace::Passed, where) << "namespace re-run:\n" << why;
        return;
    }
    NetTest::Watchdog watchdog(60, "discovery test");

    PeerProcess client("client");
    ASSERT_EQ("searching", client.Ask("search " + std::to_string(kDiscoveryPort), "search"));
    EXPECT_EQ("sessions", client.Ask("sessions", "sessions"));

    PeerProcess host("host");
    ASSERT_EQ("localaddress 10.77.0.1", host.Ask("localaddress 10.77.0.1", "localaddress"));
    ASSERT_EQ("netid velmora", host.Ask("netid velmora", "netid"));
    const std::string hosted = host.Ask("host Hive Ann secret 4 " + std::to_string(kDiscoveryPort), "host");
    ASSERT_EQ(0u, hosted.rfind("hosted 10.77.0.1 ", 0)) << hosted << "\n" << host.Log();
    const Clock::time_point hostedAt = Clock::now();
    const std::string port = hosted.substr(std::string("hosted 10.77.0.1 ").size());

    // Name, identifier, listener address, one player of four, a password asked.
    const std::string entry = "Hive:velmora:10.77.0.1:" + port + ":1/4:pw";
    std::string last;
    const long long listedAfter = WaitForList(client, true, entry, 1000, last);
    ASSERT_GE(listedAfter, 0) << "not listed within a second; last: " << last << "\n" << client.Log();
    EXPECT_LE(ElapsedMs(hostedAt), 1000);

    // Heard again every 0.25 s, it stays listed well past the time-out.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_NE(std::string::npos, client.Ask("sessions", "sessions").find(entry)) << client.Log();

    ASSERT_EQ("closed 1", host.Ask("close", "closed"));
    const Clock::time_point stoppedAt = Clock::now();
    // The last announcement went out at most one period before the host stopped; the
    // client drops it 0.5 s after hearing it, at its next frame (5 ms apart here), and the
    // question and answer lines take a few more.
    const long long droppedAfter = WaitForList(client, false, entry, 2000, last);
    ASSERT_GE(droppedAfter, 0) << "still listed 2 s after the host stopped: " << last;
    EXPECT_LE(ElapsedMs(stoppedAt), 500 + 5 + 50) << last;
    EXPECT_EQ("sessions", last);
    std::printf("discovery: listed %lld ms after hosting, dropped %lld ms after the host stopped\n", listedAfter,
                droppedAfter);
}

TEST(NetWireDiscovery, RealHostIsListedAmongMadeUpSessionsAndTheListStaysBounded)
{
    std::string why;
    const Namespace where = NetTest::RunInOwnNetworkNamespace(
        "ip link add vm0 type veth peer name vm1 && ip addr add 10.77.0.1/24 dev vm0 && ip link set vm0 up && "
        "ip link set vm1 up",
        why);
    if (where == Namespace::Unavailable) {
        GTEST_SKIP() << why;
    }
    if (where != Namespace::Inside) {
        ASSERT_EQ(Namespace::Passed, where) << "namespace re-run:\n" << why;
        // The figures of the re-run.
        const std::size_t figures = why.find("discovery flood:");
        if (figures != std::string::npos)
            std::printf("%s\n", why.substr(figures, why.find('\n', figures) - figures).c_str());
        return;
    }
    NetTest::Watchdog watchdog(60, "discovery flood test");

    PeerProcess client("client");
    ASSERT_EQ("searching", client.Ask("search " + std::to_string(kDiscoveryPort), "search"));
    // One machine floods the discovery port with made-up sessions for six seconds. The flood
    // is in force once one of them is listed: a machine brings a new session only now and
    // then, and one heard once soon goes, so the list is asked until it shows one.
    PeerProcess faker("faker");
    faker.Send("fakeannounce 127.0.0.1 " + std::to_string(kDiscoveryPort) + " 6000");
    const std::string flooded = client.AskUntil("sessions", "sessions", [](const std::string& line) {
        return std::count(line.begin(), line.end(), ' ') >= 1;
    });
    ASSERT_GE(std::count(flooded.begin(), flooded.end(), ' '), 1) << "no made-up session was listed: " << flooded;

    const FloodWatch seen = HostAndWatch(client, 1000, 1500);
    ASSERT_GE(seen.listedAfter, 0) << "not listed within a second among the fakes; last: " << seen.last;
    // The list stays within its bound. (Whether the host shows on every look depends on the
    // kernel dropping none of its announcements from the flooded socket: a figure, not a
    // check.)
    EXPECT_LE(seen.most, Orvane::AnnouncedSessions::kMaxSessions);
    const std::string announced = faker.Expect("announced", 15000);
    ASSERT_FALSE(announced.empty()) << faker.Log();
    std::printf("discovery flood: %s; host listed %lld ms after hosting, missing on %d of %d looks, at most %zu "
                "sessions listed\n",
                announced.c_str(), seen.listedAfter, seen.missing, seen.asked, seen.most);
}

TEST(NetWireDiscovery, RealHostIsListedWithinFiveSecondsWhileSixtyFourAddressesMakeUpSessions)
{
    std::string why;
    const Namespace where = NetTest::RunInOwnNetworkNamespace(
        "ip link add vm0 type veth peer name vm1 && ip addr add 10.77.0.1/24 dev vm0 && ip link set vm0 up && "
        "ip link set vm1 up",
        why);
    if (where == Namespace::Unavailable) {
        GTEST_SKIP() << why;
    }
    if (where != Namespace::Inside) {
        ASSERT_EQ(Namespace::Passed, where) << "namespace re-run:\n" << why;
        const std::size_t figures = why.find("discovery flood from 64:");
        if (figures != std::string::npos)
            std::printf("%s\n", why.substr(figures, why.find('\n', figures) - figures).c_str());
        return;
    }
    NetTest::Watchdog watchdog(70, "discovery flood from many addresses test");

    PeerProcess client("client");
    ASSERT_EQ("searching", client.Ask("search " + std::to_string(kDiscoveryPort), "search"));
    // 64 loopback aliases send made-up sessions to the discovery port as fast as they can,
    // in turn, for twelve seconds.
    PeerProcess faker("faker");
    faker.Send("fakeannouncefrom 127.0.1.1 64 127.0.0.1 " + std::to_string(kDiscoveryPort) + " 12000");
    // The flood is in force once 16 made-up sessions are listed at once.
    const std::string flooded = client.AskUntil("sessions", "sessions", [](const std::string& line) {
        return std::count(line.begin(), line.end(), ' ') >= 16;
    });
    ASSERT_GE(std::count(flooded.begin(), flooded.end(), ' '), 16) << flooded;

    const FloodWatch seen = HostAndWatch(client, 5000, 3000);
    ASSERT_GE(seen.listedAfter, 0) << "not listed within five seconds among the fakes; last: " << seen.last;
    // While the flood goes on, the list stays within its bound.
    EXPECT_LE(seen.most, Orvane::AnnouncedSessions::kMaxSessions);
    const std::string announced = faker.Expect("announced", 20000);
    ASSERT_FALSE(announced.empty()) << faker.Log();
    // Whether the host shows on every look depends on the kernel dropping none of its
    // announcements on the flooded socket: a figure, not a check.
    std::printf("discovery flood from 64: %s; host listed %lld ms after hosting, missing on %d of %d looks, at most "
                "%zu sessions listed\n",
                announced.c_str(), seen.listedAfter, seen.missing, seen.asked, seen.most);
}
