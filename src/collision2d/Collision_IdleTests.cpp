/*
 * Implements the zero-penetration contact tests for still objects. Each public test pairs a touch
 * lambda, which turns a Math intersection code into zero, one or two points, with a normal lambda,
 * and passes both to one of two loop templates. WriteTouchingPairs walks every shape pair of two
 * dynamic objects and writes each touching pair into both objects' pending DGEO_C records through
 * WritePair. AddTouchingShapes walks one object's shapes against a single static shape and gathers
 * the points into one pending record. FinishStatic stamps that record, and it is committed only
 * when something touched. Only the static tests read the layer pointer.
 */
#include "collision2d/Collision_IdleTests.h"

#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_FrameMotion.h"
#include "collision2d/Collision_StaticShape.h"
#include "collision2d/Collision_SubStep.h"
#include "math/Math_IntersectionCode.h"

namespace Collision2D {
using Math::Vector2D;

namespace {
// Up to two contact points; only the first count entries of p carry meaning.
struct Points {
    int count = 0;
    Vector2D p[2];
};

// A crossing gives its single point, collinear segments give the two ends of their overlap, and
// any other code gives no points.
Points SegmentSegment(const Math::LineSegment2D& a, const Math::LineSegment2D& b)
{
    Points out;
    Vector2D point;
    Math::LineSegment2D overlap;
    const int code = a.IntersectLineSegment(b, point, overlap);
    if (code == Math::Intersecting) {
        out.count = 1;
        out.p[0] = point;
    } else if (code == Math::Collinear) {
        out.count = 2;
        out.p[0] = overlap.pointA;
        out.p[1] = overlap.pointB;
    }
    return out;
}

// The points of a crossing with a circle: one for either code of a single touch,
// two for TwoPoints, none otherwise.
Points CirclePoints(int code, int oneTouch, int otherTouch, const Vector2D (&pts)[2])
{
    Points out;
    if (code == oneTouch || code == otherTouch)
        out.count = 1;
    else if (code == Math::TwoPoints)
        out.count = 2;
    // Both slots are copied whatever the count, so readers must look only at the first count
    // entries.
    out.p[0] = pts[0];
    out.p[1] = pts[1];
    return out;
}

// A tangent touch and a single crossing both give one point.
Points SegmentCircle(const Math::LineSegment2D& a, const Math::Circle2D& c)
{
    Vector2D pts[2];
    const int code = a.IntersectCircle(c, pts);
    return CirclePoints(code, Math::Tangent, Math::OnePoint, pts);
}

// Touching inside or outside gives one point, TwoPoints gives two, and any other code gives none.
Points CircleCircle(const Math::Circle2D& a, const Math::Circle2D& b)
{
    Vector2D pts[2];
    const int code = a.IntersectCircle(b, pts);
    return CirclePoints(code, Math::TouchingInside, Math::TouchingOutside, pts);
}

// The side this normal faces depends on the segment's direction from pointA to pointB.
Vector2D SegmentLeftNormal(const Math::LineSegment2D& s)
{
    return LeftNormal(UnitVector(s.pointB - s.pointA));
}

// One record in an object's pending DGEO_C, in the list of the other shape's kind,
// committed at once.
void WritePair(DynamicObject& owner, ShapeKind otherKind, ShapeKind ownKind, const Points& pts, const Vector2D& normal,
               int32_t ownUser, int32_t otherUser)
{
    // The other shape's kind decides whether the contact goes into the working line-segment list
    // or the working circle list; both are filled through their SHAPE_C base.
    DGEO_C& geo = owner.results.PendingGeometryResult();
    SHAPE_C& rec = otherKind == ShapeKind::Segment ? static_cast<SHAPE_C&>(geo.WorkingLineSegment())
                                                   : static_cast<SHAPE_C&>(geo.WorkingCircle());
    rec.numberOfIntersectedPoints = pts.count;
    // Every point of the pair gets the same normal, and the penetration stays 0 because still
    // shapes only touch.
    for (int k = 0; k < pts.count; ++k) {
        rec.contactPoint[k] = pts.p[k];
        rec.normal[k] = normal;
    }
    rec.penetrationDistance = 0.0f;
    // userId names the partner shape. A pair record holds exactly one own shape, so its user value
    // goes into slot 0 of the matching own-id array.
    rec.userId = static_cast<uint32_t>(otherUser);
    if (ownKind == ShapeKind::Segment)
        rec.myLineSegmentUserId[0] = ownUser;
    else
        rec.myCircleUserId[0] = ownUser;
    // Committing once per pair gives each touching shape pair its own record in the list.
    if (otherKind == ShapeKind::Segment)
        geo.CommitLineSegmentResult();
    else
        geo.CommitCircleResult();
}

// The mirror record in b swaps the kinds and user values and negates the normal, so each side gets
// a normal expressed for itself; both records share the same points.
void WriteBoth(DynamicObject& a, DynamicObject& b, ShapeKind aKind, ShapeKind bKind, const Points& pts,
               const Vector2D& normalForA, int32_t aUser, int32_t bUser)
{
    WritePair(a, bKind, aKind, pts, normalForA, aUser, bUser);
    WritePair(b, aKind, bKind, pts, -normalForA, bUser, aUser);
}

// Adds k points to a static record: the count grows to at most four and the new
// points take the last k slots.
void AddStaticPoints(SHAPE_C& rec, const Points& pts, const Vector2D& normal, ShapeKind ownKind, int32_t ownUser)
{
    int& count = rec.numberOfIntersectedPoints;
    // With 3 points stored and 2 new ones, count becomes 4 (5 capped), and k runs over 2 and 3.
    // The third old point is replaced and the new points fill slots 2 and 3. With 0 stored and 2
    // new, they go to slots 0 and 1.
    count = count + pts.count < 4 ? count + pts.count : 4;
    for (int j = 0; j < pts.count; ++j) {
        const int k = count - pts.count + j;
        rec.contactPoint[k] = pts.p[j];
        rec.normal[k] = normal;
        if (ownKind == ShapeKind::Segment)
            rec.myLineSegmentUserId[k] = ownUser;
        else
            rec.myCircleUserId[k] = ownUser;
    }
}

// Stamps the static partner on the record: its contact id for this layer, its user value and
// owner. a's old pose becomes the contact pose, which for a still object equals its current one.
void FinishStatic(const DynamicObject& a, SHAPE_C& rec, const StaticCollisionShape& shape, uint8_t layer)
{
    rec.id = shape.ContactId(layer);
    rec.contactPosition = a.oldPosition;
    rec.contactOrientation = a.oldOrientation;
    rec.penetrationDistance = 0.0f;
    rec.userId = static_cast<uint32_t>(shape.userId);
    rec.partnerOwner = shape.owner;
}

int ShapeCount(const DynamicObject& object, ShapeKind kind)
{
    return kind == ShapeKind::Segment ? object.FrameLineSegmentCount() : object.FrameCircleCount();
}

// The user value of shape k of the given kind, written as the own or partner user id of a record.
int32_t UserValue(const DynamicObject& object, ShapeKind kind, int k)
{
    return kind == ShapeKind::Segment ? SegmentUserValue(object, k) : CircleUserValue(object, k);
}

// Every shape of a's kind against every shape of b's kind: touch(i, j) gives the
// points of the pair, normalForA(i, j) the normal of a touching pair (a's side).
// Each touching pair is written to both objects; true when any touched.
template <class Touch, class NormalForA>
bool WriteTouchingPairs(DynamicObject& a, DynamicObject& b, ShapeKind aKind, ShapeKind bKind, Touch touch,
                        NormalForA normalForA)
{
    bool any = false;
    const int na = ShapeCount(a, aKind);
    const int nb = ShapeCount(b, bKind);
    for (int i = 0; i < na; ++i)
        for (int j = 0; j < nb; ++j) {
            const Points pts = touch(i, j);
            // Pairs with no points are skipped. any stays false only when no pair touched, so the
            // caller can skip completing the two DGEO_C records.
            if (pts.count == 0)
                continue;
            WriteBoth(a, b, aKind, bKind, pts, normalForA(i, j), UserValue(a, aKind, i), UserValue(b, bKind, j));
            any = true;
        }
    return any;
}

// Every shape of one kind of a against one static shape: touch(i) gives the points,
// normalOf(i) the normal of a touching shape. The points join rec; true when any.
template <class Touch, class NormalOf>
bool AddTouchingShapes(const DynamicObject& a, ShapeKind kind, SHAPE_C& rec, Touch touch, NormalOf normalOf)
{
    bool found = false;
    const int n = ShapeCount(a, kind);
    for (int i = 0; i < n; ++i) {
        const Points pts = touch(i);
        if (pts.count == 0)
            continue;
        // Points from successive shapes pile into the same rec, capped at four by AddStaticPoints.
        AddStaticPoints(rec, pts, normalOf(i), kind, UserValue(a, kind, i));
        found = true;
    }
    return found;
}
} // namespace

// a's normal is the left normal of b's segment j; b's mirror record gets the negation.
bool IdleSegmentsSegments(DynamicObject& a, DynamicObject& b, const uint8_t*)
{
    return WriteTouchingPairs(
        a, b, ShapeKind::Segment, ShapeKind::Segment,
        [&](int i, int j) { return SegmentSegment(a.oldLineSegments[i], b.oldLineSegments[j]); },
        [&](int, int j) { return SegmentLeftNormal(b.oldLineSegments[j]); });
}

// a owns the segment, so its normal is the negated left normal of its own segment i.
bool IdleSegmentsCircles(DynamicObject& a, DynamicObject& b, const uint8_t*)
{
    return WriteTouchingPairs(
        a, b, ShapeKind::Segment, ShapeKind::Circle,
        [&](int i, int j) { return SegmentCircle(a.oldLineSegments[i], b.oldCircles[j]); },
        [&](int i, int) { return -SegmentLeftNormal(a.oldLineSegments[i]); });
}

// The intersection is computed from b's segment against a's circle; a's normal is the left normal
// of b's segment j.
bool IdleCirclesSegments(DynamicObject& a, DynamicObject& b, const uint8_t*)
{
    return WriteTouchingPairs(
        a, b, ShapeKind::Circle, ShapeKind::Segment,
        [&](int i, int j) { return SegmentCircle(b.oldLineSegments[j], a.oldCircles[i]); },
        [&](int, int j) { return SegmentLeftNormal(b.oldLineSegments[j]); });
}

// a's normal points from b's circle centre towards a's circle centre.
bool IdleCirclesCircles(DynamicObject& a, DynamicObject& b, const uint8_t*)
{
    return WriteTouchingPairs(
        a, b, ShapeKind::Circle, ShapeKind::Circle,
        [&](int i, int j) { return CircleCircle(a.oldCircles[i], b.oldCircles[j]); },
        [&](int i, int j) { return UnitVector(a.oldCircles[i].center - b.oldCircles[j].center); });
}

// A shape without geometry is not tested. Every contact uses the same normal, the static segment's
// left normal.
bool IdleStaticLineSegment(DynamicObject& a, const StaticCollisionLineSegment& segment, const uint8_t* layer)
{
    if (segment.geometry == nullptr)
        return false;
    const Math::LineSegment2D& z = *segment.geometry;
    const Vector2D normal = SegmentLeftNormal(z);
    LNS_C& rec = a.results.PendingLineSegmentResult();
    // The count starts at 0 so AddStaticPoints fills from slot 0. a's segments are tested before
    // its circles, so segment contacts take the first of the four slots.
    rec.numberOfIntersectedPoints = 0;
    const bool bySegments = AddTouchingShapes(
        a, ShapeKind::Segment, rec, [&](int i) { return SegmentSegment(a.oldLineSegments[i], z); },
        [&](int) { return normal; });
    const bool byCircles = AddTouchingShapes(
        a, ShapeKind::Circle, rec, [&](int i) { return SegmentCircle(z, a.oldCircles[i]); },
        [&](int) { return normal; });
    // With no contact the pending record stays uncommitted and the function answers false.
    if (!bySegments && !byCircles)
        return false;
    FinishStatic(a, rec, segment, *layer);
    a.results.CommitLineSegmentResult();
    return true;
}

// For a's segments the normal is the negated left normal of the segment itself. For a's circles it
// points from the static circle's centre towards a's circle.
bool IdleStaticCircle(DynamicObject& a, const StaticCollisionCircle& circle, const uint8_t* layer)
{
    if (circle.geometry == nullptr)
        return false;
    const Math::Circle2D& z = *circle.geometry;
    CIR_C& rec = a.results.PendingCircleResult();
    rec.numberOfIntersectedPoints = 0;
    const bool bySegments = AddTouchingShapes(
        a, ShapeKind::Segment, rec, [&](int i) { return SegmentCircle(a.oldLineSegments[i], z); },
        [&](int i) { return -SegmentLeftNormal(a.oldLineSegments[i]); });
    const bool byCircles = AddTouchingShapes(
        a, ShapeKind::Circle, rec, [&](int i) { return CircleCircle(a.oldCircles[i], z); },
        [&](int i) { return UnitVector(a.oldCircles[i].center - z.center); });
    if (!bySegments && !byCircles)
        return false;
    FinishStatic(a, rec, circle, *layer);
    a.results.CommitCircleResult();
    return true;
}
} // namespace Collision2D
