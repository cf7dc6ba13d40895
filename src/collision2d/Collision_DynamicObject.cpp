/*
 * Keeps a moving object's collision geometry in step with its pose: an attached CollisionActor
 * supplies local shapes, and each update places the chosen frame's shapes at the old and the
 * current pose. SetCollisionActor sizes the world lists once for the actor,
 * SetCurrentCollisionFrame picks animation, frame and flips, and UpdateGeometry looks that frame
 * up, works out the motion deltas and interpolation steps, and fills the old and current
 * rectangles, segments, circles and hot spots. Two one-entry caches, keyed on the exact bits of
 * their inputs, spare repeated rectangle and matrix work. Save and Load use one fixed field order,
 * and Load leaves the actor detached.
 */
#include "collision2d/Collision_DynamicObject.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "collision2d/Collision_Engine.h"
#include "collision2d/Collision_RecordStream.h"
#include "math/Math_Matrix3.h"

namespace Collision2D {

namespace {

using RS = RecordStream;

// Empty lists the shape getters return by reference when no frame is current.
const std::vector<DynamicCollisionLineSegment*> kNoSegments;
const std::vector<DynamicCollisionCircle*> kNoCircles;
const std::vector<DynamicCollisionHotSpot*> kNoHotSpots;

// M(p, a) = T(p + offset) R(a) T(-offset): a local point q lands at
// p + offset + R(a)(q - offset).
Math::Matrix3 PoseMatrix(const Math::Vector2D& p, float degrees, const Math::Vector2D& offset)
{
    // Example: a local point equal to offset lands at p + offset whatever the angle; with p (10,0)
    // and offset (1,0) that is (11,0).
    return Math::Matrix3::TranslationFromVector(p + offset) * Math::Matrix3::Rotation(degrees) *
        Math::Matrix3::TranslationFromVector(-offset);
}

// Equal bit for bit: -0 and +0 differ, a NaN equals its own copy.
bool SameBits(float a, float b)
{
    // memcpy reads the float's bits without breaking aliasing rules; the caches below need bit
    // equality so that a NaN input still matches its stored copy.
    uint32_t x = 0, y = 0;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

bool SameBits(const Math::Vector2D& a, const Math::Vector2D& b)
{
    return SameBits(a.x, b.x) && SameBits(a.y, b.y);
}

bool SameBits(const OrvRect& a, const OrvRect& b)
{
    return SameBits(a.top, b.top) && SameBits(a.left, b.left) && SameBits(a.right, b.right) &&
        SameBits(a.bottom, b.bottom);
}

// Integer part of a non-negative float, clamped into [1, maximum] before the conversion
// so that an enormous or non-finite motion cannot overflow it.
int32_t StepsFor(float value, int32_t maximum)
{
    // The negated test also catches NaN and +infinity, which compare false with everything.
    // Examples with maximum 32: 3.7 gives 3, 0.6 gives 1, 40 or NaN gives 32.
    if (!(value < static_cast<float>(maximum)))
        return maximum;
    const int32_t steps = static_cast<int32_t>(value);
    return steps < 1 ? 1 : steps;
}

} // namespace

// Starts with five candidate entries.
DynamicObject::DynamicObject() : candidates(5)
{
    kind = KindDynamicObject;
}

// Shell for Load: kind stays KindUnset until LoadBase reads it, and the candidate array stays
// empty until Load sizes it from the stream.
DynamicObject::DynamicObject(LoadingTag)
    : oldBoundingRectangle(), currentBoundingRectangle(), sweptBoundingRectangle(), interpolatedBoundingRectangle()
{
    kind = KindUnset;
    interpolationSteps = 0;
    candidateCapacity = 0;
    boundingRectangleCheckingTileMap = 0;
}

DynamicObject::DynamicObject(const DynamicObject& s) : MainCollisionObject(s)
{
    kind = KindDynamicObject;
    // A copy gets index 0 rather than the source's index.
    index = 0;
    for (int g = 0; g < 255; ++g)
        canCollid[g] = s.canCollid[g];
    candidateCapacity = s.candidateCapacity;
    candidateCount = s.candidateCount;
    // Entries past candidateCount are zero; the copy reads the first candidateCount entries of the
    // source.
    candidates.assign(static_cast<size_t>(candidateCapacity), 0);
    std::copy(s.candidates.begin(), s.candidates.begin() + candidateCount, candidates.begin());
    motionDelta = s.motionDelta;
    orientationDelta = s.orientationDelta;
    stepDelta = s.stepDelta;
    stepOrientationDelta = s.stepOrientationDelta;
    zCollision = s.zCollision;
    oldPosition = s.oldPosition;
    position = s.position;
    interpolatedPosition = s.interpolatedPosition;
    offset = s.offset;
    oldOrientation = s.oldOrientation;
    orientation = s.orientation;
    reservedPosition = s.reservedPosition;
    updateOnIdle = s.updateOnIdle;
    reservedOrientation = s.reservedOrientation;
    moved = s.moved;
    interpolationSteps = s.interpolationSteps;
    cellMinX = s.cellMinX;
    cellMaxX = s.cellMaxX;
    cellMinY = s.cellMinY;
    cellMaxY = s.cellMaxY;
    collisionType = s.collisionType;
    collisionThickness = s.collisionThickness;
    boundingRectangleCheckingTileMap = s.boundingRectangleCheckingTileMap;
    // Attaching builds this object's own world lists instead of sharing the source's; it also
    // makes frame (0, 0) current and resets the bounding rectangles to it, while the indices
    // copied after it still choose the frame the next UpdateGeometry uses.
    if (s.collisionActor)
        SetCollisionActor(s.collisionActor, 0, 0);
    animationIndex = s.animationIndex;
    frameIndex = s.frameIndex;
    horizontalFlip = s.horizontalFlip;
    verticalFlip = s.verticalFlip;
}

DynamicObject::~DynamicObject()
{
    ReleaseWorldShapes();
}

int DynamicObject::PushToScript(lua_State* state)
{
    return PushUserdata(state, static_cast<Core::Base*>(this), "DynamicObject");
}

DynamicObject* DynamicObject::Clone() const
{
    return new DynamicObject(*this);
}

// Only clears lists and pointers: the shapes belong to the actor's frames.
void DynamicObject::ReleaseWorldShapes()
{
    oldLineSegments.clear();
    currentLineSegments.clear();
    interpolatedLineSegments.clear();
    oldCircles.clear();
    currentCircles.clear();
    interpolatedCircles.clear();
    oldHotSpots.clear();
    currentHotSpots.clear();
    interpolatedHotSpots.clear();
    frameLineSegments.clear();
    frameCircles.clear();
    frameHotSpots.clear();
    collisionActor = nullptr;
    currentCollisionFrame = nullptr;
}

void DynamicObject::SetCollisionActor(CollisionActor* actor, int32_t animation, int32_t frame)
{
    // A second attach replaces the shapes of the first instead of stacking a second set.
    ReleaseWorldShapes();
    // The indices select the frame of this attach only; the ones the geometry update
    // selects by are set with SetCurrentCollisionFrame and stay as they were.
    collisionActor = actor;
    if (!actor)
        return;
    // A missing frame leaves the bounding rectangles as they were, but the lists below are still
    // sized.
    currentCollisionFrame = actor->FindFrame(animation, frame);
    if (currentCollisionFrame) {
        const OrvRect& r = currentCollisionFrame->rectangles[NoFlip];
        oldBoundingRectangle = currentBoundingRectangle = sweptBoundingRectangle = interpolatedBoundingRectangle = r;
    }
    // Size every world list once, for the actor's largest frame of each kind (the first
    // of equal frames wins), so the per-frame update never allocates.
    const CollisionFrame* mostSegments = nullptr;
    const CollisionFrame* mostCircles = nullptr;
    const CollisionFrame* mostHotSpots = nullptr;
    for (const CollisionAnimation* a : actor->animations) {
        if (!a)
            continue;
        for (const CollisionFrame* f : a->frames) {
            if (!f)
                continue;
            // The strict > keeps the first frame of equal size. Example: frames with 3, 5 and 5
            // segments pick the second, giving 5 entries in each segment list.
            if (!f->lineSegments.empty() &&
                (!mostSegments || f->lineSegments.size() > mostSegments->lineSegments.size()))
                mostSegments = f;
            if (!f->circles.empty() && (!mostCircles || f->circles.size() > mostCircles->circles.size()))
                mostCircles = f;
            if (!f->hotSpots.empty() && (!mostHotSpots || f->hotSpots.size() > mostHotSpots->hotSpots.size()))
                mostHotSpots = f;
        }
    }
    if (mostSegments) {
        for (const DynamicCollisionLineSegment* s : mostSegments->lineSegments) {
            // A null shape or variant still takes an entry, as a default segment, so indices match
            // the frame's list.
            const Math::LineSegment2D copy = (s && s->variants[NoFlip]) ? *s->variants[NoFlip] : Math::LineSegment2D();
            oldLineSegments.push_back(copy);
            currentLineSegments.push_back(copy);
            interpolatedLineSegments.push_back(copy);
        }
    }
    if (mostCircles) {
        for (const DynamicCollisionCircle* c : mostCircles->circles) {
            const Math::Circle2D copy = (c && c->variants[NoFlip]) ? *c->variants[NoFlip] : Math::Circle2D();
            oldCircles.push_back(copy);
            currentCircles.push_back(copy);
            interpolatedCircles.push_back(copy);
        }
    }
    if (mostHotSpots) {
        for (const DynamicCollisionHotSpot* h : mostHotSpots->hotSpots) {
            const Math::Vector2D copy = (h && h->variants[NoFlip]) ? *h->variants[NoFlip] : Math::Vector2D();
            oldHotSpots.push_back(copy);
            currentHotSpots.push_back(copy);
            interpolatedHotSpots.push_back(copy);
        }
    }
    // Only reserved here; UpdateGeometry lengthens them to each frame's counts.
    frameLineSegments.reserve(oldLineSegments.size());
    frameCircles.reserve(oldCircles.size());
    frameHotSpots.reserve(oldHotSpots.size());
}

void DynamicObject::SetCurrentCollisionFrame(int32_t animation, int32_t frame, bool hFlip, bool vFlip)
{
    // Stored only; a bad index makes the next UpdateGeometry find no frame and answer false.
    animationIndex = animation;
    frameIndex = frame;
    horizontalFlip = hFlip ? 1 : 0;
    verticalFlip = vFlip ? 1 : 0;
}

const std::vector<DynamicCollisionLineSegment*>& DynamicObject::GetLineSegments() const
{
    // These are the frame's local shapes in every variant, not the placed world copies.
    return currentCollisionFrame ? currentCollisionFrame->lineSegments : kNoSegments;
}

const std::vector<DynamicCollisionCircle*>& DynamicObject::GetCircles() const
{
    return currentCollisionFrame ? currentCollisionFrame->circles : kNoCircles;
}

const std::vector<DynamicCollisionHotSpot*>& DynamicObject::GetHotSpots() const
{
    return currentCollisionFrame ? currentCollisionFrame->hotSpots : kNoHotSpots;
}

int32_t DynamicObject::FrameLineSegmentCount() const
{
    return currentCollisionFrame ? static_cast<int32_t>(currentCollisionFrame->lineSegments.size()) : 0;
}

int32_t DynamicObject::FrameCircleCount() const
{
    return currentCollisionFrame ? static_cast<int32_t>(currentCollisionFrame->circles.size()) : 0;
}

int32_t DynamicObject::FrameHotSpotCount() const
{
    return currentCollisionFrame ? static_cast<int32_t>(currentCollisionFrame->hotSpots.size()) : 0;
}

Math::Vector2D DynamicObject::GetCurrentHotSpot(int32_t i) const
{
    // The index is taken modulo 256 as unsigned, so -1 reads entry 255 and 258 reads entry 2; an
    // entry past the list gives a zero vector.
    const uint32_t k = static_cast<uint32_t>(i) % 256u;
    if (k >= currentHotSpots.size())
        return Math::Vector2D();
    return currentHotSpots[k];
}

void DynamicObject::SetOffset(const Math::Vector2D& o)
{
    // Keeps position + offset fixed, so the pivot PoseMatrix translates to stays in place:
    // position (10,10) with offset (2,0) changed to (5,0) becomes (7,10), the sum staying (12,10).
    position = position + offset - o;
    offset = o;
}

void DynamicObject::ResetOldPose()
{
    oldPosition = position;
    oldOrientation = orientation;
    // Goes past the kept-rectangle cache and always uses the NoFlip rectangle.
    if (currentCollisionFrame)
        RotateRectangle(currentCollisionFrame->rectangles[NoFlip], currentBoundingRectangle, position.x, position.y,
                        orientation);
    // Both deltas come out zero, since old and current pose are now equal.
    motionDelta = position - oldPosition;
    orientationDelta = orientation - oldOrientation;
}

void DynamicObject::CommitPose()
{
    // The deltas stay as they were until the next UpdateGeometry works them out again.
    oldPosition = position;
    oldOrientation = orientation;
}

void DynamicObject::PointAtTime(Math::Vector2D& out, const Math::Vector2D& p, float t) const
{
    // t = 0 gives the old pose and t = 1 the old pose plus the deltas; the point is rotated about
    // the origin, then moved, with no offset applied.
    const Math::Matrix3 m = Math::Matrix3::TranslationFromVector(oldPosition + motionDelta * t) *
        Math::Matrix3::Rotation(oldOrientation + orientationDelta * t);
    out = m.TransformPoint(p);
}

void DynamicObject::AdvanceByTime(Math::Vector2D& out, const Math::Vector2D& p, float t) const
{
    // Relative move: rotates by orientationDelta·t about the origin, then shifts by motionDelta·t.
    const Math::Matrix3 m =
        Math::Matrix3::TranslationFromVector(motionDelta * t) * Math::Matrix3::Rotation(orientationDelta * t);
    out = m.TransformPoint(p);
}

void DynamicObject::RewindByTime(Math::Vector2D& out, const Math::Vector2D& p, float t) const
{
    // Rotates by -orientationDelta·t about the origin, then shifts by -motionDelta·t.
    const Math::Matrix3 m =
        Math::Matrix3::TranslationFromVector(-(motionDelta * t)) * Math::Matrix3::Rotation(-(orientationDelta * t));
    out = m.TransformPoint(p);
}

void DynamicObject::SetZCollision(int32_t group)
{
    // Clamped to [0, 254]: 300 stores 254 and -3 stores 0.
    zCollision = static_cast<uint8_t>(group > 254 ? 254 : (group < 0 ? 0 : group));
}

void DynamicObject::SetCanCollid(int32_t group, bool flag)
{
    // Group taken modulo 256 as unsigned, so -1 sets flag 255.
    canCollid[static_cast<uint32_t>(group) % 256u] = flag ? 1 : 0;
}

bool DynamicObject::GetCanCollid(int32_t group) const
{
    return canCollid[static_cast<uint32_t>(group) % 256u] != 0;
}

void DynamicObject::AddCandidate(int32_t slot)
{
    // A slot already listed is ignored, found by a linear scan.
    for (int32_t i = 0; i < candidateCount; ++i)
        if (candidates[static_cast<size_t>(i)] == slot)
            return;
    // Covers an array smaller than the count, such as the empty one of a LoadingTag object, by
    // sizing it to the count plus five.
    if (static_cast<size_t>(candidateCount) >= candidates.size()) { // an object never given room
        candidateCapacity = candidateCount + 5;
        candidates.resize(static_cast<size_t>(candidateCapacity));
    }
    candidates[static_cast<size_t>(candidateCount)] = slot;
    ++candidateCount;
    // Keep one free entry ready for the next append.
    if (candidateCount >= candidateCapacity) {
        candidateCapacity += 5;
        candidates.resize(static_cast<size_t>(candidateCapacity));
    }
}

void DynamicObject::WorldRectangle(const OrvRect& local, OrvRect& out, float x, float y, float degrees)
{
    // One-entry cache: RotateRectangle runs only when the local rectangle, x, y or angle differs
    // bit for bit from the last call.
    KeptRectangle& k = keptRectangle;
    if (!k.valid || !SameBits(k.local, local) || !SameBits(k.x, x) || !SameBits(k.y, y) ||
        !SameBits(k.degrees, degrees)) {
        RotateRectangle(local, k.world, x, y, degrees);
        k.local = local;
        k.x = x;
        k.y = y;
        k.degrees = degrees;
        k.valid = true;
    }
    out = k.world;
}

Math::Matrix3 DynamicObject::PoseMatrixAt(const Math::Vector2D& p, float degrees)
{
    KeptPose& k = keptPose;
    // The offset is part of the key, since PoseMatrix depends on it.
    if (!k.valid || !SameBits(k.position, p) || !SameBits(k.degrees, degrees) || !SameBits(k.offset, offset)) {
        k.matrix = PoseMatrix(p, degrees, offset);
        k.position = p;
        k.degrees = degrees;
        k.offset = offset;
        k.valid = true;
    }
    return k.matrix;
}

bool DynamicObject::UpdateGeometry(const EngineSettings& settings)
{
    // Looked up on every update, so a frame changed by SetCurrentCollisionFrame or a newly
    // attached actor takes effect here; with no frame nothing else is touched and the answer is
    // false.
    currentCollisionFrame = collisionActor ? collisionActor->FindFrame(animationIndex, frameIndex) : nullptr;
    if (!currentCollisionFrame)
        return false;
    const CollisionFrame& frame = *currentCollisionFrame;

    results.Reset();
    // Compared with !=, so a NaN coordinate always counts as moved.
    moved = (position != oldPosition || orientation != oldOrientation) ? 1 : 0;
    motionDelta = position - oldPosition;
    orientationDelta = orientation - oldOrientation;
    const float turn = std::fabs(orientationDelta) + 0.5f;
    const float travel = motionDelta.Length() + 0.5f;
    // Example: motion (3,4) gives travel 5.5 and a turn of 2 degrees gives 2.5; the larger, 5.5,
    // gives 5 steps when the maximum is above 5, so stepDelta is (0.6,0.8). At rest both are 0.5,
    // giving 1 step.
    interpolationSteps = StepsFor(std::max(turn, travel), settings.maximumInterpolationValue);
    const float inverse = 1.0f / static_cast<float>(interpolationSteps);
    stepDelta = motionDelta * inverse;
    stepOrientationDelta = orientationDelta * inverse;

    // Working lists: lengthened to this frame's counts, never shortened; their first
    // entries point at the chosen variant.
    const int variant = SelectFlipVariant(horizontalFlip != 0, verticalFlip != 0);
    if (frameLineSegments.size() < frame.lineSegments.size())
        frameLineSegments.resize(frame.lineSegments.size(), nullptr);
    if (frameCircles.size() < frame.circles.size())
        frameCircles.resize(frame.circles.size(), nullptr);
    if (frameHotSpots.size() < frame.hotSpots.size())
        frameHotSpots.resize(frame.hotSpots.size(), nullptr);
    for (size_t k = 0; k < frame.lineSegments.size(); ++k)
        frameLineSegments[k] = frame.lineSegments[k] ? frame.lineSegments[k]->variants[variant] : nullptr;
    for (size_t k = 0; k < frame.circles.size(); ++k)
        frameCircles[k] = frame.circles[k] ? frame.circles[k]->variants[variant] : nullptr;
    for (size_t k = 0; k < frame.hotSpots.size(); ++k)
        frameHotSpots[k] = frame.hotSpots[k] ? frame.hotSpots[k]->variants[variant] : nullptr;
    // The chosen variant's local rectangle; the world rectangles below are placed from it.
    boundingRectangle = frame.rectangles[variant];

    // Old pose first: it is usually the pose the current rectangle and matrix were last
    // worked out for.
    WorldRectangle(boundingRectangle, oldBoundingRectangle, oldPosition.x, oldPosition.y, oldOrientation);
    WorldRectangle(boundingRectangle, currentBoundingRectangle, position.x, position.y, orientation);
    // The swept rectangle spans both poses, covering the whole motion.
    UniteRectangles(oldBoundingRectangle, currentBoundingRectangle, sweptBoundingRectangle);

    const Math::Matrix3 oldPose = PoseMatrixAt(oldPosition, oldOrientation);
    const Math::Matrix3 currentPose = PoseMatrixAt(position, orientation);
    // Only entries that both the working and the world lists hold are placed; after Load the world
    // lists stay empty until an actor is attached.
    const size_t segments = std::min(frameLineSegments.size(), oldLineSegments.size());
    for (size_t k = 0; k < segments; ++k) {
        const Math::LineSegment2D* s = frameLineSegments[k];
        if (!s)
            continue;
        oldLineSegments[k].pointA = oldPose.TransformPoint(s->pointA);
        oldLineSegments[k].pointB = oldPose.TransformPoint(s->pointB);
        currentLineSegments[k].pointA = currentPose.TransformPoint(s->pointA);
        currentLineSegments[k].pointB = currentPose.TransformPoint(s->pointB);
    }
    const size_t circles = std::min(frameCircles.size(), oldCircles.size());
    for (size_t k = 0; k < circles; ++k) {
        const Math::Circle2D* c = frameCircles[k];
        if (!c)
            continue;
        oldCircles[k].center = oldPose.TransformPoint(c->center);
        // Radius is taken unchanged: the pose only rotates and translates.
        oldCircles[k].radius = c->radius;
        currentCircles[k].center = currentPose.TransformPoint(c->center);
        currentCircles[k].radius = c->radius;
    }
    const size_t hotSpots = std::min(frameHotSpots.size(), oldHotSpots.size());
    // The current hot-spot pose is built from old pose plus deltas, outside the kept-pose cache,
    // and only when there are hot spots.
    const Math::Matrix3 hotSpotPose = hotSpots != 0
        ? PoseMatrix(oldPosition + motionDelta, oldOrientation + orientationDelta, offset)
        : Math::Matrix3();
    for (size_t k = 0; k < hotSpots; ++k) {
        const Math::Vector2D* h = frameHotSpots[k];
        if (!h)
            continue;
        oldHotSpots[k] = oldPose.TransformPoint(*h);
        currentHotSpots[k] = hotSpotPose.TransformPoint(*h);
    }
    // Candidates are emptied for the new update; the array keeps its capacity.
    candidateCount = 0;
    return true;
}

void DynamicObject::Save(Core::File& file, const EngineSettings& settings) const
{
    SaveBase(file);
    RS::WriteInt32(file, animationIndex);
    RS::WriteInt32(file, frameIndex);
    // The engine setting is written per object, and Load pushes it back into the settings.
    RS::WriteInt32(file, settings.maximumInterpolationValue);
    RS::WriteInt32(file, index);
    RS::WriteByte(file, zCollision);
    RS::WriteVector(file, oldPosition);
    RS::WriteVector(file, position);
    RS::WriteVector(file, interpolatedPosition);
    RS::WriteFloat(file, oldOrientation);
    RS::WriteFloat(file, orientation);
    RS::WriteVector(file, reservedPosition);
    RS::WriteFloat(file, reservedOrientation);
    RS::WriteVector(file, motionDelta);
    RS::WriteFloat(file, orientationDelta);
    RS::WriteVector(file, stepDelta);
    RS::WriteFloat(file, stepOrientationDelta);
    RS::WriteByte(file, updateOnIdle);
    // Only the working lists' lengths are saved, not their pointers.
    RS::WriteInt32(file, static_cast<int32_t>(frameLineSegments.size()));
    RS::WriteInt32(file, static_cast<int32_t>(frameCircles.size()));
    RS::WriteInt32(file, static_cast<int32_t>(frameHotSpots.size()));
    boundingRectangle.Save(file);
    RS::WriteByte(file, horizontalFlip);
    RS::WriteByte(file, verticalFlip);
    RS::WriteByte(file, moved);
    RS::WriteInt32(file, interpolationSteps);
    // The first 255 groups' flags, one byte each, as they are held.
    file.Write(canCollid, 255);
    RS::WriteInt32(file, cellMinX);
    RS::WriteInt32(file, cellMaxX);
    RS::WriteInt32(file, cellMinY);
    RS::WriteInt32(file, cellMaxY);
    // Capacity, count, then only the count entries in use.
    RS::WriteInt32(file, candidateCapacity);
    RS::WriteInt32(file, candidateCount);
    for (int32_t i = 0; i < candidateCount; ++i)
        RS::WriteInt32(file, candidates[static_cast<size_t>(i)]);
    RS::WriteByte(file, collisionType);
    RS::WriteFloat(file, collisionThickness);
    results.Save(file);
    RS::WriteByte(file, boundingRectangleCheckingTileMap);
}

bool DynamicObject::Load(Core::File& file, EngineSettings& settings)
{
    // A false answer anywhere below can leave the fields read so far already changed.
    if (!LoadBase(file) || kind != KindDynamicObject)
        return false;
    int32_t maximum = 0;
    if (!RS::ReadInt32(file, animationIndex) || !RS::ReadInt32(file, frameIndex) || !RS::ReadInt32(file, maximum) ||
        !RS::ReadInt32(file, index) || !RS::ReadByte(file, zCollision) || !RS::ReadVector(file, oldPosition) ||
        !RS::ReadVector(file, position) || !RS::ReadVector(file, interpolatedPosition) ||
        !RS::ReadFloat(file, oldOrientation) || !RS::ReadFloat(file, orientation) ||
        !RS::ReadVector(file, reservedPosition) || !RS::ReadFloat(file, reservedOrientation) ||
        !RS::ReadVector(file, motionDelta) || !RS::ReadFloat(file, orientationDelta) ||
        !RS::ReadVector(file, stepDelta) || !RS::ReadFloat(file, stepOrientationDelta) ||
        !RS::ReadByte(file, updateOnIdle))
        return false;
    settings.SetMaximumInterpolationValue(maximum);
    // The working lists get as many empty entries as were saved; they are filled by the
    // first geometry update after an actor is attached.
    int32_t segments = 0, circles = 0, hotSpots = 0;
    if (!RS::ReadInt32(file, segments) || !RS::ReadInt32(file, circles) || !RS::ReadInt32(file, hotSpots))
        return false;
    // Each count must lie in [0, kMaxFrameShapes] before any list is sized by it.
    if (segments < 0 || segments > kMaxFrameShapes || circles < 0 || circles > kMaxFrameShapes || hotSpots < 0 ||
        hotSpots > kMaxFrameShapes)
        return false;
    frameLineSegments.assign(static_cast<size_t>(segments), nullptr);
    frameCircles.assign(static_cast<size_t>(circles), nullptr);
    frameHotSpots.assign(static_cast<size_t>(hotSpots), nullptr);
    if (!boundingRectangle.Load(file) || !RS::ReadByte(file, horizontalFlip) || !RS::ReadByte(file, verticalFlip) ||
        !RS::ReadByte(file, moved) || !RS::ReadInt32(file, interpolationSteps))
        return false;
    for (int g = 0; g < 255; ++g)
        if (!RS::ReadByte(file, canCollid[g]))
            return false;
    if (!RS::ReadInt32(file, cellMinX) || !RS::ReadInt32(file, cellMaxX) || !RS::ReadInt32(file, cellMinY) ||
        !RS::ReadInt32(file, cellMaxY))
        return false;
    int32_t capacity = 0, count = 0;
    // Capacity must lie in [1, kMaxCandidateCapacity] and the count below it, matching the free
    // entry AddCandidate keeps.
    if (!RS::ReadInt32(file, capacity) || capacity < 1 || capacity > kMaxCandidateCapacity)
        return false;
    // The candidate array always keeps a free entry.
    if (!RS::ReadInt32(file, count) || count < 0 || count >= capacity)
        return false;
    // Checks that the stream holds count entries of 4 bytes before the array is sized.
    if (!RS::HasBytes(file, static_cast<size_t>(count) * 4u))
        return false;
    candidates.assign(static_cast<size_t>(capacity), 0);
    candidateCapacity = capacity;
    candidateCount = count;
    for (int32_t i = 0; i < count; ++i)
        if (!RS::ReadInt32(file, candidates[static_cast<size_t>(i)]))
            return false;
    if (!RS::ReadByte(file, collisionType) || !RS::ReadFloat(file, collisionThickness))
        return false;
    if (!results.Load(file))
        return false;
    // Attachment and owner are not part of the stream; the caller must attach the actor again
    // before UpdateGeometry can find a frame.
    owner = nullptr;
    collisionActor = nullptr;
    currentCollisionFrame = nullptr;
    return RS::ReadByte(file, boundingRectangleCheckingTileMap);
}

} // namespace Collision2D
