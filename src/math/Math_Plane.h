#pragma once

#include "math/Math_IntersectionCode.h"
#include "math/Math_Vector3D.h"

namespace Math {

// The plane a*x + b*y + c*z + d = 0, also kept as a point on it and a normal (not
// necessarily of unit length).
class Plane {
public:
    Vector3D point;
    Vector3D normal;
    float a;
    float b;
    float c;
    float d;

    Plane() : point(), normal(), a(0.0f), b(0.0f), c(0.0f), d(0.0f) { }

    void FromPointNormal(const Vector3D& point_, const Vector3D& normal_);
    // The point is put on an axis (z first, then y, then x); when all of a, b, c lie
    // within +-0.0005 the old point stays.
    void FromCoefficients(float a_, float b_, float c_, float d_);

    // 0 within 0.05 of the plane's point (so a culled corner near a plane's anchor
    // never counts as behind), else 8 in front, 9 behind, 0 exactly on the plane.
    IntersectionCode ClassifyPoint(const Vector3D& p) const;
};

} // namespace Math
