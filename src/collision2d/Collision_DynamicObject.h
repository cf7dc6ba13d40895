#pragma once
// The collision proxy of a moving game object.
//
// A DynamicObject holds its pose at the start of the frame (old*) and now, its collision
// group and the groups it reacts to (canCollid), the collision actor whose current frame
// supplies its shapes, world copies of those shapes at both poses, scratch shapes for
// the swept tests (interpolated*), the partners to test this frame (candidates) and this
// frame's results.
//
// Frame of one layer update (CollisionLayer::Update):
//   1. UpdateGeometry(): re-selects the frame, resets `results`, sets moved, motionDelta,
//      orientationDelta, interpolationSteps, stepDelta, stepOrientationDelta, the frame*
//      lists (chosen flip variant, local coordinates), boundingRectangle, the old,
//      current and swept world rectangles and the old*/current* world shapes, where a
//      local point q lands at pose position + offset + R(pose angle)(q - offset); it
//      writes neither the interpolated* lists, nor interpolatedPosition, nor
//      interpolatedBoundingRectangle: those belong to the contact tests.
//   2. the layer files the object in the grid (cellMin*, cellMax*) and AddCandidate()s;
//   3. the pair and static tests read the shapes and write `results`;
//   4. CommitPose().
// Only the first `currentCollisionFrame->lineSegments.size()` entries of the frame and
// world segment lists belong to the current frame (likewise circles and hot spots); the
// lists are sized once, for the actor's largest frame, so nothing is allocated per frame.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "collision2d/Collision_Actor.h"
#include "collision2d/Collision_EngineSettings.h"
#include "collision2d/Collision_MainCollisionObject.h"
#include "collision2d/Collision_Rect.h"
#include "collision2d/Collision_Results.h"
#include "core/Core_Object.h"
#include "math/Math_Circle2D.h"
#include "math/Math_LineSegment2D.h"
#include "math/Math_Matrix3.h"
#include "math/Math_Vector2D.h"

namespace Core {
class File;
}

namespace Collision2D {

class DynamicObject : public MainCollisionObject, public Core::Base {
public:
    struct LoadingTag { };

    DynamicObject();
    // Builds the members only, for DynamicObject::Load; kind -1, no defaults.
    explicit DynamicObject(LoadingTag);
    ~DynamicObject() override;
    DynamicObject& operator=(const DynamicObject&) = delete;

    // A copy for a cloned game object: kind 0, index 0, the source's owner, candidates,
    // pose and settings, fresh results, the source's actor with its frame selection.
    DynamicObject* Clone() const;

    // ---- actor and frame ------------------------------------------------------------
    // Releases the world shapes of any previous actor, attaches `actor`, selects the
    // frame (its rectangle becomes the object's) and sizes the world-shape lists for the
    // actor's largest frame of each kind. The animation and frame indices the next
    // UpdateGeometry selects by are not changed.
    void SetCollisionActor(CollisionActor* actor, int32_t animationIndex, int32_t frameIndex);
    void ReplaceCollisionActor(CollisionActor* actor, int32_t animationIndex, int32_t frameIndex)
    {
        SetCollisionActor(actor, animationIndex, frameIndex);
    }
    // Stored; the frame is selected by the next UpdateGeometry.
    void SetCurrentCollisionFrame(int32_t animationIndex, int32_t frameIndex, bool horizontalFlip, bool verticalFlip);
    CollisionFrame* GetCurrentCollisionFrame() const { return currentCollisionFrame; }
    CollisionActor* GetCollisionActor() const { return collisionActor; }

    // The current frame's own shape lists (null frame: empty lists).
    const std::vector<DynamicCollisionLineSegment*>& GetLineSegments() const;
    const std::vector<DynamicCollisionCircle*>& GetCircles() const;
    const std::vector<DynamicCollisionHotSpot*>& GetHotSpots() const;
    const std::vector<Math::LineSegment2D>& GetCurrentLineSegments() const { return currentLineSegments; }
    const std::vector<Math::Circle2D>& GetCurrentCircles() const { return currentCircles; }
    const std::vector<Math::Vector2D>& GetCurrentHotSpots() const { return currentHotSpots; }
    // Entry i % 256 of currentHotSpots, (0, 0) when it is not below the list's length.
    Math::Vector2D GetCurrentHotSpot(int32_t i) const;

    // Shape counts of the current frame (0 without a frame).
    int32_t FrameLineSegmentCount() const;
    int32_t FrameCircleCount() const;
    int32_t FrameHotSpotCount() const;

    // ---- pose -------------------------------------------------------------------------
    // The point passed is the game object's position; the proxy keeps point - offset.
    void SetPosition(const Math::Vector2D& p) { position = p - offset; }
    void SetOldPosition(const Math::Vector2D& p) { oldPosition = p - offset; }
    void SetOrientation(float degrees) { orientation = degrees; }
    void SetOldOrientation(float degrees) { oldOrientation = degrees; }
    // Keeps position + offset; oldPosition is not changed.
    void SetOffset(const Math::Vector2D& o);
    void ResetOldPose();
    void CommitPose();
    // out = T(oldPosition + motionDelta t) R(oldOrientation + orientationDelta t) p.
    void PointAtTime(Math::Vector2D& out, const Math::Vector2D& p, float t) const;
    // out = T(motionDelta t) R(orientationDelta t) p.
    void AdvanceByTime(Math::Vector2D& out, const Math::Vector2D& p, float t) const;
    // out = T(-motionDelta t) R(-orientationDelta t) p.
    void RewindByTime(Math::Vector2D& out, const Math::Vector2D& p, float t) const;

    // ---- properties ---------------------------------------------------------------------
    void SetZCollision(int32_t group); // above 254 is stored as 254
    uint8_t GetZCollision() const { return zCollision; }
    void SetUpdateOnIdle(bool flag) { updateOnIdle = flag ? 1 : 0; }
    bool GetUpdateOnIdle() const { return updateOnIdle != 0; }
    void SetCollisionType(uint8_t type) { collisionType = type; }
    uint8_t GetCollisionType() const { return collisionType; }
    void SetCollisionThickness(float t) { collisionThickness = t; }
    float GetCollisionThickness() const { return collisionThickness; }
    void SetCanCollid(int32_t group, bool flag); // group taken modulo 256
    bool GetCanCollid(int32_t group) const;
    void SetBoundingRectangleCheckingTileMap(bool flag) { boundingRectangleCheckingTileMap = flag ? 1 : 0; }
    bool GetBoundingRectangleCheckingTileMap() const { return boundingRectangleCheckingTileMap != 0; }
    void GetCurrentBoundingRectangle(OrvRect& out) const { out = currentBoundingRectangle; }
    CollisionResults& GetCollisionResults() { return results; }
    const CollisionResults& GetCollisionResults() const { return results; }
    int32_t GetIndex() const { return index; }
    // The id a contact record names this object by.
    CollisionId ContactId(uint8_t layerNumber) const
    {
        return EncodeCollisionId(index + DynamicObjectIdBase, layerNumber, zCollision);
    }

    // ---- layer support ------------------------------------------------------------------
    void AddCandidate(int32_t slot); // no repeats; grows by 5
    // The per-frame geometry update; false when the object has no current frame (it then
    // takes no part in this frame).
    // The settings give the bound of the interpolation steps.
    bool UpdateGeometry(const EngineSettings& settings);

    // ---- streams ----------------------------------------------------------------------
    // The record carries the settings' interpolation bound.
    void Save(Core::File& file, const EngineSettings& settings) const;
    // Reads the record into an object built with the loading constructor. Sets the
    // settings' interpolation bound by the setter's rule. false on a damaged stream.
    bool Load(Core::File& file, EngineSettings& settings);

    // ---- script face (Collision_DynamicObjectScript.cpp) ---------------------------------
    int PushToScript(lua_State* state) override; // "DynamicObject"
    static void RegisterScript(lua_State* state);

    // ---- fields -------------------------------------------------------------------------
    int32_t index = 0; // slot in the layer's 1-based array
    uint8_t zCollision = 0;
    Math::Vector2D oldPosition;
    Math::Vector2D position;
    Math::Vector2D interpolatedPosition; // scratch of the rectangle test
    Math::Vector2D offset;               // pivot in local coordinates
    float oldOrientation = 0.0f;
    float orientation = 0.0f;
    Math::Vector2D reservedPosition;  // kept and saved only
    float reservedOrientation = 0.0f; // kept and saved only
    Math::Vector2D motionDelta;
    float orientationDelta = 0.0f;
    Math::Vector2D stepDelta;
    float stepOrientationDelta = 0.0f;
    uint8_t updateOnIdle = 0;
    CollisionActor* collisionActor = nullptr;        // not owned
    CollisionFrame* currentCollisionFrame = nullptr; // not owned
    // Chosen flip variant of the current frame's shapes, local coordinates; not owned.
    std::vector<Math::LineSegment2D*> frameLineSegments;
    std::vector<Math::Circle2D*> frameCircles;
    std::vector<Math::Vector2D*> frameHotSpots;
    OrvRect boundingRectangle; // chosen flip variant of the frame's rectangle, local
    int32_t animationIndex = 0;
    int32_t frameIndex = 0;
    uint8_t horizontalFlip = 0;
    uint8_t verticalFlip = 0;
    OrvRect oldBoundingRectangle {0.0f, 0.0f, 1.0f, 1.0f};
    OrvRect currentBoundingRectangle {0.0f, 0.0f, 1.0f, 1.0f};
    OrvRect sweptBoundingRectangle {0.0f, 0.0f, 1.0f, 1.0f};
    OrvRect interpolatedBoundingRectangle {0.0f, 0.0f, 1.0f, 1.0f};
    std::vector<Math::LineSegment2D> oldLineSegments, currentLineSegments, interpolatedLineSegments;
    std::vector<Math::Circle2D> oldCircles, currentCircles, interpolatedCircles;
    std::vector<Math::Vector2D> oldHotSpots, currentHotSpots, interpolatedHotSpots;
    uint8_t moved = 0;
    int32_t interpolationSteps = 10;
    uint8_t canCollid[256] = {};
    int32_t cellMinX = 0, cellMaxX = 0, cellMinY = 0, cellMaxY = 0;
    std::vector<int32_t> candidates; // candidates.size() == candidateCapacity
    int32_t candidateCapacity = 5;
    int32_t candidateCount = 0;
    uint8_t collisionType = 0; // 0 bounding rectangles, 1 geometry
    float collisionThickness = 0.0f;
    CollisionResults results;
    uint8_t boundingRectangleCheckingTileMap = 1;

private:
    DynamicObject(const DynamicObject& source); // through Clone
    void ReleaseWorldShapes();

    // A world rectangle or a pose matrix kept with the values it was worked out from.
    // This frame's old pose is last frame's current pose, and a still object's two poses
    // are one, so most of them are found here instead of rotated again. The keys compare
    // bit for bit, so a kept result is exactly what working it out again would give.
    struct KeptRectangle {
        bool valid = false;
        OrvRect local;
        float x = 0.0f, y = 0.0f, degrees = 0.0f;
        OrvRect world;
    };
    struct KeptPose {
        bool valid = false;
        Math::Vector2D position, offset;
        float degrees = 0.0f;
        Math::Matrix3 matrix;
    };
    // RotateRectangle(local, out, x, y, degrees), through the kept one.
    void WorldRectangle(const OrvRect& local, OrvRect& out, float x, float y, float degrees);
    // T(p + offset) R(degrees) T(-offset), through the kept one.
    Math::Matrix3 PoseMatrixAt(const Math::Vector2D& p, float degrees);
    KeptRectangle keptRectangle;
    KeptPose keptPose;
};

constexpr int32_t kMaxCandidateCapacity = 1 << 16;

} // namespace Collision2D
