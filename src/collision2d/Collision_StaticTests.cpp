#include "collision2d/Collision_StaticTests.h"

#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_StaticShape.h"
#include "collision2d/Collision_SubStep.h"
#include "collision2d/Collision_SweptProcedures.h"

namespace Collision2D
{
    using Math::Vector2D;

    namespace
    {
        // Gathers the contacts of one call into one record: up to four points at the
        // earliest fraction found.
        class StaticRecordSink : public ContactSink
        {
        public:
            StaticRecordSink(SHAPE_C& record_, float threshold_) : record(record_) { threshold = threshold_; }

            void SetOwnShape(ShapeKind kind, int32_t userValue)
            {
                ownKind = kind;
                ownUserValue = userValue;
            }

            void Contact(const ContactReport& c) override
            {
                hit = true;
                int& count = record.numberOfIntersectedPoints;
                if (c.rule == ContactRule::Always)
                {
                    if (t > 1.0f)
                    {
                        t = 1.0f;
                        count = 1;
                    }
                    else
                    {
                        count = count + 1 < 4 ? count + 1 : 4;
                    }
                    Write(count - 1, c.points[0], c.normal, c.penetration);
                    return;
                }
                if (c.count == 2)
                {
                    if (t > c.fraction)
                    {
                        t = c.fraction;
                        count = 2;
                    }
                    else if (t == c.fraction)
                    {
                        count = count + 2 < 4 ? count + 2 : 4;
                    }
                    else
                    {
                        return;
                    }
                    Write(count - 2, c.points[0], c.normal, c.penetration);
                    Write(count - 1, c.points[1], c.normal, c.penetration);
                    return;
                }
                if (t > c.fraction)
                {
                    t = c.fraction;
                    count = 1;
                }
                else if (t == c.fraction)
                {
                    count = count + 1 < 4 ? count + 1 : 4;
                }
                else
                {
                    return;
                }
                Write(count - 1, c.points[0], c.normal, c.penetration);
            }

            float t = NoContactTime;
            bool hit = false;

        private:
            void Write(int k, const Vector2D& point, const Vector2D& normal, float penetration)
            {
                record.contactPoint[k] = point;
                record.normal[k] = normal;
                record.penetrationDistance = penetration < 0.0f ? 0.0f : penetration;
                if (ownKind == ShapeKind::Segment)
                    record.myLineSegmentUserId[k] = ownUserValue;
                else
                    record.myCircleUserId[k] = ownUserValue;
            }

            SHAPE_C& record;
            ShapeKind ownKind = ShapeKind::Segment;
            int32_t ownUserValue = 0;
        };

        void FinishRecord(const DynamicObject& self, const FrameMotion& motion, SHAPE_C& record,
                          const StaticCollisionShape& shape, uint8_t layer, float T)
        {
            record.id = shape.ContactId(layer);
            record.contactPosition = motion.Origin(T);
            record.contactOrientation = self.oldOrientation + self.orientationDelta * T;
            record.userId = static_cast<uint32_t>(shape.userId);
            record.partnerOwner = shape.owner;
        }
    }

    void SweepAgainstStaticCircle(DynamicObject& self, const StaticCollisionCircle& circle, const uint8_t* layer)
    {
        const int n = self.interpolationSteps;
        if (n < 1 || circle.geometry == nullptr)
            return;
        const float dt = 1.0f / static_cast<float>(n);
        const FrameMotion motion = MotionOf(self);
        CIR_C& record = self.results.PendingCircleResult();
        StaticRecordSink sink(record, self.collisionThickness);
        const Vector2D centre = circle.geometry->center;
        const float radius = circle.geometry->radius;
        const int segments = self.FrameLineSegmentCount();
        const int circles = self.FrameCircleCount();

        for (int step = 1; step <= n; ++step)
        {
            const float i = static_cast<float>(step);
            const SubStepMotion ss(motion, dt, i, n);
            self.interpolatedPosition = motion.Origin(ss.t1);
            for (int s = 0; s < segments; ++s)
            {
                const Math::LineSegment2D end = SegmentAtEnd(self, motion, s, ss.t1);
                sink.SetOwnShape(ShapeKind::Segment, SegmentUserValue(self, s));
                SweepSegmentAgainstCircle(ss, end.pointA, end.pointB, centre, radius, sink);
            }
            for (int c = 0; c < circles; ++c)
            {
                const Vector2D d = CircleCentreAtStart(self, motion, c, i, ss.t0);
                const Vector2D d1 = CircleCentreAtEnd(self, motion, c, ss.t1);
                const Math::Circle2D& local = *self.frameCircles[c];
                sink.SetOwnShape(ShapeKind::Circle, CircleUserValue(self, c));
                SweepCircleAgainstCircle(d, local.radius, d1, motion.Place(local.center, 1.0f),
                                         self.oldCircles[c].center, centre, radius, sink);
            }
            if (sink.hit)
            {
                FinishRecord(self, motion, record, circle, *layer, (i - 1.0f) * dt + dt * sink.t);
                self.results.CommitCircleResult();
                return;
            }
        }
    }

    void SweepAgainstStaticLineSegment(DynamicObject& self, const StaticCollisionLineSegment& segment,
                                       const uint8_t* layer)
    {
        const int n = self.interpolationSteps;
        if (n < 1 || segment.geometry == nullptr)
            return;
        const float dt = 1.0f / static_cast<float>(n);
        const FrameMotion motion = MotionOf(self);
        LNS_C& record = self.results.PendingLineSegmentResult();
        StaticRecordSink sink(record, self.collisionThickness);
        const Vector2D za = segment.geometry->pointA;
        const Vector2D zb = segment.geometry->pointB;
        const int segments = self.FrameLineSegmentCount();
        const int circles = self.FrameCircleCount();

        for (int step = 1; step <= n; ++step)
        {
            const float i = static_cast<float>(step);
            const SubStepMotion ss(motion, dt, i, n);
            self.interpolatedPosition = motion.Origin(ss.t1);
            for (int s = 0; s < segments; ++s)
            {
                const Math::LineSegment2D start = SegmentAtStart(self, motion, s, i, ss.t0);
                const Math::LineSegment2D end = SegmentAtEnd(self, motion, s, ss.t1);
                const Math::LineSegment2D& local = *self.frameLineSegments[s];
                sink.SetOwnShape(ShapeKind::Segment, SegmentUserValue(self, s));
                SweepSegmentAgainstStaticSegment(ss, start.pointA, start.pointB, end.pointA, end.pointB,
                                                 motion.Place(local.pointA, 1.0f), motion.Place(local.pointB, 1.0f),
                                                 za, zb, sink);
            }
            for (int c = 0; c < circles; ++c)
            {
                const Vector2D d = CircleCentreAtStart(self, motion, c, i, ss.t0);
                const Vector2D d1 = CircleCentreAtEnd(self, motion, c, ss.t1);
                const Math::Circle2D& local = *self.frameCircles[c];
                sink.SetOwnShape(ShapeKind::Circle, CircleUserValue(self, c));
                SweepCircleAgainstSegment(ss, d, local.radius, d1, motion.Place(local.center, 1.0f), za, zb, sink);
            }
            if (sink.hit)
            {
                FinishRecord(self, motion, record, segment, *layer, (i - 1.0f) * dt + dt * sink.t);
                self.results.CommitLineSegmentResult();
                return;
            }
        }
    }
}
