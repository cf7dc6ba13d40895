// A host and its clients as separate processes on loopback (framework_net_peer): joining
// with a name and password, the player lists, text both ways, a group, the host closing,
// and the join answers for a wrong password and a full session.
#include <gtest/gtest.h>

#include <unistd.h>

#include <sstream>
#include <string>

#include "support/PeerProcess.h"

using NetPeer::PeerProcess;

namespace {

// Each test process announces on a port of its own, so parallel tests do not hear each other.
int PeerDiscoveryPort()
{
    return 30000 + static_cast<int>(getpid() % 20000);
}

// "hosted 127.0.0.1 40123" -> "127.0.0.1 40123"
std::string HostAddressOf(const std::string& hostedLine)
{
    return hostedLine.substr(std::string("hosted ").size());
}

struct Session {
    PeerProcess host {"host"};
    std::string address;

    explicit Session(const std::string& password, int maxPlayers = 4)
    {
        const std::string hosted = host.Ask("host Meadow Ann " + password + " " + std::to_string(maxPlayers) + " " +
                                                std::to_string(PeerDiscoveryPort()),
                                            "host");
        EXPECT_EQ(hosted.compare(0, 7, "hosted "), 0) << host.Log();
        if (hosted.compare(0, 7, "hosted ") == 0)
            address = HostAddressOf(hosted);
    }

    // A client process that searched and asked to join; the answer line is returned.
    std::string Join(PeerProcess& client, const std::string& name, const std::string& password)
    {
        // Each searching peer listens on a port of its own.
        static int next = 1;
        EXPECT_EQ(client.Ask("search " + std::to_string(PeerDiscoveryPort() + next++), "search"), "searching")
            << client.Log();
        return client.Ask("join " + name + " " + password + " " + address, "join");
    }
};

} // namespace

TEST(NetSessionTwoProcess, ClientJoinsTalksMakesAGroupAndSeesTheHostClose)
{
    Session session("honey");
    ASSERT_FALSE(session.address.empty());
    PeerProcess client("client");

    // Joined with a name and password: the second player of the run.
    EXPECT_EQ(session.Join(client, "Bob", "honey"), "join ok 2") << client.Log() << session.host.Log();
    // The join answer event carries the host's answer: the new identifier.
    EXPECT_TRUE(client.Sees("event answer 2", NetPeer::kPatientMs)) << client.Log();
    EXPECT_TRUE(client.Sees("event joined", NetPeer::kPatientMs)) << client.Log();
    EXPECT_TRUE(session.host.Sees("event request Bob", NetPeer::kPatientMs)) << session.host.Log();
    EXPECT_TRUE(session.host.Sees("event added 2 Bob", NetPeer::kPatientMs)) << session.host.Log();
    EXPECT_EQ(client.Ask("state", "state"), "state network=1 server=0 local=2");

    // Both sides list the same players (each marks its own as local).
    EXPECT_EQ(session.host.Ask("players", "players"), "players 1:Ann:host:local 2:Bob") << session.host.Log();
    EXPECT_TRUE(client.Sees("event added 1 Ann", NetPeer::kPatientMs)) << client.Log();
    EXPECT_EQ(client.Ask("players", "players"), "players 1:Ann:host 2:Bob:local") << client.Log();

    // Text both ways, with the sender each side knows.
    EXPECT_EQ(client.Ask("text hello from the hive", "sent"), "sent 1");
    EXPECT_TRUE(session.host.Sees("event text 2 hello from the hive", NetPeer::kPatientMs)) << session.host.Log();
    EXPECT_EQ(session.host.Ask("text welcome Bob", "sent"), "sent 1");
    EXPECT_TRUE(client.Sees("event text 1 welcome Bob", NetPeer::kPatientMs)) << client.Log();

    // A group made by the client reaches the host with its owner and members; a text to it
    // reaches the host, which is a member.
    const std::string made = client.Ask("group scouts 1 2", "group");
    ASSERT_EQ(made.compare(0, 8, "group 1 "), 0) << client.Log();
    const std::string groupId = made.substr(8);
    const std::string groups = session.host.AskUntil("groups", "groups", [&](const std::string& answer) {
        return answer.find(" " + groupId + ":scouts:2:1,2") != std::string::npos;
    });
    EXPECT_NE(groups.find(" " + groupId + ":scouts:2:1,2"), std::string::npos) << groups;
    EXPECT_EQ(client.Ask("grouptext " + groupId + " scouts out", "sent"), "sent 1");
    EXPECT_TRUE(session.host.Sees("event text 2 scouts out", NetPeer::kPatientMs)) << session.host.Log();

    // Closing the host ends the client's session with its event; the client is searching again.
    EXPECT_EQ(session.host.Ask("close", "closed"), "closed 1");
    EXPECT_TRUE(client.Sees("event closed", NetPeer::kPatientMs)) << client.Log();
    EXPECT_EQ(client.Ask("state", "state"), "state network=0 server=0 local=0");
    EXPECT_EQ(client.Ask("players", "players"), "players");
}

TEST(NetSessionTwoProcess, PlayersJoiningAndLeavingReachEveryone)
{
    Session session("-");
    ASSERT_FALSE(session.address.empty());
    PeerProcess bob("bob");
    // A session without a password takes any password.
    EXPECT_EQ(session.Join(bob, "Bob", "anything"), "join ok 2") << bob.Log() << session.host.Log();
    {
        PeerProcess cid("cid");
        EXPECT_EQ(session.Join(cid, "Cid", "-"), "join ok 3") << cid.Log();
        EXPECT_TRUE(session.host.Sees("event added 3 Cid", NetPeer::kPatientMs)) << session.host.Log();
        // The newcomer reaches the players already there, and they reach him.
        EXPECT_TRUE(bob.Sees("event added 3 Cid", NetPeer::kPatientMs)) << bob.Log();
        EXPECT_TRUE(cid.Sees("event added 2 Bob", NetPeer::kPatientMs)) << cid.Log();
        EXPECT_EQ(cid.Ask("players", "players"), "players 1:Ann:host 2:Bob 3:Cid:local") << cid.Log();
        EXPECT_EQ(cid.Ask("text hi Bob", "sent"), "sent 1");
        EXPECT_TRUE(bob.Sees("event text 3 hi Bob", NetPeer::kPatientMs)) << bob.Log() << session.host.Log();
    } // Cid's process ends: its connection closes
    EXPECT_TRUE(session.host.Sees("event removed 3 Cid", NetPeer::kPatientMs)) << session.host.Log();
    EXPECT_TRUE(bob.Sees("event removed 3 Cid", NetPeer::kPatientMs)) << bob.Log();
    EXPECT_EQ(session.host.Ask("players", "players"), "players 1:Ann:host:local 2:Bob");
    EXPECT_EQ(bob.Ask("players", "players"), "players 1:Ann:host 2:Bob:local");
    EXPECT_EQ(bob.Ask("state", "state"), "state network=1 server=0 local=2") << "Bob's session goes on";
}

TEST(NetSessionTwoProcess, RefusedJoinsCarryTheirCodeAndLeaveTheClientSearching)
{
    struct Case {
        const char* what;
        int maxPlayers;
        bool fillFirst; // another client takes the last place first
        const char* password;
        const char* answer;
    };
    const Case cases[] = {
        {"wrong password", 4, false, "wasp", "event answer -2"},
        {"empty password to a protected session", 4, false, "-", "event answer -2"},
        {"session full (the host counts)", 2, true, "honey", "event answer -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session session("honey", c.maxPlayers);
        ASSERT_FALSE(session.address.empty());
        PeerProcess other("other");
        if (c.fillFirst) {
            ASSERT_EQ(session.Join(other, "Dee", "honey"), "join ok 2") << other.Log();
        }
        PeerProcess client("client");
        EXPECT_EQ(session.Join(client, "Bob", c.password), "join failed") << client.Log();
        EXPECT_TRUE(client.Sees(c.answer, NetPeer::kPatientMs)) << client.Log();
        EXPECT_FALSE(client.Sees("event joined", 200)) << client.Log();
        EXPECT_EQ(client.Ask("state", "state"), "state network=0 server=0 local=0");
        EXPECT_EQ(client.Ask("players", "players"), "players");
        if (!c.fillFirst) {
            // Still searching: the right password joins afterwards.
            EXPECT_EQ(client.Ask("join Bob honey " + session.address, "join"), "join ok 2") << client.Log();
        }
        EXPECT_EQ(session.host.Ask("players", "players"),
                  c.fillFirst ? "players 1:Ann:host:local 2:Dee" : "players 1:Ann:host:local 2:Bob")
            << session.host.Log();
    }
}

TEST(NetSessionTwoProcess, ClientFindsTheSessionByItsAnnouncementJoinsItAndIsPinged)
{
    const std::string port = std::to_string(PeerDiscoveryPort() + 500);
    PeerProcess host("host");
    EXPECT_EQ(host.Ask("netid velmora", "netid"), "netid velmora");
    const std::string hosted = host.Ask("host Meadow Ann honey 4 " + port, "host");
    ASSERT_EQ(hosted.compare(0, 7, "hosted "), 0) << host.Log();
    const std::string address = HostAddressOf(hosted);
    const std::string ip = address.substr(0, address.find(' '));
    const std::string tcpPort = address.substr(address.find(' ') + 1);

    // Poll the searching peer's list until it shows what we want (the host announces every 0.25 s).
    const auto listed = [](PeerProcess& peer, const std::string& wanted) {
        return peer.AskUntil("sessions", "sessions",
                             [&](const std::string& line) { return line.find(wanted) != std::string::npos; });
    };
    PeerProcess client("client");
    ASSERT_EQ(client.Ask("search " + port, "search"), "searching") << client.Log();
    const std::string heard = "Meadow:velmora:" + ip + ":" + tcpPort + ":1/4:pw";
    EXPECT_EQ(listed(client, heard), "sessions " + heard) << client.Log() << host.Log();
    EXPECT_EQ(client.Ask("join Bob honey " + ip + " " + tcpPort, "join"), "join ok 2") << client.Log();

    // Once joined the client no longer listens; a newcomer hears the new player count.
    PeerProcess newcomer("newcomer");
    ASSERT_EQ(newcomer.Ask("search " + port, "search"), "searching") << newcomer.Log();
    const std::string heardTwo = "Meadow:velmora:" + ip + ":" + tcpPort + ":2/4:pw";
    EXPECT_EQ(listed(newcomer, heardTwo), "sessions " + heardTwo) << newcomer.Log();

    // The host measures the client's round trip from the pings it answers.
    const std::string pings =
        host.AskUntil("pings", "pings", [](const std::string& answer) { return answer == "pings 2:measured"; });
    EXPECT_EQ(pings, "pings 2:measured") << host.Log();

    // When the host stops announcing, the session leaves the list.
    EXPECT_EQ(host.Ask("close", "closed"), "closed 1");
    const std::string after =
        newcomer.AskUntil("sessions", "sessions", [](const std::string& answer) { return answer == "sessions"; });
    EXPECT_EQ(after, "sessions") << newcomer.Log();
}

TEST(NetSessionTwoProcess, ClosingFromInsideTheSessionEndedEventIsSafe)
{
    Session session("-");
    ASSERT_FALSE(session.address.empty());
    PeerProcess client("client");
    ASSERT_EQ(session.Join(client, "Bob", "-"), "join ok 2") << client.Log();
    EXPECT_EQ(client.Ask("closeonend", "closeonend"), "closeonend");
    EXPECT_EQ(session.host.Ask("close", "closed"), "closed 1");
    // The client's event handler ends its own session while the transport delivers events.
    EXPECT_TRUE(client.Sees("event closed", NetPeer::kPatientMs)) << client.Log();
    EXPECT_EQ(client.Expect("closed in event"), "closed in event 1") << client.Log();
    EXPECT_EQ(client.Ask("state", "state"), "state network=0 server=0 local=0") << client.Log();
    // The layer can start again.
    EXPECT_EQ(client.Ask("search " + std::to_string(PeerDiscoveryPort() + 900), "search"), "searching") << client.Log();
}
