// COLLISION_C, SHAPE_C, CIR_C, LNS_C, DGEO_C, TMAP_DATA, TMAP_C and BRECT_C: contact records.
#pragma once
// Contact result records.
//
// The tests describe every contact they find in one of these records; each dynamic
// object keeps this frame's records in its CollisionResults (Collision_Results.h).
// One record type per kind of partner:
//   BRECT_C   a dynamic partner tested by bounding rectangles,
//   DGEO_C    a dynamic partner tested by geometry, with its own lists of
//             segment contacts (LNS_C) and circle contacts (CIR_C),
//   CIR_C     a static circle,            LNS_C a static segment,
//   TMAP_C    a tile map, with cell entries TMAP_DATA (newEntries) and
//             TMAP_DATA_BASE (staticEntries).
//
// Storage is preallocated and reused. A writer fills the entry at the current count
// (the "working slot", see the Working* accessors) and then commits it; a commit that
// reaches the capacity appends deltaBuffer fresh records. A commit can therefore move
// the array: take the working slot again after every commit instead of keeping a
// reference across it.
//
// `id` is always the partner's CollisionId. `partnerOwner` is the game object that owns
// the partner; it is never saved and reads back as null.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "collision2d/Collision_Rect.h"
#include "math/Math_Vector2D.h"

namespace Core {
class File;
}

namespace Collision2D {

// Marks a user-id entry that holds no user id.
constexpr int32_t NoUserId = 192038273;

class COLLISION_C {
public:
    COLLISION_C() = default;
    virtual ~COLLISION_C() = default;
    COLLISION_C(const COLLISION_C&) = default;
    COLLISION_C& operator=(const COLLISION_C&) = default;

    virtual void
    Write(Core::File& file) const;       // id, contactPosition, contactOrientation, penetrationDistance (20 bytes)
    virtual bool Read(Core::File& file); // false on a short or malformed stream

    int32_t id = 0;
    Math::Vector2D contactPosition;  // this object's local origin at the moment of contact
    float contactOrientation = 0.0f; // this object's orientation (degrees) at contact
    float penetrationDistance = 0.0f;
};

// The common form of CIR_C and LNS_C (contact with a circle or with a segment).
class SHAPE_C : public COLLISION_C {
public:
    SHAPE_C();
    void Write(Core::File& file) const override; // 124 bytes
    bool Read(Core::File& file) override;

    // Sets every user-id entry to NoUserId and the point count to 0.
    void ClearUserIds();

    void* partnerOwner = nullptr;
    Math::Vector2D contactPoint[4];
    Math::Vector2D normal[4];
    int32_t numberOfIntersectedPoints = 0;
    uint32_t userId = 0;
    int32_t myCircleUserId[4];
    int32_t myLineSegmentUserId[4];

    static constexpr int kStreamBytes = 124;
};

class CIR_C : public SHAPE_C { };
class LNS_C : public SHAPE_C { };

class DGEO_C : public COLLISION_C {
public:
    DGEO_C();
    void Write(Core::File& file) const override;
    bool Read(Core::File& file) override;

    // Commit the working slot of a kind (the entry at its current number).
    void CommitLineSegmentResult();
    void CommitCircleResult();
    LNS_C& WorkingLineSegment() { return lineSegments[currentLineSegmentsNumber]; }
    CIR_C& WorkingCircle() { return circles[currentCirclesNumber]; }

    void* partnerOwner = nullptr;
    std::vector<LNS_C> lineSegments;
    std::vector<CIR_C> circles;
    int32_t currentLineSegmentsNumber = 0;
    int32_t currentCirclesNumber = 0;
    int32_t deltaBuffer = 5;
    int32_t buffer_LineSegments = 5;
    int32_t buffer_Circles = 5;
};

struct TMAP_DATA_BASE {
    uint8_t id = 0; // the cell's tile id (one byte)
    int32_t cellX = 0;
    int32_t cellY = 0;
    int32_t collisionSide = 0;
    int32_t hotSpotIndex = 0;
    static constexpr int kStreamBytes = 17;
};

struct TMAP_DATA : TMAP_DATA_BASE {
    Math::Vector2D position;
    Math::Vector2D normal;
    float zAngle = 0.0f;
    static constexpr int kStreamBytes = 37;
};

class TMAP_C : public COLLISION_C {
public:
    TMAP_C();
    void Write(Core::File& file) const override;
    bool Read(Core::File& file) override;

    void CommitNewEntry();
    void CommitStaticEntry();
    // Commit first, then fill the entry that was free before the call.
    void AddNewEntry(const TMAP_DATA& entry);
    void AddStaticEntry(int32_t tileId, int32_t cellX, int32_t cellY, int32_t collisionSide, int32_t hotSpotIndex);

    void* partnerOwner = nullptr;
    int32_t deltaBuffer = 5;
    int32_t currentNewIdsNumber = 0;
    int32_t currentStaticIdsNumber = 0;
    int32_t buffer_NewIds = 20;
    int32_t buffer_StaticIds = 20;
    std::vector<TMAP_DATA> newEntries;
    std::vector<TMAP_DATA_BASE> staticEntries;
};

// Rectangle result: contact with a dynamic partner tested by bounding rectangles.
struct BRECT_C {
    void Write(Core::File& file) const; // id, rectangleIntersection, contactPosition, contactOrientation (32 bytes)
    bool Read(Core::File& file);

    void* partnerOwner = nullptr;
    int32_t id = 0;
    OrvRect rectangleIntersection;
    Math::Vector2D contactPosition;
    float contactOrientation = 0.0f;

    static constexpr int kStreamBytes = 32;
};

// Upper bounds accepted when reading records back from a stream.
constexpr int32_t kMaxRecordCapacity = 1024;
constexpr int32_t kMaxGrowthStep = 1 << 10;

} // namespace Collision2D
