/*
 * Builds a perspective view volume from a projection matrix, carries it through a matrix, and
 * tests boxes against it. SetProjection fills the eye-space corners and the inward planes.
 * Transform moves the planes through the inverse transpose and the corners through the matrix.
 * Both box tests read each plane's point and normal, and they skip corners that lie within the
 * anchor distance of a plane's point.
 */
#include "math/Math_Frustum.h"

#include "math/Internal_PlaneAnchor.h"
#include "math/Math_Box3D.h"

#include <cmath>

namespace Math {

namespace {

// Divides all four coefficients by the normal's length, so the normal becomes unit length and d
// scales with it.
void SetNormalisedPlane(Plane& plane, float a, float b, float c, float d)
{
    const float length = std::sqrt(a * a + b * b + c * c);
    plane.FromCoefficients(a / length, b / length, c / length, d / length);
}

} // namespace

void Frustum::SetProjection(const Matrix4& p)
{
    projection = p;
    const float* e = p.m;
    // The near and far distances come from e[10] and e[14]: with n = 1 and f = 3, a standard
    // projection has e[10] = -2 and e[14] = -3, giving zFar = -3 / -1 = 3 and zNear = -3 / -3 = 1.
    const float zFar = e[14] / (e[10] + 1.0f);
    const float zNear = e[14] / (e[10] - 1.0f);
    // r and t are the half extents at the near distance, with e[8] and e[9] taking in an
    // off-centre window; R and T scale them by far over near.
    const float r = zNear * (e[8] + 1.0f) / e[0];
    const float t = zNear * (e[9] + 1.0f) / e[5];
    const float R = r * zFar / zNear;
    const float T = t * zFar / zNear;
    corners[0] = Vector3D(r, t, -zNear);
    corners[1] = Vector3D(-r, t, -zNear);
    corners[2] = Vector3D(-R, T, -zFar);
    corners[3] = Vector3D(R, T, -zFar);
    corners[4] = Vector3D(r, -t, -zNear);
    corners[5] = Vector3D(-r, -t, -zNear);
    corners[6] = Vector3D(-R, -T, -zFar);
    corners[7] = Vector3D(R, -T, -zFar);

    // Row k of the projection is (p(k), p(4+k), p(8+k), p(12+k)).
    auto row = [e](int k, int i) { return e[4 * i + k]; };
    float q[6][4];
    // Each plane adds one projection row to the fourth row or subtracts it, so a point inside
    // gives a positive value for all six planes.
    for (int i = 0; i < 4; ++i) {
        q[Top][i] = row(3, i) - row(1, i);
        q[Bottom][i] = row(3, i) + row(1, i);
        q[Near][i] = row(3, i) + row(2, i);
        q[Far][i] = row(3, i) - row(2, i);
        q[Right][i] = row(3, i) - row(0, i);
        q[Left][i] = row(3, i) + row(0, i);
    }
    for (int k = 0; k < 6; ++k)
        SetNormalisedPlane(planes[k], q[k][0], q[k][1], q[k][2], q[k][3]);
}

void Frustum::Transform(const Matrix4& matrix)
{
    // Planes go through the inverse transpose; the corners through the matrix itself,
    // so the inverse is taken of a copy.
    Matrix4 inverseTranspose = matrix;
    inverseTranspose.Invert();
    inverseTranspose.Transpose();
    for (Plane& plane : planes) {
        const Vector4D q = inverseTranspose * Vector4D(plane.a, plane.b, plane.c, plane.d);
        SetNormalisedPlane(plane, q.x, q.y, q.z, q.w);
    }
    for (Vector3D& corner : corners) {
        // The w of TransformPoint's result is dropped without a divide.
        const Vector4D p = matrix.TransformPoint(corner.x, corner.y, corner.z);
        corner = Vector3D(p.x, p.y, p.z);
    }
}

IntersectionCode Frustum::ClassifyBox(const Box3D& box) const
{
    // Plane::ClassifyPoint's answer "behind", worked out here with the same arithmetic: a
    // call per corner and plane was most of the cost of culling every drawable each frame.
    const float anchorSquared = PlaneAnchorSquared();
    IntersectionCode result = Inside;
    for (const Plane& plane : planes) {
        int behind = 0;
        for (const Vector3D& corner : box.corners) {
            const float ox = corner.x - plane.point.x;
            const float oy = corner.y - plane.point.y;
            const float oz = corner.z - plane.point.z;
            // A corner this close to the plane's point counts as not behind, so it keeps that
            // plane from reporting Outside.
            if (ox * ox + oy * oy + oz * oz < anchorSquared)
                continue;
            if (ox * plane.normal.x + oy * plane.normal.y + oz * plane.normal.z < 0.0f)
                ++behind;
        }
        // Eight corners behind one plane settle Outside at once; otherwise any corner behind any
        // plane turns the answer into Intersecting.
        if (behind == 8)
            return Outside;
        if (behind > 0)
            result = Intersecting;
    }
    return result;
}

bool Frustum::IsBoxOutside(const Box3D& box) const
{
    const float anchorSquared = PlaneAnchorSquared();
    for (const Plane& plane : planes) {
        bool allBehind = true;
        for (const Vector3D& corner : box.corners) {
            const float ox = corner.x - plane.point.x;
            const float oy = corner.y - plane.point.y;
            const float oz = corner.z - plane.point.z;
            // Stops at the first corner that is near the plane's point or not strictly behind it;
            // the box is outside as soon as one plane has all eight behind.
            if (ox * ox + oy * oy + oz * oz < anchorSquared ||
                !(ox * plane.normal.x + oy * plane.normal.y + oz * plane.normal.z < 0.0f)) {
                allBehind = false;
                break;
            }
        }
        if (allBehind)
            return true;
    }
    return false;
}

} // namespace Math
