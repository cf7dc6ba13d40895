// The game's side of sessions: hosting with no session before and again after ending one,
// the online-session list of this game's identifier, and a client following the host's
// level by name.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "FrameTestSupport.h"
#include "TestSupport_FakeInputHardware.h"
#include "framework/net/Orvane_NetWire.h"
#include "framework/net/Orvane_OrvNet.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "network/Network_Session.h"
#include "support/PeerProcess.h"

using namespace FrameTest;

namespace {

// Records, in order, which session callbacks the game receives, so tests can compare the exact
// sequence.
class NetGame : public Orvane::Game {
public:
    using Game::Game;
    void OnSessionHosted() override { calls.push_back("hosted"); }
    void OnSessionClosed() override { calls.push_back("closed"); }
    void OnPlayerAdded(Orvane::OrvPlayer* player) override
    {
        calls.push_back("added " + std::to_string(player->GetId()));
    }
    std::vector<std::string> calls;
};

// Makes sessions see loopback as their local address for the holder's lifetime and clears the
// override on destruction, so later tests do not inherit it.
struct GameLoopback {
    GameLoopback() { Network::Orv_Session::SetLocalAddressOverride("127.0.0.1"); }
    ~GameLoopback() { Network::Orv_Session::SetLocalAddressOverride(nullptr); }
};

// Used as the factory's level builder, so level i is named "L" followed by i and a level name read
// off the wire maps back to its index.
Orvane::Level* NamedLevel(uint32_t index)
{
    auto* level = new ("NetSessionGameTest", __LINE__) Orvane::Level();
    level->SetName(("L" + std::to_string(index)).c_str());
    return level;
}

} // namespace

TEST(NetSessionGame, HostingNeedsNoEarlierSessionAndWorksAgainAfterShutdown)
{
    GameLoopback loopback;
    Core::RefPtr<TestFactory> factory(new ("NetSessionGameTest", __LINE__) TestFactory());
    GameHolder<NetGame> game(factory.Get());
    game->Frame();
    // With no session yet, ending one reports false.
    EXPECT_FALSE(game->NetworkShutdown()) << "nothing to end yet";
    // The second round checks that hosting works again once the first session has been shut down.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        game->calls.clear();
        ASSERT_TRUE(game->HostNetworkGame("Meadow", "Ann", "honey", 4));
        EXPECT_TRUE(game->IsNetworkGame());
        EXPECT_TRUE(game->IsServer());
        const Orvane::OrvPlayer* local = game->GetNetworkEngine()->GetLocalPlayer();
        ASSERT_NE(local, nullptr);
        // The host's own player is added only after the hosted callback, and is the session's
        // local player.
        EXPECT_EQ(game->calls, std::vector<std::string>({"hosted", "added " + std::to_string(local->GetId())}));
        game->Frame(); // the session's per-frame work runs inside the frame
        EXPECT_TRUE(game->IsNetworkGame());
        // Ending an open session answers true and leaves the game neither networked nor serving.
        EXPECT_TRUE(game->NetworkShutdown());
        EXPECT_FALSE(game->IsNetworkGame());
        EXPECT_FALSE(game->IsServer());
    }
}

TEST(NetSessionGame, OnlineSessionsAreThoseOfThisGamesIdentifier)
{
    Core::RefPtr<TestFactory> factory(new ("NetSessionGameTest", __LINE__) TestFactory());
    GameHolder<> game(factory.Get());
    game->Frame();
    Orvane::OrvNet* net = game->GetNetworkEngine();
    net->SetNetworkId("velmora");
    Orvane::OrvBroadcast ours("Meadow", "velmora", Network::NetAddress("127.0.0.1", 4001), 4, 1, false);
    Orvane::OrvBroadcast theirs("velmora", "other game", Network::NetAddress("127.0.0.1", 4002), 4, 1, false);
    net->MergeAnnouncedSession(theirs);
    net->MergeAnnouncedSession(ours);
    game->Frame();
    // Of the two merged announcements, only one is counted, and the copy read back is the one at
    // port 4001.
    ASSERT_EQ(game->GetOnlineSessionsCount(), 1u);
    Orvane::OrvBroadcast copy;
    ASSERT_TRUE(game->GetOnlineSession(0, copy));
    EXPECT_EQ(copy.GetName(), Core::String("Meadow"));
    EXPECT_EQ(copy.GetAddress().GetPort(), 4001);
    // Indices run from 0 to count - 1; the index equal to the count fails.
    EXPECT_FALSE(game->GetOnlineSession(1, copy)) << "index equal to the count";
}

TEST(NetSessionGame, ClientFollowsTheHostsLevelByName)
{
    Core::RefPtr<TestFactory> factory(new ("NetSessionGameTest", __LINE__) TestFactory());
    // Each level the game builds gets the name "L<index>", which lets the host's level name choose
    // an index.
    factory->build = &NamedLevel;
    GameHolder<> game(factory.Get());
    game->Frame();
    // The game starts on level 0, named "L0".
    ASSERT_EQ(game->GetCurrentLevelIndex(), 0u);
    Orvane::OrvNet* net = game->GetNetworkEngine();
    const Network::NetAddress host("127.0.0.1", 5000);
    ASSERT_TRUE(
        net->StartDetached(false, &Orvane::Game::OnNetworkEvent, "Bob", Network::NetAddress("127.0.0.2", 6000), 2));
    // Encodes a level name as the wire message, hands it to the client's handler as if it came
    // from the given address, and runs a frame so the game acts on it.
    const auto hear = [&](const char* name, const Network::NetAddress& from) {
        std::vector<uint8_t> bytes;
        Orvane::NetWire::EncodeLevelName(name, bytes);
        net->HandleClientMessage(5, from, 12, bytes.data(), static_cast<uint32_t>(bytes.size()));
        game->Frame();
    };
    hear("L0", host); // the same level: nothing changes
    EXPECT_EQ(game->GetCurrentLevelIndex(), 0u);
    // Before the host player is known, a datagram from its address is nobody's.
    hear("L2", host);
    EXPECT_EQ(game->GetCurrentLevelIndex(), 0u);
    Core::RefPtr<Orvane::OrvPlayer> ann(new ("NetSessionGameTest", __LINE__)
                                            Orvane::OrvPlayer("Ann", false, true, host));
    ann->SetId(1);
    // Ann, added under the host's address, now makes datagrams from that address count as the
    // host's.
    net->AddSessionPlayer(ann.Get());
    // Same port, different IP: it is not the host, so the level stays.
    hear("L2", Network::NetAddress("127.0.0.9", 5000)); // not from the host
    EXPECT_EQ(game->GetCurrentLevelIndex(), 0u);
    hear("L2", host);
    // The host's "L2" moves the client to level index 2.
    EXPECT_EQ(game->GetCurrentLevelIndex(), 2u);
    EXPECT_EQ(game->GetCurrentLevel()->GetName(), Core::String("L2"));
    hear("L2", host); // now the names agree
    hear("no such level", host);
    // An unknown name leaves the client on its current level.
    EXPECT_EQ(game->GetCurrentLevelIndex(), 2u);
    // The session is closed so it does not outlive the test.
    net->CloseSession();
}

TEST(NetSessionGame, AClientGamesKeysAndMouseReachTheHost)
{
    GameLoopback loopback;
    TestSupport::FakeInputHardware hardware;
    // The cursor sits 40 pixels right of and 30 below the client area's origin, so the game's
    // mouse should read x = 40.
    hardware.cursorX = hardware.clientX + 40;
    hardware.cursorY = hardware.clientY + 30;

    NetPeer::PeerProcess host("host");
    // Ports are derived from the process id, within 30000 to 49999, so parallel runs do not
    // collide.
    const std::string hosted = host.Ask("host Meadow Ann - 4 " + std::to_string(30000 + getpid() % 20000), "host");
    ASSERT_EQ(hosted.compare(0, 7, "hosted "), 0) << host.Log();
    const std::string address = hosted.substr(7);
    // The host answers its address as "<ip> <port>", split here at the space.
    const Network::NetAddress hostAddress(address.substr(0, address.find(' ')).c_str(),
                                          std::stoi(address.substr(address.find(' ') + 1)));

    Core::RefPtr<TestFactory> factory(new ("NetSessionGameTest", __LINE__) TestFactory());
    GameHolder<> game(factory.Get());
    game->Frame();
    Orvane::OrvNet* net = game->GetNetworkEngine();
    // The client's own port uses pid + 1, so it differs from the host's discovery port above.
    ASSERT_TRUE(net->Start(false, &Orvane::Game::OnNetworkEvent, "", "", 5, 3, 60,
                           static_cast<uint16_t>(30000 + (getpid() + 1) % 20000), 0));
    ASSERT_TRUE(net->JoinSession("Bob", hostAddress, ""));
    ASSERT_TRUE(game->IsNetworkGame());
    EXPECT_FALSE(game->IsServer());
    // Each frame is one send tick (60 a second at the fixed step): the game's keyboard and
    // mouse state go to the host.
    for (int frame = 0; frame < 90; ++frame) {
        // 'A' goes down once the level runs (a key held through a level change is ignored
        // until released).
        hardware.keys[65] = frame >= 10;
        game->Frame();
        usleep(2000);
    }
    EXPECT_TRUE(game->GetKeyboard()->AnyKey());
    const int x = game->GetMouse()->GetPositionX();
    EXPECT_EQ(x, 40);
    // The host must report a held key and the same x the client's game saw, which shows the
    // client's input reached it.
    EXPECT_EQ(host.Ask("input", "input"), "input 2:key:" + std::to_string(x)) << host.Log();
    // Ending the client's session answers true, as on the host.
    EXPECT_TRUE(game->NetworkShutdown());
}
