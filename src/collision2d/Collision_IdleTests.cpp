#include "collision2d/Collision_IdleTests.h"

#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_FrameMotion.h"
#include "collision2d/Collision_StaticShape.h"
#include "collision2d/Collision_SubStep.h"
#include "math/Math_IntersectionCode.h"

namespace Collision2D
{
    using Math::Vector2D;

    namespace
    {
        struct Points
        {
            int count = 0;
            Vector2D p[2];
        };

        Points SegmentSegment(const Math::LineSegment2D& a, const Math::LineSegment2D& b)
        {
            Points out;
            Vector2D point;
            Math::LineSegment2D overlap;
            const int code = a.IntersectLineSegment(b, point, overlap);
            if (code == Math::Intersecting)
            {
                out.count = 1;
                out.p[0] = point;
            }
            else if (code == Math::Collinear)
            {
                out.count = 2;
                out.p[0] = overlap.pointA;
                out.p[1] = overlap.pointB;
            }
            return out;
        }

        Points SegmentCircle(const Math::LineSegment2D& a, const Math::Circle2D& c)
        {
            Points out;
            Vector2D pts[2];
            const int code = a.IntersectCircle(c, pts);
            if (code == Math::Tangent || code == Math::OnePoint)
                out.count = 1;
            else if (code == Math::TwoPoints)
                out.count = 2;
            out.p[0] = pts[0];
            out.p[1] = pts[1];
            return out;
        }

        Points CircleCircle(const Math::Circle2D& a, const Math::Circle2D& b)
        {
            Points out;
            Vector2D pts[2];
            const int code = a.IntersectCircle(b, pts);
            if (code == Math::TouchingInside || code == Math::TouchingOutside)
                out.count = 1;
            else if (code == Math::TwoPoints)
                out.count = 2;
            out.p[0] = pts[0];
            out.p[1] = pts[1];
            return out;
        }

        Vector2D SegmentLeftNormal(const Math::LineSegment2D& s) { return LeftNormal(UnitVector(s.pointB - s.pointA)); }

        // One record in an object's pending DGEO_C, in the list of the other shape's kind,
        // committed at once.
        void WritePair(DynamicObject& owner, ShapeKind otherKind, ShapeKind ownKind, const Points& pts,
                       const Vector2D& normal, int32_t ownUser, int32_t otherUser)
        {
            DGEO_C& geo = owner.results.PendingGeometryResult();
            SHAPE_C& rec = otherKind == ShapeKind::Segment ? static_cast<SHAPE_C&>(geo.WorkingLineSegment())
                                                           : static_cast<SHAPE_C&>(geo.WorkingCircle());
            rec.numberOfIntersectedPoints = pts.count;
            for (int k = 0; k < pts.count; ++k)
            {
                rec.contactPoint[k] = pts.p[k];
                rec.normal[k] = normal;
            }
            rec.penetrationDistance = 0.0f;
            rec.userId = static_cast<uint32_t>(otherUser);
            if (ownKind == ShapeKind::Segment)
                rec.myLineSegmentUserId[0] = ownUser;
            else
                rec.myCircleUserId[0] = ownUser;
            if (otherKind == ShapeKind::Segment)
                geo.CommitLineSegmentResult();
            else
                geo.CommitCircleResult();
        }

        void WriteBoth(DynamicObject& a, DynamicObject& b, ShapeKind aKind, ShapeKind bKind, const Points& pts,
                       const Vector2D& normalForA, int32_t aUser, int32_t bUser)
        {
            WritePair(a, bKind, aKind, pts, normalForA, aUser, bUser);
            WritePair(b, aKind, bKind, pts, -normalForA, bUser, aUser);
        }

        // Adds k points to a static record: the count grows to at most four and the new
        // points take the last k slots.
        void AddStaticPoints(SHAPE_C& rec, const Points& pts, const Vector2D& normal, ShapeKind ownKind,
                             int32_t ownUser)
        {
            int& count = rec.numberOfIntersectedPoints;
            count = count + pts.count < 4 ? count + pts.count : 4;
            for (int j = 0; j < pts.count; ++j)
            {
                const int k = count - pts.count + j;
                rec.contactPoint[k] = pts.p[j];
                rec.normal[k] = normal;
                if (ownKind == ShapeKind::Segment)
                    rec.myLineSegmentUserId[k] = ownUser;
                else
                    rec.myCircleUserId[k] = ownUser;
            }
        }

        void FinishStatic(const DynamicObject& a, SHAPE_C& rec, const StaticCollisionShape& shape, uint8_t layer)
        {
            rec.id = shape.ContactId(layer);
            rec.contactPosition = a.oldPosition;
            rec.contactOrientation = a.oldOrientation;
            rec.penetrationDistance = 0.0f;
            rec.userId = static_cast<uint32_t>(shape.userId);
            rec.partnerOwner = shape.owner;
        }
    }

    bool IdleSegmentsSegments(DynamicObject& a, DynamicObject& b, const uint8_t*)
    {
        bool any = false;
        const int na = a.FrameLineSegmentCount();
        const int nb = b.FrameLineSegmentCount();
        for (int i = 0; i < na; ++i)
            for (int j = 0; j < nb; ++j)
            {
                const Points pts = SegmentSegment(a.oldLineSegments[i], b.oldLineSegments[j]);
                if (pts.count == 0)
                    continue;
                WriteBoth(a, b, ShapeKind::Segment, ShapeKind::Segment, pts, SegmentLeftNormal(b.oldLineSegments[j]),
                          SegmentUserValue(a, i), SegmentUserValue(b, j));
                any = true;
            }
        return any;
    }

    bool IdleSegmentsCircles(DynamicObject& a, DynamicObject& b, const uint8_t*)
    {
        bool any = false;
        const int na = a.FrameLineSegmentCount();
        const int nb = b.FrameCircleCount();
        for (int i = 0; i < na; ++i)
            for (int j = 0; j < nb; ++j)
            {
                const Points pts = SegmentCircle(a.oldLineSegments[i], b.oldCircles[j]);
                if (pts.count == 0)
                    continue;
                WriteBoth(a, b, ShapeKind::Segment, ShapeKind::Circle, pts, -SegmentLeftNormal(a.oldLineSegments[i]),
                          SegmentUserValue(a, i), CircleUserValue(b, j));
                any = true;
            }
        return any;
    }

    bool IdleCirclesSegments(DynamicObject& a, DynamicObject& b, const uint8_t*)
    {
        bool any = false;
        const int na = a.FrameCircleCount();
        const int nb = b.FrameLineSegmentCount();
        for (int i = 0; i < na; ++i)
            for (int j = 0; j < nb; ++j)
            {
                const Points pts = SegmentCircle(b.oldLineSegments[j], a.oldCircles[i]);
                if (pts.count == 0)
                    continue;
                WriteBoth(a, b, ShapeKind::Circle, ShapeKind::Segment, pts, SegmentLeftNormal(b.oldLineSegments[j]),
                          CircleUserValue(a, i), SegmentUserValue(b, j));
                any = true;
            }
        return any;
    }

    bool IdleCirclesCircles(DynamicObject& a, DynamicObject& b, const uint8_t*)
    {
        bool any = false;
        const int na = a.FrameCircleCount();
        const int nb = b.FrameCircleCount();
        for (int i = 0; i < na; ++i)
            for (int j = 0; j < nb; ++j)
            {
                const Points pts = CircleCircle(a.oldCircles[i], b.oldCircles[j]);
                if (pts.count == 0)
                    continue;
                WriteBoth(a, b, ShapeKind::Circle, ShapeKind::Circle, pts,
                          UnitVector(a.oldCircles[i].center - b.oldCircles[j].center), CircleUserValue(a, i),
                          CircleUserValue(b, j));
                any = true;
            }
        return any;
    }

    bool IdleStaticLineSegment(DynamicObject& a, const StaticCollisionLineSegment& segment, const uint8_t* layer)
    {
        if (segment.geometry == nullptr)
            return false;
        const Math::LineSegment2D& z = *segment.geometry;
        const Vector2D normal = SegmentLeftNormal(z);
        LNS_C& rec = a.results.PendingLineSegmentResult();
        rec.numberOfIntersectedPoints = 0;
        bool found = false;
        const int ns = a.FrameLineSegmentCount();
        for (int i = 0; i < ns; ++i)
        {
            const Points pts = SegmentSegment(a.oldLineSegments[i], z);
            if (pts.count == 0)
                continue;
            AddStaticPoints(rec, pts, normal, ShapeKind::Segment, SegmentUserValue(a, i));
            found = true;
        }
        const int nc = a.FrameCircleCount();
        for (int i = 0; i < nc; ++i)
        {
            const Points pts = SegmentCircle(z, a.oldCircles[i]);
            if (pts.count == 0)
                continue;
            AddStaticPoints(rec, pts, normal, ShapeKind::Circle, CircleUserValue(a, i));
            found = true;
        }
        if (!found)
            return false;
        FinishStatic(a, rec, segment, *layer);
        a.results.CommitLineSegmentResult();
        return true;
    }

    bool IdleStaticCircle(DynamicObject& a, const StaticCollisionCircle& circle, const uint8_t* layer)
    {
        if (circle.geometry == nullptr)
            return false;
        const Math::Circle2D& z = *circle.geometry;
        CIR_C& rec = a.results.PendingCircleResult();
        rec.numberOfIntersectedPoints = 0;
        bool found = false;
        const int ns = a.FrameLineSegmentCount();
        for (int i = 0; i < ns; ++i)
        {
            const Points pts = SegmentCircle(a.oldLineSegments[i], z);
            if (pts.count == 0)
                continue;
            AddStaticPoints(rec, pts, -SegmentLeftNormal(a.oldLineSegments[i]), ShapeKind::Segment,
                            SegmentUserValue(a, i));
            found = true;
        }
        const int nc = a.FrameCircleCount();
        for (int i = 0; i < nc; ++i)
        {
            const Points pts = CircleCircle(a.oldCircles[i], z);
            if (pts.count == 0)
                continue;
            AddStaticPoints(rec, pts, UnitVector(a.oldCircles[i].center - z.center), ShapeKind::Circle,
                            CircleUserValue(a, i));
            found = true;
        }
        if (!found)
            return false;
        FinishStatic(a, rec, circle, *layer);
        a.results.CommitCircleResult();
        return true;
    }
}
