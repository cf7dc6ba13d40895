// The game objects' network records: the creation record a client reads into the copy it
// clones, and the sync record of every send tick. Each kind's records are written, read
// into a fresh object of the same kind and written again byte for byte; a record cut short
// anywhere changes nothing in the object that reads it.
#include "KindsTestSupport.h"

#include "core/Core_ClassRegistry.h"
#include "core/Core_MemoryFile.h"
#include "framework/Orvane_Camera.h"
#include "framework/Orvane_GameObject.h"
#include "framework/net/Orvane_NetObjectID.h"
#include "framework/Orvane_Sound.h"
#include "framework/Orvane_Sprite.h"
#include "framework/Orvane_Text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace Orvane;

namespace {

using Bytes = std::vector<uint8_t>;

// Little-endian bytes built field by field, to spell out a record's layout in a test.
class Layout {
public:
    Layout& U8(uint8_t v)
    {
        bytes.push_back(v);
        return *this;
    }
    Layout& U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    Layout& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
    Layout& F(float v)
    {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        return U32(u);
    }
    Layout& Str(const std::string& s)
    {
        U32(static_cast<uint32_t>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    Layout& Append(const Bytes& more)
    {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
    Bytes bytes;
};

enum class Record { Creation, Sync };

Bytes Write(GameObject& object, Record record)
{
    Core::MemoryFile file;
    if (record == Record::Creation)
        object.NetworkSave(file);
    else
        object.NetworkSyncSend(file);
    return Bytes(file.GetData(), file.GetData() + file.GetSize());
}

// Reads the bytes into the object; answers whether the stream stayed sound, and how many
// bytes were left unread.
bool Read(GameObject& object, Record record, const Bytes& bytes, size_t& left)
{
    Core::MemoryFile file(bytes.data(), bytes.size());
    if (record == Record::Creation)
        object.NetworkLoad(file);
    else
        object.NetworkSyncReceive(file);
    left = file.GetBytesLeft();
    return !file.Failed();
}

// The base class's part of a record, whatever the object's kind.
Bytes WriteBase(GameObject& object, Record record)
{
    Core::MemoryFile file;
    if (record == Record::Creation)
        object.GameObject::NetworkSave(file);
    else
        object.GameObject::NetworkSyncSend(file);
    return Bytes(file.GetData(), file.GetData() + file.GetSize());
}

void Distinguish(GameObject& object, float seed)
{
    object.SetName(("obj" + std::to_string(static_cast<int>(seed))).c_str());
    object.SetCenter(Math::Vector2D(seed * 0.5f, -seed));
    object.SetPosition(Math::Vector2D(10.0f + seed, -3.25f * seed));
    object.SetRotationAngle(15.0f * seed);
    object.SetScale(1.0f + seed, 2.0f);
    object.SetLifeTime(30.0f + seed);
    object.SetZOrder(-0.5f * seed);
    object.SetModulationColor(0.25f, 0.5f, 0.75f, 1.0f - 0.1f * seed);
    object.SetVisible(static_cast<int>(seed) % 2 == 0);
}

Core::RefPtr<Sprite> TwoAnimationSprite()
{
    Core::RefPtr<SpriteAnimation> walk(
        new SpriteAnimation(KindsTest::Texture(256, 64), 4, 2, {0.1f, 0.1f, 0.1f, 0.1f, 0.1f}));
    walk->SetName("walk");
    Core::RefPtr<SpriteAnimation> jump(new SpriteAnimation(KindsTest::Texture(128, 32), 4, 1, {0.2f, 0.3f, 0.4f}));
    jump->SetName("jump");
    return Core::RefPtr<Sprite>(new Sprite({walk, jump}));
}

Core::RefPtr<GameObject> FromRegistry(const char* className)
{
    return Core::RefPtr<GameObject>(
        dynamic_cast<GameObject*>(Core::ClassRegistry::GetInstance().CreateObject(className)));
}

struct KindCase {
    const char* name;
    // A fresh object of the kind, with its own state.
    std::function<Core::RefPtr<GameObject>()> make;
    // What the kind writes after the game object's part of each record.
    std::function<Bytes(GameObject&)> creationTail;
    std::function<Bytes(GameObject&)> syncTail;
};

Bytes Nothing(GameObject&)
{
    return {};
}

std::vector<KindCase> Kinds()
{
    auto plain = [](const char* className) { return [className] { return FromRegistry(className); }; };
    return {
        {"GameObject", plain("Orvane::GameObject"), Nothing, Nothing},
        {"Camera", plain("Orvane::Camera"), Nothing, Nothing},
        {"TileMap", plain("Orvane::TileMap"), Nothing, Nothing},
        {"ParticleSystem", plain("Orvane::ParticleSystem"), Nothing, Nothing},
        {"Circle", plain("Orvane::Circle"), Nothing, Nothing},
        {"Line", plain("Orvane::Line"), Nothing, Nothing},
        {"Text",
         [] {
             Core::RefPtr<Text> text(new Text("hello swarm", ""));
             text->SetHUDObject(true);
             return Core::RefPtr<GameObject>(text.Get());
         },
         [](GameObject& o) { return Layout().Str(static_cast<Text&>(o).GetText().c_str()).bytes; },
         [](GameObject& o) {
             Text& t = static_cast<Text&>(o);
             return Layout().Str(t.GetText().c_str()).U8(t.IsHUDObject() ? 1 : 0).bytes;
         }},
        {"Sprite",
         [] {
             Core::RefPtr<Sprite> sprite = TwoAnimationSprite();
             sprite->SetCurrentAnimationIndex(1);
             sprite->SetCurrentFrameIndex(2);
             sprite->SetFlipVertical(true);
             sprite->SetHUDObject(true);
             return Core::RefPtr<GameObject>(sprite.Get());
         },
         Nothing,
         [](GameObject& o) {
             Sprite& s = static_cast<Sprite&>(o);
             return Layout()
                 .Str(s.GetCurrentAnimationName().c_str())
                 .I32(s.GetCurrentAnimationIndex())
                 .I32(s.GetCurrentFrameIndex())
                 .U8(s.GetFlipHorizontal())
                 .U8(s.GetFlipVertical())
                 .U8(s.IsHUDObject())
                 .bytes;
         }},
        {"Sound",
         [] {
             Core::RefPtr<Sound> sound(new Sound());
             sound->SetVolume(0.5f);
             sound->SetPitch(1.25f);
             sound->SetIntensity(7.0f);
             sound->SetLooping(true);
             return Core::RefPtr<GameObject>(sound.Get());
         },
         Nothing,
         [](GameObject& o) {
             Sound& s = static_cast<Sound&>(o);
             return Layout().F(s.GetVolume()).F(s.GetPitch()).F(s.GetIntensity()).U8(s.GetLooping()).U8(0).bytes;
         }},
    };
}

} // namespace

// The creation record of a networked object, field by field.
TEST(NetSyncRecords, CreationRecordLayout)
{
    Core::RefPtr<GameObject> object(new GameObject());
    object->SetName("bee");
    object->SetCenter(Math::Vector2D(0.5f, 0.25f));
    object->SetPosition(Math::Vector2D(12.0f, -4.5f));
    object->SetRotationAngle(90.0f);
    object->SetScale(2.0f, 3.0f);
    object->SetLifeTime(8.0f);
    object->SetZOrder(-1.0f);
    object->SetModulationColor(0.1f, 0.2f, 0.3f, 0.4f);
    Core::RefPtr<NetObjectID> identity(new NetObjectID(2, 17));
    object->SetNetworkIdentity(identity.Get());
    // clang-format off
    const Bytes expected = Layout()
                               .Str("bee")
                               .F(12.0f).F(-4.5f)             // position
                               .F(0.5f).F(0.25f)              // centre
                               .F(90.0f)                      // rotation
                               .F(2.0f).F(3.0f)               // scale
                               .U8(1)                         // visible
                               .F(8.0f).F(0.0f).F(-1.0f)      // life time, age, z order
                               .F(0.1f).F(0.2f).F(0.3f).F(0.4f)
                               .I32(0).I32(0)                 // reserved
                               .U8(1).U32(2).U32(17)          // identity: owner, number
                               .U8(0).Str("").U8(0).U8(0)     // script fields
                               .bytes;
    // clang-format on
    EXPECT_EQ(Write(*object, Record::Creation), expected);

    // Without an identity the flag is 0 and no owner or number follows.
    object->SetNetworkIdentity(nullptr);
    Bytes withoutIdentity = expected;
    const size_t flag = 4 + 3 + 4 * 7 + 1 + 4 * 7 + 8; // name, 7 floats, visible, 7 floats, reserved
    ASSERT_EQ(withoutIdentity[flag], 1);
    withoutIdentity[flag] = 0;
    withoutIdentity.erase(withoutIdentity.begin() + flag + 1, withoutIdentity.begin() + flag + 9);
    EXPECT_EQ(Write(*object, Record::Creation), withoutIdentity);
}

TEST(NetSyncRecords, SyncRecordLayout)
{
    Core::RefPtr<GameObject> object(new GameObject());
    object->SetName("bee");
    object->SetPosition(Math::Vector2D(1.0f, 2.0f));
    object->SetRotationAngle(-45.0f);
    object->SetVisible(false);
    // clang-format off
    const Bytes expected = Layout()
                               .Str("bee")
                               .F(1.0f).F(2.0f)               // position
                               .F(0.0f).F(0.0f)               // centre
                               .F(-45.0f)
                               .F(1.0f).F(1.0f)               // scale
                               .U8(0)                         // visible
                               .F(1.0f).F(1.0f).F(1.0f).F(1.0f)
                               .U8(0).U8(0)                   // script enabled, loaded: no file name
                               .bytes;
    // clang-format on
    EXPECT_EQ(Write(*object, Record::Sync), expected);
}

// Every kind: its records are the game object's part and its own tail; read into a fresh
// object of the kind and written again they come out the same, every byte consumed.
TEST(NetSyncRecords, EachKindWritesReadsAndWritesAgainByteExact)
{
    for (const KindCase& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        Core::RefPtr<GameObject> source = kind.make();
        ASSERT_TRUE(source);
        Distinguish(*source, 3.0f);
        Core::RefPtr<NetObjectID> identity(new NetObjectID(4, 99));
        source->SetNetworkIdentity(identity.Get());
        for (Record record : {Record::Creation, Record::Sync}) {
            SCOPED_TRACE(record == Record::Creation ? "creation" : "sync");
            const Bytes bytes = Write(*source, record);
            Bytes composed = WriteBase(*source, record);
            const Bytes tail = record == Record::Creation ? kind.creationTail(*source) : kind.syncTail(*source);
            composed.insert(composed.end(), tail.begin(), tail.end());
            EXPECT_EQ(bytes, composed);

            Core::RefPtr<GameObject> copy = kind.make();
            Distinguish(*copy, 6.0f);
            if (record == Record::Sync) {
                // A sync record goes to a copy made from a creation record.
                size_t left = 0;
                ASSERT_TRUE(Read(*copy, Record::Creation, Write(*source, Record::Creation), left));
            }
            size_t left = 1;
            EXPECT_TRUE(Read(*copy, record, bytes, left));
            EXPECT_EQ(left, 0u);
            EXPECT_EQ(Write(*copy, record), bytes);
        }
        // The creation record carried the identity.
        Core::RefPtr<GameObject> copy = kind.make();
        size_t left = 0;
        ASSERT_TRUE(Read(*copy, Record::Creation, Write(*source, Record::Creation), left));
        ASSERT_NE(copy->GetNetworkIdentity(), nullptr);
        EXPECT_TRUE(copy->GetNetworkIdentity()->Is(4, 99));
    }
}

// A record cut anywhere short of its end changes nothing in the object reading it.
TEST(NetSyncRecords, RecordCutShortChangesNothing)
{
    for (const KindCase& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        Core::RefPtr<GameObject> source = kind.make();
        Distinguish(*source, 3.0f);
        Core::RefPtr<NetObjectID> identity(new NetObjectID(4, 99));
        source->SetNetworkIdentity(identity.Get());
        for (Record record : {Record::Creation, Record::Sync}) {
            const Bytes bytes = Write(*source, record);
            for (size_t cut = 0; cut < bytes.size(); ++cut) {
                SCOPED_TRACE(std::string(record == Record::Creation ? "creation" : "sync") + " cut at " +
                             std::to_string(cut));
                Core::RefPtr<GameObject> reader = kind.make();
                Distinguish(*reader, 6.0f);
                const Bytes creationBefore = Write(*reader, Record::Creation);
                const Bytes syncBefore = Write(*reader, Record::Sync);
                size_t left = 0;
                EXPECT_FALSE(Read(*reader, record, Bytes(bytes.begin(), bytes.begin() + cut), left));
                EXPECT_EQ(Write(*reader, Record::Creation), creationBefore);
                EXPECT_EQ(Write(*reader, Record::Sync), syncBefore);
                EXPECT_EQ(reader->GetNetworkIdentity(), nullptr);
            }
        }
    }
}

// The first sync record after creation places the copy; later ones only set where it heads.
TEST(NetSyncRecords, FirstSyncPlacesLaterSyncsSetTheTarget)
{
    Core::RefPtr<GameObject> host(new GameObject());
    host->SetPosition(Math::Vector2D(1.0f, 1.0f));
    host->SetRotationAngle(10.0f);
    Core::RefPtr<GameObject> copy(new GameObject());
    size_t left = 0;
    ASSERT_TRUE(Read(*copy, Record::Creation, Write(*host, Record::Creation), left));
    EXPECT_EQ(copy->GetPosition(), Math::Vector2D(1.0f, 1.0f));

    host->SetPosition(Math::Vector2D(5.0f, -2.0f));
    host->SetRotationAngle(30.0f);
    ASSERT_TRUE(Read(*copy, Record::Sync, Write(*host, Record::Sync), left));
    EXPECT_EQ(copy->GetPosition(), Math::Vector2D(5.0f, -2.0f));
    EXPECT_EQ(copy->GetRotationAngle(), 30.0f);

    host->SetPosition(Math::Vector2D(9.0f, 0.0f));
    host->SetRotationAngle(50.0f);
    ASSERT_TRUE(Read(*copy, Record::Sync, Write(*host, Record::Sync), left));
    EXPECT_EQ(copy->GetPosition(), Math::Vector2D(5.0f, -2.0f));
    EXPECT_EQ(copy->GetRotationAngle(), 30.0f);
    EXPECT_EQ(copy->GetNetworkTargetPosition(), Math::Vector2D(9.0f, 0.0f));
    EXPECT_EQ(copy->GetNetworkTargetAngle(), 50.0f);
}

// A string of length 0 reads as the empty string: an empty name or text from the host
// clears the copy's, it does not keep what the copy showed before.
TEST(NetSyncRecords, EmptyStringsClearTheCopy)
{
    Core::RefPtr<Text> host(new Text("", ""));
    Core::RefPtr<Text> copy(new Text("old text", ""));
    copy->SetName("old name");
    size_t left = 0;
    ASSERT_TRUE(Read(*copy, Record::Sync, Write(*host, Record::Sync), left));
    EXPECT_EQ(copy->GetName(), Core::String(""));
    EXPECT_EQ(copy->GetText(), Core::String(""));
}

// The copy shows the host's animation frame: switching, without playing on its own.
TEST(NetSyncRecords, SpriteFollowsTheHostsAnimationAndStops)
{
    Core::RefPtr<Sprite> host = TwoAnimationSprite();
    host->SetCurrentAnimationName("jump");
    host->SetCurrentFrameIndex(2);
    host->SetFlipHorizontal(true);
    Core::RefPtr<Sprite> copy = TwoAnimationSprite();
    copy->Play();
    size_t left = 0;
    ASSERT_TRUE(Read(*copy, Record::Sync, Write(*host, Record::Sync), left));
    EXPECT_FALSE(copy->IsPlaying());
    EXPECT_EQ(copy->GetCurrentAnimationName(), Core::String("jump"));
    EXPECT_EQ(copy->GetCurrentAnimationIndex(), 1);
    EXPECT_EQ(copy->GetCurrentFrameIndex(), 2);
    EXPECT_TRUE(copy->GetFlipHorizontal());
    EXPECT_FALSE(copy->GetFlipVertical());

    // Indices the copy does not have are ignored: it keeps its animation, and its frame is
    // the first, where stopping put it.
    const Bytes out =
        Layout().Append(WriteBase(*host, Record::Sync)).Str("jump").I32(7).I32(40).U8(1).U8(0).U8(0).bytes;
    ASSERT_TRUE(Read(*copy, Record::Sync, out, left));
    EXPECT_EQ(copy->GetCurrentAnimationIndex(), 1);
    EXPECT_EQ(copy->GetCurrentFrameIndex(), 0);
}
