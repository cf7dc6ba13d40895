// The network seam: no network game, not the server, refused registrations; and the
// game's network-event callback dispatching each kind of event to its hook.
#include "FrameTestSupport.h"

#include "framework/net/Orvane_NetMessage.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace FrameTest;

namespace {

// Each hook notes its call as a string in calls. The join-request hook returns acceptPlayers, so a
// case can make the dispatcher's result false.
class EventGame : public Orvane::Game {
public:
    using Game::Game;
    bool OnPlayerJoinRequest(Orvane::OrvPlayer*) override { return Note("join request", acceptPlayers); }
    void OnJoinAnswer(int32_t code) override { Note("join answer " + std::to_string(code), true); }
    void OnSessionJoined() override { Note("joined", true); }
    void OnSessionHosted() override { Note("hosted", true); }
    void OnSessionClosed() override { Note("closed", true); }
    void OnPlayerAdded(Orvane::OrvPlayer*) override { Note("player added", true); }
    void OnPlayerRemoved(Orvane::OrvPlayer*) override { Note("player removed", true); }
    void OnTextMessage(Orvane::OrvPlayer*, const Core::String& text) override { Note("text " + std::string(text.c_str()), true); }
    void OnDataMessage(Orvane::OrvPlayer*, int32_t value, uint32_t size, const void*) override
    {
        Note("data " + std::to_string(value) + " " + std::to_string(size), true);
    }

    // Records the call and passes answer back, so hooks with a bool result return whatever the
    // case chose.
    bool Note(const std::string& what, bool answer)
    {
        calls.push_back(what);
        return answer;
    }
    std::vector<std::string> calls;
    bool acceptPlayers = true;
};

Orvane::NetMessage Message(uint32_t kind)
{
    return Orvane::NetMessage(kind);
}

// The join code travels as its four raw bytes in host order as the message data. memcpy copies
// them without needing an int-aligned buffer.
Orvane::NetMessage JoinAnswer(int32_t code)
{
    Orvane::NetMessage m(Orvane::NetMessage::JoinAnswer);
    std::vector<uint8_t> data(4);
    std::memcpy(data.data(), &code, 4);
    m.SetData(data);
    return m;
}

} // namespace

TEST(NetworkSeam, EventsReachTheirHooks)
{
    Core::RefPtr<TestFactory> factory(new ("FrameTest", __LINE__) TestFactory());
    // The holder builds an EventGame, and the static OnNetworkEvent below reaches its hooks
    // through that game.
    GameHolder<EventGame> game(factory.Get());
    Orvane::NetMessage text = Message(Orvane::NetMessage::TextMessage);
    text.SetText("hello");
    Orvane::NetMessage data = Message(Orvane::NetMessage::DataMessage);
    data.SetValue(9);
    // Three zero bytes, so the data hook should report size 3 alongside value 9.
    data.SetData(std::vector<uint8_t>(3, 0));
    struct Case {
        Orvane::NetMessage message;
        bool accept;
        const char* call;   // empty: no hook
        bool result;
    };
    // Worked cases: JoinAnswer(5) reaches the hook as 0 while -3 passes unchanged. Kind 42 matches
    // no hook, records no call and still returns true.
    const Case cases[] = {
        {Message(Orvane::NetMessage::SessionHosted), true, "hosted", true},
        {Message(Orvane::NetMessage::SessionJoined), true, "joined", true},
        {Message(Orvane::NetMessage::PlayerJoinRequest), true, "join request", true},
        {Message(Orvane::NetMessage::PlayerJoinRequest), false, "join request", false},
        {JoinAnswer(5), true, "join answer 0", true},    // a positive code is passed as 0
        {JoinAnswer(-3), true, "join answer -3", true},
        {Message(Orvane::NetMessage::PlayerAdded), true, "player added", true},
        {Message(Orvane::NetMessage::PlayerRemoved), true, "player removed", true},
        {text, true, "text hello", true},
        {data, true, "data 9 3", true},
        {Message(Orvane::NetMessage::SessionClosed), true, "closed", true},
        {Message(42), true, "", true},
    };
    for (const Case& c : cases) {
        game->calls.clear();
        game->acceptPlayers = c.accept;
        // A copy, because the case is const and the callback takes a non-const pointer.
        Orvane::NetMessage message = c.message;
        EXPECT_EQ(Orvane::Game::OnNetworkEvent(&message), c.result) << c.call;
        // An empty call string means no hook should run, so the expected list is empty.
        const std::vector<std::string> expected = *c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{};
        EXPECT_EQ(game->calls, expected) << c.call;
    }
}

// Until the network layer lands: no network game, not the server, and network objects are
// refused, so a layer never queues one.
TEST(NetworkSeam, NoNetworkGame)
{
    Orvane::Layer* layer = nullptr;
    Core::RefPtr<TestFactory> factory(new ("FrameTest", __LINE__) TestFactory());
    factory->build = [&](uint32_t) -> Orvane::Level* {
        auto* level = new ("NetworkSeamTest", __LINE__) Orvane::Level();
        layer = new ("NetworkSeamTest", __LINE__) Orvane::Layer(0.0f);
        level->AddLayer(layer);
        return level;
    };
    GameHolder<> game(factory.Get());
    game->Frame();
    Orvane::OrvNet* network = game->GetNetworkEngine();
    ASSERT_NE(network, nullptr);
    EXPECT_FALSE(network->IsNetworkGame());
    EXPECT_FALSE(network->IsServer());
    Core::RefPtr<Orvane::GameObject> object(new ("NetworkSeamTest", __LINE__) Orvane::GameObject());
    // The object added with true is refused and left without a layer.
    EXPECT_FALSE(layer->AddGameObject(object.Get(), true));
    EXPECT_EQ(object->GetLayer(), nullptr);
    // The network-object factory call gives back null instead of an object.
    EXPECT_EQ(layer->AddNetworkGameObject("bee", nullptr), nullptr);
    EXPECT_FALSE(object->IsRemoteDriven());
    EXPECT_TRUE(game->GetOnlineSessions().empty());
}
