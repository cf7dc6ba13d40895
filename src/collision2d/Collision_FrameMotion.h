#ifndef COLLISION_FRAMEMOTION_H
#define COLLISION_FRAMEMOTION_H

#include "math/Math_Vector2D.h"

namespace Collision2D {
// A time inside the frame is a fraction: 0 is the old pose, 1 the current pose.
// 2.0 stands for "no contact found yet" in every swept test.
constexpr float NoContactTime = 2.0f;

// Tolerance of the swept tests: a path shorter than this is treated as no motion
// (its direction cannot be normalised, Math::Vector2D::Normalize leaves it alone).
constexpr float SweepTolerance = 0.0005f;

// Normalised copy: the vector divided by its length, (0, 0) when the length is 0.
// Every direction and normal of the swept tests is made with it, so that every
// normal written into a result has unit length (also for a very short segment).
Math::Vector2D UnitVector(const Math::Vector2D& v);

// Left (front) normal of a direction: (-d.y, d.x).
inline Math::Vector2D LeftNormal(const Math::Vector2D& d)
{
    return Math::Vector2D(-d.y, d.x);
}

inline float Dot(const Math::Vector2D& a, const Math::Vector2D& b)
{
    return a.x * b.x + a.y * b.y;
}
inline float Length(const Math::Vector2D& v)
{
    return Math::Vector2D(v).Length();
}

// One object's motion through the frame: where a body point is at a fraction t.
//
// Shapes are placed about the object's pivot (`offset`), the same rule the
// per-frame update uses for the old and current world shapes: a local point q lands
// at (position(t) + offset) + R(angle(t)) (q - offset). Every sub-step uses this one
// rule, so a rotating object with a pivot keeps its shapes continuous between the
// first sub-step (which reads the old-pose copies) and the later ones.
struct FrameMotion {
    Math::Vector2D oldPosition;
    Math::Vector2D motionDelta;
    Math::Vector2D offset;
    float oldOrientation = 0.0f;
    float orientationDelta = 0.0f;

    // Position of the local origin at t (what the results record as contactPosition).
    Math::Vector2D Origin(float t) const;
    // World position of the pivot at t: the point the shapes turn about.
    Math::Vector2D Pivot(float t) const;
    float Angle(float t) const;
    // A local point placed at t about the pivot.
    Math::Vector2D Place(const Math::Vector2D& local, float t) const;
    // A vector relative to the pivot carried forward / backward by the fraction t of
    // the frame's motion: R(+-rotation * t) p +- motion * t.
    Math::Vector2D Advance(const Math::Vector2D& p, float t) const;
    Math::Vector2D Rewind(const Math::Vector2D& p, float t) const;

private:
    // Rotation by degrees about the origin, with the same single-precision operations as
    // a Math::Matrix3 rotation applied to a point, and the last few angles' cosines and
    // sines kept: one test call places many points at the same few angles (start, end
    // and frame end of the sub-step), and the trigonometry dominates otherwise. The same
    // angle always gives the same values, so results do not depend on the cache.
    Math::Vector2D Rotate(const Math::Vector2D& p, float degrees) const;

    static constexpr int CacheSize = 8;
    mutable float cachedDegrees[CacheSize] = {};
    mutable float cachedCos[CacheSize] = {};
    mutable float cachedSin[CacheSize] = {};
    mutable int cacheUsed = 0;
    mutable int cacheNext = 0;
};

// One sub-step of one object's motion: the interval [t0, t1] of sub-step i of n.
struct SubStepMotion {
    const FrameMotion* motion = nullptr;
    float dt = 1.0f;
    float i = 1.0f;
    int n = 1;
    float t0 = 0.0f;
    float t1 = 1.0f;
    Math::Vector2D pivot0;
    Math::Vector2D pivot1;

    SubStepMotion() = default;
    SubStepMotion(const FrameMotion& m, float dt, float i, int n);

    // Displacement of the body point now at X (at t1) back to where it was at t0.
    Math::Vector2D Back(const Math::Vector2D& x) const;
    // World position at t0 of the body point now at X.
    Math::Vector2D Start(const Math::Vector2D& x) const;
    // World position at the end of the frame of the body point now at X.
    Math::Vector2D Final(const Math::Vector2D& x) const;
};
} // namespace Collision2D

#endif
