// The GameObject and Sprite methods as a script sees them: values round-trip through the
// setters and getters, composite values come from the script's own constructors, and the
// argument conventions hold (too few arguments, objects of the wrong class or destroyed,
// indices out of range: nothing happens and nothing is answered).
#include "KindsTestSupport.h"
#include "ScriptTablesSupport.h"

#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Sprite.h"
#include "framework/Orvane_SpriteAnimation.h"
#include "script/Lua_OwnedCopy.h"

#include <gtest/gtest.h>

#include <string>

using ScriptTablesTest::State;

namespace {

// Builds a sprite with two animations, which the sprite tests below rely on. "walk" cuts a 256x64
// texture 4 across and 2 down and has five delays, so it has 5 frames 64 wide. "jump" cuts 128x32
// 4 across and 1 down and has three delays, so it has 3 frames 32 high. These give the expected
// "2,5,3,64,32".
Core::RefPtr<Orvane::Sprite> TwoAnimations()
{
    Core::RefPtr<Orvane::SpriteAnimation> walk(
        new Orvane::SpriteAnimation(KindsTest::Texture(256, 64), 4, 2, {0.1f, 0.1f, 0.1f, 0.1f, 0.1f}));
    walk->SetName("walk");
    Core::RefPtr<Orvane::SpriteAnimation> jump(
        new Orvane::SpriteAnimation(KindsTest::Texture(128, 32), 4, 1, {0.2f, 0.3f, 0.4f}));
    jump->SetName("jump");
    return Core::RefPtr<Orvane::Sprite>(new Orvane::Sprite({walk, jump}));
}

class ScriptTablesObject : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(state.get(), nullptr);
        // The tables must be registered before any object is pushed, so that the globals set next
        // find their methods.
        Orvane::RegisterScriptTables(state.get());
        state.Set("o", object.Get());
        state.Set("s", sprite.Get());
        state.Set("other", otherObject.Get());
    }

    State state;
    Core::RefPtr<Orvane::GameObject> object {new Orvane::GameObject()};
    Core::RefPtr<Orvane::GameObject> otherObject {new Orvane::GameObject()};
    Core::RefPtr<Orvane::Sprite> sprite = TwoAnimations();
};

// Each row: what the script sets, then what it reads back (tostring of each result).
struct RoundTrip {
    const char* code;
    const char* expected;
};

TEST_F(ScriptTablesObject, SettersAndGettersRoundTripOnAnObjectAndOnASprite)
{
    const RoundTrip rows[] = {
        {"x:SetPosition(3, -4); return x:GetPositionX(), x:GetPositionY()", "3,-4"},
        {"x:SetPosition(CreatePoint()); return x:GetPositionX(), x:GetPositionY()", "0,0"},
        {"local p = CreatePoint(); p.X = 7; p.Y = 8; x:SetPosition(p); local q = x:GetPosition(); "
         "return q.className, q.X, q.Y",
         "Point2D,7,8"},
        {"x:SetPositionX(1.5); x:SetPositionY(2.5); return x:GetPosition().X, x:GetPosition().Y", "1.5,2.5"},
        {"x:SetRotationAngle(90); return math.floor(x:GetDirectionY() * 1000 + 0.5), x:GetRotationAngle()", "1000,90"},
        {"x:SetScale(2, 3); local v = x:GetScale(); return v.className, v.X, v.Y, x:GetScaleX(), x:GetScaleY()",
         "Vector2D,2,3,2,3"},
        {"local c = CreatePoint(); c.X = 5; c.Y = 6; x:SetCenter(c); return x:GetCenterX(), x:GetCenter().Y", "5,6"},
        {"local c = CreateColor(); c.R = 0.5; c.G = 0.25; c.B = 1; c.A = 0.75; x:SetModulationColor(c); "
         "local d = x:GetModulationColor(); return d.className, d.R, d.G, d.B, d.A, x:GetModulationG()",
         "Color,0.5,0.25,1,0.75,0.25"},
        {"x:SetModulationR(0.125); return x:GetModulationR()", "0.125"},
        {"x:SetOpacity(0.5); x:SetZOrder(-2); return x:GetOpacity(), x:GetZOrder()", "0.5,-2"},
        {"x:SetName('bee'); return x:GetName()", "bee"},
        {"x:SetLifeTime(4); return x:GetLifeTime(), x:GetAge()", "4,0"},
        {"x:SetVisible(false); local a = x:GetVisible(); x:SetVisible(true); return a, x:GetVisible()", "false,true"},
        {"return x:IsMounted(), x:GetMountsCount(), x:IsDestroyed(), x:ObjectInCollision()", "false,0,false,false"},
        {"return type(x:GetID()), x:GetCollisionId(), x:GetPhysicsId()", "number,0,0"},
    };
    // A Sprite is also a GameObject, so every shared row must give the same answer whether the
    // receiver is the plain object or the sprite.
    for (const char* receiver : {"o", "s"}) {
        for (const RoundTrip& row : rows) {
            // Each row gets the receiver as the local x, so one row text serves both receivers.
            // The streamed receiver and code name the failing row.
            const std::string code = std::string("local x = ") + receiver + "; " + row.code;
            EXPECT_EQ(state.Run(code), row.expected) << receiver << ": " << row.code;
        }
    }
}

TEST_F(ScriptTablesObject, SpriteControlsRoundTrip)
{
    const RoundTrip rows[] = {
        {"s:SetFlipHorizontal(true); return s:GetFlipHorizontal(), s:GetFlipVertical()", "true,false"},
        {"s:SetLoop(false); return s:GetLoop()", "false"},
        {"s:SetAnimationSpeed(2.5); return s:GetAnimationSpeed()", "2.5"},
        {"s:SetAnimationSpeed(-1); return s:GetAnimationSpeed()", "0"},
        {"return s:GetAnimationsCount(), s:GetFramesCount(0), s:GetFramesCount(1), s:GetFrameWidth(0), "
         "s:GetFrameHeight(1)",
         "2,5,3,64,32"},
        {"s:SetCurrentAnimationName('jump'); return s:GetCurrentAnimationIndex(), s:GetCurrentAnimationName()",
         "1,jump"},
        {"s:SetCurrentAnimationIndex(0); s:SetCurrentAnimationIndex(0.6); return s:GetCurrentAnimationIndex()", "1"},
        {"s:SetCurrentAnimationIndex(0); s:SetCurrentFrameIndex(3); return s:GetCurrentFrameIndex(), "
         "s:GetCurrentFrameDelay()",
         "3,0.10000000149012"},
        {"s:GoToLastFrame(); return s:GetCurrentFrameIndex()", "4"},
        {"s:GoToFirstFrame(true); return s:GetCurrentFrameIndex()", "0"},
        {"return s:GetFrameDelay(1, 2), s:GetFrameDelay(1, 3), s:GetFrameDelay(9, 0)", "0.40000000596046,0,0"},
        {"s:Play(); local a = s:IsPlaying(); s:Pause(); local b = s:IsPaused(); s:Play(false); "
         "return a, b, s:IsPlaying(), s:IsPaused()",
         "true,true,false,false"},
        {"s:SetHUDObject(true); return s:IsHUDObject()", "true"},
        {"s:SetVisibleBoundingRectangle(false); s:SetVisibleCollisionData(false); "
         "return s:GetVisibleBoundingRectangle(), s:GetVisibleCollisionData()",
         "false,false"},
        {"local c = CreateColor(); c.R = 1; c.G = 0.5; s:SetCollisionDataColor(c); local d = s:GetCollisionDataColor(); "
         "local e = s:GetBoundingRectangleColor(); return d.className, d.R, d.G, d.B, e.R",
         "Color,1,0.5,0,0"},
    };
    for (const RoundTrip& row : rows)
        EXPECT_EQ(state.Run(row.code), row.expected) << row.code;
}

// Each call must answer nothing at all (no value, not even nil) and change nothing.
TEST_F(ScriptTablesObject, TooFewOrWrongArgumentsAnswerNothingAndChangeNothing)
{
    // Known values are set first, so the check after the calls can show that none of the bad calls
    // changed them.
    state.Run("o:SetPosition(1, 2); o:SetName('keep'); o:SetScale(1, 1)");
    const char* const calls[] = {
        "o:SetPosition(5)",            // one number of two
        "o:SetPosition('a', 'b')",     // not numbers
        "o:SetPosition(true)",         // not a table
        "o:SetName()",
        "o:SetScale(4)",
        "o:SetDirection(3)",
        "o:SetModulationColor(1)",
        "o:GetMount()",
        "o:GetMount(-1)",
        "o:Mount()",
        "o:Mount(s:GetLayer())",       // nil
        "o:AddManagedObject(other)",
        "o:GetNumberOfCollidedSprites()",
        "o:GetCollidedSprite(0)",
        "o:GetCollidedSprite(0, true)", // no partner: no value
        "o:IsCollidedWithSprite('x')",
        "o:IsCollidedWithCircle()",
        "o:IsCollidedWithCircle(-1)",
        "o:IsMyCircleCollided()",
        "o:GetCollidedSpriteData(0)",
        "o:GetCollidedCircleData()",
        "o:GetTileMapNewEntries_UsingBoundingRectangle(255, -1, -1, 0, 0)",
        "o:GetTileMapStaticEntries_UsingHotSpot(255, -1, -1, -1, 0, 0)",
        "o:AddCollision(s, 0)",        // a sprite is not a collision proxy
        "o:AddPhysicalProperties(s, 0)",
        "o:SetMassProperties(s)",
        "o:AddForce(s)",
        "o:RemoveForce()",
        "o:SetSpeed()",
        "o:SetVelocity(2)",
        "o:GetCollidedTileMap(0)",
        "o:GetNetworkOwner()",
        "s:GetFrameDelay(0)",
        "s:GetFramesCount()",
        "s:IsInViewport()",
        "s:IsInViewport(o)",           // an object that is not a viewport
    };
    for (const char* call : calls)
        EXPECT_EQ(state.Run(std::string("return select('#', ") + call + ")"), "0") << call;
    // These are still the values set before the bad calls. IsMounted on both objects also shows
    // that the failed Mount calls attached nothing.
    EXPECT_EQ(state.Run("return o:GetPositionX(), o:GetPositionY(), o:GetName(), o:GetScaleX(), o:GetMountsCount(), "
                        "o:IsMounted(), other:IsMounted()"),
              "1,2,keep,1,0,false,false");
    // The C++ side confirms that AddManagedObject(other) in the list added nothing.
    EXPECT_EQ(object->GetManagedObjectsCount(), 0u);
}

TEST_F(ScriptTablesObject, ObjectsAndMissingObjectsComeBackAsTheirOwnKindOrNil)
{
    EXPECT_EQ(state.Run("o:Mount(s); return o:GetMountsCount(), s:IsMounted()"), "1,true");
    // The mounted sprite comes back under the shared table: no sprite methods on it.
    EXPECT_EQ(state.Run("local m = o:GetMount(0); return type(m), m:GetID() == s:GetID(), m.Play == nil"),
              "userdata,true,true");
    // The support comes back under its own kind's table.
    EXPECT_EQ(state.Run("local m = s:GetMountSupport(); return m:GetID() == o:GetID(), m.Play == nil"), "true,true");
    // Unlike the argument errors above, a valid call that finds nothing answers one nil. Here that
    // is index 1 after a single mount, no support, no layer and no collision object.
    EXPECT_EQ(state.Run("return o:GetMount(1), o:GetMountSupport(), o:GetLayer(), o:GetCollisionObject()"),
              "nil,nil,nil,nil");
    // Unmounting undoes both sides: the support's count and the sprite's mounted flag.
    EXPECT_EQ(state.Run("o:UnMount(s); return o:GetMountsCount(), s:IsMounted()"), "0,false");
    // ChangeNetworkOwner answers a value (false) even when given nil.
    EXPECT_EQ(state.Run("return o:ChangeNetworkOwner(nil)"), "false");
    // Even when nothing is found, this method answers an empty table rather than nil or nothing.
    EXPECT_EQ(state.Run("local t = o:GetTileMapNewEntries_UsingHotSpot(255, -1, -1, -1, 0, 0, 0); return type(t), #t"),
              "table,0");
}

TEST_F(ScriptTablesObject, AMethodCalledOnAnotherClassOrADestroyedObjectDoesNothing)
{
    // A GameObject method taken from a sprite and called on a layer.
    Core::RefPtr<Orvane::Layer> layer(new Orvane::Layer());
    state.Set("layer", layer.Get());
    // The dot form takes the method as a plain function, so the layer is passed as its receiver.
    // The method must check the receiver's class and answer nothing.
    EXPECT_EQ(state.Run("return select('#', s.GetPosition(layer))"), "0");
    EXPECT_EQ(state.Run("return select('#', s.Play(o))"), "0") << "a sprite method on a plain object";

    Core::RefPtr<Orvane::GameObject> gone(new Orvane::GameObject());
    state.Set("gone", gone.Get());
    // Dropping the test's reference leaves the global naming an object the test treats as
    // destroyed. Every later use of it must be a no-op.
    gone.Assign(nullptr);
    EXPECT_EQ(state.Run("return select('#', gone:GetPosition())"), "0");
    // Mounting a destroyed object attaches nothing, so the count stays 0.
    EXPECT_EQ(state.Run("o:Mount(gone); return o:GetMountsCount()"), "0");
    EXPECT_EQ(state.Run("o:AddManagedObject(gone, 'x'); return o:GetMountsCount()"), "0");
    EXPECT_EQ(object->GetManagedObjectsCount(), 0u);
}

// A clone handed to a script lives while the script holds it, and goes with its userdata
// unless something else holds it too.
TEST_F(ScriptTablesObject, ACloneIsHeldByItsUserdata)
{
    // The clone keeps the source's name but gets its own ID. It comes back under the sprite table,
    // so it has Play.
    EXPECT_EQ(state.Run("s:SetName('source'); c = s:Clone(); return c:GetName(), c:GetID() ~= s:GetID(), "
                        "c.Play ~= nil"),
              "source,true,true");
    lua_getglobal(state.get(), "c");
    // Wrapping the clone in a RefPtr gives the test its own reference before the script drops c.
    Core::RefPtr<Orvane::Sprite> kept(dynamic_cast<Orvane::Sprite*>(ScriptBinding::ObjectAt(state.get(), -1)));
    lua_pop(state.get(), 1);
    ASSERT_TRUE(kept);
    state.Run("c = nil");
    // After the script's reference is gone and collected, the clone must still be alive because
    // the test holds it.
    state.Collect();
    EXPECT_EQ(kept->GetName(), "source") << "the test's own reference keeps it";

    // This clone is held only by its userdata, so the collection after d = nil must free it.
    state.Run("d = o:Clone()");
    state.Run("d = nil");
    state.Collect(); // freed here (ASan reports a leak otherwise)
}

// The life of a copy that a script owns: it ends when the collector takes its userdata.
class Counted : public Core::Base {
public:
    // Each construction and destruction moves the test's counter, so the counter shows how many
    // copies are alive.
    explicit Counted(int& alive) : m_alive(alive) { ++m_alive; }
    ~Counted() override { --m_alive; }
    // The copy is pushed as userdata under the "Counted" name.
    int PushToScript(lua_State* state) override { return Core::Base::PushUserdata(state, this, "Counted"); }

private:
    // A reference to the test's counter. The counter must outlive every Counted, which is why the
    // state-closing test declares it outside the state's scope.
    int& m_alive;
};

TEST(ScriptTablesCopies, ACopyPushedToAScriptIsFreedWithItsUserdataAndNotBefore)
{
    State state;
    int alive = 0;
    // The unique_ptr hands the copy to the script side, so from here its life is decided by its
    // userdata.
    LuaPushOwnedCopy(state.get(), std::unique_ptr<Core::Base>(new Counted(alive)));
    lua_setglobal(state.get(), "copy");
    LuaPushOwnedCopy(state.get(), std::unique_ptr<Core::Base>(new Counted(alive)));
    // Popped without being stored, this copy is reachable by nothing and waits only for the
    // collector.
    lua_pop(state.get(), 1); // never stored
    // Both copies are still alive, because nothing has been collected yet.
    EXPECT_EQ(alive, 2);
    state.Collect();
    EXPECT_EQ(alive, 1) << "the unreferenced copy is gone, the stored one stays";
    lua_getglobal(state.get(), "copy");
    // The stored copy still resolves to a live object after the collection.
    EXPECT_NE(ScriptBinding::ObjectAt(state.get(), -1), nullptr);
    lua_pop(state.get(), 1);
    state.Run("copy = nil");
    state.Collect();
    // Once the global is cleared and collected, the last copy is freed too.
    EXPECT_EQ(alive, 0);
}

TEST(ScriptTablesCopies, CopiesStillAliveWhenTheStateClosesAreFreed)
{
    // Declared outside the block so the counter is still valid when the state's destructor frees
    // the copy.
    int alive = 0;
    {
        State state;
        LuaPushOwnedCopy(state.get(), std::unique_ptr<Core::Base>(new Counted(alive)));
        lua_setglobal(state.get(), "copy");
        EXPECT_EQ(alive, 1);
    }
    // The state closes at the end of the block (State's destructor calls lua_close), and this
    // frees the copy that was still stored in a global.
    EXPECT_EQ(alive, 0);
}

} // namespace

#include "core/Core_MemoryFile.h"

namespace {

// The network record a kind's script writes and reads: each value with its tag, the count of
// values first; what comes from the network is read with its count and tags checked.
class ScriptTablesNetworkData : public ScriptTablesObject {
protected:
    std::string Bytes(const Core::MemoryFile& file)
    {
        // Copies the bytes written so far into a string, so they can be compared with a record
        // built by hand.
        return std::string(reinterpret_cast<const char*>(file.GetData()), file.GetSize());
    }
    // A record: int32 count, then (int32 length, tag) and the value's bytes.
    static std::string Int32(int32_t v)
    {
        // Little-endian: byte i holds bits 8i to 8i+7, so Int32(3) is the bytes 03 00 00 00.
        std::string s(4, '\0');
        for (int i = 0; i < 4; ++i)
            s[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xff);
        return s;
    }
    // A tag is its length as an int32, followed by its text.
    static std::string Tag(const std::string& tag) { return Int32(static_cast<int32_t>(tag.size())) + tag; }
};

TEST_F(ScriptTablesNetworkData, ValuesWrittenWithTheirTagsReadBackAsTheSameValues)
{
    Core::MemoryFile out;
    // Hands the sprite a stream to write to. SaveNetworkData writes only while one is set, as the
    // end of this test shows.
    sprite->SetCurrentNetworkStream(&out);
    EXPECT_EQ(state.Run("return select('#', s:SaveNetworkData(1, true, 'a'))"), "0");
    // The expected record is: count 3; the "tnum" tag and the number 1 as eight bytes; the "tbool"
    // tag and one byte 1; the "string" tag and then the text "a", laid out like a tag (length,
    // then text).
    const std::string oneTrueA = Int32(3) + Tag("tnum") + std::string("\0\0\0\0\0\0\xf0\x3f", 8) + Tag("tbool") +
        std::string("\x01", 1) + Tag("string") + Tag("a");
    EXPECT_EQ(Bytes(out), oneTrueA);

    Core::MemoryFile more;
    sprite->SetCurrentNetworkStream(&more);
    state.Run("local p = CreatePoint(); p.X = 1.5; p.Y = -2; local c = CreateColor(); c.G = 0.5; "
              "s:SaveNetworkData(p, nil, c, 'text', 2.25, o)");
    // A reader over the bytes that more holds, so the values saved above are read back in order.
    Core::MemoryFile in(more.GetData(), more.GetSize());
    sprite->SetCurrentNetworkStream(&in);
    // The userdata o wrote only its tag and reads back as nothing, so five values come back. The
    // second load answers nothing because the stream is used up. c.A is 1 because CreateColor sets
    // it and the save kept it.
    EXPECT_EQ(state.Run("local p, n, c, t, x = s:LoadNetworkData(); "
                        "return p.className, p.X, p.Y, n, c.className, c.G, c.A, t, x, select('#', s:LoadNetworkData())"),
              "Point2D,1.5,-2,nil,Color,0.5,1,text,2.25,0")
        << "a userdata writes its tag only and reads back as nothing";
    // With no stream set, both saving and loading answer nothing.
    sprite->SetCurrentNetworkStream(nullptr);
    EXPECT_EQ(state.Run("return select('#', s:SaveNetworkData(1)), select('#', s:LoadNetworkData())"), "0,0")
        << "no network operation running";
}

TEST_F(ScriptTablesNetworkData, HostileRecordsAnswerNothing)
{
    const std::string records[] = {
        Int32(-1),
        Int32(2000000000),                              // a count far beyond the values a record holds
        Int32(2) + Tag("tnum") + std::string("\0\0", 2), // cut short
        Int32(1) + Tag("string") + Int32(100000) + "x",  // a text longer than the record
        Int32(1) + Int32(2000000000),                    // a tag longer than the record
    };
    // Each hostile record is read from a fresh stream. The streamed size names the failing record.
    for (const std::string& record : records) {
        Core::MemoryFile in(record.data(), record.size());
        sprite->SetCurrentNetworkStream(&in);
        EXPECT_EQ(state.Run("return select('#', s:LoadNetworkData())"), "0") << record.size();
    }
    // An unknown tag ends the record: the values before it stay.
    const std::string unknown = Int32(3) + Tag("tbool") + std::string("\x01", 1) + Tag("tbogus") + Tag("nil");
    Core::MemoryFile in(unknown.data(), unknown.size());
    sprite->SetCurrentNetworkStream(&in);
    EXPECT_EQ(state.Run("return s:LoadNetworkData()"), "true");
    // Clears the stream, which points at the local in and would otherwise dangle after the test.
    sprite->SetCurrentNetworkStream(nullptr);
}

} // namespace
