// A dynamic object with a one-frame collision actor, for the contact-test tables.
#ifndef TEST_SWEPT_BODY_H
#define TEST_SWEPT_BODY_H

#include "collision2d/Collision_Actor.h"
#include "collision2d/Collision_DynamicObject.h"

#include <gtest/gtest.h>

namespace SweptTestSupport
{
    // A vector the kernels computed, against the exact figures of a worked example.
    inline void ExpectVec(const Math::Vector2D& v, float x, float y)
    {
        EXPECT_FLOAT_EQ(v.x, x);
        EXPECT_FLOAT_EQ(v.y, y);
    }

    class Body
    {
    public:
        Body()
        {
            animation = new Collision2D::CollisionAnimation;
            frame = new Collision2D::CollisionFrame;
            animation->AddCollisionFrame(frame);
            actor.AddCollisionAnimation(animation);
            frame->SetBoundingRectangle(Collision2D::OrvRect(1, -1, 1, -1), false);
            object.collisionType = 1;
        }
        ~Body() { actor.DeleteContents(); }
        Body(const Body&) = delete;
        Body& operator=(const Body&) = delete;

        Body& Segment(Math::Vector2D a, Math::Vector2D b, int32_t user)
        {
            frame->AddLineSegment(a, b, user, false);
            return *this;
        }
        Body& Circle(Math::Vector2D c, float r, int32_t user)
        {
            frame->AddCircle(c, r, user, false);
            return *this;
        }
        Body& Rect(const Collision2D::OrvRect& r)
        {
            frame->SetBoundingRectangle(r, false);
            return *this;
        }
        // Attaches the actor, then sets this frame's old and current pose and runs the
        // per-frame geometry update.
        Body& Pose(Math::Vector2D from, Math::Vector2D to, float fromDegrees = 0.0f, float toDegrees = 0.0f)
        {
            if (object.GetCollisionActor() == nullptr)
                object.SetCollisionActor(&actor, 0, 0);
            object.oldPosition = from;
            object.position = to;
            object.oldOrientation = fromDegrees;
            object.orientation = toDegrees;
            object.UpdateGeometry(settings);
            return *this;
        }

        Collision2D::CollisionActor actor;
        Collision2D::CollisionAnimation* animation = nullptr;
        Collision2D::CollisionFrame* frame = nullptr;
        Collision2D::EngineSettings settings;
        Collision2D::DynamicObject object;
    };
}

#endif
