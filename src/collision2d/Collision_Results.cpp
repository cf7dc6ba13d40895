#include "collision2d/Collision_Results.h"

#include "collision2d/Collision_RecordStream.h"

#include <algorithm>

namespace Collision2D {

namespace {

using RS = RecordStream;

template <class Record> void Commit(std::vector<Record>& records, int32_t& count, int32_t& capacity, int32_t step)
{
    ++count;
    if (count >= capacity) {
        capacity += step;
        records.resize(static_cast<size_t>(capacity));
    }
}

template <class Record>
void SaveArray(Core::File& file, const std::vector<Record>& records, int32_t capacity, int32_t count)
{
    RS::WriteInt32(file, capacity);
    RS::WriteInt32(file, count);
    for (int32_t i = 0; i < count; ++i)
        records[static_cast<size_t>(i)].Write(file);
}

// Capacity and count as the commit rule leaves them (0 <= count < capacity), the
// capacity under the cap, and at least minBytesEach per record still in the stream.
template <class Record>
bool LoadArray(Core::File& file, std::vector<Record>& records, int32_t& capacity, int32_t& count, size_t minBytesEach)
{
    int32_t cap = 0, n = 0;
    if (!RS::ReadInt32(file, cap) || cap < 1 || cap > kMaxRecordCapacity)
        return false;
    if (!RS::ReadInt32(file, n) || n < 0 || n >= cap)
        return false;
    if (!RS::HasBytes(file, static_cast<size_t>(n) * minBytesEach))
        return false;
    records.assign(static_cast<size_t>(cap), Record());
    capacity = cap;
    count = n;
    for (int32_t i = 0; i < n; ++i)
        if (!records[static_cast<size_t>(i)].Read(file))
            return false;
    return true;
}

// How many entries a reset clears: those below the count and the one at it, the working
// entry a test may have written without committing; never past the array.
int32_t ThroughCount(int32_t count, int32_t capacity, size_t held)
{
    const int64_t through = std::min<int64_t>(int64_t(count) + 1, std::min<int64_t>(capacity, int64_t(held)));
    return static_cast<int32_t>(std::max<int64_t>(through, 0));
}

} // namespace

CollisionResults::CollisionResults()
    : rectangleResults(5), geometryResults(5), circleResults(5), lineSegmentResults(5), tileMapResults(20)
{
}

// Through the count, not the capacity: between two resets the tests write only the entry
// at the count (committed or not) and the entries below it, and the count only grows, so
// the entries above it are still as the last reset or their construction left them. The
// container after the reset is the one a clear of every entry would give.
void CollisionResults::Reset()
{
    rectangleCount = 0;
    const int32_t geometries = ThroughCount(geometryCount, geometryCapacity, geometryResults.size());
    for (int32_t g = 0; g < geometries; ++g) {
        DGEO_C& d = geometryResults[static_cast<size_t>(g)];
        for (int32_t i = 0; i < d.buffer_Circles; ++i) {
            d.circles[static_cast<size_t>(i)].myCircleUserId[0] = NoUserId;
            d.circles[static_cast<size_t>(i)].myLineSegmentUserId[0] = NoUserId;
        }
        for (int32_t i = 0; i < d.buffer_LineSegments; ++i) {
            d.lineSegments[static_cast<size_t>(i)].myCircleUserId[0] = NoUserId;
            d.lineSegments[static_cast<size_t>(i)].myLineSegmentUserId[0] = NoUserId;
        }
        d.currentCirclesNumber = 0;
        d.currentLineSegmentsNumber = 0;
    }
    geometryCount = 0;
    const int32_t circles = ThroughCount(circleCount, circleCapacity, circleResults.size());
    for (int32_t i = 0; i < circles; ++i)
        circleResults[static_cast<size_t>(i)].ClearUserIds();
    circleCount = 0;
    const int32_t segments = ThroughCount(lineSegmentCount, lineSegmentCapacity, lineSegmentResults.size());
    for (int32_t i = 0; i < segments; ++i)
        lineSegmentResults[static_cast<size_t>(i)].ClearUserIds();
    lineSegmentCount = 0;
    const int32_t tileMaps = ThroughCount(tileMapCount, tileMapCapacity, tileMapResults.size());
    for (int32_t i = 0; i < tileMaps; ++i) {
        TMAP_C& t = tileMapResults[static_cast<size_t>(i)];
        t.currentNewIdsNumber = 0;
        t.currentStaticIdsNumber = 0;
    }
    tileMapCount = 0;
}

void CollisionResults::CommitRectangleResult()
{
    Commit(rectangleResults, rectangleCount, rectangleCapacity, growthStep);
}
void CollisionResults::CommitGeometryResult()
{
    Commit(geometryResults, geometryCount, geometryCapacity, growthStep);
}
void CollisionResults::CommitCircleResult()
{
    Commit(circleResults, circleCount, circleCapacity, growthStep);
}
void CollisionResults::CommitLineSegmentResult()
{
    Commit(lineSegmentResults, lineSegmentCount, lineSegmentCapacity, growthStep);
}
void CollisionResults::CommitTileMapResult()
{
    Commit(tileMapResults, tileMapCount, tileMapCapacity, growthStep);
}

bool CollisionResults::InCollision() const
{
    return rectangleCount != 0 || geometryCount != 0 || circleCount != 0 || lineSegmentCount != 0 || tileMapCount != 0;
}

void CollisionResults::Save(Core::File& file) const
{
    SaveArray(file, rectangleResults, rectangleCapacity, rectangleCount);
    SaveArray(file, geometryResults, geometryCapacity, geometryCount);
    SaveArray(file, circleResults, circleCapacity, circleCount);
    SaveArray(file, lineSegmentResults, lineSegmentCapacity, lineSegmentCount);
    SaveArray(file, tileMapResults, tileMapCapacity, tileMapCount);
    RS::WriteInt32(file, growthStep);
    RS::WriteInt32(file, tileMapStep);
}

bool CollisionResults::Load(Core::File& file)
{
    CollisionResults loaded;
    // Smallest stream forms: a DGEO_C is 20 + 4 * 5 bytes, a TMAP_C 20 + 20.
    const bool ok = LoadArray(file, loaded.rectangleResults, loaded.rectangleCapacity, loaded.rectangleCount,
                              BRECT_C::kStreamBytes) &&
        LoadArray(file, loaded.geometryResults, loaded.geometryCapacity, loaded.geometryCount, 40) &&
        LoadArray(file, loaded.circleResults, loaded.circleCapacity, loaded.circleCount, SHAPE_C::kStreamBytes) &&
        LoadArray(file, loaded.lineSegmentResults, loaded.lineSegmentCapacity, loaded.lineSegmentCount,
                  SHAPE_C::kStreamBytes) &&
        LoadArray(file, loaded.tileMapResults, loaded.tileMapCapacity, loaded.tileMapCount, 40) &&
        RS::ReadInt32(file, loaded.growthStep) && loaded.growthStep >= 1 && loaded.growthStep <= kMaxGrowthStep &&
        RS::ReadInt32(file, loaded.tileMapStep);
    if (!ok) {
        *this = CollisionResults();
        return false;
    }
    *this = std::move(loaded);
    return true;
}

} // namespace Collision2D
