#pragma once

#include "math/Math_Plane.h"
#include "math/Math_Vector3D.h"

#include <cstddef>

namespace Math {

// Eight-corner box with its six outward face planes. For a box from (x0, y0, z0) to
// (x1, y1, z1) the corners are, in order: (x1,y1,z1) (x0,y1,z1) (x0,y1,z0) (x1,y1,z0)
// (x1,y0,z1) (x0,y0,z1) (x0,y0,z0) (x1,y0,z0); faces: top, bottom, front, back,
// right, left, each normal's length the area of its face.
class Box3D {
public:
    Vector3D center;
    Vector3D corners[8];
    Plane faces[6];

    Box3D() = default;

    // The box around every corner of every box of the list, grown by margin (clamped
    // to 0); the centre is that of the box without the margin. An empty list gives an
    // all-zero box.
    static Box3D Enclose(const Box3D* boxes, std::size_t count, float margin);
    // Lowers lo and raises hi to take in the box's corners, in the order Enclose takes them
    // (a tie of -0 and +0 keeps what lo or hi held).
    static void GrowBounds(const Box3D& box, Vector3D& lo, Vector3D& hi);
    // Enclose of the two boxes, through the process-wide merge scratch list.
    static Box3D Merge(const Box3D& a, const Box3D& b, float margin);

    // The scratch list of two boxes that Merge fills; made once at start-up and freed
    // at shutdown. Merge still works without it.
    static void CreateMergeScratch();
    static void DestroyMergeScratch();

    // Corners and faces from a minimum and a maximum (the centre is left alone).
    void SetCorners(const Vector3D& minimum, const Vector3D& maximum);
};

} // namespace Math
