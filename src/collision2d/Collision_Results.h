// Collision2D::CollisionResults: one dynamic object's contact records of a frame.
#pragma once
// One dynamic object's collision results for the current frame.
//
// Five arrays of preallocated records (Collision_ResultRecords.h), one per kind of
// partner, each with the count of entries filled this frame and a capacity. The object's
// per-frame update calls Reset before the layer runs its tests; a test writes the entry
// at the count (Pending*) and then calls the matching Commit*, which may grow the array
// by growthStep records (so take Pending* again after a commit). After the collision
// step the game reads entries 0 .. count-1. Storage never shrinks: a steady state
// allocates nothing. A test writes no entry above the count, which never falls between
// two resets; Reset relies on it to clear only through the count (see Reset).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "collision2d/Collision_ResultRecords.h"

namespace Core {
class File;
}

namespace Collision2D {

class CollisionResults {
public:
    CollisionResults();

    void Reset();

    void CommitRectangleResult();
    void CommitGeometryResult();
    void CommitCircleResult();
    void CommitLineSegmentResult();
    void CommitTileMapResult();

    BRECT_C& PendingRectangleResult() { return rectangleResults[rectangleCount]; }
    DGEO_C& PendingGeometryResult() { return geometryResults[geometryCount]; }
    CIR_C& PendingCircleResult() { return circleResults[circleCount]; }
    LNS_C& PendingLineSegmentResult() { return lineSegmentResults[lineSegmentCount]; }
    TMAP_C& PendingTileMapResult() { return tileMapResults[tileMapCount]; }

    // True when any of the five counts is not 0.
    bool InCollision() const;

    void Save(Core::File& file) const;
    // Reads into a fresh container; on failure the container is left as new and false
    // is returned.
    bool Load(Core::File& file);

    std::vector<BRECT_C> rectangleResults;
    std::vector<DGEO_C> geometryResults;
    std::vector<CIR_C> circleResults;
    std::vector<LNS_C> lineSegmentResults;
    std::vector<TMAP_C> tileMapResults;
    int32_t rectangleCapacity = 5;
    int32_t geometryCapacity = 5;
    int32_t circleCapacity = 5;
    int32_t lineSegmentCapacity = 5;
    int32_t tileMapCapacity = 20;
    int32_t rectangleCount = 0;
    int32_t geometryCount = 0;
    int32_t circleCount = 0;
    int32_t lineSegmentCount = 0;
    int32_t tileMapCount = 0;
    int32_t growthStep = 5;
    int32_t tileMapStep = 20; // kept, copied and saved; nothing uses it
};

} // namespace Collision2D
