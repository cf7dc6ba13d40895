// Collision actors with their flip variants, and dynamic objects: per-frame geometry,
// candidates, clones and the stream form.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "collision2d/Collision_Actor.h"
#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_Engine.h"
#include "core/Core_File.h"

using namespace Collision2D;
using Math::Vector2D;

namespace {

std::vector<uint8_t> ActorBytes(const Core::MemoryFile& f)
{
    return std::vector<uint8_t>(f.GetData(), f.GetData() + f.GetSize());
}

// An actor that deletes its tree when the test ends (the game's list does this in play).
struct OwnedActor {
    CollisionActor actor;
    ~OwnedActor() { actor.DeleteContents(); }
    CollisionFrame* AddFrame(int animation)
    {
        while (static_cast<int>(actor.animations.size()) <= animation)
            actor.AddCollisionAnimation(new CollisionAnimation());
        CollisionFrame* f = new CollisionFrame();
        actor.animations[static_cast<size_t>(animation)]->AddCollisionFrame(f);
        return f;
    }
};

// The flip-variant table: every variant of a rectangle, a segment, a circle and a hot
// spot, built with the flip flag.
TEST(CollisionActorTest, FlipVariantTable)
{
    CollisionFrame f;
    f.SetBoundingRectangle(OrvRect(10, 2, 6, 0), true);
    f.AddLineSegment(Vector2D(1, 2), Vector2D(3, 4), 11, true);
    f.AddCircle(Vector2D(5, -1), 2, 12, true);
    f.AddHotSpot(Vector2D(5, -1), true);

    struct Row {
        int variant;
        OrvRect rect;
        Vector2D a, b;  // segment ends
        Vector2D centre;
    } table[] = {
        //            rect (top, left, right, bottom)  segment A      segment B      centre / hot spot
        {NoFlip, {10, 2, 6, 0},     {1, 2},   {3, 4},   {5, -1}},
        // a half turn keeps the winding: the ends stay in order, so the one-sided normal
        // still points out of the shape
        {HVFlip, {0, -6, -2, -10},  {-1, -2}, {-3, -4}, {-5, 1}},
        // a mirror in one axis reverses the winding: the ends are exchanged
        {HFlip,  {10, -6, -2, 0},   {-3, 4},  {-1, 2},  {-5, -1}},
        {VFlip,  {0, 2, 6, -10},    {3, -4},  {1, -2},  {5, 1}},
    };
    for (const Row& r : table) {
        EXPECT_EQ(f.rectangles[r.variant], r.rect) << r.variant;
        EXPECT_EQ(f.lineSegments[0]->variants[r.variant]->pointA, r.a) << r.variant;
        EXPECT_EQ(f.lineSegments[0]->variants[r.variant]->pointB, r.b) << r.variant;
        EXPECT_EQ(f.circles[0]->variants[r.variant]->center, r.centre) << r.variant;
        EXPECT_EQ(f.circles[0]->variants[r.variant]->radius, 2.0f) << r.variant;
        EXPECT_EQ(*f.hotSpots[0]->variants[r.variant], r.centre) << r.variant;
    }
    EXPECT_EQ(f.lineSegments[0]->userValue, 11);
    EXPECT_EQ(f.circles[0]->userValue, 12);

    // The one-sided normal (-d.y, d.x) of every variant points the same way relative to
    // the mirrored shape: rotate the unflipped normal by the variant's mirror and compare.
    for (int v = 0; v < 4; ++v) {
        const Math::LineSegment2D& s = *f.lineSegments[0]->variants[v];
        const Vector2D d = s.pointB - s.pointA;
        const Vector2D n(-d.y, d.x);  // NoFlip: (-2, 2)
        const float sx = (v == HVFlip || v == HFlip) ? -1.0f : 1.0f;
        const float sy = (v == HVFlip || v == VFlip) ? -1.0f : 1.0f;
        EXPECT_EQ(n, Vector2D(-2 * sx, 2 * sy)) << v;
    }

    // Without the flag every variant is a copy; a symmetric rectangle is the same in all.
    CollisionFrame g;
    g.SetBoundingRectangle(OrvRect(128, -128, 128, -128), true);
    g.AddLineSegment(Vector2D(1, 2), Vector2D(3, 4), 0, false);
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(g.rectangles[v], OrvRect(128, -128, 128, -128));
        EXPECT_EQ(g.lineSegments[0]->variants[v]->pointA, Vector2D(1, 2));
        EXPECT_EQ(g.lineSegments[0]->variants[v]->pointB, Vector2D(3, 4));
    }
}

TEST(CollisionActorTest, StreamFormAndRoundTrip)
{
    OwnedActor a;
    a.AddFrame(0)->SetBoundingRectangle(OrvRect(1, 0, 1, 0), false);
    a.AddFrame(0)->SetBoundingRectangle(OrvRect(2, 0, 2, 0), false);
    Core::MemoryFile plain;
    a.actor.Save(plain);
    EXPECT_EQ(plain.GetSize(), 4 + 4 + 2 * (64 + 12));

    CollisionFrame* f = a.AddFrame(1);
    f->AddLineSegment(Vector2D(0, 0), Vector2D(1, 0), 5, true);
    f->AddCircle(Vector2D(0, 1), 3, 6, true);
    f->AddHotSpot(Vector2D(2, 2), false);
    Core::MemoryFile file;
    a.actor.Save(file);
    EXPECT_EQ(file.GetSize(), 4 + 4 + 2 * 76 + 4 + 76 + 68 + 52 + 32);
    OwnedActor back;
    ASSERT_TRUE(back.actor.Load(file));
    ASSERT_EQ(back.actor.animations.size(), 2u);
    const CollisionFrame* g = back.actor.FindFrame(1, 0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->lineSegments[0]->variants[HFlip]->pointA, Vector2D(-1, 0));
    EXPECT_EQ(g->circles[0]->userValue, 6);
    Core::MemoryFile again;
    back.actor.Save(again);
    EXPECT_EQ(ActorBytes(again), ActorBytes(file));

    // Cut short or with an inflated count, the stream appends nothing.
    const std::vector<uint8_t> good = ActorBytes(file);
    for (size_t n : {size_t(0), size_t(3), size_t(40), good.size() - 1}) {
        Core::MemoryFile cut(good.data(), n);
        OwnedActor c;
        EXPECT_FALSE(c.actor.Load(cut)) << n;
        EXPECT_TRUE(c.actor.animations.empty()) << n;
    }
    std::vector<uint8_t> inflated = good;
    const int32_t many = 1000000;
    std::memcpy(&inflated[0], &many, 4);
    Core::MemoryFile big(inflated.data(), inflated.size());
    OwnedActor c;
    EXPECT_FALSE(c.actor.Load(big));
    EXPECT_TRUE(c.actor.animations.empty());
}

// A dynamic object on an actor with frames of 2, 5 and 3 segments.
class DynamicObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int n : {2, 5, 3}) {
            CollisionFrame* f = actor.AddFrame(0);
            f->SetBoundingRectangle(OrvRect(10, -5, 5, -10), true);
            for (int i = 0; i < n; ++i) f->AddLineSegment(Vector2D(0, 0), Vector2D(1.0f + i, 0), i, true);
        }
        actor.AddFrame(0)->AddHotSpot(Vector2D(2, 0), true);
        object.SetCollisionActor(&actor.actor, 0, 0);
    }
    OwnedActor actor;
    EngineSettings settings;
    DynamicObject object;
};

TEST_F(DynamicObjectTest, AttachSizesWorldListsForTheLargestFrame)
{
    EXPECT_EQ(object.oldLineSegments.size(), 5u);
    EXPECT_EQ(object.currentLineSegments.size(), 5u);
    EXPECT_EQ(object.interpolatedLineSegments.size(), 5u);
    EXPECT_TRUE(object.oldCircles.empty());
    EXPECT_EQ(object.oldHotSpots.size(), 1u);
    const OrvRect r(10, -5, 5, -10);
    EXPECT_EQ(object.oldBoundingRectangle, r);
    EXPECT_EQ(object.currentBoundingRectangle, r);
    EXPECT_EQ(object.sweptBoundingRectangle, r);
    EXPECT_EQ(object.interpolatedBoundingRectangle, r);

    // A second attach replaces the world shapes instead of stacking a second set.
    OwnedActor small;
    small.AddFrame(0)->AddLineSegment(Vector2D(0, 0), Vector2D(1, 0), 0, false);
    object.SetCollisionActor(&small.actor, 0, 0);
    EXPECT_EQ(object.oldLineSegments.size(), 1u);
    EXPECT_TRUE(object.oldHotSpots.empty());
}

TEST_F(DynamicObjectTest, InterpolationSteps)
{
    struct Case {
        Vector2D move;
        float turn;
        int maximum;
        int steps;
        bool moved;
    } cases[] = {
        {{0, 0}, 0, 20, 1, false},
        {{3, 4}, 0, 20, 5, true},     // integer part of 5.5
        {{0, 0.4f}, 0, 20, 1, true},
        {{0, 0}, 45, 100, 45, true},
        {{0, 0}, 45, 20, 20, true},   // the default bound
        {{1e30f, 0}, 0, 20, 20, true},  // far too far: the bound, no overflow
    };
    for (const Case& c : cases) {
        settings.SetMaximumInterpolationValue(c.maximum);
        object.oldPosition = Vector2D(10, 10);
        object.position = object.oldPosition + c.move;
        object.oldOrientation = 30;
        object.orientation = 30 + c.turn;
        ASSERT_TRUE(object.UpdateGeometry(settings));
        EXPECT_EQ(object.interpolationSteps, c.steps);
        EXPECT_EQ(object.moved != 0, c.moved);
        if (c.steps > 0 && c.move.x < 1e20f) {
            EXPECT_EQ(object.motionDelta, object.position - object.oldPosition);
            EXPECT_EQ(object.stepDelta, object.motionDelta * (1.0f / static_cast<float>(c.steps)));
        }
    }
    settings.SetMaximumInterpolationValue(20);
}

// Attaching an actor selects the frame it names for that moment only: the indices the
// geometry update selects by stay those of SetCurrentCollisionFrame.
TEST_F(DynamicObjectTest, AttachingAnActorLeavesTheFrameIndicesAlone)
{
    CollisionFrame* other = actor.AddFrame(1);
    other->SetBoundingRectangle(OrvRect(30, -30, 30, -30), true);
    struct Case { int32_t setAnimation, setFrame, attachAnimation, attachFrame; } cases[] = {
        {0, 0, 1, 0},
        {0, 2, 1, 0},
        {0, 3, 0, 1},
        {1, 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.setAnimation << "/" << c.setFrame << " then attach " << c.attachAnimation
                                        << "/" << c.attachFrame);
        object.SetCurrentCollisionFrame(c.setAnimation, c.setFrame, false, false);
        object.SetCollisionActor(&actor.actor, c.attachAnimation, c.attachFrame);
        const CollisionFrame* attached = actor.actor.FindFrame(c.attachAnimation, c.attachFrame);
        EXPECT_EQ(object.GetCurrentCollisionFrame(), attached);
        EXPECT_EQ(object.currentBoundingRectangle, attached->rectangles[NoFlip]);
        EXPECT_EQ(object.animationIndex, c.setAnimation);
        EXPECT_EQ(object.frameIndex, c.setFrame);
        ASSERT_TRUE(object.UpdateGeometry(settings));
        EXPECT_EQ(object.GetCurrentCollisionFrame(), actor.actor.FindFrame(c.setAnimation, c.setFrame));
    }
}

TEST_F(DynamicObjectTest, WorldShapesTurnAboutThePivot)
{
    // Offset (1, 0), position (10, 0), 90 degrees: local (2, 0) lands at (11, 1).
    object.SetCurrentCollisionFrame(0, 3, false, false);  // the hot-spot frame
    object.offset = Vector2D(1, 0);
    object.position = Vector2D(10, 0);
    object.oldPosition = Vector2D(10, 0);
    object.orientation = 90;
    object.oldOrientation = 90;
    ASSERT_TRUE(object.UpdateGeometry(settings));
    EXPECT_NEAR(object.currentHotSpots[0].x, 11, 1e-5);
    EXPECT_NEAR(object.currentHotSpots[0].y, 1, 1e-5);
    EXPECT_NEAR(object.oldHotSpots[0].x, 11, 1e-5);
    // The rectangle turns about the local origin, without the offset.
    object.SetCurrentCollisionFrame(0, 0, false, false);
    ASSERT_TRUE(object.UpdateGeometry(settings));
    EXPECT_NEAR(object.currentBoundingRectangle.left, 0, 1e-4);
    EXPECT_NEAR(object.currentBoundingRectangle.right, 20, 1e-4);
    EXPECT_NEAR(object.currentBoundingRectangle.top, 5, 1e-4);
    EXPECT_NEAR(object.currentBoundingRectangle.bottom, -5, 1e-4);
}

TEST_F(DynamicObjectTest, FlipFlagsSelectTheVariantAndListsOnlyGrow)
{
    object.SetCurrentCollisionFrame(0, 1, true, true);  // the 5-segment frame, both flips
    object.position = Vector2D(100, 0);
    object.oldPosition = Vector2D(100, 0);
    ASSERT_TRUE(object.UpdateGeometry(settings));
    EXPECT_EQ(object.boundingRectangle, OrvRect(10, -5, 5, -10));  // symmetric about the origin
    ASSERT_EQ(object.frameLineSegments.size(), 5u);
    EXPECT_EQ(object.frameLineSegments[4], object.GetLineSegments()[4]->variants[HVFlip]);
    EXPECT_EQ(object.currentLineSegments[4].pointB, Vector2D(100 - 5, 0));

    object.SetCurrentCollisionFrame(0, 0, false, true);  // the 2-segment frame
    ASSERT_TRUE(object.UpdateGeometry(settings));
    EXPECT_EQ(object.frameLineSegments.size(), 5u);  // never shortened
    EXPECT_EQ(object.FrameLineSegmentCount(), 2);
    EXPECT_EQ(object.frameLineSegments[1], object.GetLineSegments()[1]->variants[VFlip]);

    // A frame outside the actor: the object sits the frame out.
    object.SetCurrentCollisionFrame(0, 9, false, false);
    EXPECT_FALSE(object.UpdateGeometry(settings));
    EXPECT_EQ(object.GetCurrentCollisionFrame(), nullptr);
}

uint32_t Bits(float f)
{
    uint32_t b = 0;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

void ExpectSameBits(const OrvRect& a, const OrvRect& b, const char* what)
{
    EXPECT_EQ(Bits(a.top), Bits(b.top)) << what;
    EXPECT_EQ(Bits(a.left), Bits(b.left)) << what;
    EXPECT_EQ(Bits(a.right), Bits(b.right)) << what;
    EXPECT_EQ(Bits(a.bottom), Bits(b.bottom)) << what;
}

void ExpectSameBits(const Vector2D& a, const Vector2D& b, const char* what)
{
    EXPECT_EQ(Bits(a.x), Bits(b.x)) << what;
    EXPECT_EQ(Bits(a.y), Bits(b.y)) << what;
}

// Over a run of frames, an object's world geometry is, bit for bit, what a new object in the
// same state works out from nothing: whatever the update keeps from the frame before (the
// rectangle and matrix of the last pose) never stands in for something that changed.
TEST_F(DynamicObjectTest, GeometryOverFramesIsWhatANewObjectWorksOut)
{
    // A lopsided frame, so that a flip changes the rectangle and every shape.
    CollisionFrame* lopsided = actor.AddFrame(1);
    lopsided->SetBoundingRectangle(OrvRect(7, -3, 12, -2), true);
    lopsided->AddLineSegment(Vector2D(1, 2), Vector2D(9, -1), 4, true);
    lopsided->AddCircle(Vector2D(3, 5), 2.5f, 5, true);
    lopsided->AddHotSpot(Vector2D(-2, 6), true);
    object.SetCollisionActor(&actor.actor, 1, 0);  // world lists sized for the new frame too
    object.SetCurrentCollisionFrame(1, 0, false, false);
    object.oldPosition = object.position = Vector2D(40, 25);
    object.oldOrientation = object.orientation = 15;

    struct Step {
        const char* what;
        void (*change)(DynamicObject&);
    } steps[] = {
        {"still", [](DynamicObject&) {}},
        {"moves", [](DynamicObject& o) { o.position = o.position + Vector2D(3.25f, -2); }},
        {"slides along x only", [](DynamicObject& o) { o.position.x += 6; }},
        {"turns", [](DynamicObject& o) { o.orientation += 33; }},
        {"still again", [](DynamicObject&) {}},
        {"still a second frame", [](DynamicObject&) {}},
        {"the old pose put elsewhere", [](DynamicObject& o) { o.oldPosition = Vector2D(500, 7); }},
        {"the old pose put elsewhere along y only", [](DynamicObject& o) { o.oldPosition.y -= 11; }},
        {"the old angle put elsewhere", [](DynamicObject& o) { o.oldOrientation = -70; }},
        {"the pivot moved, the pose kept", [](DynamicObject& o) { o.offset = Vector2D(4, -1); }},
        {"flipped", [](DynamicObject& o) { o.SetCurrentCollisionFrame(1, 0, true, false); }},
        {"flipped both ways and moved", [](DynamicObject& o) {
             o.SetCurrentCollisionFrame(1, 0, true, true);
             o.position = o.position + Vector2D(-8, 1);
         }},
        {"another frame", [](DynamicObject& o) { o.SetCurrentCollisionFrame(0, 3, false, false); }},
        {"minus zero degrees", [](DynamicObject& o) { o.oldOrientation = 0.0f; o.orientation = -0.0f; }},
        {"plus zero degrees", [](DynamicObject& o) { o.orientation = 0.0f; }},
        {"a whole turn", [](DynamicObject& o) { o.orientation = 360; }},
        {"back to the lopsided frame", [](DynamicObject& o) { o.SetCurrentCollisionFrame(1, 0, false, true); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(object);
        ASSERT_TRUE(object.UpdateGeometry(settings));

        DynamicObject fresh;
        fresh.SetCollisionActor(&actor.actor, 0, 0);
        fresh.SetCurrentCollisionFrame(object.animationIndex, object.frameIndex, object.horizontalFlip != 0,
                                       object.verticalFlip != 0);
        fresh.offset = object.offset;
        fresh.oldPosition = object.oldPosition;
        fresh.position = object.position;
        fresh.oldOrientation = object.oldOrientation;
        fresh.orientation = object.orientation;
        ASSERT_TRUE(fresh.UpdateGeometry(settings));

        ExpectSameBits(object.boundingRectangle, fresh.boundingRectangle, "local rectangle");
        ExpectSameBits(object.oldBoundingRectangle, fresh.oldBoundingRectangle, "old rectangle");
        ExpectSameBits(object.currentBoundingRectangle, fresh.currentBoundingRectangle, "current rectangle");
        ExpectSameBits(object.sweptBoundingRectangle, fresh.sweptBoundingRectangle, "swept rectangle");
        for (int32_t k = 0; k < object.FrameLineSegmentCount(); ++k) {
            ExpectSameBits(object.oldLineSegments[k].pointA, fresh.oldLineSegments[k].pointA, "old segment A");
            ExpectSameBits(object.oldLineSegments[k].pointB, fresh.oldLineSegments[k].pointB, "old segment B");
            ExpectSameBits(object.currentLineSegments[k].pointA, fresh.currentLineSegments[k].pointA, "segment A");
            ExpectSameBits(object.currentLineSegments[k].pointB, fresh.currentLineSegments[k].pointB, "segment B");
        }
        for (int32_t k = 0; k < object.FrameCircleCount(); ++k) {
            ExpectSameBits(object.oldCircles[k].center, fresh.oldCircles[k].center, "old circle");
            ExpectSameBits(object.currentCircles[k].center, fresh.currentCircles[k].center, "circle");
        }
        for (int32_t k = 0; k < object.FrameHotSpotCount(); ++k) {
            ExpectSameBits(object.oldHotSpots[k], fresh.oldHotSpots[k], "old hot spot");
            ExpectSameBits(object.currentHotSpots[k], fresh.currentHotSpots[k], "hot spot");
        }
        object.CommitPose();
    }
}

TEST_F(DynamicObjectTest, PoseSettersKeepThePivot)
{
    object.SetPosition(Vector2D(10, 10));
    object.SetOffset(Vector2D(2, 2));
    EXPECT_EQ(object.position, Vector2D(8, 8));
    object.SetOffset(Vector2D(5, 0));
    EXPECT_EQ(object.position, Vector2D(5, 10));
    EXPECT_EQ(object.position + object.offset, Vector2D(10, 10));
    EXPECT_EQ(object.oldPosition, Vector2D(0, 0));
    object.SetZCollision(255);
    EXPECT_EQ(object.zCollision, 254);
    object.SetCanCollid(256 + 3, true);
    EXPECT_TRUE(object.GetCanCollid(3));
    EXPECT_EQ(object.GetCurrentHotSpot(1), Vector2D(0, 0));  // past the list
    EXPECT_EQ(object.GetCurrentHotSpot(256), object.currentHotSpots[0]);
}

TEST_F(DynamicObjectTest, CandidatesHaveNoRepeatsAndGrowByFive)
{
    for (int slot : {4, 4, 7, 9, 12}) object.AddCandidate(slot);
    EXPECT_EQ(object.candidateCount, 4);
    EXPECT_EQ(object.candidateCapacity, 5);
    object.AddCandidate(20);  // the fifth distinct slot
    EXPECT_EQ(object.candidateCapacity, 10);
    EXPECT_EQ(object.candidateCount, 5);
}

TEST_F(DynamicObjectTest, CloneCopiesSettingsButNotResults)
{
    int owner = 0;
    object.SetOwner(&owner);
    object.index = 7;
    object.AddCandidate(3);
    object.SetCurrentCollisionFrame(0, 2, true, false);
    object.GetCollisionResults().CommitRectangleResult();
    DynamicObject* copy = object.Clone();
    EXPECT_EQ(copy->kind, 0);
    EXPECT_EQ(copy->index, 0);
    EXPECT_EQ(copy->GetOwner(), &owner);
    EXPECT_EQ(copy->GetCollisionResults().rectangleCount, 0);
    EXPECT_EQ(copy->candidateCount, 1);
    EXPECT_EQ(copy->candidates[0], 3);
    EXPECT_EQ(copy->frameIndex, 2);
    EXPECT_EQ(copy->horizontalFlip, 1);
    EXPECT_EQ(copy->GetCollisionActor(), &actor.actor);
    delete copy;
}

TEST_F(DynamicObjectTest, StreamRoundTripAndBounds)
{
    object.AddCandidate(3);
    object.AddCandidate(4);
    object.AddCandidate(5);
    object.position = Vector2D(3, 4);
    ASSERT_TRUE(object.UpdateGeometry(settings));
    object.AddCandidate(3);
    object.AddCandidate(4);
    object.AddCandidate(5);
    Core::MemoryFile file;
    object.Save(file, settings);
    // Items 29 to 31 of a 3-candidate object: capacity, count and 3 entries = 20 bytes.
    // Fixed part: 4*5 + 1 + 8*3 + 4*2 + 8 + 4 + 8 + 4 + 8 + 4 + 1 + 12 + 16 + 3 + 4 +
    // 255 + 16, then the candidates, type and thickness, the results (48) and one byte.
    EXPECT_EQ(file.GetSize(), 396 + 20 + 5 + 48 + 1);
    DynamicObject back{DynamicObject::LoadingTag{}};
    ASSERT_TRUE(back.Load(file, settings));
    EXPECT_EQ(back.candidateCount, 3);
    EXPECT_EQ(back.position, Vector2D(3, 4));
    EXPECT_EQ(back.frameLineSegments.size(), 2u);
    EXPECT_EQ(back.GetCollisionActor(), nullptr);
    EXPECT_FALSE(back.UpdateGeometry(settings));  // no actor until the game object gives it one
    Core::MemoryFile again;
    back.Save(again, settings);
    EXPECT_EQ(ActorBytes(again), ActorBytes(file));

    // The bound read back follows the setter's rule: 2 to 100 is taken, any other value
    // leaves the bound as it was.
    struct BoundCase { int32_t value; int32_t after; } bounds[] = {
        {0, 20}, {-4, 20}, {1, 20}, {2, 2}, {55, 55}, {100, 100}, {101, 20}, {100000, 20}};
    for (const BoundCase& b : bounds) {
        std::vector<uint8_t> bytes = ActorBytes(file);
        std::memcpy(&bytes[12], &b.value, 4);
        Core::MemoryFile in(bytes.data(), bytes.size());
        DynamicObject o{DynamicObject::LoadingTag{}};
        EngineSettings loading;
        ASSERT_TRUE(o.Load(in, loading)) << b.value;
        EXPECT_EQ(loading.maximumInterpolationValue, b.after) << "loaded " << b.value;
        EngineSettings setting;
        setting.SetMaximumInterpolationValue(b.value);
        EXPECT_EQ(setting.maximumInterpolationValue, b.after) << "set " << b.value;
    }
    // A candidate count beyond its capacity, or a capacity of 0, is refused.
    const size_t capacityAt = 396;
    for (std::pair<int32_t, int32_t> bad : {std::make_pair(5, 9), std::make_pair(0, 0), std::make_pair(1 << 30, 1)}) {
        std::vector<uint8_t> bytes = ActorBytes(file);
        std::memcpy(&bytes[capacityAt], &bad.first, 4);
        std::memcpy(&bytes[capacityAt + 4], &bad.second, 4);
        Core::MemoryFile in(bytes.data(), bytes.size());
        DynamicObject o{DynamicObject::LoadingTag{}};
        EXPECT_FALSE(o.Load(in, settings)) << bad.first << " " << bad.second;
    }
}

}  // namespace
