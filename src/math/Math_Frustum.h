#pragma once

#include "math/Math_IntersectionCode.h"
#include "math/Math_Matrix4.h"
#include "math/Math_Plane.h"
#include "math/Math_Vector3D.h"

namespace Math {

class Box3D;

// A camera's view volume: the projection it was built from, six planes whose normals
// point inwards (top, bottom, near, far, right, left) and eight corners
// 0 (r,t,-n) 1 (-r,t,-n) 2 (-R,T,-f) 3 (R,T,-f) 4 (r,-t,-n) 5 (-r,-t,-n) 6 (-R,-T,-f)
// 7 (R,-T,-f), r and t the extents at the near distance, R and T at the far one.
class Frustum {
public:
    enum PlaneIndex { Top = 0, Bottom, Near, Far, Right, Left };

    Matrix4 projection;
    Plane planes[6];
    Vector3D corners[8];

    Frustum() = default;

    // Builds planes and corners in eye space from a perspective projection.
    void SetProjection(const Matrix4& projection_);
    // Places an eye-space frustum into the world through the camera transform.
    void Transform(const Matrix4& matrix);
    // 3 inside, 2 when all eight corners lie behind one plane, 0 otherwise.
    IntersectionCode ClassifyBox(const Box3D& box) const;
    // Whether ClassifyBox would answer Outside, with the same arithmetic per corner, leaving
    // each plane at its first corner that is not behind it (a box in view costs a corner a
    // plane instead of eight).
    bool IsBoxOutside(const Box3D& box) const;
};

} // namespace Math
