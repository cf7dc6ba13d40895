#include "math/Math_Box3D.h"
#include "math/Math_Frustum.h"
#include "math/Math_Matrix4.h"
#include "math/Math_Plane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using Math::Box3D;
using Math::Frustum;
using Math::Matrix4;
using Math::Plane;
using Math::Vector3D;

Box3D BoxFrom(Vector3D lo, Vector3D hi)
{
    Box3D b;
    b.SetCorners(lo, hi);
    return b;
}

void ExpectVec(const Vector3D& v, float x, float y, float z, float tol = 1e-4f)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

TEST(Plane, CoefficientsPutThePointOnAnAxis)
{
    Plane p;
    p.FromCoefficients(1.0f, 0.0f, 0.0f, -2.0f);
    ExpectVec(p.point, 2.0f, 0.0f, 0.0f, 0.0f);
    ExpectVec(p.normal, 1.0f, 0.0f, 0.0f, 0.0f);

    p.FromCoefficients(0.0f, 0.0f, 0.0f, 1.0f);
    ExpectVec(p.point, 2.0f, 0.0f, 0.0f, 0.0f);  // kept

    p.FromCoefficients(0.0f, 2.0f, 0.0f, 4.0f);
    ExpectVec(p.point, 0.0f, -2.0f, 0.0f, 0.0f);
    p.FromCoefficients(1.0f, 1.0f, 4.0f, 8.0f);
    ExpectVec(p.point, 0.0f, 0.0f, -2.0f, 0.0f);

    Plane q;
    q.FromPointNormal(Vector3D(0.0f, 3.0f, 0.0f), Vector3D(0.0f, 2.0f, 0.0f));
    EXPECT_EQ(q.b, 2.0f);
    EXPECT_EQ(q.d, -6.0f);
}

TEST(Plane, ClassifiesPoints)
{
    Plane p;
    p.FromPointNormal(Vector3D(0.0f, 0.0f, 0.0f), Vector3D(0.0f, 0.0f, 1.0f));
    struct Case { Vector3D point; int code; } cases[] = {
        {{0.0f, 0.0f, 5.0f}, 8},
        {{0.0f, 0.0f, -5.0f}, 9},
        {{7.0f, 3.0f, 0.0f}, 0},      // on the plane, far from its point
        {{0.04f, 0.0f, 0.0f}, 0},     // near the point
        {{0.0f, 0.0f, -0.049f}, 0},   // behind, but within 0.05 of the point
        {{0.0f, 0.0f, -0.05f}, 9},    // the 0.05 window is exclusive
    };
    for (const Case& c : cases)
        EXPECT_EQ(p.ClassifyPoint(c.point), c.code) << c.point.x << "," << c.point.y << "," << c.point.z;

    // 0.04 from the point but 1 unit off along a long normal: still counts as on.
    Plane far;
    far.FromPointNormal(Vector3D(0.0f, 0.0f, 0.0f), Vector3D(0.0f, 0.0f, 25.0f));
    EXPECT_EQ(far.ClassifyPoint(Vector3D(0.0f, 0.0f, -0.04f)), 0);
}

TEST(Box3D, CornersAndOutwardFaces)
{
    const Box3D b = BoxFrom(Vector3D(0, 0, 0), Vector3D(2, 3, 4));
    ExpectVec(b.corners[0], 2, 3, 4, 0);
    ExpectVec(b.corners[2], 0, 3, 0, 0);
    ExpectVec(b.corners[6], 0, 0, 0, 0);
    ExpectVec(b.corners[7], 2, 0, 0, 0);
    // Normals point outwards; their length is the face's area.
    ExpectVec(b.faces[0].normal, 0, 8, 0, 0);   // top 2 x 4
    ExpectVec(b.faces[1].normal, 0, -8, 0, 0);  // bottom
    ExpectVec(b.faces[2].normal, 0, 0, 6, 0);   // front 2 x 3
    ExpectVec(b.faces[3].normal, 0, 0, -6, 0);  // back
    ExpectVec(b.faces[4].normal, 12, 0, 0, 0);  // right 3 x 4
    ExpectVec(b.faces[5].normal, -12, 0, 0, 0); // left
    const Vector3D inside(1.0f, 1.5f, 2.0f);
    for (const Plane& face : b.faces)
        EXPECT_EQ(face.ClassifyPoint(inside), 9);
}

TEST(Box3D, MergeAndEnclose)
{
    const Box3D a = BoxFrom(Vector3D(0, 0, 0), Vector3D(1, 1, 1));
    const Box3D b = BoxFrom(Vector3D(-2, 0.5f, 0), Vector3D(0.5f, 4, 1));

    // Equal boxes with a negative margin: the margin is clamped, the box comes back.
    Box3D::CreateMergeScratch();
    const Box3D same = Box3D::Merge(a, a, -1.0f);
    for (int i = 0; i < 8; ++i)
        ExpectVec(same.corners[i], a.corners[i].x, a.corners[i].y, a.corners[i].z, 0);

    const Box3D grown = Box3D::Merge(a, b, 0.5f);
    Box3D::DestroyMergeScratch();
    ExpectVec(grown.center, -0.5f, 2.0f, 0.5f, 0);  // without the margin
    ExpectVec(grown.corners[6], -2.5f, -0.5f, -0.5f, 0);
    ExpectVec(grown.corners[0], 1.5f, 4.5f, 1.5f, 0);

    // Without the scratch list (before start-up or after shutdown) Merge still works.
    const Box3D again = Box3D::Merge(a, b, 0.0f);
    ExpectVec(again.corners[0], 1.0f, 4.0f, 1.0f, 0);
    EXPECT_EQ(Box3D::Enclose(nullptr, 0, 1.0f).corners[0].x, 0.0f);
}

TEST(Frustum, CornersFollowTheDataModelOrder)
{
    Frustum f;
    f.SetProjection(Matrix4::Perspective(90.0f, 1.0f, 1.0f, 100.0f));
    // Corners 0, 1, 4, 5 lie on the near plane, 2, 3, 6, 7 on the far plane.
    ExpectVec(f.corners[0], 1, 1, -1);
    ExpectVec(f.corners[1], -1, 1, -1);
    ExpectVec(f.corners[2], -100, 100, -100, 1e-2f);
    ExpectVec(f.corners[3], 100, 100, -100, 1e-2f);
    ExpectVec(f.corners[4], 1, -1, -1);
    ExpectVec(f.corners[5], -1, -1, -1);
    ExpectVec(f.corners[6], -100, -100, -100, 1e-2f);
    ExpectVec(f.corners[7], 100, -100, -100, 1e-2f);
    // Plane normals are unit length and point inwards.
    const Vector3D inside(0.0f, 0.0f, -50.0f);
    for (const Plane& p : f.planes) {
        EXPECT_NEAR(p.normal.Length(), 1.0f, 1e-5f);
        EXPECT_EQ(p.ClassifyPoint(inside), 8);
    }
}

TEST(Frustum, ClassifiesBoxes)
{
    Frustum f;
    f.SetProjection(Matrix4::Perspective(90.0f, 1.0f, 1.0f, 100.0f));
    struct Case { const char* name; Vector3D lo, hi; int code; } cases[] = {
        {"well inside", {-1, -1, -20}, {1, 1, -10}, 3},
        {"crossing the right plane", {5, -1, -11}, {15, 1, -9}, 0},
        {"beyond the far plane", {-1, -1, -300}, {1, 1, -200}, 2},
        {"behind the camera", {-1, -1, 5}, {1, 1, 10}, 2},
        {"off to the left", {-80, -1, -20}, {-60, 1, -10}, 2},
        // All eight corners lie beyond the far plane, but one is within 0.05 of that
        // plane's anchor point (0, 0, -100) and so does not count as behind it.
        {"beyond the far plane, a corner at its anchor", {-0.01f, -0.01f, -100.04f}, {1, 1, -100.02f}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.ClassifyBox(BoxFrom(c.lo, c.hi)), c.code) << c.name;
        EXPECT_EQ(c.code == 2, f.IsBoxOutside(BoxFrom(c.lo, c.hi))) << c.name;
    }
}

// The short test of "outside" must agree with the full classification everywhere, the
// edges of every plane and the anchors' neighbourhoods included: boxes of three sizes
// swept across a turned frustum, some corners landing on its planes and anchors.
TEST(Frustum, OutsideTestAgreesWithTheClassification)
{
    Frustum f;
    f.SetProjection(Matrix4::Perspective(60.0f, 1.5f, 1.0f, 100.0f));
    f.Transform(Matrix4::Translation(3.0f, -2.0f, 5.0f) * Matrix4::RotationZ(30.0f));
    size_t outside = 0, total = 0;
    for (const float size : {0.04f, 3.0f, 40.0f})
        for (float z = 8.0f; z >= -110.0f; z -= 2.75f)
            for (float y = -80.0f; y <= 80.0f; y += 4.5f)
                for (float x = -80.0f; x <= 80.0f; x += 4.5f) {
                    const Box3D box = BoxFrom(Vector3D(x, y, z), Vector3D(x + size, y + size * 0.5f, z + size));
                    const bool classified = f.ClassifyBox(box) == 2;
                    ASSERT_EQ(classified, f.IsBoxOutside(box)) << x << " " << y << " " << z << " size " << size;
                    outside += classified;
                    ++total;
                }
    // Both answers occur often: the sweep crosses the planes, not only one side of them.
    EXPECT_GT(outside, total / 10);
    EXPECT_LT(outside, total - total / 10);
    // The anchors themselves: a tiny box at each plane's anchor point is never outside.
    for (const Plane& plane : f.planes) {
        const Vector3D& a = plane.point;
        const Box3D box = BoxFrom(a, Vector3D(a.x + 0.01f, a.y + 0.01f, a.z + 0.01f));
        EXPECT_EQ(f.ClassifyBox(box) == 2, f.IsBoxOutside(box));
    }
}

TEST(Frustum, TransformMovesPlanesAndCornersByTheSameMatrix)
{
    Frustum f;
    f.SetProjection(Matrix4::Perspective(90.0f, 1.0f, 1.0f, 100.0f));
    // The camera sits at x = 1000 looking down -z, turned 90 degrees about z.
    const Matrix4 camera = Matrix4::Translation(1000.0f, 0.0f, 0.0f) * Matrix4::RotationZ(90.0f);
    const Matrix4 before = camera;
    f.Transform(camera);
    EXPECT_EQ(0, std::memcmp(before.m, camera.m, sizeof camera.m));

    // Corner 0 (1, 1, -1) turned to (-1, 1, -1) and moved by the translation.
    ExpectVec(f.corners[0], 999.0f, 1.0f, -1.0f);
    ExpectVec(f.corners[2], 900.0f, -100.0f, -100.0f, 1e-2f);

    // A box in front of the moved camera is in view; the same box at the origin is not.
    EXPECT_EQ(f.ClassifyBox(BoxFrom(Vector3D(999, -1, -20), Vector3D(1001, 1, -10))), 3);
    EXPECT_EQ(f.ClassifyBox(BoxFrom(Vector3D(-1, -1, -20), Vector3D(1, 1, -10))), 2);
    // Every corner of the moved frustum lies on or inside all six moved planes.
    for (const Vector3D& corner : f.corners)
        for (const Plane& p : f.planes) {
            const float side = p.a * corner.x + p.b * corner.y + p.c * corner.z + p.d;
            EXPECT_GT(side, -1e-2f);
        }
}

} // namespace
