#include "math/Math_Box3D.h"

#include <algorithm>

namespace Math {

namespace {

Box3D* g_mergeScratch = nullptr;

Vector3D CrossOfEdges(const Vector3D& from, const Vector3D& to1, const Vector3D& to2)
{
    const Vector3D e1 = to1 - from;
    const Vector3D e2 = to2 - from;
    return Vector3D::Cross(e1.x, e1.y, e1.z, e2.x, e2.y, e2.z);
}

} // namespace

void Box3D::SetCorners(const Vector3D& lo, const Vector3D& hi)
{
    corners[0] = Vector3D(hi.x, hi.y, hi.z);
    corners[1] = Vector3D(lo.x, hi.y, hi.z);
    corners[2] = Vector3D(lo.x, hi.y, lo.z);
    corners[3] = Vector3D(hi.x, hi.y, lo.z);
    corners[4] = Vector3D(hi.x, lo.y, hi.z);
    corners[5] = Vector3D(lo.x, lo.y, hi.z);
    corners[6] = Vector3D(lo.x, lo.y, lo.z);
    corners[7] = Vector3D(hi.x, lo.y, lo.z);
    const Vector3D* k = corners;
    faces[0].FromPointNormal(k[0], CrossOfEdges(k[0], k[3], k[1])); // top, +y
    faces[1].FromPointNormal(k[4], CrossOfEdges(k[4], k[5], k[7])); // bottom, -y
    faces[2].FromPointNormal(k[4], CrossOfEdges(k[4], k[0], k[5])); // front, +z
    faces[3].FromPointNormal(k[6], CrossOfEdges(k[6], k[2], k[7])); // back, -z
    faces[4].FromPointNormal(k[4], CrossOfEdges(k[4], k[7], k[0])); // right, +x
    faces[5].FromPointNormal(k[5], CrossOfEdges(k[5], k[1], k[6])); // left, -x
}

namespace {
// The box from lo to hi grown by margin (clamped to 0), centred where the bounds are.
Box3D BoxAroundBounds(const Vector3D& lo, const Vector3D& hi, float margin)
{
    margin = std::max(margin, 0.0f);
    Box3D result;
    result.center = Vector3D((lo.x + hi.x) / 2.0f, (lo.y + hi.y) / 2.0f, (lo.z + hi.z) / 2.0f);
    result.SetCorners(Vector3D(lo.x - margin, lo.y - margin, lo.z - margin),
                      Vector3D(hi.x + margin, hi.y + margin, hi.z + margin));
    return result;
}
} // namespace

void Box3D::GrowBounds(const Box3D& box, Vector3D& lo, Vector3D& hi)
{
    for (const Vector3D& p : box.corners) {
        lo.x = std::min(lo.x, p.x);
        lo.y = std::min(lo.y, p.y);
        lo.z = std::min(lo.z, p.z);
        hi.x = std::max(hi.x, p.x);
        hi.y = std::max(hi.y, p.y);
        hi.z = std::max(hi.z, p.z);
    }
}

Box3D Box3D::Enclose(const Box3D* boxes, std::size_t count, float margin)
{
    if (count == 0)
        return Box3D();
    Vector3D lo = boxes[0].corners[0];
    Vector3D hi = lo;
    for (std::size_t i = 0; i < count; ++i)
        GrowBounds(boxes[i], lo, hi);
    return BoxAroundBounds(lo, hi, margin);
}

Box3D Box3D::Merge(const Box3D& a, const Box3D& b, float margin)
{
    // Enclose of the two boxes, read in place: the corners in the same order, so the same
    // bounds come out, without copying two whole boxes first.
    Vector3D lo = a.corners[0];
    Vector3D hi = lo;
    GrowBounds(a, lo, hi);
    GrowBounds(b, lo, hi);
    return BoxAroundBounds(lo, hi, margin);
}

void Box3D::CreateMergeScratch()
{
    if (!g_mergeScratch)
        g_mergeScratch = new Box3D[2];
}

void Box3D::DestroyMergeScratch()
{
    delete[] g_mergeScratch;
    g_mergeScratch = nullptr;
}

} // namespace Math
