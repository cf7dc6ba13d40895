// Result records and per-object results: stream sizes, round trips, growth steps and
// hostile streams.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "collision2d/Collision_ResultRecords.h"
#include "collision2d/Collision_Results.h"
#include "core/Core_File.h"

using namespace Collision2D;

namespace {

// Tests the binary form and the growth of the contact records and of CollisionResults, the
// per-object container of them. Records are written to and read from a Core::MemoryFile, and
// RecordBytes copies a file's contents so two streams can be compared byte for byte. Each kind of
// result keeps a capacity, a count and a working slot past the count. A Pending* call gives that
// slot, and a Commit* call keeps it, growing the capacity by a growth step once the count reaches
// it. Reset zeroes counts and user ids but keeps capacities, and Load and Read must reject streams
// whose counts, capacities or steps break these rules.
std::vector<uint8_t> RecordBytes(const Core::MemoryFile& f)
{
    return std::vector<uint8_t>(f.GetData(), f.GetData() + f.GetSize());
}

TEST(CollisionRecords, NewRecordsHoldTheirStartValues)
{
    // A fresh LNS_C fills all four slots of both user-id arrays with the same start value and
    // counts no intersected points.
    const LNS_C lns;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(lns.myCircleUserId[i], 192038273);
        EXPECT_EQ(lns.myLineSegmentUserId[i], 192038273);
    }
    EXPECT_EQ(lns.numberOfIntersectedPoints, 0);
    // Sub-record arrays start at 5 entries in DGEO_C and at 20 in TMAP_C.
    const DGEO_C d;
    EXPECT_EQ(d.lineSegments.size(), 5u);
    EXPECT_EQ(d.circles.size(), 5u);
    const TMAP_C t;
    EXPECT_EQ(t.newEntries.size(), 20u);
    EXPECT_EQ(t.staticEntries.size(), 20u);
}

TEST(CollisionRecords, StreamSizes)
{
    struct Case {
        const char* what;
        int bytes;
        void (*write)(Core::File&);
    } cases[] = {
        {"base part", 20, [](Core::File& f) { COLLISION_C().Write(f); }},
        {"CIR_C", 124, [](Core::File& f) { CIR_C().Write(f); }},
        {"LNS_C", 124, [](Core::File& f) { LNS_C().Write(f); }},
        {"BRECT_C", 32, [](Core::File& f) { BRECT_C().Write(f); }},
        {"empty DGEO_C", 20 + 8 + 8 + 4, [](Core::File& f) { DGEO_C().Write(f); }},
        {"DGEO_C with 2 segment and 1 circle contacts", 20 + 8 + 2 * 124 + 8 + 124 + 4,
         [](Core::File& f) {
             // Worked size: the 20-byte base part, the segment capacity and count (8 bytes) and
             // two 124-byte segment records. Then come the circle capacity and count, one circle
             // record and a 4-byte growth step. Only committed entries are written.
             DGEO_C d;
             d.CommitLineSegmentResult();
             d.CommitLineSegmentResult();
             d.CommitCircleResult();
             d.Write(f);
         }},
        {"TMAP_C with 2 new and 3 static entries", 20 + 20 + 2 * 37 + 3 * 17,
         [](Core::File& f) {
             // After the base part, 20 more bytes come before the entries; each new entry then
             // takes 37 bytes and each static entry 17.
             TMAP_C t;
             t.AddNewEntry(TMAP_DATA());
             t.AddNewEntry(TMAP_DATA());
             for (int i = 0; i < 3; ++i) t.AddStaticEntry(1, 2, 3, 6, 0);
             t.Write(f);
         }},
        {"new CollisionResults", 10 * 4 + 2 * 4, [](Core::File& f) { CollisionResults().Save(f); }},
    };
    for (const Case& c : cases) {
        Core::MemoryFile f;
        // Every writer receives the MemoryFile through the Core::File interface.
        c.write(f);
        EXPECT_EQ(f.GetSize(), c.bytes) << c.what;
    }
}

TEST(CollisionRecords, CommitsGrowByTheirStep)
{
    DGEO_C d;
    // Four commits stay below the capacity of 5.
    for (int i = 0; i < 4; ++i) d.CommitLineSegmentResult();
    EXPECT_EQ(d.buffer_LineSegments, 5);
    d.CommitLineSegmentResult();  // the fifth reaches the capacity
    EXPECT_EQ(d.buffer_LineSegments, 10);
    // The array is resized to the new capacity, so a working slot past the count exists again.
    EXPECT_EQ(d.lineSegments.size(), 10u);
    EXPECT_EQ(d.currentLineSegmentsNumber, 5);

    TMAP_C t;
    t.AddStaticEntry(300, 4, 5, 3, 0);
    EXPECT_EQ(t.currentStaticIdsNumber, 1);
    EXPECT_EQ(t.staticEntries[0].id, 44);  // one byte: 300 keeps its low 8 bits
    EXPECT_EQ(t.staticEntries[0].cellX, 4);
    // Nineteen more make 20, reaching the starting capacity of 20, which grows by the step of 5 to
    // 25.
    for (int i = 1; i < 20; ++i) t.AddStaticEntry(1, 0, 0, 1, 0);
    EXPECT_EQ(t.buffer_StaticIds, 25);
    EXPECT_EQ(t.staticEntries.size(), 25u);
}

TEST(CollisionResultsTest, SixContactsGrowOnceAndTheNextFrameStartsAtZero)
{
    CollisionResults r;
    for (int i = 0; i < 6; ++i) {
        r.PendingRectangleResult().id = 100 + i;
        r.CommitRectangleResult();
    }
    EXPECT_EQ(r.rectangleCount, 6);
    // The fifth commit reached capacity 5 and grew it to 10, and the sixth fits without growing.
    EXPECT_EQ(r.rectangleCapacity, 10);
    EXPECT_EQ(r.rectangleResults.size(), 10u);
    EXPECT_EQ(r.rectangleResults[5].id, 105);
    EXPECT_TRUE(r.InCollision());
    // Reset keeps the grown capacity, so the next frame does not have to grow again.
    r.Reset();
    EXPECT_EQ(r.rectangleCount, 0);
    EXPECT_EQ(r.rectangleCapacity, 10);
    EXPECT_FALSE(r.InCollision());
}

TEST(CollisionResultsTest, ResetClearsCountsAndUserIdsOnly)
{
    CollisionResults r;
    // Contacts are written into the pending geometry, circle and tile-map slots and committed, and
    // then a single Reset is checked against what it clears.
    DGEO_C& g = r.PendingGeometryResult();
    g.WorkingLineSegment().myLineSegmentUserId[0] = 7;
    g.WorkingLineSegment().contactPoint[0] = Math::Vector2D(3, 4);
    g.CommitLineSegmentResult();
    r.CommitGeometryResult();
    r.PendingCircleResult().myCircleUserId[2] = 9;
    r.PendingCircleResult().numberOfIntersectedPoints = 3;
    r.CommitCircleResult();
    r.PendingTileMapResult().AddStaticEntry(1, 1, 1, 1, 0);
    r.CommitTileMapResult();
    r.Reset();
    EXPECT_EQ(r.geometryCount, 0);
    EXPECT_EQ(r.geometryResults[0].currentLineSegmentsNumber, 0);
    EXPECT_EQ(r.geometryResults[0].lineSegments[0].myLineSegmentUserId[0], NoUserId);
    EXPECT_EQ(r.geometryResults[0].lineSegments[0].contactPoint[0], Math::Vector2D(3, 4));  // not cleared
    EXPECT_EQ(r.circleResults[0].myCircleUserId[2], NoUserId);
    // The intersected-point count of a circle record is cleared together with its user ids.
    EXPECT_EQ(r.circleResults[0].numberOfIntersectedPoints, 0);
    EXPECT_EQ(r.tileMapResults[0].currentStaticIdsNumber, 0);
    EXPECT_EQ(r.tileMapCount, 0);
}

// The reset rule applied to every entry the arrays hold, whatever the counts.
void ClearEveryEntry(CollisionResults& r)
{
    for (DGEO_C& d : r.geometryResults) {
        // Nested shape records clear only user-id slot 0, the one slot markSub writes. Top-level
        // records use ClearUserIds, because mark may write any of the four slots.
        for (CIR_C& c : d.circles) c.myCircleUserId[0] = c.myLineSegmentUserId[0] = NoUserId;
        for (LNS_C& l : d.lineSegments) l.myCircleUserId[0] = l.myLineSegmentUserId[0] = NoUserId;
        d.currentCirclesNumber = d.currentLineSegmentsNumber = 0;
    }
    for (CIR_C& c : r.circleResults) c.ClearUserIds();
    for (LNS_C& l : r.lineSegmentResults) l.ClearUserIds();
    for (TMAP_C& t : r.tileMapResults) t.currentNewIdsNumber = t.currentStaticIdsNumber = 0;
    r.rectangleCount = r.geometryCount = r.circleCount = r.lineSegmentCount = r.tileMapCount = 0;
}

// Compares the fields Reset is expected to touch: both user-id arrays and the intersected-point
// count.
void ExpectSameShape(const SHAPE_C& a, const SHAPE_C& b, const std::string& where)
{
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(a.myCircleUserId[i], b.myCircleUserId[i]) << where << " circle id " << i;
        EXPECT_EQ(a.myLineSegmentUserId[i], b.myLineSegmentUserId[i]) << where << " segment id " << i;
    }
    EXPECT_EQ(a.numberOfIntersectedPoints, b.numberOfIntersectedPoints) << where;
}

// Every entry held, not only those below the counts.
void ExpectSameEntries(const CollisionResults& a, const CollisionResults& b, int frame)
{
    const std::string at = "frame " + std::to_string(frame);
    ASSERT_EQ(a.geometryResults.size(), b.geometryResults.size()) << at;
    ASSERT_EQ(a.circleResults.size(), b.circleResults.size()) << at;
    ASSERT_EQ(a.lineSegmentResults.size(), b.lineSegmentResults.size()) << at;
    ASSERT_EQ(a.tileMapResults.size(), b.tileMapResults.size()) << at;
    // All five counts must be back at zero; their sum checks them in one step.
    EXPECT_EQ(a.rectangleCount + a.geometryCount + a.circleCount + a.lineSegmentCount + a.tileMapCount, 0) << at;
    for (size_t g = 0; g < a.geometryResults.size(); ++g) {
        const DGEO_C& x = a.geometryResults[g];
        const DGEO_C& y = b.geometryResults[g];
        const std::string where = at + " geometry " + std::to_string(g);
        EXPECT_EQ(x.currentLineSegmentsNumber, y.currentLineSegmentsNumber) << where;
        EXPECT_EQ(x.currentCirclesNumber, y.currentCirclesNumber) << where;
        // Sizes are asserted before the loops, so the loops never index past the shorter array.
        ASSERT_EQ(x.lineSegments.size(), y.lineSegments.size()) << where;
        ASSERT_EQ(x.circles.size(), y.circles.size()) << where;
        for (size_t i = 0; i < x.lineSegments.size(); ++i)
            ExpectSameShape(x.lineSegments[i], y.lineSegments[i], where + " segment " + std::to_string(i));
        for (size_t i = 0; i < x.circles.size(); ++i)
            ExpectSameShape(x.circles[i], y.circles[i], where + " circle " + std::to_string(i));
    }
    for (size_t i = 0; i < a.circleResults.size(); ++i)
        ExpectSameShape(a.circleResults[i], b.circleResults[i], at + " static circle " + std::to_string(i));
    for (size_t i = 0; i < a.lineSegmentResults.size(); ++i)
        ExpectSameShape(a.lineSegmentResults[i], b.lineSegmentResults[i], at + " static segment " + std::to_string(i));
    for (size_t i = 0; i < a.tileMapResults.size(); ++i) {
        EXPECT_EQ(a.tileMapResults[i].currentNewIdsNumber, b.tileMapResults[i].currentNewIdsNumber) << at << " tile map " << i;
        EXPECT_EQ(a.tileMapResults[i].currentStaticIdsNumber, b.tileMapResults[i].currentStaticIdsNumber) << at << " tile map " << i;
    }
}

// Frames of contacts as the tests write them: counts that rise and fall from frame to frame
// (past the first capacities too), a working entry written and then left uncommitted, and
// geometric results whose own contact count starts again lower within the frame. After each
// reset the container holds exactly what clearing every entry would leave.
TEST(CollisionResultsTest, ResetLeavesWhatAClearOfEveryEntryLeaves)
{
    // A fixed seed makes every run replay the same 300 frames.
    std::mt19937 random(20571);
    // upTo(n) yields 0 to n inclusive, so upTo(1) acts as a coin toss.
    auto upTo = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n + 1)); };
    auto mark = [&random](SHAPE_C& c) {
        c.myCircleUserId[random() % 4] = static_cast<int32_t>(random() % 1000);
        c.myLineSegmentUserId[random() % 4] = static_cast<int32_t>(random() % 1000);
        c.numberOfIntersectedPoints = 1 + static_cast<int32_t>(random() % 4);
    };
    auto markSub = [&random](SHAPE_C& c) {
        c.myCircleUserId[0] = static_cast<int32_t>(random() % 1000);
        c.myLineSegmentUserId[0] = static_cast<int32_t>(random() % 1000);
    };
    CollisionResults r;
    for (int frame = 0; frame < 300; ++frame) {
        // Up to 12 circle commits per frame go past the starting capacity of 5.
        for (int n = upTo(12); n > 0; --n) {
            mark(r.PendingCircleResult());
            r.CommitCircleResult();
        }
        for (int n = upTo(12); n > 0; --n) {
            mark(r.PendingLineSegmentResult());
            r.CommitLineSegmentResult();
        }
        if (upTo(1)) mark(r.PendingCircleResult());  // written, not committed
        if (upTo(1)) mark(r.PendingLineSegmentResult());
        // n runs down to 0 inclusive, so each frame touches 1 to 9 geometry entries and the last
        // one stays uncommitted.
        for (int n = upTo(8); n >= 0; --n) {
            DGEO_C& g = r.PendingGeometryResult();
            for (int k = upTo(7); k > 0; --k) {
                markSub(g.WorkingLineSegment());
                g.CommitLineSegmentResult();
            }
            for (int k = upTo(7); k > 0; --k) {
                markSub(g.WorkingCircle());
                g.CommitCircleResult();
            }
            if (upTo(2) == 0) {  // an earlier contact found: its own count starts again
                g.currentLineSegmentsNumber = 0;
                g.currentCirclesNumber = 0;
                markSub(g.WorkingCircle());
            }
            if (n > 0) r.CommitGeometryResult();  // the last one stays the working entry
        }
        // Up to 26 tile-map entries per frame go past the starting capacity of 20.
        for (int n = upTo(25); n >= 0; --n) {
            TMAP_C& t = r.PendingTileMapResult();
            for (int k = upTo(3); k > 0; --k) t.AddStaticEntry(1, k, k, 1, 0);
            for (int k = upTo(3); k > 0; --k) t.AddNewEntry(TMAP_DATA());
            if (n > 0) r.CommitTileMapResult();
        }
        // Rectangles are committed without being written; only their count matters here.
        for (int n = upTo(7); n > 0; --n) r.CommitRectangleResult();

        // The expectation is a copy taken before Reset, with every held entry cleared by hand, so
        // the comparison also covers entries beyond the counts.
        CollisionResults expected = r;
        ClearEveryEntry(expected);
        r.Reset();
        ExpectSameEntries(r, expected, frame);
        // Stops at the first failing frame instead of repeating the failure for every remaining
        // frame.
        if (HasFatalFailure() || HasFailure()) return;
    }
    // The frames reached past the first capacities.
    EXPECT_GT(r.circleCapacity, 5);
    EXPECT_GT(r.geometryCapacity, 5);
    EXPECT_GT(r.tileMapCapacity, 20);
}

TEST(CollisionResultsTest, SaveLoadKeepsCountsRecordsAndDropsOwners)
{
    // Two local ints whose addresses serve as distinct owners.
    int ownerA = 0, ownerB = 0;
    CollisionResults r;
    for (int k = 0; k < 2; ++k) {
        DGEO_C& g = r.PendingGeometryResult();
        g.id = 9536 + k;
        g.partnerOwner = k ? &ownerB : &ownerA;
        g.contactPosition = Math::Vector2D(1.5f + k, -2);
        LNS_C& l = g.WorkingLineSegment();
        l.numberOfIntersectedPoints = 2;
        l.contactPoint[1] = Math::Vector2D(7, 8);
        l.normal[1] = Math::Vector2D(0, 1);
        l.userId = 0xFFFFFFF0u;
        l.partnerOwner = &ownerA;
        g.CommitLineSegmentResult();
        r.CommitGeometryResult();
    }
    r.PendingTileMapResult().AddNewEntry(TMAP_DATA());
    r.CommitTileMapResult();

    Core::MemoryFile file;
    r.Save(file);
    CollisionResults back;
    ASSERT_TRUE(back.Load(file));
    // Load consumed the stream exactly.
    EXPECT_EQ(file.GetBytesLeft(), 0u);
    EXPECT_EQ(back.geometryCount, 2);
    // Two geometry results stay below the first capacity, so 5 comes back.
    EXPECT_EQ(back.geometryCapacity, 5);
    EXPECT_EQ(back.geometryResults[1].id, 9537);
    EXPECT_EQ(back.geometryResults[1].contactPosition, Math::Vector2D(2.5f, -2));
    // Owner pointers are not kept in the stream and come back null at both levels.
    EXPECT_EQ(back.geometryResults[1].partnerOwner, nullptr);
    EXPECT_EQ(back.geometryResults[1].currentLineSegmentsNumber, 1);
    EXPECT_EQ(back.geometryResults[1].lineSegments[0].contactPoint[1], Math::Vector2D(7, 8));
    EXPECT_EQ(back.geometryResults[1].lineSegments[0].userId, 0xFFFFFFF0u);
    EXPECT_EQ(back.geometryResults[1].lineSegments[0].partnerOwner, nullptr);
    EXPECT_EQ(back.tileMapCount, 1);
    EXPECT_EQ(back.tileMapResults[0].currentNewIdsNumber, 1);

    Core::MemoryFile again;
    back.Save(again);
    // Saving the loaded copy reproduces the original bytes, since the dropped owners were never
    // part of them.
    EXPECT_EQ(RecordBytes(again), RecordBytes(file));
}

// Damaged result streams: each is a valid stream of a new container with one int32
// replaced. Every one must fail and leave the container as new.
TEST(CollisionResultsTest, HostileCountsFailCleanly)
{
    // A new container streams 12 int32 words. From the cases, words 0 and 1 are the rectangle
    // capacity and count, word 3 a geometry count, word 8 the tile-map capacity and word 10 the
    // growth step.
    Core::MemoryFile valid;
    CollisionResults().Save(valid);
    const std::vector<uint8_t> good = RecordBytes(valid);
    struct Case {
        const char* what;
        size_t word;  // which int32 of the stream
        int32_t value;
    } cases[] = {
        {"negative rectangle capacity", 0, -5},
        {"rectangle count beyond its capacity", 1, 6},
        {"count equal to the capacity leaves no working slot", 1, 5},
        {"huge capacity", 2, 0x7FFFFFFF},
        {"geometry count with no bytes behind it", 3, 4},
        {"tile-map capacity above the cap", 8, 5000},
        {"growth step 0 would overrun on the next commit", 10, 0},
        {"negative growth step", 10, -3},
    };
    for (const Case& c : cases) {
        // Each case starts from an intact copy, so exactly one word differs.
        std::vector<uint8_t> bytes = good;
        std::memcpy(&bytes[c.word * 4], &c.value, 4);
        Core::MemoryFile file(bytes.data(), bytes.size());
        CollisionResults r;
        EXPECT_FALSE(r.Load(file)) << c.what;
        // A failed Load leaves capacity, count and growth step at their new values of 5, 0 and 5.
        EXPECT_EQ(r.rectangleCapacity, 5) << c.what;
        EXPECT_EQ(r.geometryCount, 0) << c.what;
        EXPECT_EQ(r.growthStep, 5) << c.what;
    }
    // Cut short anywhere: never reads past the end, always fails.
    for (size_t n = 0; n < good.size(); ++n) {
        // Every prefix shorter than the full stream is offered, starting from the empty one.
        Core::MemoryFile file(good.data(), n);
        CollisionResults r;
        EXPECT_FALSE(r.Load(file)) << n;
    }
}

TEST(CollisionRecords, HostileSubRecordCountsFail)
{
    struct Case {
        const char* what;
        std::vector<int32_t> words;  // after the 20-byte base part
    } dgeo[] = {
        {"segment count beyond capacity", {5, 9}},
        {"negative circle capacity", {5, 0, -1, 0}},
        {"huge segment capacity", {1 << 30, 0}},
        {"zero growth step", {5, 0, 5, 0, 0}},
        {"segment count without its records", {10, 3, 5, 0, 5}},
    };
    // Word order after the base part, from the cases: segment capacity, segment count, the segment
    // records, circle capacity, circle count, the circle records, and then the growth step. So
    // {10, 3, 5, 0, 5} claims three segments with no bytes behind them.
    for (const Case& c : dgeo) {
        Core::MemoryFile file;
        COLLISION_C().Write(file);
        for (int32_t w : c.words) file.WriteInt32(w);
        DGEO_C d;
        EXPECT_FALSE(d.Read(file)) << c.what;
    }
    // An LNS_C that claims more contact points than it has slots.
    Core::MemoryFile file;
    LNS_C bad;
    // Records hold four contact-point slots, so a count of 5 cannot be read back.
    bad.numberOfIntersectedPoints = 5;
    bad.Write(file);
    LNS_C back;
    EXPECT_FALSE(back.Read(file));
}

}  // namespace
