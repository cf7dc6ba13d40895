// The network session's script classes: their tables, the players, groups and texts of a
// session through a script, the game's host, join and shutdown entries on loopback, an
// object's script adding its own values to the network records, and scripts that keep
// players, groups or layers past their end.
#include "FrameTestSupport.h"
#include "KindsTestSupport.h"
#include "ScriptTablesSupport.h"
#include "support/PeerProcess.h"

#include "framework/net/Orvane_NetObjectID.h"
#include "framework/net/Orvane_NetworkFile.h"
#include "framework/net/Orvane_OrvBroadcast.h"
#include "framework/net/Orvane_OrvGroup.h"
#include "framework/net/Orvane_OrvNet.h"
#include "framework/net/Orvane_OrvPlayer.h"
#include "framework/Orvane_Sprite.h"
#include "framework/Orvane_SpriteAnimation.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "network/Network_Session.h"
#include "script/Lua_Script.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

using ScriptTablesTest::Names;
using ScriptTablesTest::State;

namespace {

// Declared ahead of World in the loopback tests, so the address override is already set while the
// game hosts or joins, and it is cleared with nullptr only after World is torn down.
struct Loopback {
    Loopback() { Network::Orv_Session::SetLocalAddressOverride("127.0.0.1"); }
    ~Loopback() { Network::Orv_Session::SetLocalAddressOverride(nullptr); }
};

// A game that keeps the texts it hears ("sender: text").
class TextGame : public Orvane::Game {
public:
    using Game::Game;
    // Keeps every text it hears as "name: text", using "?" when the sender is null; the host test
    // compares this list to find which sends come back to the sending game.
    void OnTextMessage(Orvane::OrvPlayer* sender, const Core::String& text) override
    {
        texts.push_back(std::string(sender != nullptr ? sender->GetName().c_str() : "?") + ": " + text.c_str());
    }
    std::vector<std::string> texts;
};

// A running game and a script state with every table; "game" is the game.
struct World {
    // Tables are registered before the game is bound as the global "game", and one frame runs
    // before any test body starts.
    World()
    {
        Orvane::RegisterScriptTables(state.get());
        state.Set("game", game.game.Get());
        game->Frame();
    }
    // Clears each global the tests leave behind and collects while the game still exists: the
    // destructor body runs before any member is destroyed. Tests that set other globals, such as
    // "o", "other", "plain" or "owned", clear those themselves.
    ~World()
    {
        state.Run("game, net, p, g, s = nil, nil, nil, nil, nil");
        state.Collect();
    }
    // The game's own network engine; tests fetch it again after host, join or shutdown instead of
    // caching one pointer for the whole test.
    Orvane::OrvNet* Net() { return game->GetNetworkEngine(); }

    // Declared before game because members are built in order and the game holder is constructed
    // from factory.Get().
    Core::RefPtr<FrameTest::TestFactory> factory {new ("ScriptNetTest", __LINE__) FrameTest::TestFactory()};
    FrameTest::GameHolder<TextGame> game {factory.Get()};
    State state;
};

// Walks the table until the first entry whose name is null, and also expects that closing entry's
// function to be null, so a table that ends early or carries a stray function fails here.
template <class T> std::vector<std::string> TableNames(const ScriptFunction<T>* table)
{
    std::vector<std::string> names;
    for (; table->name != nullptr; ++table)
        names.push_back(table->name);
    EXPECT_EQ(table->function, nullptr) << "the closing entry has no function";
    return names;
}

// Spreads ports over 30000 to 49999 by process id so parallel runs differ; within one process,
// offsets 1, 2 and 3 give three distinct ports. With pid 1000 and offset 1, 7001 % 20000 gives
// 7001, which yields port 37001.
uint16_t PortFor(int offset)
{
    return static_cast<uint16_t>(30000 + (getpid() * 7 + offset) % 20000);
}

} // namespace

// Compares each table's names with the list in the order the table holds them.
TEST(ScriptNet, TablesBindTheirListedNamesAndEndWithTheNullEntry)
{
    EXPECT_EQ(TableNames(Orvane::OrvPlayerScriptTable()), Names("GetName IsLocal IsHost GetID GetPingTime"));
    EXPECT_EQ(TableNames(Orvane::OrvGroupScriptTable()),
              Names("GetName GetID GetOwner AddPlayer RemovePlayer QueryPlayer GetSize"));
    EXPECT_EQ(TableNames(Orvane::OrvNetScriptTable()),
              Names("AddBaseNetObject RemoveNetObjectsControlledBy CreateGroup DestroyGroup SendTextMessage "
                    "SendTextMessageToPlayer SendDataMessage SendDataMessageToPlayer QueryPlayer QueryGroup "
                    "GetSessionPlayers GetSessionPlayersNumber GetLocalPlayer GetBroadcastTimeOut"));
    EXPECT_EQ(TableNames(Orvane::OrvBroadcastScriptTable()),
              Names("GetNetworkID GetHostName GetSessionMaxPlayers GetSessionPlayersNumber IsPasswordProtected"));
}

// A host session without sockets: the host Ann (1) and a remote Bob (2).
TEST(ScriptNet, PlayersAndGroupsOfASessionThroughTheLayersMethods)
{
    World w;
    Orvane::OrvNet* net = w.Net();
    State& state = w.state;
    // Before any session the engine is already a userdata, but it has no players table, no local
    // player and a count of 0.
    EXPECT_EQ(state.Run("net = game:GetNetworkEngine(); return type(net), net:GetSessionPlayers(), "
                        "net:GetLocalPlayer(), net:GetSessionPlayersNumber()"),
              "userdata,nil,nil,0")
        << "no session yet";
    ASSERT_TRUE(
        net->StartDetached(true, &Orvane::Game::OnNetworkEvent, "Ann", Network::NetAddress("127.0.0.1", 5000), 1));
    // Bob is created as a remote player who is not host; the identifier and ping time set next are
    // what the script reads back.
    Core::RefPtr<Orvane::OrvPlayer> bob(
        new ("ScriptNetTest", __LINE__) Orvane::OrvPlayer("Bob", false, false, Network::NetAddress("127.0.0.2", 6000)));
    bob->SetId(2);
    bob->SetPingTime(12.5);
    // Adding Bob raises the count to 2; Ann is the local host player from StartDetached.
    ASSERT_TRUE(net->AddSessionPlayer(bob.Get()));

    EXPECT_EQ(state.Run("local me = net:GetLocalPlayer(); return me:GetName(), me:IsLocal(), me:IsHost(), me:GetID(), "
                        "net:GetSessionPlayersNumber(), net:GetBroadcastTimeOut()"),
              "Ann,true,true,1,2,0.5");
    // The players table is 1-based and holds Ann and then Bob.
    EXPECT_EQ(state.Run("local t = net:GetSessionPlayers(); return #t, t[1]:GetName(), t[2]:GetName(), "
                        "t[2]:IsLocal(), t[2]:IsHost(), t[2]:GetPingTime()"),
              "2,Ann,Bob,false,false,12.5");
    // A number, or a numeric string, is an identifier (truncated); other text a name.
    const struct {
        // The argument text spliced into QueryPlayer(...).
        const char* query;
        // The expected player name, or "nil" when no player matches.
        const char* found;
    } queries[] = {
        {"2", "Bob"}, {"2.9", "Bob"}, {"'2'", "Bob"},   {"'Bob'", "Bob"}, {"'Ann'", "Ann"},
        {"7", "nil"}, {"-1", "nil"},  {"'bob'", "nil"}, {"1e12", "nil"},
    };
    // "p and p:GetName()" yields nil when no player matches. The 'bob' case shows that names are
    // matched case-sensitively, and 1e12 matches no identifier.
    for (const auto& q : queries) {
        EXPECT_EQ(state.Run(std::string("local p = net:QueryPlayer(") + q.query + "); return p and p:GetName()"),
                  std::string(q.found == std::string("nil") ? "nil" : q.found))
            << q.query;
    }
    // select('#') counts returned values, so 0 means nothing was pushed, which differs from
    // returning nil.
    EXPECT_EQ(state.Run("return select('#', net:QueryPlayer()), select('#', net:SendTextMessage(true)), "
                        "select('#', net:SendDataMessage(1, 2, 3)), select('#', net:SendDataMessageToPlayer(1, 2, 3))"),
              "0,0,0,0")
        << "too few arguments answer nothing; data messages are no script operation";

    // Groups: one without owner, one of Bob's.
    Core::RefPtr<Orvane::OrvGroup> bees(new ("ScriptNetTest", __LINE__) Orvane::OrvGroup("bees", nullptr));
    // Bob's group is registered under the name "scouts"; that name is how scripts later find it.
    Core::RefPtr<Orvane::OrvGroup> bobs(new ("ScriptNetTest", __LINE__) Orvane::OrvGroup("scouts", bob.Get()));
    ASSERT_TRUE(net->CreateGroup(bees.Get()));
    ASSERT_TRUE(net->CreateGroup(bobs.Get()));
    // The numeric identifier is spliced into the chunk as text, so that a lookup by number and a
    // lookup by name can be compared.
    const std::string beesId = std::to_string(bees->GetId());
    // Traced: the size starts at 0; adding Bob gives true, adding him again gives false and
    // changes nothing, and adding Ann gives true, so the size becomes 2. Player 3 is not a member,
    // so QueryPlayer(3) gives nil.
    EXPECT_EQ(state.Run("g = net:QueryGroup('bees'); local bob = net:QueryPlayer(2); return g:GetName(), "
                        "g:GetID() == net:QueryGroup(" +
                        beesId +
                        "):GetID(), g:GetOwner(), g:GetSize(), "
                        "g:AddPlayer(bob), g:AddPlayer(bob), g:AddPlayer(net:GetLocalPlayer()), g:GetSize(), "
                        "g:QueryPlayer(1):GetName(), g:QueryPlayer('Bob'):GetID(), g:QueryPlayer(3)"),
              "bees,true,nil,0,true,false,true,2,Ann,2,nil");
    // The script's additions are visible on the C++ side.
    EXPECT_EQ(bees->GetSize(), 2u);
    // Ann (1) comes first although she was added after Bob (2).
    EXPECT_EQ(bees->Members()[0]->GetId(), 1u) << "members stay sorted by identifier";
    // Removing an identifier or a name that is not a member gives false; a group or no argument
    // passed to AddPlayer returns no values.
    EXPECT_EQ(state.Run("return g:RemovePlayer(5), g:RemovePlayer('Cid'), g:RemovePlayer('Bob'), g:RemovePlayer(1), "
                        "g:GetSize(), select('#', g:AddPlayer(g)), select('#', g:AddPlayer())"),
              "false,false,true,true,0,0,0");
    // A group of an owner is found for that owner only; one without owner for everybody.
    EXPECT_EQ(state.Run("local bob = net:QueryPlayer(2); return net:QueryGroup('scouts'), "
                        "net:QueryGroup('scouts', bob):GetOwner():GetName(), net:QueryGroup('bees', bob):GetName(), "
                        "select('#', net:QueryGroup('bees', g))"),
              "nil,Bob,bees,0");
    // After DestroyGroup the name no longer resolves; CreateGroup with a number returns nothing.
    EXPECT_EQ(state.Run("return net:DestroyGroup(g), net:QueryGroup('bees'), select('#', net:CreateGroup(42))"),
              "true,nil,0");
    // Ends the session before World's destructor clears the globals and collects.
    net->CloseSession();
}

// Players and groups that leave while a script holds them: the script's userdata answer
// nothing, and nothing reads freed memory (the suite also runs under ASan).
TEST(ScriptNet, AScriptHoldingAPlayerGroupOrLayerPastItsEndGetsNothing)
{
    World w;
    State& state = w.state;
    Orvane::OrvNet* net = w.Net();
    ASSERT_TRUE(
        net->StartDetached(true, &Orvane::Game::OnNetworkEvent, "Ann", Network::NetAddress("127.0.0.1", 5000), 1));
    {
        // Scoped so that, once the net lets go, these two RefPtrs are the last C++ references at
        // the closing brace.
        Core::RefPtr<Orvane::OrvPlayer> bob(new ("ScriptNetTest", __LINE__) Orvane::OrvPlayer(
            "Bob", false, false, Network::NetAddress("127.0.0.2", 6000)));
        bob->SetId(2);
        ASSERT_TRUE(net->AddSessionPlayer(bob.Get()));
        Core::RefPtr<Orvane::OrvGroup> bees(new ("ScriptNetTest", __LINE__) Orvane::OrvGroup("bees", bob.Get()));
        bees->AddPlayer(bob.Get());
        ASSERT_TRUE(net->CreateGroup(bees.Get()));
        // The globals p and g keep script userdata for Bob and the group after both leave the
        // session.
        EXPECT_EQ(state.Run("net = game:GetNetworkEngine(); p = net:QueryPlayer('Bob'); "
                            "g = net:QueryGroup('bees', p); return p:GetName(), g:GetSize()"),
                  "Bob,1");
        // Destroying the group and removing Bob first drops the net's own references, so the end
        // of the block frees both objects.
        ASSERT_TRUE(net->DestroyGroup(bees.Get()));
        ASSERT_TRUE(net->RemoveSessionPlayer(bob.Get()));
    } // the last references go: both are freed
    // Methods on the freed player and group return nothing, and the count falls back to 1, which
    // is Ann alone.
    EXPECT_EQ(state.Run("return select('#', p:GetName()), select('#', p:GetID()), select('#', g:GetSize()), "
                        "select('#', g:GetOwner()), net:QueryPlayer('Bob'), net:GetSessionPlayersNumber()"),
              "0,0,0,0,nil,1");
    // SendTextMessageToPlayer still returns one value, false, when its target is gone;
    // SendTextMessage given a dead group also gives false.
    EXPECT_EQ(state.Run("return select('#', net:SendTextMessageToPlayer(true, 'hi', p)), "
                        "net:SendTextMessageToPlayer(true, 'hi', p), net:SendTextMessage(true, 'hi', g, false)"),
              "1,false,false")
        << "a player or group that is gone is no target";
    // JoinNetworkGame returns nothing when it is handed a player or a network-layer userdata in
    // place of a session record.
    EXPECT_EQ(state.Run("return select('#', game:JoinNetworkGame('Bob', p, '')), "
                        "select('#', game:JoinNetworkGame('Bob', net, ''))"),
              "0,0")
        << "only an announced session's userdata is a session";
    net->CloseSession();

    // A layer that is neither the game's nor running a session is out of the script's reach,
    // and one that has been freed is never read.
    auto other = std::make_unique<Orvane::OrvNet>();
    w.game->GetNetworkEngine(); // the game's stays
    // Started as non-host with no event callback, for a local player Cid with identifier 3.
    ASSERT_TRUE(other->StartDetached(false, nullptr, "Cid", Network::NetAddress("127.0.0.3", 7000), 3));
    // PushToScript leaves one value on the stack, and lua_setglobal pops it into "other".
    ASSERT_EQ(other->PushToScript(state.get()), 1);
    lua_setglobal(state.get(), "other");
    EXPECT_EQ(state.Run("return other:GetLocalPlayer():GetName()"), "Cid");
    // After CloseSession the userdata still exists, but GetLocalPlayer returns nothing.
    other->CloseSession();
    EXPECT_EQ(state.Run("return select('#', other:GetLocalPlayer())"), "0");
    // Frees the layer while the script still holds "other"; the calls that follow must not read
    // it.
    other.reset();
    // A dot call passing the game as self answers nothing rather than treating the game as a
    // layer.
    EXPECT_EQ(state.Run("return select('#', other:GetSessionPlayersNumber()), "
                        "select('#', other.GetLocalPlayer(game))"),
              "0,0")
        << "a game userdata in the layer's place is not a layer";
    // With no self at all, Run returns error text starting "error:".
    EXPECT_EQ(state.Run("return other.GetLocalPlayer()").compare(0, 6, "error:"), 0) << "a call without the object";
    // Clears the global, because World's destructor does not clear "other".
    state.Run("other = nil");
}

// The game hosts on loopback through its script entries; a peer process joins as Bob; texts
// go from the script to the peer; the script's hold on Bob answers nothing once Bob left.
TEST(ScriptNet, AScriptHostsTalksToAPeerAndShutsTheSessionDown)
{
    Loopback loopback;
    World w;
    State& state = w.state;
    // 4.7 is accepted as the player count and truncated to 4; a second HostNetworkGame while
    // already hosting returns nothing.
    EXPECT_EQ(state.Run("return game:HostNetworkGame('Meadow', 'Ann', 'honey', 4.7), game:IsNetworkGame(), "
                        "game:IsServer(), select('#', game:HostNetworkGame('Meadow', 'Ann', 'honey'))"),
              "true,true,true,0");
    // The host's address and port are passed to the peer in its join command.
    const Network::NetAddress host = w.Net()->GetHostAddress();
    EXPECT_EQ(w.Net()->GetMaxPlayers(), 4) << "the count is truncated";

    // A separate process that plays Bob, driven by text commands and answering with text lines.
    NetPeer::PeerProcess bob("bob");
    ASSERT_EQ(bob.Ask("search " + std::to_string(PortFor(1)), "search"), "searching") << bob.Log();
    bob.Send("join Bob honey " + std::string(host.GetText().c_str()) + " " + std::to_string(host.GetPort()));
    std::string joined;
    // The host runs frames while it waits, up to 300 rounds, each waiting up to 10 for the peer's
    // "join" line; without frames the host would not progress the join.
    for (int i = 0; i < 300 && joined.empty(); ++i) {
        w.game->Frame();
        joined = bob.Expect("join", 10);
    }
    // The host assigns Bob the identifier 2.
    ASSERT_EQ(joined, "join ok 2") << bob.Log();
    // A few more frames run on the host before the script reads the session.
    for (int i = 0; i < 10; ++i)
        w.game->Frame();

    EXPECT_EQ(state.Run("net = game:GetNetworkEngine(); p = net:QueryPlayer('Bob'); "
                        "return net:GetSessionPlayersNumber(), p:GetID(), p:IsLocal(), p:IsHost()"),
              "2,2,false,false");
    EXPECT_EQ(state.Run("return net:SendTextMessage(true, 'hello all')"), "true");
    EXPECT_TRUE(bob.Sees("event text 1 hello all", 3000)) << bob.Log();
    // Unlike the first send, this call passes a trailing true, and its text is the one that shows
    // up in the game's own texts.
    EXPECT_EQ(state.Run("return net:SendTextMessageToPlayer(false, 'just you', p, true)"), "true");
    EXPECT_TRUE(bob.Sees("event text 1 just you", 3000)) << bob.Log();
    EXPECT_EQ(w.game->texts, std::vector<std::string>({"Ann: just you"})) << "only the echoed text comes back";
    // A group text through the group a script looked up.
    Core::RefPtr<Orvane::OrvGroup> scouts(new ("ScriptNetTest", __LINE__) Orvane::OrvGroup("scouts", nullptr));
    // The group has no owner, so the script's QueryGroup without an owner finds it.
    scouts->AddPlayer(w.Net()->FindPlayerById(2));
    ASSERT_TRUE(w.Net()->CreateGroup(scouts.Get()));
    EXPECT_EQ(state.Run("g = net:QueryGroup('scouts'); return net:SendTextMessage(true, 'to the scouts', g, true)"),
              "true");
    EXPECT_TRUE(bob.Sees("event text 1 to the scouts", 3000)) << bob.Log();
    EXPECT_EQ(w.game->texts.back(), "Ann: to the scouts");
    // DestroyGroup succeeds, but g still answers size 1 because the local RefPtr keeps the group
    // alive.
    EXPECT_EQ(state.Run("return net:DestroyGroup(g), select('#', g:GetSize())"), "true,1");
    // Dropping that last C++ reference frees the group, so g answers nothing afterwards.
    scouts = nullptr;
    EXPECT_EQ(state.Run("return select('#', g:GetSize())"), "0") << "the group is gone";

    EXPECT_EQ(bob.Ask("close", "closed"), "closed 1");
    // Run returns text, so the count is compared as a string; the loop waits up to 300 rounds of a
    // frame and 2 ms for the host to see Bob leave.
    std::string left = "2";
    for (int i = 0; i < 300 && left != "1"; ++i) {
        w.game->Frame();
        usleep(2000);
        left = state.Run("return net:GetSessionPlayersNumber()");
    }
    EXPECT_EQ(left, "1") << "Bob's leaving reaches the host";
    // After a collection, p is still a live global userdata, yet it answers nothing.
    state.Collect();
    EXPECT_EQ(state.Run("return select('#', p:GetName()), net:QueryPlayer('Bob')"), "0,nil");
    // The first shutdown ends the session; the second finds none and gives false.
    EXPECT_EQ(state.Run("return game:NetworkShutdown(), game:IsNetworkGame(), game:IsServer(), game:NetworkShutdown()"),
              "true,false,false,false");
}

// A peer process hosts; the game's script finds it among the online sessions and joins.
TEST(ScriptNet, AScriptJoinsAnOnlineSessionThroughItsAnnouncedRecord)
{
    Loopback loopback;
    NetPeer::PeerProcess ann("ann");
    // The peer replies "hosted <address> <port>".
    const std::string hosted = ann.Ask("host Meadow Ann - 4 " + std::to_string(PortFor(2)), "host");
    ASSERT_EQ(hosted.compare(0, 7, "hosted "), 0) << ann.Log();
    const std::string address = hosted.substr(7);
    const Network::NetAddress host(address.substr(0, address.find(' ')).c_str(),
                                   std::stoi(address.substr(address.find(' ') + 1)));

    World w;
    State& state = w.state;
    // Starts the game's engine as a non-host on its own port, so it can list and join the peer's
    // session.
    ASSERT_TRUE(w.Net()->Start(false, &Orvane::Game::OnNetworkEvent, "", "", 5, 3, 60, PortFor(3), 0));
    // The network id matches the one in the merged record below.
    w.Net()->SetNetworkId("velmora");
    // Puts the peer's session straight into the engine's list of online sessions.
    w.Net()->MergeAnnouncedSession(Orvane::OrvBroadcast("Meadow", "velmora", host, 4, 1, false));
    w.game->Frame();
    // The index 0.6 truncates to 0; 1 is past the single entry, and -1 or a missing argument also
    // give nothing.
    EXPECT_EQ(state.Run("s = game:GetOnlineSession(0.6); return game:GetOnlineSessionsCount(), s:GetHostName(), "
                        "s:GetNetworkID(), s:GetSessionMaxPlayers(), s:GetSessionPlayersNumber(), "
                        "s:IsPasswordProtected(), select('#', game:GetOnlineSession(1)), "
                        "select('#', game:GetOnlineSession(-1)), select('#', game:GetOnlineSession())"),
              "1,Meadow,velmora,4,1,false,0,0,0");
    // After joining, the game is a network game but not the server, and its local player has the
    // identifier 2.
    EXPECT_EQ(state.Run("return game:JoinNetworkGame('Bob', s, ''), game:IsNetworkGame(), game:IsServer(), "
                        "game:GetNetworkEngine():GetLocalPlayer():GetID()"),
              "true,true,false,2");
    EXPECT_TRUE(ann.Sees("event added 2 Bob", 3000)) << ann.Log();
    EXPECT_EQ(state.Run("return game:NetworkShutdown(), game:IsNetworkGame()"), "true,false");
    // The script's copy of the record outlives the game's list.
    w.game->Frame();
    EXPECT_EQ(state.Run("return s:GetHostName()"), "Meadow");
}

// Builds a sprite with one animation of five 0.1 frame times; the same builder makes the sender
// and the template, so the clone has the same shape.
Core::RefPtr<Orvane::Sprite> AnimatedSprite()
{
    Core::RefPtr<Orvane::SpriteAnimation> walk(new ("ScriptNetTest", __LINE__) Orvane::SpriteAnimation(
        KindsTest::Texture(256, 64), 4, 2, {0.1f, 0.1f, 0.1f, 0.1f, 0.1f}));
    return Core::RefPtr<Orvane::Sprite>(new ("ScriptNetTest", __LINE__) Orvane::Sprite({walk}));
}

// A sprite whose script adds values to its creation and sync records: the copy on the other
// side (a clone of its template, as the network layer makes it) reads them back in its own
// script, starts that script without "Constructor", and still reads the sprite's own fields
// that follow the values.
TEST(ScriptNet, AnObjectsScriptWritesValuesIntoItsRecordsAndTheCopyReadsThem)
{
    World w;
    Core::RefPtr<Orvane::Sprite> sprite = AnimatedSprite();
    sprite->SetName("bee");
    sprite->SetScript("net_values.lua");
    sprite->SetScriptEnabled(true);
    sprite->RunScript(false);
    // A failed script load would leave the stream checks below with nothing to prove.
    ASSERT_TRUE(sprite->IsScriptLoaded());
    Core::RefPtr<Orvane::Sprite> templ = AnimatedSprite();

    Orvane::NetworkFile created;
    // The stream is set only around the save; outside such an operation the script's data methods
    // neither write nor read.
    sprite->SetCurrentNetworkStream(&created);
    sprite->NetworkSave(created);
    sprite->SetCurrentNetworkStream(nullptr);
    // The receiving side is a clone of a script-less template, and it gets its script from the
    // creation record.
    Core::RefPtr<Orvane::Sprite> copy(dynamic_cast<Orvane::Sprite*>(templ->Clone()));
    ASSERT_TRUE(copy);
    // A reader over the bytes just saved.
    Orvane::NetworkFile createdIn(created.GetData(), static_cast<std::size_t>(created.GetSize()));
    copy->SetCurrentNetworkStream(&createdIn);
    copy->NetworkLoad(createdIn);
    copy->SetCurrentNetworkStream(nullptr);
    // No failure and zero bytes left mean the script's values and the sprite's fields were read in
    // the same order they were written.
    EXPECT_FALSE(createdIn.Failed());
    EXPECT_EQ(createdIn.GetBytesLeft(), 0u);

    // These fields change before syncing, so reading them on the copy proves they survive after
    // the script's values in each record.
    sprite->SetFlipHorizontal(true);
    sprite->SetHUDObject(true);
    sprite->SetPosition(Math::Vector2D(30.0f, 40.0f));
    // Three rounds, each with a fresh record written by the sender and read by the copy.
    for (int tick = 0; tick < 3; ++tick) {
        Orvane::NetworkFile out;
        sprite->SetCurrentNetworkStream(&out);
        sprite->NetworkSyncSend(out);
        sprite->SetCurrentNetworkStream(nullptr);
        Orvane::NetworkFile in(out.GetData(), static_cast<std::size_t>(out.GetSize()));
        copy->SetCurrentNetworkStream(&in);
        copy->NetworkSyncReceive(in);
        copy->SetCurrentNetworkStream(nullptr);
        EXPECT_FALSE(in.Failed());
        EXPECT_EQ(in.GetBytesLeft(), 0u) << "the record is read to its end";
    }
    // The same through the object stream the network layer uses for whole objects.
    Orvane::NetworkFile whole;
    whole.WriteNetworkObject(sprite.Get());
    Orvane::NetworkFile wholeIn(whole.GetData(), static_cast<std::size_t>(whole.GetSize()));
    // Builds a new object from the stream alone, with no template supplied here.
    Core::RefPtr<Core::Object> made(wholeIn.ReadObject());
    auto* madeSprite = dynamic_cast<Orvane::Sprite*>(made.Get());
    ASSERT_NE(madeSprite, nullptr);
    ASSERT_NE(madeSprite->GetScriptEngine(), nullptr);
    ASSERT_TRUE(madeSprite->GetScriptEngine()->Call("Report", 0, 1));
    // The object built from the stream got the creation values, but its last part is nil because
    // no sync record reached it.
    EXPECT_STREQ(lua_tostring(madeSprite->GetScriptEngine()->GetThread(), -1), "0|made by host|7|nil");
    // Pops Report's result to leave the thread's stack as it was.
    lua_pop(madeSprite->GetScriptEngine()->GetThread(), 1);

    LuaScript* script = copy->GetScriptEngine();
    ASSERT_NE(script, nullptr);
    // Call pushes one result, Report's string, onto the script thread.
    ASSERT_TRUE(script->Call("Report", 0, 1));
    EXPECT_STREQ(lua_tostring(script->GetThread(), -1), "0|made by host|7|3 true bee Point2D 1.5 -2 nil Color 0.25");
    lua_pop(script->GetThread(), 1);
    EXPECT_TRUE(copy->GetFlipHorizontal());
    EXPECT_TRUE(copy->IsHUDObject());
    EXPECT_FLOAT_EQ(copy->GetPositionX(), 30.0f);

    // Outside a network operation the script's data methods neither write nor read.
    ASSERT_TRUE(sprite->GetScriptEngine()->Call("Report", 0, 1));
    // The sender's own Report, run outside any network operation, shows no values.
    EXPECT_STREQ(lua_tostring(sprite->GetScriptEngine()->GetThread(), -1), "1|nil|nil|nil");
    lua_pop(sprite->GetScriptEngine()->GetThread(), 1);
    State& state = w.state;
    state.Set("o", sprite.Get());
    EXPECT_EQ(state.Run("return select('#', o:SaveNetworkData(1)), select('#', o:LoadNetworkData())"), "0,0");
    // Clears the global, because World's destructor does not clear "o".
    state.Run("o = nil");
}

namespace {

// The engine object the chunk returns, or null.
Core::Base* Returned(State& state, const char* chunk)
{
    // Restores the stack top on every path, so the state is unchanged whether loading fails,
    // running fails or the result is not an engine object.
    lua_State* s = state.get();
    const int top = lua_gettop(s);
    Core::Base* object = nullptr;
    if (luaL_loadstring(s, chunk) == 0 && lua_pcall(s, 0, 1, 0) == 0)
        object = ScriptBinding::ObjectAt(s, -1);
    lua_settop(s, top);
    return object;
}

} // namespace

// On a host, a networked object answers to its owner's devices and names its owner; a
// change of owner keeps the object's number.
TEST(ScriptNet, AnObjectsOwnerAndDevicesFollowItsNetworkIdentity)
{
    World w;
    State& state = w.state;
    Orvane::OrvNet* net = w.Net();
    ASSERT_TRUE(
        net->StartDetached(true, &Orvane::Game::OnNetworkEvent, "Ann", Network::NetAddress("127.0.0.1", 5000), 1));
    Core::RefPtr<Orvane::OrvPlayer> bob(
        new ("ScriptNetTest", __LINE__) Orvane::OrvPlayer("Bob", false, false, Network::NetAddress("127.0.0.2", 6000)));
    bob->SetId(2);
    // Gives Bob a keyboard and mouse of his own, distinct from the game's.
    bob->CreateNetworkDevices();
    ASSERT_TRUE(net->AddSessionPlayer(bob.Get()));
    Core::RefPtr<Orvane::GameObject> plain(new ("ScriptNetTest", __LINE__) Orvane::GameObject());
    Core::RefPtr<Orvane::GameObject> owned(new ("ScriptNetTest", __LINE__) Orvane::GameObject());
    // The 2 matches Bob's identifier, as the owner queries show; GetNumber later returns the 5.
    Core::RefPtr<Orvane::NetObjectID> identity(new ("ScriptNetTest", __LINE__) Orvane::NetObjectID(2, 5));
    owned->SetNetworkIdentity(identity.Get());
    state.Set("plain", plain.Get());
    state.Set("owned", owned.Get());

    // Pointers are compared as Core::Base*, the type that Returned gives back.
    EXPECT_EQ(Returned(state, "return owned:GetNetworkKeyboard()"),
              static_cast<Core::Base*>(bob->GetNetworkKeyboard()));
    EXPECT_EQ(Returned(state, "return owned:GetNetworkMouse()"), static_cast<Core::Base*>(bob->GetNetworkMouse()));
    // An object with no network identity falls back to the game's devices.
    EXPECT_EQ(Returned(state, "return plain:GetNetworkKeyboard()"),
              static_cast<Core::Base*>(w.game->GetKeyboard().Get()));
    EXPECT_EQ(Returned(state, "return plain:GetNetworkMouse()"), static_cast<Core::Base*>(w.game->GetMouse().Get()));
    // The object without an identity has no owner, and changing its owner gives false.
    EXPECT_EQ(state.Run("return owned:GetNetworkOwner():GetName(), select('#', plain:GetNetworkOwner()), "
                        "plain:ChangeNetworkOwner()"),
              "Bob,0,false");
    EXPECT_EQ(state.Run("return owned:ChangeNetworkOwner(), owned:GetNetworkOwner():GetName()"), "true,Ann")
        << "no player: the local one";
    EXPECT_EQ(Returned(state, "return owned:GetNetworkKeyboard()"),
              static_cast<Core::Base*>(w.game->GetKeyboard().Get()))
        << "the host's own player uses the game's devices";
    // A player looked up by the script can be made owner again; passing a game object in place of
    // a player returns nothing.
    EXPECT_EQ(state.Run("local bob = game:GetNetworkEngine():QueryPlayer(2); "
                        "return owned:ChangeNetworkOwner(bob), owned:GetNetworkOwner():GetID(), "
                        "select('#', owned:ChangeNetworkOwner(owned))"),
              "true,2,0");
    ASSERT_NE(owned->GetNetworkIdentity(), nullptr);
    EXPECT_EQ(owned->GetNetworkIdentity()->GetNumber(), 5);
    // Bob's C++ RefPtr still holds him here; only his leaving the session makes the owner answer
    // nothing.
    ASSERT_TRUE(net->RemoveSessionPlayer(bob.Get()));
    EXPECT_EQ(state.Run("return select('#', owned:GetNetworkOwner())"), "0") << "an owner who left is nobody";
    net->CloseSession();
    // These globals are not among the ones World's destructor clears.
    state.Run("plain, owned = nil, nil");
    state.Collect();
}
