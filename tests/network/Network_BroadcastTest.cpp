// The session announcement. Everything here broadcasts, so each test re-runs itself
// inside a network namespace of its own (a veth pair, nothing leaves it) and skips when
// namespaces cannot be made.
#include "NetworkTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>

using Network::NetAddress;
using Network::NetEvent;
using Network::Orv_Session;
using NetTest::Namespace;
using NetTest::PumpUntil;
using NetTest::Recorder;
using NetTest::Seen;

namespace {

constexpr int kPort = 3000;

std::string VethSetup(int prefix)
{
    return "ip link add vm0 type veth peer name vm1 && ip addr add 10.77.0.1/" + std::to_string(prefix) +
           " dev vm0 && ip link set vm0 up && ip link set vm1 up && ip route add default dev vm0";
}

std::vector<Seen> Announcements(Orv_Session* listener)
{
    std::vector<Seen> found;
    for (const Seen& seen : Recorder::Take(listener)) {
        if (seen.kind == NetEvent::kDataReceived && seen.socketId == Orv_Session::kAnnouncementListener) {
            found.push_back(seen);
        }
    }
    return found;
}

struct KindCase {
    int prefix;
    int kind;
    const char* target;
};

class AnnouncementTest : public ::testing::TestWithParam<KindCase> {};

} // namespace

#define RUN_IN_OWN_NAMESPACE(setup)                                                   \
    do {                                                                              \
        std::string why;                                                              \
        const Namespace where = NetTest::RunInOwnNetworkNamespace(setup, why);        \
        if (where == Namespace::Unavailable) {                                        \
            GTEST_SKIP() << why;                                                      \
        }                                                                             \
        if (where != Namespace::Inside) {                                             \
            ASSERT_EQ(Namespace::Passed, where) << "namespace re-run:\n" << why;      \
            return;                                                                   \
        }                                                                             \
    } while (false)

TEST_P(AnnouncementTest, ReachesAListenerFourTimesASecond)
{
    const KindCase c = GetParam();
    RUN_IN_OWN_NAMESPACE(VethSetup(c.prefix));
    NetTest::Watchdog watchdog(60, "announcement test");
    Recorder::Reset();
    Network::Orv_Network_Manager manager;
    manager.Init();
    Orv_Session* host = manager.CreateSession("host", "", false, &Recorder::Callback, 0, false, 0, 0, 1);
    Orv_Session* seeker = manager.CreateSession("seeker", "", false, &Recorder::Callback, 0, false, 0, 0, 1);
    ASSERT_NE(nullptr, host);
    ASSERT_NE(nullptr, seeker);
    // The local address comes from the interfaces: the veth end, not the loopback.
    ASSERT_EQ(std::string("10.77.0.1"), host->GetLocalAddressText().c_str());
    ASSERT_TRUE(seeker->OpenBroadcastListener(kPort));

    const std::string payload = "session-one";
    // Timed from before the first announcement: those sent before the seeker is first pumped
    // wait in its socket and count too.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(host->StartBroadcast(kPort, c.kind, 250, 0, payload.data(), static_cast<int>(payload.size()), 0));
    EXPECT_FALSE(host->StartBroadcast(kPort, c.kind, 250, 0, "x", 1, 0));
    NetAddress target;
    ASSERT_TRUE(host->GetPeerAddress(Orv_Session::kAnnouncementSocket, target));
    EXPECT_EQ(std::string(c.target), target.text.c_str());

    Recorder::Take(seeker);
    const auto heardSoFar = [&] {
        std::size_t count = 0;
        for (const Seen& seen : Recorder::All()) {
            count += seen.session == seeker && seen.kind == NetEvent::kDataReceived &&
                             seen.socketId == Orv_Session::kAnnouncementListener
                         ? 1
                         : 0;
        }
        return count;
    };
    // Eight announcements come, and 250 ms apart they cannot come sooner than 7 × 250 ms
    // (less a little for the timer's edges). A busy machine may make them later, never sooner.
    ASSERT_TRUE(PumpUntil({host, seeker}, [&] { return heardSoFar() >= 8; }, 20000));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::vector<Seen> heard = Announcements(seeker);
    EXPECT_GE(heard.size(), 8u);
    EXPECT_GE(took.count(), 1650);
    for (const Seen& seen : heard) {
        EXPECT_EQ(0, seen.messageId);
        EXPECT_EQ(std::string("10.77.0.1"), seen.peer.text.c_str());
        EXPECT_EQ(payload, std::string(seen.payload.begin(), seen.payload.end()));
    }

    // A longer payload grows the frame; a shorter one shrinks the next datagrams.
    for (const std::string& next : {std::string("a much longer session name"), std::string("s")}) {
        ASSERT_TRUE(host->SetBroadcastData(next.data(), static_cast<int>(next.size())));
        Recorder::Take(seeker);
        ASSERT_TRUE(PumpUntil({host, seeker},
                              [&] {
                                  for (const Seen& seen : Recorder::All()) {
                                      if (seen.session == seeker && seen.kind == NetEvent::kDataReceived &&
                                          std::string(seen.payload.begin(), seen.payload.end()) == next) {
                                          return true;
                                      }
                                  }
                                  return false;
                              },
                              3000))
            << next;
    }
    // Closing stops the announcement thread before its socket goes.
    ASSERT_TRUE(manager.RemoveSession(host));
    Recorder::Take(seeker);
    PumpUntil({seeker}, [] { return false; }, 600);
    EXPECT_TRUE(Announcements(seeker).empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, AnnouncementTest,
                         ::testing::Values(KindCase{24, 1, "10.77.0.255"}, KindCase{16, 2, "10.77.255.255"},
                                           KindCase{8, 3, "10.255.255.255"}, KindCase{24, 0, "255.255.255.255"}),
                         [](const ::testing::TestParamInfo<KindCase>& info) {
                             return "Kind" + std::to_string(info.param.kind);
                         });
