// The collision actors the level content names by index.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "collision2d/Collision_Actor.h"
#include "game/levels/Velmora_CollisionActors.h"

namespace {

using Collision2D::CollisionActor;
using Collision2D::OrvRect;

// Stands in for the running game's list: owns what it is handed, in the order handed.
struct ActorList {
    // Filled by the callback in the order CreateCollisionActors hands the actors over; the tests
    // compare this order with the table's indices.
    std::vector<CollisionActor*> actors;
    // Value-initialised, so every slot starts null until the build fills it.
    CollisionActorTable table{};

    void Build()
    {
        CreateCollisionActors(table, [this](CollisionActor* a) { actors.push_back(a); });
    }
    ~ActorList()
    {
        // Each actor's animations and frames are released through DeleteContents before the actor
        // itself is deleted.
        for (CollisionActor* a : actors) {
            a->DeleteContents();
            delete a;
        }
    }
};

// An exact float comparison, with the arguments in the order top, left, right, bottom.
void ExpectRect(const OrvRect& r, float top, float left, float right, float bottom)
{
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.right, right);
    EXPECT_EQ(r.bottom, bottom);
}

TEST(CollisionActors, ListPositionEqualsTableIndexAndTotalsMatchTheContent)
{
    ActorList list;
    list.Build();
    ASSERT_EQ(list.actors.size(), static_cast<size_t>(kCollisionActorCount));
    size_t animations = 0, frames = 0, asymmetric = 0;
    for (int k = 0; k < kCollisionActorCount; ++k) {
        // The table entry and the list entry must be the same object, not equal copies.
        ASSERT_EQ(list.table[k], list.actors[static_cast<size_t>(k)]) << "actor " << k;
        ASSERT_FALSE(list.table[k]->animations.empty()) << "actor " << k;
        for (const auto* animation : list.table[k]->animations) {
            ++animations;
            ASSERT_FALSE(animation->frames.empty());
            for (const auto* frame : animation->frames) {
                ++frames;
                const OrvRect& r = frame->rectangles[Collision2D::NoFlip];
                // y grows upward here, so top is at least bottom; right is at least left.
                EXPECT_GE(r.top, r.bottom);
                EXPECT_GE(r.right, r.left);
                EXPECT_TRUE(frame->lineSegments.empty() && frame->circles.empty() && frame->hotSpots.empty());
                // A rectangle counts as symmetric only when it is centred on the origin on both
                // axes.
                if (r.left != -r.right || r.bottom != -r.top) ++asymmetric;
            }
        }
    }
    // Totals over all actors: 108 animations holding 226 frames.
    EXPECT_EQ(animations, 108u);
    EXPECT_EQ(frames, 226u);
    EXPECT_EQ(asymmetric, 4u);  // the second frames of the two mute buttons, controls and sound
}

TEST(CollisionActors, FrameCountsPerAnimationOfTheCharacters)
{
    ActorList list;
    list.Build();
    struct Case {
        int actor;
        std::vector<size_t> frames;
    };
    // Each case is an actor index and the expected frame count of each of its animations, in
    // order.
    const Case cases[] = {
        {21, {2, 2}},          {50, {5, 5}},          {55, {1, 1, 6}},    {56, {3, 2}},
        {61, {7}},             {65, {6, 8, 6, 8, 5}}, {67, {4, 4, 1}},    {71, {4, 4, 1, 1}},
        {78, {4, 4, 1, 5}},    {85, {4, 4, 1, 1, 5}}, {0, {1}},           {19, {2}},
    };
    for (const Case& c : cases) {
        const CollisionActor* a = list.table[c.actor];
        ASSERT_EQ(a->animations.size(), c.frames.size()) << "actor " << c.actor;
        for (size_t i = 0; i < c.frames.size(); ++i)
            EXPECT_EQ(a->animations[i]->frames.size(), c.frames[i]) << "actor " << c.actor << " animation " << i;
    }
}

TEST(CollisionActors, MirroredVariantsOfAnAsymmetricFrame)
{
    ActorList list;
    list.Build();
    const auto* frame = list.table[21]->animations[0]->frames[1];
    // Frame 1 of actor 21 is off-centre. HFlip negates and swaps left and right (-88, 89 becomes
    // -89, 88) and keeps top and bottom. VFlip does the same to top and bottom (26, -27 becomes
    // 27, -26). HVFlip does both.
    ExpectRect(frame->rectangles[Collision2D::NoFlip], 26, -88, 89, -27);
    ExpectRect(frame->rectangles[Collision2D::HVFlip], 27, -89, 88, -26);
    ExpectRect(frame->rectangles[Collision2D::HFlip], 26, -89, 88, -27);
    ExpectRect(frame->rectangles[Collision2D::VFlip], 27, -88, 89, -26);
    // A symmetric rectangle is the same in every variant.
    const auto* square = list.table[6]->animations[0]->frames[0];
    for (int v = 0; v < Collision2D::kFlipVariantCount; ++v) ExpectRect(square->rectangles[v], 32, -32, 32, -32);
}

TEST(CollisionActors, TurretCollidesWithItsLargerBoxUntilItIsDestroyed)
{
    ActorList list;
    list.Build();
    const CollisionActor* turret = list.table[55];
    // Animations 0 and 1 of actor 55 use a box 48 each way from the centre. Each of the six frames
    // of animation 2 uses a box of 32.
    ExpectRect(turret->FindFrame(0, 0)->rectangles[Collision2D::NoFlip], 48, -48, 48, -48);
    ExpectRect(turret->FindFrame(1, 0)->rectangles[Collision2D::NoFlip], 48, -48, 48, -48);
    for (int f = 0; f < 6; ++f) ExpectRect(turret->FindFrame(2, f)->rectangles[Collision2D::NoFlip], 32, -32, 32, -32);
    // Asking for a frame past the end of an animation gives nullptr.
    EXPECT_EQ(turret->FindFrame(2, 6), nullptr);
}

TEST(CollisionActors, EveryBuildMakesNewActorsThatShareNothing)
{
    ActorList first, second;
    first.Build();
    second.Build();
    // One set across both builds, so an actor, animation or frame pointer that turns up twice,
    // within a build or between the two, fails the insert.
    std::set<const void*> seen;
    for (const ActorList* list : {&first, &second})
        for (const CollisionActor* a : list->actors) {
            EXPECT_TRUE(seen.insert(a).second);
            for (const auto* animation : a->animations) {
                EXPECT_TRUE(seen.insert(animation).second);
                for (const auto* frame : animation->frames) EXPECT_TRUE(seen.insert(frame).second);
            }
        }
    // Nine level-select buttons hold equal data in nine separate actors.
    for (int k = 11; k <= 19; ++k)
        ExpectRect(first.table[k]->FindFrame(0, 1)->rectangles[Collision2D::NoFlip], 128, -128, 128, -128);
}

}  // namespace
