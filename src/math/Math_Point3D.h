#pragma once

#include "math/Math_Vector3D.h"

namespace Math {

// A homogeneous point: a 3-D vector and w, (0, 0, 0, 1) by default.
class Point3D {
public:
    Vector3D v;
    float w;

    Point3D() : v(), w(1.0f) { }
    Point3D(const Vector3D& v_, float w_) : v(v_), w(w_) { }
    Point3D(const Point3D&) = default;
    Point3D& operator=(const Point3D&) = default;
};

} // namespace Math
