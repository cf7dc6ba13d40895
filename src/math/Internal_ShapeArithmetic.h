#pragma once

// Arithmetic shared by the 2-D shape tests. Every intermediate that a test compares is
// stored in a float first, so that results do not depend on how a compiler keeps
// temporaries.

#include "math/Math_Constants.h"
#include "math/Math_Vector2D.h"

#include <cmath>

namespace Math {
namespace Internal {

inline float Cross(const Vector2D& u, const Vector2D& v)
{
    const float r = u.x * v.y - u.y * v.x;
    return r;
}

inline bool WithinUnit(float p)
{
    return p >= 0.0f && p <= 1.0f;
}

// Parameter of p along start + t * direction, from x unless |direction.x| < eps.
inline float ParameterAlong(const Vector2D& p, const Vector2D& start, const Vector2D& direction)
{
    if (std::fabs(direction.x) >= kTolerance) {
        const float t = (p.x - start.x) / direction.x;
        return t;
    }
    const float t = (p.y - start.y) / direction.y;
    return t;
}

// The quadratic |start + t * direction - centre|^2 = radius^2. c is written out term
// by term, as the collision tests were tuned against.
struct Quadratic {
    float a;
    float b;
    float c;
    float disc;
};

inline Quadratic CircleQuadratic(const Vector2D& start, const Vector2D& direction, const Vector2D& centre, float radius)
{
    Quadratic q;
    q.a = direction.Dot(direction);
    const Vector2D toStart = start - centre;
    q.b = 2.0f * direction.Dot(toStart);
    q.c = start.x * start.x - 2.0f * start.x * centre.x + centre.x * centre.x + start.y * start.y -
        2.0f * start.y * centre.y + centre.y * centre.y - radius * radius;
    q.disc = q.b * q.b - 4.0f * q.a * q.c;
    return q;
}

// cos of the angle between two directions, kept inside [-1, 1] so that rounding of a
// (nearly) parallel pair cannot push acos out of its domain. NaN passes through.
inline float ClampedCosine(float value)
{
    if (value > 1.0f)
        return 1.0f;
    if (value < -1.0f)
        return -1.0f;
    return value;
}

} // namespace Internal
} // namespace Math
