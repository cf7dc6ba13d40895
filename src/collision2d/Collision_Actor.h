// CollisionFrame, CollisionAnimation and CollisionActor: the collision shapes of a sprite.
#pragma once
// Collision actors: the shape data a sprite's animations carry for collision.
//
// An actor holds animations, an animation holds frames, and a frame holds a bounding
// rectangle and lists of segments, circles and hot spots, every one stored in the four
// flip variants of Collision_Shape.h. The game's list of actors owns them: it deletes
// every frame of every animation, then each animation, then the actor. The actor and
// the animation free only their lists; a frame owns its shapes. Dynamic objects point
// into this data and never own it.
#include <cstdint>
#include <vector>

#include "collision2d/Collision_Rect.h"
#include "collision2d/Collision_Shape.h"

namespace Core {
class File;
}

namespace Collision2D {

class CollisionFrame : public Core::Base {
public:
    CollisionFrame() = default;
    ~CollisionFrame() override; // deletes every shape
    int PushToScript(lua_State* state) override;
    static void RegisterScript(lua_State* state);
    CollisionFrame(const CollisionFrame&) = delete;
    CollisionFrame& operator=(const CollisionFrame&) = delete;

    // rectangles[NoFlip] = rect; with flip set the other variants are mirrored,
    // otherwise copies.
    void SetBoundingRectangle(const OrvRect& rect, bool flip);
    void AddLineSegment(const Math::Vector2D& pointA, const Math::Vector2D& pointB, int32_t userValue, bool flip);
    void AddCircle(const Math::Vector2D& centre, float radius, int32_t userValue, bool flip);
    void AddHotSpot(const Math::Vector2D& point, bool flip);

    OrvRect rectangles[kFlipVariantCount];
    std::vector<DynamicCollisionLineSegment*> lineSegments;
    std::vector<DynamicCollisionCircle*> circles;
    std::vector<DynamicCollisionHotSpot*> hotSpots;
};

class CollisionAnimation : public Core::Base {
public:
    int PushToScript(lua_State* state) override;
    static void RegisterScript(lua_State* state);

    void AddCollisionFrame(CollisionFrame* frame) { frames.push_back(frame); }
    std::vector<CollisionFrame*> frames; // not owned
};

class CollisionActor : public Core::Base {
public:
    int PushToScript(lua_State* state) override;
    static void RegisterScript(lua_State* state);

    void AddCollisionAnimation(CollisionAnimation* animation) { animations.push_back(animation); }

    // The frame at (animationIndex, frameIndex), or null when either index is outside
    // the lists.
    CollisionFrame* FindFrame(int32_t animationIndex, int32_t frameIndex) const;

    // Stream form: animation count; per animation its frame count, then per frame the
    // four rectangles, the segment count and segments, the circle count and circles,
    // the hot-spot count and hot spots.
    void Save(Core::File& file) const;
    // Appends what it reads. A damaged stream appends nothing (what was read of it is
    // deleted again) and answers false.
    bool Load(Core::File& file);

    // Deletes every frame of every animation and every animation, and empties the list:
    // what the game's list does when it clears its actors.
    void DeleteContents();

    std::vector<CollisionAnimation*> animations; // not owned
};

// Bounds applied when an actor is read from a stream.
constexpr int32_t kMaxActorAnimations = 4096;
constexpr int32_t kMaxAnimationFrames = 4096;
constexpr int32_t kMaxFrameShapes = 4096;

} // namespace Collision2D
