// A networked sprite whose script adds its own values to the records, carried by the
// network layer's object flow from a host to a client in one process: each side's objects
// part has a peer that keeps what it sends, and the test hands the host's messages to the
// client's receivers.
#include "FrameTestSupport.h"
#include "KindsTestSupport.h"

#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Level.h"
#include "framework/net/Orvane_NetObjects.h"
#include "framework/Orvane_Sound.h"
#include "framework/Orvane_Sprite.h"
#include "framework/Orvane_SpriteAnimation.h"
#include "framework/Orvane_Text.h"
#include "script/Lua_Script.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Orvane;

namespace {

// One message a peer was asked to send: its kind and its own copy of the payload bytes, taken at
// send time so the caller's buffer can change afterwards without touching what was kept.
struct Sent {
    uint32_t kind;
    std::vector<uint8_t> bytes;
};

// A peer with no transport: both send calls only record the message, so the test decides when, and
// to which side, each one arrives. The host flag drives IsServer and IsHosting, and its negation
// drives IsJoined, so one class plays either side.
class KeepingPeer : public NetObjectsPeer {
public:
    KeepingPeer(int32_t id, bool host) : localId(id), server(host) { }
    bool HasLocalPlayer() const override { return true; }
    int32_t GetLocalPlayerId() const override { return localId; }
    // ready starts false and only SetLocalPlayerReady sets it; the tests read the field directly
    // after the full-state exchange.
    bool IsLocalPlayerReady() const override { return ready; }
    void SetLocalPlayerReady() override { ready = true; }
    bool IsServer() const override { return server; }
    bool IsHosting() const override { return server; }
    bool IsJoined() const override { return !server; }
    // The reliability flag, and in SendToPlayer the target player id, are ignored: every message
    // lands in the same list whoever it was meant for.
    bool SendToAll(uint32_t kind, const void* data, uint32_t size, bool) override { return Keep(kind, data, size); }
    bool SendToPlayer(uint32_t kind, const void* data, uint32_t size, int32_t, bool) override
    {
        return Keep(kind, data, size);
    }
    // Copies size bytes starting at data; with size 0 an empty payload is stored. Always reports
    // success to the caller.
    bool Keep(uint32_t kind, const void* data, uint32_t size)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        sent.push_back({kind, std::vector<uint8_t>(bytes, bytes + size)});
        return true;
    }
    // Hands back everything recorded since the last Take and leaves the list empty through the
    // swap, so each delivery round sees each message exactly once.
    std::vector<Sent> Take()
    {
        std::vector<Sent> out;
        out.swap(sent);
        return out;
    }

    int32_t localId;
    bool server;
    bool ready = false;
    std::vector<Sent> sent;
};

// A sprite with a single animation over a 256 by 64 test texture with three frame durations of
// 0.1, used as the template on both sides and as the Sprite kind below.
Core::RefPtr<Sprite> AnimatedNetSprite()
{
    Core::RefPtr<SpriteAnimation> walk(new ("ScriptNetObjectsTest", __LINE__)
                                           SpriteAnimation(KindsTest::Texture(256, 64), 4, 2, {0.1f, 0.1f, 0.1f}));
    return Core::RefPtr<Sprite>(new ("ScriptNetObjectsTest", __LINE__) Sprite({walk}));
}

} // namespace

TEST(ScriptNetObjects, ScriptValuesTravelWithTheObjectsCreationAndSyncMessages)
{
    Layer* layer = nullptr;
    Core::RefPtr<FrameTest::TestFactory> factory(new ("ScriptNetObjectsTest", __LINE__) FrameTest::TestFactory());
    // The factory's level gets one layer at 0, stored through the captured reference so the test
    // can add the host's object to it; layer stays null until the factory builds a level.
    factory->build = [&layer](uint32_t) -> Level* {
        auto* level = new ("ScriptNetObjectsTest", __LINE__) Level();
        layer = new ("ScriptNetObjectsTest", __LINE__) Layer(0.0f);
        level->AddLayer(layer);
        return level;
    };
    auto game = std::make_unique<FrameTest::GameHolder<>>(factory.Get());
    (*game)->Frame();
    // The host is player 1 and the client player 2; the 2 passed to OnHostLevelChanged below is
    // the same value as the client's id.
    KeepingPeer hostPeer(1, true);
    KeepingPeer clientPeer(2, false);
    {
        NetObjects host(hostPeer);
        NetObjects client(clientPeer);
        // Both sides register a template under the same name with the script set but not yet run;
        // the host later clones its own template to make the networked object.
        for (NetObjects* side : {&host, &client}) {
            Core::RefPtr<Sprite> bee = AnimatedNetSprite();
            bee->SetScript("net_values.lua");
            ASSERT_TRUE(side->AddBaseNetObject(bee.Get(), "bee"));
        }
        // Drains the host's outbox into the client: kinds 7, 9 and 13 go to OnClientCreate,
        // OnClientSync and OnClientAllObjects, and any other kind is dropped. Messages the client
        // sends are never delivered back this way.
        const auto deliver = [&] {
            for (const Sent& m : hostPeer.Take()) {
                const uint32_t n = static_cast<uint32_t>(m.bytes.size());
                if (m.kind == 7)
                    client.OnClientCreate(m.bytes.data(), n);
                else if (m.kind == 9)
                    client.OnClientSync(m.bytes.data(), n);
                else if (m.kind == 13)
                    client.OnClientAllObjects(m.bytes.data(), n);
            }
        };
        // The client joins: it asks for the full state and gets an empty one.
        ASSERT_TRUE(client.RequestFullState());
        // The request must be the client's only message; its bytes go straight to the host as if
        // from player 2, and the host's answer reaches the client through deliver.
        std::vector<Sent> asked = clientPeer.Take();
        ASSERT_EQ(asked.size(), 1u);
        host.OnHostLevelChanged(asked[0].bytes.data(), static_cast<uint32_t>(asked[0].bytes.size()), 2);
        deliver();
        // ready changes only through SetLocalPlayerReady, so this shows the client's handling of
        // the host's answer called it.
        ASSERT_TRUE(clientPeer.ready);

        // The host's object runs its script, then becomes networked.
        Core::RefPtr<Sprite> bee(dynamic_cast<Sprite*>(host.FindNetworkObjectByName("bee")->Clone()));
        bee->SetNetworkTemplateName("bee");
        bee->SetScriptEnabled(true);
        // The script runs before the object is networked, so its values already exist when the
        // creation record is built.
        bee->RunScript(false);
        // Set after the script has run, so the sprite's own flip field must also travel and can be
        // checked on the copy after the script's values.
        bee->SetFlipHorizontal(true);
        ASSERT_TRUE(layer->AddGameObject(bee.Get()));
        ASSERT_TRUE(host.AddNetworkObject(bee.Get(), 0, 0));
        deliver();
        ASSERT_EQ(client.GetNetworkObjects().size(), 1u);
        // Three sync rounds; each must produce at least one record and is delivered before the
        // next round is sent.
        for (int tick = 0; tick < 3; ++tick) {
            EXPECT_GT(host.SendSyncRecords(), 0u);
            deliver();
        }
        auto* copy = dynamic_cast<Sprite*>(client.GetNetworkObjects()[0].Get());
        ASSERT_NE(copy, nullptr);
        LuaScript* script = copy->GetScriptEngine();
        ASSERT_NE(script, nullptr);
        // Calls Report with no arguments and one result, which is left on the thread's stack, read
        // as a string and then popped.
        ASSERT_TRUE(script->Call("Report", 0, 1));
        EXPECT_STREQ(lua_tostring(script->GetThread(), -1),
                     "0|made by host|7|3 true bee Point2D 1.5 -2 nil Color 0.25");
        lua_pop(script->GetThread(), 1);
        EXPECT_TRUE(copy->GetFlipHorizontal()) << "the sprite's own fields after the script's values";
        // Both sides are cleared inside the block, before their NetObjects go out of scope and
        // before the game holder is reset.
        host.Clear();
        client.Clear();
    }
    game.reset();
}

namespace {

// A kind whose records add fields of its own after the object's part, where a running
// script's values sit: how to make one, what to set on the host's, what the copy must show.
struct ScriptedKind {
    const char* name;
    // When false, the kind's own fields are checked only after sync records, not after the
    // creation record.
    bool creationCarriesFields; // the creation record holds the kind's own fields too
    std::function<Core::RefPtr<GameObject>()> make;
    std::function<void(GameObject&)> set;
    std::function<void(GameObject&)> check;
};

// Only Text expects its fields in the creation record; Sprite and Sound are checked after the
// syncs alone.
const ScriptedKind kScriptedKinds[] = {
    {"Sprite", false, [] { return Core::RefPtr<GameObject>(AnimatedNetSprite().Get()); },
     [](GameObject& o) { dynamic_cast<Sprite&>(o).SetFlipHorizontal(true); },
     [](GameObject& o) { EXPECT_TRUE(dynamic_cast<Sprite&>(o).GetFlipHorizontal()); }},
    {"Text", true, [] { return Core::RefPtr<GameObject>(new ("ScriptNetObjectsTest", __LINE__) Text()); },
     [](GameObject& o) { dynamic_cast<Text&>(o).SetText("hello"); },
     [](GameObject& o) { EXPECT_STREQ("hello", dynamic_cast<Text&>(o).GetText().c_str()); }},
    {"Sound", false, [] { return Core::RefPtr<GameObject>(new ("ScriptNetObjectsTest", __LINE__) Sound()); },
     [](GameObject& o) {
         dynamic_cast<Sound&>(o).SetVolume(0.25f);
         dynamic_cast<Sound&>(o).SetPitch(2.0f);
     },
     [](GameObject& o) {
         EXPECT_EQ(0.25f, dynamic_cast<Sound&>(o).GetVolume());
         EXPECT_EQ(2.0f, dynamic_cast<Sound&>(o).GetPitch());
     }},
};

class ScriptedKindRecords : public ::testing::TestWithParam<ScriptedKind> {};

} // namespace

// Every kind that adds fields to the records: the copy's script starts and reads what the
// host's script wrote, and the kind's own fields arrive after those values, on creation and
// on every sync.
TEST_P(ScriptedKindRecords, ScriptValuesAndTheKindsFieldsBothArrive)
{
    const ScriptedKind& kind = GetParam();
    Layer* layer = nullptr;
    Core::RefPtr<FrameTest::TestFactory> factory(new ("ScriptNetObjectsTest", __LINE__) FrameTest::TestFactory());
    factory->build = [&layer](uint32_t) -> Level* {
        auto* level = new ("ScriptNetObjectsTest", __LINE__) Level();
        layer = new ("ScriptNetObjectsTest", __LINE__) Layer(0.0f);
        level->AddLayer(layer);
        return level;
    };
    auto game = std::make_unique<FrameTest::GameHolder<>>(factory.Get());
    (*game)->Frame();
    KeepingPeer hostPeer(1, true);
    KeepingPeer clientPeer(2, false);
    {
        NetObjects host(hostPeer);
        NetObjects client(clientPeer);
        for (NetObjects* side : {&host, &client}) {
            Core::RefPtr<GameObject> object = kind.make();
            object->SetScript("net_values.lua");
            ASSERT_TRUE(side->AddBaseNetObject(object.Get(), "thing"));
        }
        std::vector<Core::RefPtr<GameObject>> created;
        const auto deliver = [&] {
            for (const Sent& m : hostPeer.Take()) {
                const uint32_t n = static_cast<uint32_t>(m.bytes.size());
                if (m.kind == 7)
                    client.OnClientCreate(m.bytes.data(), n);
                else if (m.kind == 9)
                    client.OnClientSync(m.bytes.data(), n);
                else if (m.kind == 13)
                    client.OnClientAllObjects(m.bytes.data(), n);
            }
        };
        ASSERT_TRUE(client.RequestFullState());
        std::vector<Sent> asked = clientPeer.Take();
        ASSERT_EQ(asked.size(), 1u);
        host.OnHostLevelChanged(asked[0].bytes.data(), static_cast<uint32_t>(asked[0].bytes.size()), 2);
        deliver();

        // The dynamic_cast gives null if the clone is not a GameObject, which the next assertion
        // catches before any use.
        Core::RefPtr<GameObject> object(dynamic_cast<GameObject*>(host.FindNetworkObjectByName("thing")->Clone()));
        ASSERT_TRUE(object);
        object->SetNetworkTemplateName("thing");
        object->SetScriptEnabled(true);
        object->RunScript(false);
        // The kind's fields are set after the script has run, the same order as the flip in the
        // sprite test.
        kind.set(*object);
        ASSERT_TRUE(layer->AddGameObject(object.Get()));
        ASSERT_TRUE(host.AddNetworkObject(object.Get(), 0, 0));
        deliver();
        ASSERT_EQ(client.GetNetworkObjects().size(), 1u);
        GameObject* copy = client.GetNetworkObjects()[0].Get();
        {
            SCOPED_TRACE("after the creation record");
            // Kinds whose creation record does not carry their fields skip this check; the script
            // check below runs for every kind.
            if (kind.creationCarriesFields)
                kind.check(*copy);
            LuaScript* script = copy->GetScriptEngine();
            ASSERT_NE(script, nullptr) << "the copy's script did not start";
            ASSERT_TRUE(script->Call("Report", 0, 1));
            // find returning 0 means the report begins with this prefix; the rest of the text is
            // only checked after the sync records.
            EXPECT_EQ(0u, std::string(lua_tostring(script->GetThread(), -1)).find("0|made by host|7|"));
            lua_pop(script->GetThread(), 1);
        }
        // Two sync rounds, each required to send at least one record and delivered before the
        // next.
        for (int tick = 0; tick < 2; ++tick) {
            EXPECT_GT(host.SendSyncRecords(), 0u);
            deliver();
        }
        SCOPED_TRACE("after two sync records");
        kind.check(*copy);
        LuaScript* script = copy->GetScriptEngine();
        ASSERT_NE(script, nullptr);
        ASSERT_TRUE(script->Call("Report", 0, 1));
        EXPECT_STREQ(lua_tostring(script->GetThread(), -1), "0|made by host|7|2 true bee Point2D 1.5 -2 nil Color 0.25");
        lua_pop(script->GetThread(), 1);
        host.Clear();
        client.Clear();
    }
    game.reset();
}

// The name generator makes each instance's suffix the kind's name, so a failure reads as, for
// example, Kinds/ScriptedKindRecords.ScriptValuesAndTheKindsFieldsBothArrive/Text.
INSTANTIATE_TEST_SUITE_P(Kinds, ScriptedKindRecords, ::testing::ValuesIn(kScriptedKinds),
                         [](const ::testing::TestParamInfo<ScriptedKind>& info) { return std::string(info.param.name); });
