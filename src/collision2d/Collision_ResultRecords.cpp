/*
 * Serializes the contact records and grows their preallocated arrays. Each Write emits fields in a
 * fixed order and each Read mirrors that order. Read also clears partnerOwner where the type has
 * one, and checks every count and capacity against caps and the remaining bytes before sizing a
 * vector. DGEO_C and TMAP_C keep each count below its capacity, so the entry at the count is a
 * working slot. A commit advances the count and grows the array by deltaBuffer when the count
 * reaches the capacity.
 */
#include "collision2d/Collision_ResultRecords.h"

#include "collision2d/Collision_RecordStream.h"

namespace Collision2D {

namespace {

using RS = RecordStream;

// Reads a capacity and a count for an array of records: 0 <= count <= capacity <= cap,
// and the stream must still hold count records.
bool ReadCapacityAndCount(Core::File& file, int32_t& capacity, int32_t& count, size_t bytesEach)
{
    // A capacity of 0 passes here; DGEO_C::Read then rejects it because the count must be below
    // it.
    if (!RS::ReadInt32(file, capacity) || capacity < 0 || capacity > kMaxRecordCapacity)
        return false;
    if (!RS::ReadInt32(file, count) || count < 0 || count > capacity)
        return false;
    // Example: a stream claiming 1000 records of 124 bytes needs 124000 bytes left, or nothing is
    // allocated.
    return RS::HasBytes(file, static_cast<size_t>(count) * bytesEach);
}

// The step becomes deltaBuffer, which is added to the capacity on each commit that fills the
// array.
bool ReadGrowthStep(Core::File& file, int32_t& step)
{
    // A step of 0 would let a commit run past the end of the array.
    return RS::ReadInt32(file, step) && step >= 1 && step <= kMaxGrowthStep;
}

} // namespace

// ---- COLLISION_C --------------------------------------------------------------------------

void COLLISION_C::Write(Core::File& file) const
{
    // Derived records call this first, so every record except BRECT_C starts with this 20-byte
    // block.
    RS::WriteInt32(file, id);
    RS::WriteVector(file, contactPosition);
    RS::WriteFloat(file, contactOrientation);
    RS::WriteFloat(file, penetrationDistance);
}

bool COLLISION_C::Read(Core::File& file)
{
    return RS::ReadInt32(file, id) && RS::ReadVector(file, contactPosition) &&
        RS::ReadFloat(file, contactOrientation) && RS::ReadFloat(file, penetrationDistance);
}

// ---- SHAPE_C (CIR_C, LNS_C) -----------------------------------------------------------------

SHAPE_C::SHAPE_C()
{
    for (int i = 0; i < 4; ++i) {
        myCircleUserId[i] = NoUserId;
        myLineSegmentUserId[i] = NoUserId;
    }
}

void SHAPE_C::ClearUserIds()
{
    for (int i = 0; i < 4; ++i) {
        myCircleUserId[i] = NoUserId;
        myLineSegmentUserId[i] = NoUserId;
    }
    // Unlike the constructor, this also resets the point count, so a reused record starts with no
    // points.
    numberOfIntersectedPoints = 0;
}

void SHAPE_C::Write(Core::File& file) const
{
    COLLISION_C::Write(file);
    // Each point takes 8 + 8 + 4 + 4 = 24 bytes, 96 for all four. With the 20-byte base and two
    // trailing ints the total is 124, kStreamBytes.
    for (int i = 0; i < 4; ++i) {
        RS::WriteVector(file, contactPoint[i]);
        RS::WriteVector(file, normal[i]);
        RS::WriteInt32(file, myCircleUserId[i]);
        RS::WriteInt32(file, myLineSegmentUserId[i]);
    }
    RS::WriteInt32(file, numberOfIntersectedPoints);
    RS::WriteInt32(file, static_cast<int32_t>(userId));
}

bool SHAPE_C::Read(Core::File& file)
{
    // Cleared before anything else, so even a record whose read fails holds no owner pointer.
    partnerOwner = nullptr;
    if (!COLLISION_C::Read(file))
        return false;
    for (int i = 0; i < 4; ++i) {
        if (!RS::ReadVector(file, contactPoint[i]) || !RS::ReadVector(file, normal[i]) ||
            !RS::ReadInt32(file, myCircleUserId[i]) || !RS::ReadInt32(file, myLineSegmentUserId[i]))
            return false;
    }
    int32_t user = 0;
    if (!RS::ReadInt32(file, numberOfIntersectedPoints) || !RS::ReadInt32(file, user))
        return false;
    userId = static_cast<uint32_t>(user);
    // Readers index contactPoint and normal by this count.
    return numberOfIntersectedPoints >= 0 && numberOfIntersectedPoints <= 4;
}

// ---- DGEO_C -------------------------------------------------------------------------------

DGEO_C::DGEO_C() : lineSegments(5), circles(5) { }

void DGEO_C::CommitLineSegmentResult()
{
    // Example with capacity 5 and step 5: the fifth commit makes the count 5, the vector grows to
    // 10, and slot 5 becomes the new working slot.
    ++currentLineSegmentsNumber;
    if (currentLineSegmentsNumber >= buffer_LineSegments) {
        buffer_LineSegments += deltaBuffer;
        // The appended records are default-constructed, so their user ids start at NoUserId.
        lineSegments.resize(static_cast<size_t>(buffer_LineSegments));
    }
}

void DGEO_C::CommitCircleResult()
{
    ++currentCirclesNumber;
    if (currentCirclesNumber >= buffer_Circles) {
        buffer_Circles += deltaBuffer;
        circles.resize(static_cast<size_t>(buffer_Circles));
    }
}

void DGEO_C::Write(Core::File& file) const
{
    COLLISION_C::Write(file);
    // The capacity is saved with the count, so Read can rebuild the array at the same size with
    // the working slot empty.
    RS::WriteInt32(file, buffer_LineSegments);
    RS::WriteInt32(file, currentLineSegmentsNumber);
    // Only committed entries are written; the working slot and the spare capacity are not.
    for (int32_t i = 0; i < currentLineSegmentsNumber; ++i)
        lineSegments[static_cast<size_t>(i)].Write(file);
    RS::WriteInt32(file, buffer_Circles);
    RS::WriteInt32(file, currentCirclesNumber);
    for (int32_t i = 0; i < currentCirclesNumber; ++i)
        circles[static_cast<size_t>(i)].Write(file);
    RS::WriteInt32(file, deltaBuffer);
}

bool DGEO_C::Read(Core::File& file)
{
    partnerOwner = nullptr;
    if (!COLLISION_C::Read(file))
        return false;
    int32_t capacity = 0, count = 0;
    // A count equal to the capacity would leave no working slot: the writer commits
    // before that can happen, so such a stream is damaged.
    if (!ReadCapacityAndCount(file, capacity, count, SHAPE_C::kStreamBytes) || count >= capacity)
        return false;
    // assign replaces any earlier contents, so the slots past count are fresh records.
    lineSegments.assign(static_cast<size_t>(capacity), LNS_C());
    buffer_LineSegments = capacity;
    currentLineSegmentsNumber = count;
    // If an entry fails to read, the array keeps its new size and count, and the later entries
    // stay default.
    for (int32_t i = 0; i < count; ++i)
        if (!lineSegments[static_cast<size_t>(i)].Read(file))
            return false;
    if (!ReadCapacityAndCount(file, capacity, count, SHAPE_C::kStreamBytes) || count >= capacity)
        return false;
    circles.assign(static_cast<size_t>(capacity), CIR_C());
    buffer_Circles = capacity;
    currentCirclesNumber = count;
    for (int32_t i = 0; i < count; ++i)
        if (!circles[static_cast<size_t>(i)].Read(file))
            return false;
    // A step outside 1..kMaxGrowthStep fails the whole read, though both arrays have already been
    // replaced.
    return ReadGrowthStep(file, deltaBuffer);
}

// ---- TMAP_C -------------------------------------------------------------------------------

TMAP_C::TMAP_C() : newEntries(20), staticEntries(20) { }

void TMAP_C::CommitNewEntry()
{
    ++currentNewIdsNumber;
    if (currentNewIdsNumber >= buffer_NewIds) {
        buffer_NewIds += deltaBuffer;
        newEntries.resize(static_cast<size_t>(buffer_NewIds));
    }
}

void TMAP_C::CommitStaticEntry()
{
    ++currentStaticIdsNumber;
    if (currentStaticIdsNumber >= buffer_StaticIds) {
        buffer_StaticIds += deltaBuffer;
        staticEntries.resize(static_cast<size_t>(buffer_StaticIds));
    }
}

void TMAP_C::AddNewEntry(const TMAP_DATA& entry)
{
    CommitNewEntry();
    // The commit raises the count first, so count - 1 is the slot that was free. From count 0 the
    // entry lands in slot 0 and the count becomes 1.
    newEntries[static_cast<size_t>(currentNewIdsNumber - 1)] = entry;
}

void TMAP_C::AddStaticEntry(int32_t tileId, int32_t cellX, int32_t cellY, int32_t collisionSide, int32_t hotSpotIndex)
{
    CommitStaticEntry();
    // The reference is taken after the commit, because the commit may resize staticEntries and
    // move its storage.
    TMAP_DATA_BASE& e = staticEntries[static_cast<size_t>(currentStaticIdsNumber - 1)];
    e.id = static_cast<uint8_t>(tileId); // one byte: a tile id above 255 keeps its low 8 bits
    e.cellX = cellX;
    e.cellY = cellY;
    e.collisionSide = collisionSide;
    e.hotSpotIndex = hotSpotIndex;
}

namespace {

void WriteEntryBase(Core::File& file, const TMAP_DATA_BASE& e)
{
    // This makes 17 bytes: one for the id and four ints of 4 bytes, matching
    // TMAP_DATA_BASE::kStreamBytes.
    RS::WriteByte(file, e.id);
    RS::WriteInt32(file, e.cellX);
    RS::WriteInt32(file, e.cellY);
    RS::WriteInt32(file, e.collisionSide);
    RS::WriteInt32(file, e.hotSpotIndex);
}

bool ReadEntryBase(Core::File& file, TMAP_DATA_BASE& e)
{
    return RS::ReadByte(file, e.id) && RS::ReadInt32(file, e.cellX) && RS::ReadInt32(file, e.cellY) &&
        RS::ReadInt32(file, e.collisionSide) && RS::ReadInt32(file, e.hotSpotIndex);
}

} // namespace

void TMAP_C::Write(Core::File& file) const
{
    COLLISION_C::Write(file);
    RS::WriteInt32(file, deltaBuffer);
    // The order here (step, both counts, then both capacities) differs from DGEO_C, and
    // TMAP_C::Read must match it.
    RS::WriteInt32(file, currentNewIdsNumber);
    RS::WriteInt32(file, currentStaticIdsNumber);
    RS::WriteInt32(file, buffer_NewIds);
    RS::WriteInt32(file, buffer_StaticIds);
    for (int32_t i = 0; i < currentNewIdsNumber; ++i) {
        const TMAP_DATA& e = newEntries[static_cast<size_t>(i)];
        WriteEntryBase(file, e);
        // Each new entry adds 8 + 8 + 4 = 20 bytes to the base 17, giving TMAP_DATA::kStreamBytes
        // of 37.
        RS::WriteVector(file, e.position);
        RS::WriteVector(file, e.normal);
        RS::WriteFloat(file, e.zAngle);
    }
    for (int32_t i = 0; i < currentStaticIdsNumber; ++i)
        WriteEntryBase(file, staticEntries[static_cast<size_t>(i)]);
}

bool TMAP_C::Read(Core::File& file)
{
    partnerOwner = nullptr;
    if (!COLLISION_C::Read(file))
        return false;
    int32_t step = 0, newCount = 0, staticCount = 0, newCapacity = 0, staticCapacity = 0;
    // The step and all counts are checked before any member changes. A stream rejected here leaves
    // the record as it was, apart from partnerOwner and the base fields.
    if (!ReadGrowthStep(file, step))
        return false;
    if (!RS::ReadInt32(file, newCount) || !RS::ReadInt32(file, staticCount) || !RS::ReadInt32(file, newCapacity) ||
        !RS::ReadInt32(file, staticCapacity))
        return false;
    // Capacities must be at least 1 and each count strictly below its capacity, so a working slot
    // exists after loading.
    if (newCapacity < 1 || newCapacity > kMaxRecordCapacity || staticCapacity < 1 ||
        staticCapacity > kMaxRecordCapacity)
        return false;
    if (newCount < 0 || newCount >= newCapacity || staticCount < 0 || staticCount >= staticCapacity)
        return false;
    // Example: 3 new and 2 static entries need 3 * 37 + 2 * 17 = 145 bytes left.
    if (!RS::HasBytes(file,
                      static_cast<size_t>(newCount) * TMAP_DATA::kStreamBytes +
                          static_cast<size_t>(staticCount) * TMAP_DATA_BASE::kStreamBytes))
        return false;
    deltaBuffer = step;
    buffer_NewIds = newCapacity;
    buffer_StaticIds = staticCapacity;
    currentNewIdsNumber = newCount;
    currentStaticIdsNumber = staticCount;
    newEntries.assign(static_cast<size_t>(newCapacity), TMAP_DATA());
    staticEntries.assign(static_cast<size_t>(staticCapacity), TMAP_DATA_BASE());
    for (int32_t i = 0; i < newCount; ++i) {
        TMAP_DATA& e = newEntries[static_cast<size_t>(i)];
        if (!ReadEntryBase(file, e) || !RS::ReadVector(file, e.position) || !RS::ReadVector(file, e.normal) ||
            !RS::ReadFloat(file, e.zAngle))
            return false;
    }
    for (int32_t i = 0; i < staticCount; ++i)
        if (!ReadEntryBase(file, staticEntries[static_cast<size_t>(i)]))
            return false;
    return true;
}

// ---- BRECT_C ------------------------------------------------------------------------------

void BRECT_C::Write(Core::File& file) const
{
    // BRECT_C has no base class and writes its own id. Its 32 bytes are 4 + 16 + 8 + 4.
    RS::WriteInt32(file, id);
    rectangleIntersection.Save(file);
    RS::WriteVector(file, contactPosition);
    RS::WriteFloat(file, contactOrientation);
}

bool BRECT_C::Read(Core::File& file)
{
    partnerOwner = nullptr;
    // partnerOwner is cleared first, whatever the outcome of the reads.
    return RS::ReadInt32(file, id) && rectangleIntersection.Load(file) && RS::ReadVector(file, contactPosition) &&
        RS::ReadFloat(file, contactOrientation);
}

} // namespace Collision2D
