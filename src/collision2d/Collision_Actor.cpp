/*
 * Builds, finds, saves and loads the collision shapes of an actor: animations hold frames, and a
 * frame holds one rectangle per flip variant plus lists of segments, circles and hot spots. The
 * Add methods keep each new shape in a unique_ptr until the frame's list holds it. Save writes
 * counts and records depth first. Load reads that same order into a scratch actor and appends to
 * this one only when the whole stream was read. Frames free their shapes in their destructor,
 * while animations and frames are freed only by DeleteContents.
 */
#include "collision2d/Collision_Actor.h"

#include <memory>

#include "collision2d/Collision_RecordStream.h"

namespace Collision2D {

namespace {

using RS = RecordStream;

// Mirrors by negating and swapping the sides across the flipped axis: for HFlip, left -2 and right
// 5 become left -5 and right 2, with top and bottom kept; HVFlip mirrors both axes. Any other
// variant, NoFlip included, comes back unchanged.
OrvRect MirrorRect(const OrvRect& r, int variant)
{
    switch (variant) {
    case HVFlip:
        return OrvRect(-r.bottom, -r.right, -r.left, -r.top);
    case HFlip:
        return OrvRect(r.top, -r.right, -r.left, r.bottom);
    case VFlip:
        return OrvRect(-r.bottom, r.left, r.right, -r.top);
    default:
        return r;
    }
}

// Each shape goes into the list before its Load result is checked, so a partly read shape is still
// freed with the frame that owns the list.
template <class Shape> bool LoadShapes(Core::File& file, std::vector<Shape*>& list)
{
    int32_t count = 0;
    // The last argument is one shape's least stream size, as with the counts in
    // CollisionActor::Load; the reserve below uses the count ReadCount accepted.
    if (!RS::ReadCount(file, count, kMaxFrameShapes, Shape::kStreamBytes))
        return false;
    list.reserve(list.size() + static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<Shape> shape(new Shape());
        const bool ok = shape->Load(file);
        list.push_back(shape.release()); // owned by the frame from here on
        if (!ok)
            return false;
    }
    return true;
}

template <class Shape> void SaveShapes(Core::File& file, const std::vector<Shape*>& list)
{
    RS::WriteInt32(file, static_cast<int32_t>(list.size()));
    for (const Shape* s : list)
        s->Save(file);
}

} // namespace

int CollisionFrame::PushToScript(lua_State* state)
{
    return PushUserdata(state, static_cast<Core::Base*>(this), "CollisionFrame");
}

int CollisionAnimation::PushToScript(lua_State* state)
{
    return PushUserdata(state, static_cast<Core::Base*>(this), "CollisionAnimation");
}

int CollisionActor::PushToScript(lua_State* state)
{
    return PushUserdata(state, static_cast<Core::Base*>(this), "CollisionActor");
}

// Frees only the shapes; dynamic objects hold pointers into them, so none may outlive the frame.
CollisionFrame::~CollisionFrame()
{
    for (auto* s : lineSegments)
        delete s;
    for (auto* s : circles)
        delete s;
    for (auto* s : hotSpots)
        delete s;
}

// With flip set each variant is MirrorRect of rect, so rectangles[NoFlip] equals rect either way.
void CollisionFrame::SetBoundingRectangle(const OrvRect& rect, bool flip)
{
    for (int v = 0; v < kFlipVariantCount; ++v)
        rectangles[v] = flip ? MirrorRect(rect, v) : rect;
}

void CollisionFrame::AddLineSegment(const Math::Vector2D& pointA, const Math::Vector2D& pointB, int32_t userValue,
                                    bool flip)
{
    // The unique_ptr frees the segment if Build or push_back throws; ownership passes to the list
    // only once push_back has succeeded. AddCircle and AddHotSpot do the same.
    std::unique_ptr<DynamicCollisionLineSegment> s(new DynamicCollisionLineSegment());
    s->Build(pointA, pointB, flip);
    s->userValue = userValue;
    lineSegments.push_back(s.get());
    s.release();
}

void CollisionFrame::AddCircle(const Math::Vector2D& centre, float radius, int32_t userValue, bool flip)
{
    std::unique_ptr<DynamicCollisionCircle> s(new DynamicCollisionCircle());
    s->Build(centre, radius, flip);
    s->userValue = userValue;
    circles.push_back(s.get());
    s.release();
}

void CollisionFrame::AddHotSpot(const Math::Vector2D& point, bool flip)
{
    std::unique_ptr<DynamicCollisionHotSpot> s(new DynamicCollisionHotSpot());
    s->Build(point, flip);
    hotSpots.push_back(s.get());
    s.release();
}

// A negative or too-large index answers null instead of reading past a list, and so does a null
// animation; a null entry in frames is returned as it is.
CollisionFrame* CollisionActor::FindFrame(int32_t animationIndex, int32_t frameIndex) const
{
    if (animationIndex < 0 || static_cast<size_t>(animationIndex) >= animations.size())
        return nullptr;
    const CollisionAnimation* a = animations[static_cast<size_t>(animationIndex)];
    if (!a || frameIndex < 0 || static_cast<size_t>(frameIndex) >= a->frames.size())
        return nullptr;
    return a->frames[static_cast<size_t>(frameIndex)];
}

void CollisionActor::Save(Core::File& file) const
{
    RS::WriteInt32(file, static_cast<int32_t>(animations.size()));
    for (const CollisionAnimation* a : animations) {
        RS::WriteInt32(file, static_cast<int32_t>(a->frames.size()));
        for (const CollisionFrame* f : a->frames) {
            for (const OrvRect& r : f->rectangles)
                r.Save(file);
            SaveShapes(file, f->lineSegments);
            SaveShapes(file, f->circles);
            SaveShapes(file, f->hotSpots);
        }
    }
}

bool CollisionActor::Load(Core::File& file)
{
    // Read into a scratch actor first so that a damaged stream leaves this one as it was.
    CollisionActor loaded;
    bool ok = true;
    int32_t animationCount = 0;
    // An animation takes at least its 4-byte frame count.
    if (!RS::ReadCount(file, animationCount, kMaxActorAnimations, 4))
        return false;
    // Every animation is pushed before any is read, so a failure anywhere still leaves all of them
    // in loaded.animations for DeleteContents.
    for (int32_t a = 0; ok && a < animationCount; ++a)
        loaded.animations.push_back(new CollisionAnimation());
    for (int32_t a = 0; ok && a < animationCount; ++a) {
        CollisionAnimation* animation = loaded.animations[static_cast<size_t>(a)];
        int32_t frameCount = 0;
        // A frame takes at least its 64 bytes of rectangles and three counts.
        if (!RS::ReadCount(file, frameCount, kMaxAnimationFrames, 76)) {
            ok = false;
            break;
        }
        // Frames too are pushed before they are read, so a half-read frame is freed with its
        // shapes on failure.
        for (int32_t f = 0; f < frameCount; ++f)
            animation->frames.push_back(new CollisionFrame());
        for (int32_t f = 0; ok && f < frameCount; ++f) {
            CollisionFrame* frame = animation->frames[static_cast<size_t>(f)];
            for (OrvRect& r : frame->rectangles)
                ok = ok && r.Load(file);
            ok = ok && LoadShapes(file, frame->lineSegments) && LoadShapes(file, frame->circles) &&
                LoadShapes(file, frame->hotSpots);
        }
    }
    if (!ok) {
        // Frees frames, their shapes and the animations read so far; this actor's list has not
        // been touched.
        loaded.DeleteContents();
        return false;
    }
    // Appends after the animations already held. Clearing loaded leaves the scratch actor with no
    // pointers to data that now sits in this list.
    animations.insert(animations.end(), loaded.animations.begin(), loaded.animations.end());
    loaded.animations.clear();
    return true;
}

// Null animations are skipped; deleting a frame deletes its shapes through ~CollisionFrame.
void CollisionActor::DeleteContents()
{
    for (CollisionAnimation* a : animations) {
        if (!a)
            continue;
        for (CollisionFrame* f : a->frames)
            delete f;
        delete a;
    }
    animations.clear();
}

} // namespace Collision2D
