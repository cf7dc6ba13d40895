// Players and groups: membership kept sorted and unique, look-ups scoped by owner, and the
// group and text operations' refusals.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/net/Orvane_NetMessage.h"
#include "framework/net/Orvane_OrvGroup.h"
#include "framework/net/Orvane_OrvNet.h"
#include "framework/net/Orvane_OrvPlayer.h"

namespace {

// Builds a player on loopback at the given port, with both constructor flags false; the identifier
// is set afterwards because group ordering, duplicate checks and owner look-ups all go by it.
Core::RefPtr<Orvane::OrvPlayer> Player(const char* name, uint32_t id, int port)
{
    Core::RefPtr<Orvane::OrvPlayer> player(new ("NetSessionPlayersTest", __LINE__) Orvane::OrvPlayer(
        name, false, false, Network::NetAddress("127.0.0.1", port)));
    player->SetId(id);
    return player;
}

// Renders the members in the group's own order as "idName " pieces, so one string comparison
// checks both order and content: Ann (1) then Bob (2) gives "1Ann 2Bob ".
std::string Members(const Orvane::OrvGroup& group)
{
    std::string text;
    for (const Core::RefPtr<Orvane::OrvPlayer>& m : group.Members())
        text += std::to_string(m->GetId()) + std::string(m->GetName().c_str()) + " ";
    return text;
}

// Texts of TextMessage events seen by the callback, in arrival order; the refusal test clears it
// before the sends it checks.
std::vector<std::string> g_texts;

// Session callback that returns true for every message kind and records only texts.
bool RecordPlayerMessage(Orvane::NetMessage* message)
{
    if (message->GetKind() == Orvane::NetMessage::TextMessage)
        g_texts.push_back(message->GetText().c_str());
    return true;
}

} // namespace

TEST(NetSessionPlayers, GroupMembersStaySortedAndUnique)
{
    Core::RefPtr<Orvane::OrvGroup> group(new ("NetSessionPlayersTest", __LINE__) Orvane::OrvGroup("g", nullptr));
    Core::RefPtr<Orvane::OrvPlayer> cid = Player("Cid", 3, 7000);
    Core::RefPtr<Orvane::OrvPlayer> ann = Player("Ann", 1, 5000);
    Core::RefPtr<Orvane::OrvPlayer> bob = Player("Bob", 2, 6000);
    // Shares Bob's identifier 2 but has another name and port, to show that a duplicate is judged
    // by identifier alone.
    Core::RefPtr<Orvane::OrvPlayer> otherBob = Player("Bob again", 2, 6001);
    struct Step {
        const char* what;
        std::function<bool()> act;
        bool answer;
        const char* members;
    };
    // The steps run in order and each sees the membership the previous ones left, so inserting or
    // moving a step changes the expected strings after it. Adding 3, 1, 2 still yields the order
    // 1, 2, 3.
    const std::vector<Step> steps = {
        {"add 3", [&] { return group->AddPlayer(cid.Get()); }, true, "3Cid "},
        {"add 1", [&] { return group->AddPlayer(ann.Get()); }, true, "1Ann 3Cid "},
        {"add 2", [&] { return group->AddPlayer(bob.Get()); }, true, "1Ann 2Bob 3Cid "},
        {"another player with id 2", [&] { return group->AddPlayer(otherBob.Get()); }, false, "1Ann 2Bob 3Cid "},
        {"null", [&] { return group->AddPlayer(nullptr); }, false, "1Ann 2Bob 3Cid "},
        {"remove absent id", [&] { return group->RemovePlayer(9u); }, false, "1Ann 2Bob 3Cid "},
        {"remove by name", [&] { return group->RemovePlayer(Core::String("Cid")); }, true, "1Ann 2Bob "},
        {"remove absent name", [&] { return group->RemovePlayer(Core::String("Cid")); }, false, "1Ann 2Bob "},
        {"remove by id", [&] { return group->RemovePlayer(1u); }, true, "2Bob "},
    };
    // Each step is checked twice: once for the operation's return value, then for the membership
    // it leaves.
    for (const Step& s : steps) {
        EXPECT_EQ(s.act(), s.answer) << s.what;
        EXPECT_EQ(Members(*group), s.members) << s.what;
    }
    // Port 6000 belongs to Bob, who is a member; 6001 belongs to otherBob, who was never added, so
    // a match needs the port as well as the host.
    EXPECT_EQ(group->FindPlayerByAddress(Network::NetAddress("127.0.0.1", 6000)), bob.Get());
    EXPECT_EQ(group->FindPlayerByAddress(Network::NetAddress("127.0.0.1", 6001)), nullptr) << "the port counts";
    // otherBob was refused as a member, yet the check passes because Bob holds identifier 2.
    EXPECT_TRUE(group->ContainsPlayer(otherBob.Get())) << "membership is by identifier";
}

TEST(NetSessionPlayers, GroupLookUpsFindTheOwnersGroupsAndThoseWithoutOwner)
{
    Orvane::OrvNet net;
    // Hosts a session with local player Ann, identifier 1, and no transport, so groups can be kept
    // and looked up without any socket.
    ASSERT_TRUE(net.StartDetached(true, &RecordPlayerMessage, "Ann", Network::NetAddress("127.0.0.1", 5000), 1));
    Core::RefPtr<Orvane::OrvPlayer> bob = Player("Bob", 2, 6000);
    Core::RefPtr<Orvane::OrvPlayer> cid = Player("Cid", 3, 7000);
    net.AddSessionPlayer(bob.Get());
    net.AddSessionPlayer(cid.Get());
    Core::RefPtr<Orvane::OrvGroup> bobs(new ("NetSessionPlayersTest", __LINE__) Orvane::OrvGroup("team", bob.Get()));
    Core::RefPtr<Orvane::OrvGroup> cids(new ("NetSessionPlayersTest", __LINE__) Orvane::OrvGroup("team", cid.Get()));
    Core::RefPtr<Orvane::OrvGroup> open(new ("NetSessionPlayersTest", __LINE__) Orvane::OrvGroup("open", nullptr));
    // Both client groups now share one identifier and one name and differ only by owner, so each
    // look-up below must choose by its owner argument.
    cids->SetId(bobs->GetId());
    ASSERT_TRUE(net.CreateGroup(bobs.Get()));
    ASSERT_TRUE(net.CreateGroup(cids.Get()));
    ASSERT_TRUE(net.CreateGroup(open.Get()));
    EXPECT_FALSE(net.CreateGroup(open.Get())) << "kept once";
    EXPECT_EQ(net.FindGroupById(bobs->GetId(), bob.Get()), bobs.Get());
    EXPECT_EQ(net.FindGroupById(bobs->GetId(), cid.Get()), cids.Get());
    EXPECT_EQ(net.FindGroupByName("team", cid.Get()), cids.Get());
    // An ownerless group is found whichever owner is passed.
    EXPECT_EQ(net.FindGroupById(open->GetId(), cid.Get()), open.Get());
    EXPECT_EQ(net.FindGroupByName("All_Players", bob.Get()), net.GetAllPlayers());
    // Without an owner argument the local player is the owner: neither client's group.
    EXPECT_EQ(net.FindGroupByName("team"), nullptr);
    EXPECT_EQ(net.FindGroupByName("open"), open.Get());
    // Destroying Bob's group must leave Cid's, which carries the same identifier.
    EXPECT_TRUE(net.DestroyGroup(bobs.Get()));
    EXPECT_EQ(net.FindGroupById(bobs->GetId(), bob.Get()), nullptr);
    EXPECT_EQ(net.FindGroupById(cids->GetId(), cid.Get()), cids.Get());
    net.CloseSession();
}

TEST(NetSessionPlayers, APlayerWhoLeavesIsInNoGroupAfterwards)
{
    Orvane::OrvNet net;
    ASSERT_TRUE(net.StartDetached(true, &RecordPlayerMessage, "Ann", Network::NetAddress("127.0.0.1", 5000), 1));
    Core::RefPtr<Orvane::OrvPlayer> bob = Player("Bob", 2, 6000);
    Core::RefPtr<Orvane::OrvPlayer> cid = Player("Cid", 3, 7000);
    ASSERT_TRUE(net.AddSessionPlayer(bob.Get()));
    ASSERT_TRUE(net.AddSessionPlayer(cid.Get()));
    Core::RefPtr<Orvane::OrvGroup> team(new ("NetSessionPlayersTest", __LINE__) Orvane::OrvGroup("team", nullptr));
    Core::RefPtr<Orvane::OrvGroup> bobs(new ("NetSessionPlayersTest", __LINE__) Orvane::OrvGroup("own", bob.Get()));
    ASSERT_TRUE(net.CreateGroup(team.Get()));
    ASSERT_TRUE(net.CreateGroup(bobs.Get()));
    // Both players join the ownerless group and the group Bob owns, so Bob's removal is checked in
    // a group he owns and in one he does not.
    for (Orvane::OrvGroup* group : {team.Get(), bobs.Get()}) {
        ASSERT_TRUE(group->AddPlayer(bob.Get()));
        ASSERT_TRUE(group->AddPlayer(cid.Get()));
    }
    // Kept so the look-ups after Bob leaves and after he returns use the group's identifier.
    const int32_t bobsId = bobs->GetId();
    ASSERT_EQ(net.FindGroupById(bobsId, bob.Get()), bobs.Get());
    ASSERT_TRUE(net.RemoveSessionPlayer(bob.Get()));
    EXPECT_EQ(Members(*team), "3Cid ");
    EXPECT_EQ(Members(*bobs), "3Cid ") << "also the group the leaver made";
    EXPECT_EQ(net.GetAllPlayers()->FindPlayerById(2), nullptr);
    // The group the leaver made is gone from the session with him; the others stay.
    const auto listed = [&net](const Orvane::OrvGroup* group) {
        for (const Core::RefPtr<Orvane::OrvGroup>& g : net.GetGroups()) {
            if (g.Get() == group)
                return true;
        }
        return false;
    };
    EXPECT_FALSE(listed(bobs.Get()));
    EXPECT_EQ(net.FindGroupById(bobsId, bob.Get()), nullptr);
    EXPECT_TRUE(listed(team.Get()));
    EXPECT_EQ(net.FindGroupById(team->GetId(), cid.Get()), team.Get());
    // A player who comes back under the same identifier owns nothing and may make groups.
    Core::RefPtr<Orvane::OrvPlayer> back = Player("Bob", 2, 6000);
    ASSERT_TRUE(net.AddSessionPlayer(back.Get()));
    EXPECT_EQ(net.FindGroupById(bobsId, back.Get()), nullptr);
    net.CloseSession();
}

TEST(NetSessionPlayers, RefusalsOfGroupAndTextOperations)
{
    Orvane::OrvNet net;
    Core::RefPtr<Orvane::OrvGroup> group(new ("NetSessionPlayersTest", __LINE__) Orvane::OrvGroup("g", nullptr));
    // No session: every operation refuses.
    EXPECT_FALSE(net.CreateGroup(group.Get()));
    EXPECT_FALSE(net.SendTextMessage("hi", true, true));
    EXPECT_FALSE(net.Send(10, "x", 1, true));
    EXPECT_FALSE(net.CloseSession());

    // A host alone: a send to All_Players has nobody to reach and succeeds; the echo comes back.
    ASSERT_TRUE(net.StartDetached(true, &RecordPlayerMessage, "Ann", Network::NetAddress("127.0.0.1", 5000), 1));
    g_texts.clear();
    // With only the local player in All_Players, the send reports success.
    EXPECT_TRUE(net.Send(10, "x", 1, true));
    EXPECT_TRUE(net.SendTextMessage("alone", true, true));
    // This text has its last flag false, and g_texts below shows only the other text reached the
    // callback.
    EXPECT_TRUE(net.SendTextMessage("quiet", true, false));
    EXPECT_EQ(g_texts, std::vector<std::string>({"alone"}));
    // Null group and null player targets are refused before anything is sent.
    EXPECT_FALSE(net.SendTextMessageToGroup("g", nullptr, true, true));
    EXPECT_FALSE(net.SendTextMessageToPlayer("p", nullptr, true, true));
    EXPECT_FALSE(net.CreateGroup(nullptr));
    // All_Players already exists in the session, so it can be neither created again nor destroyed.
    EXPECT_FALSE(net.CreateGroup(net.GetAllPlayers())) << "All_Players is already the session's";
    EXPECT_FALSE(net.DestroyGroup(net.GetAllPlayers()));
    EXPECT_TRUE(net.CloseSession());

    // A client's group without members is refused and not kept.
    ASSERT_TRUE(net.StartDetached(false, &RecordPlayerMessage, "Bob", Network::NetAddress("127.0.0.2", 6000), 2));
    EXPECT_FALSE(net.CreateGroup(group.Get()));
    // A single entry, All_Players: the refused group was not added.
    EXPECT_EQ(net.GetGroups().size(), 1u);
    // With a member it is sent to the host; without a transport the send fails and the group
    // is not kept either.
    group->AddPlayer(net.GetLocalPlayer());
    EXPECT_FALSE(net.CreateGroup(group.Get()));
    EXPECT_EQ(net.GetGroups().size(), 1u);
    EXPECT_TRUE(net.CloseSession());
}
