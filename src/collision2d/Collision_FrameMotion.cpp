/*
 * Places an object's body points at any fraction of a frame's motion and carries pivot-relative
 * vectors across one sub-step. FrameMotion moves position and orientation linearly from the old
 * pose, and every placement turns about the pivot. SubStepMotion fixes the interval [t0, t1] of
 * one sub-step and keeps both pivot positions, so Back, Start and Final only rewind or advance
 * from the end of that interval. Every rotation goes through a small ring cache of cosines and
 * sines held by the FrameMotion.
 */
#include "collision2d/Collision_FrameMotion.h"

#include <cmath>

namespace Collision2D {
namespace {
const float DegreesToRadians = 0.017453292f;
}

Math::Vector2D FrameMotion::Rotate(const Math::Vector2D& p, float degrees) const
{
    // Most objects do not turn: skip the trigonometry (cos 0 = 1, sin 0 = 0 exactly).
    if (degrees == 0.0f)
        return p;
    // The lookup compares angles with exact float equality, so only the identical angle value
    // reuses a slot.
    int k = 0;
    while (k < cacheUsed && cachedDegrees[k] != degrees)
        ++k;
    // On a miss the slot at cacheNext is overwritten and cacheNext moves on cyclically, so the
    // ninth distinct angle replaces slot 0; cacheUsed stops growing at CacheSize.
    if (k == cacheUsed) {
        k = cacheNext;
        cacheNext = (cacheNext + 1) % CacheSize;
        if (cacheUsed < CacheSize)
            ++cacheUsed;
        const float a = degrees * DegreesToRadians;
        cachedDegrees[k] = degrees;
        cachedCos[k] = std::cos(a);
        cachedSin[k] = std::sin(a);
    }
    const float c = cachedCos[k];
    const float s = cachedSin[k];
    // Counter-clockwise rotation: rotating (1, 0) by 90 degrees gives about (0, 1).
    return Math::Vector2D(c * p.x - s * p.y, s * p.x + c * p.y);
}

Math::Vector2D UnitVector(const Math::Vector2D& v)
{
    const float len = Length(v);
    // A zero-length vector would divide by zero here, so it comes back as (0, 0).
    if (len == 0.0f)
        return Math::Vector2D(0.0f, 0.0f);
    return Math::Vector2D(v.x / len, v.y / len);
}

Math::Vector2D FrameMotion::Origin(float t) const
{
    return Math::Vector2D(oldPosition.x + motionDelta.x * t, oldPosition.y + motionDelta.y * t);
}

Math::Vector2D FrameMotion::Pivot(float t) const
{
    const Math::Vector2D o = Origin(t);
    return Math::Vector2D(o.x + offset.x, o.y + offset.y);
}

float FrameMotion::Angle(float t) const
{
    return oldOrientation + orientationDelta * t;
}

Math::Vector2D FrameMotion::Place(const Math::Vector2D& local, float t) const
{
    // The point is taken relative to the pivot, turned, then set on the pivot's position at t.
    // With offset (1, 0), local (2, 0), angle 90 and pivot (5, 5), (1, 0) turns to (0, 1) and
    // lands at (5, 6).
    const Math::Vector2D r = Rotate(Math::Vector2D(local.x - offset.x, local.y - offset.y), Angle(t));
    const Math::Vector2D p = Pivot(t);
    return Math::Vector2D(p.x + r.x, p.y + r.y);
}

Math::Vector2D FrameMotion::Advance(const Math::Vector2D& p, float t) const
{
    const Math::Vector2D r = Rotate(p, orientationDelta * t);
    return Math::Vector2D(r.x + motionDelta.x * t, r.y + motionDelta.y * t);
}

Math::Vector2D FrameMotion::Rewind(const Math::Vector2D& p, float t) const
{
    // Rewind undoes Advance in reverse order: Advance rotates by +rotation and then adds the
    // motion, and Rewind rotates by -rotation and then subtracts the motion.
    const Math::Vector2D r = Rotate(p, -(orientationDelta * t));
    return Math::Vector2D(r.x - motionDelta.x * t, r.y - motionDelta.y * t);
}

SubStepMotion::SubStepMotion(const FrameMotion& m, float dt_, float i_, int n_) : motion(&m), dt(dt_), i(i_), n(n_)
{
    // Sub-step i covers [(i - 1) dt, i dt]; with dt 0.25 and i 2 that is [0.25, 0.5].
    t0 = (i - 1.0f) * dt;
    t1 = i * dt;
    pivot0 = m.Pivot(t0);
    pivot1 = m.Pivot(t1);
}

Math::Vector2D SubStepMotion::Back(const Math::Vector2D& x) const
{
    const Math::Vector2D p(x.x - pivot1.x, x.y - pivot1.y);
    const Math::Vector2D r = motion->Rewind(p, dt);
    // Subtracting the pivot-relative start vector p from its rewound position gives the
    // displacement, not a position.
    return Math::Vector2D(r.x - p.x, r.y - p.y);
}

Math::Vector2D SubStepMotion::Start(const Math::Vector2D& x) const
{
    const Math::Vector2D p(x.x - pivot1.x, x.y - pivot1.y);
    const Math::Vector2D r = motion->Rewind(p, dt);
    return Math::Vector2D(r.x + pivot1.x, r.y + pivot1.y);
}

Math::Vector2D SubStepMotion::Final(const Math::Vector2D& x) const
{
    const Math::Vector2D p(x.x - pivot1.x, x.y - pivot1.y);
    // The point is carried over the fraction left after this sub-step, dt (n - i), so on the last
    // sub-step (i equal to n) it stays where it is.
    const Math::Vector2D r = motion->Advance(p, dt * (static_cast<float>(n) - i));
    return Math::Vector2D(r.x + pivot1.x, r.y + pivot1.y);
}
} // namespace Collision2D
