/*
 * Tests check the exact behaviour of the vector, matrix and quaternion types: bit patterns of
 * constants, inclusive tolerance tests, and which operations leave tiny, zero or singular inputs
 * unchanged. They also check matrix storage order, multiplication order and the planar length kept
 * in Vector3D's z. Most expectations are exact, so changes in rounding show up here.
 */
#include "math/Math_Circle2D.h"
#include "math/Math_Constants.h"
#include "math/Math_Line2D.h"
#include "math/Math_Matrix3.h"
#include "math/Math_Matrix4.h"
#include "math/Math_Point3D.h"
#include "math/Math_Quaternion.h"
#include "math/Math_Vector2D.h"
#include "math/Math_Vector3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

using Math::Matrix3;
using Math::Matrix4;
using Math::Vector2D;

// Copies the float's bits through memcpy so constants can be compared bit for bit.
std::uint32_t Bits(float f)
{
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

TEST(MathConstants, AreTheExactFloatImages)
{
    // Comparing bits catches a constant that differs in its last place, which a tolerance
    // comparison would hide.
    EXPECT_EQ(Bits(Math::kTolerance), 0x3A03126Fu);
    EXPECT_EQ(Bits(Math::kDegreesToRadians), 0x3C8EFA35u);
    EXPECT_EQ(Bits(Math::kHalfDegreesToRadians), 0x3C0EFA35u);
    // The zero test includes its bounds.
    EXPECT_TRUE(Math::IsNearZero(0.0005f));
    EXPECT_TRUE(Math::IsNearZero(-0.0005f));
    EXPECT_FALSE(Math::IsNearZero(0.00051f));
    // NearlyEqual is inclusive too: 1.5 and 1.0 differ by exactly the tolerance 0.5 and still
    // pass.
    EXPECT_TRUE(Math::NearlyEqual(1.5f, 1.0f, 0.5f));
    EXPECT_FALSE(Math::NearlyEqual(1.6f, 1.0f, 0.5f));
}

TEST(Vector2D, NormalizeLeavesShortVectorsAndScalesOthers)
{
    // A length of 0.0003 is within the tolerance, so Normalize leaves the vector as it is; (3,4)
    // has length 5 and becomes (0.6,0.8).
    Vector2D tiny(0.0003f, 0.0f);
    tiny.Normalize();
    EXPECT_EQ(tiny, Vector2D(0.0003f, 0.0f));

    Vector2D v(3.0f, 4.0f);
    v.Normalize();
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.8f);

    EXPECT_EQ(Vector2D().Normalized(), Vector2D(0.0f, 0.0f));
    // The copy only spares the exact zero: a short vector is still scaled.
    const Vector2D shortCopy = Vector2D(0.0003f, 0.0f).Normalized();
    EXPECT_FLOAT_EQ(shortCopy.x, 1.0f);
}

TEST(Vector2D, ArithmeticAndExactComparison)
{
    const Vector2D a(1.0f, 2.0f), b(4.0f, -1.0f);
    EXPECT_EQ(a + b, Vector2D(5.0f, 1.0f));
    EXPECT_EQ(a - b, Vector2D(-3.0f, 3.0f));
    EXPECT_EQ(Math::VectorBetween(a, b), Vector2D(-3.0f, 3.0f));
    EXPECT_EQ(-a, Vector2D(-1.0f, -2.0f));
    EXPECT_EQ(2.0f * a, a * 2.0f);
    EXPECT_EQ(a / 2.0f, Vector2D(0.5f, 1.0f));
    EXPECT_FLOAT_EQ(Math::DotProduct(a, b), 2.0f);
    EXPECT_FLOAT_EQ(a.Dot(b), 2.0f);
    // Equality is exact: values one float step apart compare unequal.
    EXPECT_TRUE(Vector2D(1.0f, 2.0f) != Vector2D(1.0f, 2.0000002f));
    Vector2D c = a;
    c += b;
    c -= a;
    EXPECT_EQ(c, b);
    c.SetZero();
    EXPECT_EQ(c, Vector2D());
}

TEST(Vector2D, ClassifiesAgainstACircle)
{
    const Math::Circle2D unit(Vector2D(0.0f, 0.0f), 1.0f);
    // A point only 0.001 beyond the rim already counts as outside; the centre counts as inside.
    struct Case { Vector2D p; int code; } cases[] = {
        {{1.0f, 0.0f}, 0},     // exactly on
        {{0.0f, -1.0f}, 0},
        {{1.001f, 0.0f}, 2},   // just outside
        {{0.5f, 0.5f}, 3},     // inside
        {{0.0f, 0.0f}, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.p.ClassifyToCircle(unit), c.code) << c.p.x << "," << c.p.y;
}

TEST(Vector2D, ProjectsOntoLines)
{
    Vector2D q;
    // The line passes through (0,1) with direction (2,0), which is not unit length. The foot of
    // (3,4) is still (3,1), and the returned value is the distance 3.
    const float d = Vector2D(3.0f, 4.0f).ProjectOnLine(Vector2D(0.0f, 1.0f), Vector2D(2.0f, 0.0f), q);
    EXPECT_EQ(q, Vector2D(3.0f, 1.0f));
    EXPECT_FLOAT_EQ(d, 3.0f);

    Vector2D q2(7.0f, 7.0f);
    const Math::Line2D degenerate(Vector2D(0.0f, 0.0f), Vector2D(0.0f, 0.0f));
    // A zero direction keeps the old foot and measures the distance to it.
    EXPECT_FLOAT_EQ(Vector2D(7.0f, 3.0f).ProjectOnLine2D(degenerate, q2), 4.0f);
    EXPECT_EQ(q2, Vector2D(7.0f, 7.0f));
    const Math::Line2D line(Vector2D(0.0f, 1.0f), Vector2D(0.0f, 5.0f));
    // The line runs from (0,1) along (0,5): (2,9) projects to (0,9), at distance 2.
    EXPECT_FLOAT_EQ(Vector2D(2.0f, 9.0f).ProjectOnLine2D(line, q2), 2.0f);
    EXPECT_EQ(q2, Vector2D(0.0f, 9.0f));
}

TEST(Vector3D, CrossNormalizeAndPlanarHelpers)
{
    // Cross takes both vectors as six components: (1,2,3)×(4,5,6) = (2·6−3·5, 3·4−1·6, 1·5−2·4) =
    // (−3,6,−3).
    const Math::Vector3D c = Math::Vector3D::Cross(1, 0, 0, 0, 1, 0);
    EXPECT_EQ(c.x, 0.0f);
    EXPECT_EQ(c.y, 0.0f);
    EXPECT_EQ(c.z, 1.0f);
    const Math::Vector3D d = Math::Vector3D::Cross(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(d.x, -3.0f);
    EXPECT_EQ(d.y, 6.0f);
    EXPECT_EQ(d.z, -3.0f);

    Math::Vector3D zero;
    // Normalizing a zero vector leaves it zero.
    zero.Normalize();
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);

    // The two-argument constructor stores the planar length in z: (3,4) gives 5. NormalizePlanar
    // scales x and y but keeps z, ScalePlanar sets z to its factor, and UpdatePlanarLength
    // recomputes z from (6,8) as 10.
    Math::Vector3D planar(3.0f, 4.0f);
    EXPECT_EQ(planar.z, 5.0f);
    planar.NormalizePlanar();
    EXPECT_FLOAT_EQ(planar.x, 0.6f);
    EXPECT_FLOAT_EQ(planar.y, 0.8f);
    EXPECT_EQ(planar.z, 5.0f);  // the length before normalising
    planar.ScalePlanar(10.0f);
    EXPECT_FLOAT_EQ(planar.z, 10.0f);
    planar.x = 6.0f;
    planar.y = 8.0f;
    planar.UpdatePlanarLength();
    EXPECT_EQ(planar.z, 10.0f);

    Math::Vector3D still(0.0f, 0.0f);
    // A zero planar vector stays zero, z included.
    still.NormalizePlanar();
    EXPECT_EQ(still.x, 0.0f);
    EXPECT_EQ(still.y, 0.0f);
    EXPECT_EQ(still.z, 0.0f);

    const Math::Point3D p;
    EXPECT_EQ(p.w, 1.0f);
    EXPECT_EQ(p.v.x, 0.0f);
}

TEST(Matrix3, RotationTranslationAndBothPointTransforms)
{
    // Rotation takes degrees: 90 turns (1,0) into (0,1).
    const Vector2D r = Matrix3::Rotation(90.0f).TransformPoint(Vector2D(1.0f, 0.0f));
    EXPECT_NEAR(r.x, 0.0f, 1e-6f);
    EXPECT_NEAR(r.y, 1.0f, 1e-6f);

    Matrix3 m = Matrix3::Translation(5.0f, 6.0f);
    // Setting m[6] and m[7] to (1,2) tells the two transforms apart. TransformPoint adds the (5,6)
    // placed by Translation, giving (6,7). TransformPointRowTranslation adds m[6] and m[7]
    // instead, giving (2,3).
    m.m[6] = 1.0f;
    m.m[7] = 2.0f;
    EXPECT_EQ(m.TransformPoint(Vector2D(1.0f, 1.0f)), Vector2D(6.0f, 7.0f));
    EXPECT_EQ(m.TransformPointRowTranslation(Vector2D(1.0f, 1.0f)), Vector2D(2.0f, 3.0f));
    EXPECT_EQ(Matrix3::TranslationFromVector(Vector2D(5.0f, 6.0f)).TransformPoint(Vector2D()), Vector2D(5.0f, 6.0f));

    // Products read left to right: translate after rotating.
    const Matrix3 tr = Matrix3::Translation(10.0f, 0.0f) * Matrix3::Rotation(90.0f);
    const Vector2D p = tr.TransformPoint(Vector2D(1.0f, 0.0f));
    EXPECT_NEAR(p.x, 10.0f, 1e-5f);
    EXPECT_NEAR(p.y, 1.0f, 1e-5f);

    // Scalar multiplication scales every element, so only the diagonal of the identity changes.
    const Matrix3 twice = 2.0f * Matrix3();
    EXPECT_EQ(twice.m[0], 2.0f);
    EXPECT_EQ(twice.m[1], 0.0f);
    EXPECT_EQ((Matrix3() * 3.0f).m[8], 3.0f);
}

TEST(Matrix3, InverseUndoesATransformAndSkipsNearSingular)
{
    const Matrix3 t = Matrix3::Translation(3.0f, -2.0f) * Matrix3::Rotation(30.0f);
    Matrix3 inv;
    // The inverse is written into the second argument.
    Matrix3::Inverse(t, inv);
    const Vector2D back = inv.TransformPoint(t.TransformPoint(Vector2D(4.0f, 5.0f)));
    EXPECT_NEAR(back.x, 4.0f, 1e-5f);
    EXPECT_NEAR(back.y, 5.0f, 1e-5f);

    Matrix3 nearlySingular;
    nearlySingular.m[0] = 0.01f;
    nearlySingular.m[4] = 0.01f;  // determinant 0.0001
    // dest is preset to a translation so the checks can show Inverse left it untouched for this
    // source.
    Matrix3 dest = Matrix3::Translation(9.0f, 9.0f);
    Matrix3::Inverse(nearlySingular, dest);
    EXPECT_EQ(dest.m[2], 9.0f);
    EXPECT_EQ(dest.m[0], 1.0f);

    // Source and destination may be the same matrix.
    Matrix3 self = Matrix3::Rotation(45.0f);
    Matrix3::Inverse(self, self);
    // Multiplying the in-place inverse by the original rotation recovers the point.
    const Vector2D v = (self * Matrix3::Rotation(45.0f)).TransformPoint(Vector2D(1.0f, 2.0f));
    EXPECT_NEAR(v.x, 1.0f, 1e-5f);
    EXPECT_NEAR(v.y, 2.0f, 1e-5f);
}

TEST(Matrix4, BuildersFollowColumnMajorStorage)
{
    // Translation lands in m[12..14], so TransformPoint adds (1,2,3) and leaves w at 1.
    const Matrix4 t = Matrix4::Translation(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(t.m[12], 1.0f);
    EXPECT_EQ(t.m[13], 2.0f);
    EXPECT_EQ(t.m[14], 3.0f);
    const Math::Vector4D p = t.TransformPoint(1.0f, 1.0f, 1.0f);
    EXPECT_EQ(p.x, 2.0f);
    EXPECT_EQ(p.y, 3.0f);
    EXPECT_EQ(p.z, 4.0f);
    EXPECT_EQ(p.w, 1.0f);

    const Matrix4 r = Matrix4::RotationZ(90.0f);
    EXPECT_NEAR(r.m[1], 1.0f, 1e-6f);   // sin
    EXPECT_NEAR(r.m[4], -1.0f, 1e-6f);  // -sin
    EXPECT_EQ(r.m[15], 1.0f);
    const Math::Vector4D q = r.TransformPoint(1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(q.x, 0.0f, 1e-6f);
    EXPECT_NEAR(q.y, 1.0f, 1e-6f);

    const Matrix4 s = Matrix4::Scale(2.0f, 3.0f, 4.0f);
    EXPECT_EQ(s.m[0], 2.0f);
    EXPECT_EQ(s.m[5], 3.0f);
    EXPECT_EQ(s.m[10], 4.0f);
    EXPECT_EQ(s.m[15], 1.0f);

    // Translation on the left: scale first, then move.
    const Math::Vector4D ts = (t * s).TransformPoint(1.0f, 1.0f, 1.0f);
    // (1,1,1) is scaled to (2,3,4), then moved by (1,2,3) to (3,5,7).
    EXPECT_EQ(ts.x, 3.0f);
    EXPECT_EQ(ts.y, 5.0f);
    EXPECT_EQ(ts.z, 7.0f);

    // The orthographic matrix maps the right-top corner (1024,768) to (1,1) and puts −1 in m[10].
    const Matrix4 o = Matrix4::Ortho2D(0.0f, 1024.0f, 0.0f, 768.0f);
    const Math::Vector4D corner = o.TransformPoint(1024.0f, 768.0f, 0.0f);
    EXPECT_FLOAT_EQ(corner.x, 1.0f);
    EXPECT_FLOAT_EQ(corner.y, 1.0f);
    EXPECT_EQ(o.m[10], -1.0f);

    // A 90-degree field of view gives a cotangent of 45°, which is 1, in m[5], and m[0] is that
    // over aspect 2, which is 0.5. With near 1 and far 100, m[10] is −(100+1)/(100−1) and m[14] is
    // −2·100·1/(100−1).
    const Matrix4 persp = Matrix4::Perspective(90.0f, 2.0f, 1.0f, 100.0f);
    EXPECT_FLOAT_EQ(persp.m[5], 1.0f);
    EXPECT_FLOAT_EQ(persp.m[0], 0.5f);
    EXPECT_FLOAT_EQ(persp.m[10], -101.0f / 99.0f);
    EXPECT_FLOAT_EQ(persp.m[14], -200.0f / 99.0f);
    EXPECT_EQ(persp.m[11], -1.0f);
    EXPECT_EQ(persp.m[15], 0.0f);

    Matrix4 tt = t;
    // Transposing moves the x translation from m[12] to m[3].
    tt.Transpose();
    EXPECT_EQ(tt.m[3], 1.0f);
    EXPECT_EQ(tt.m[12], 0.0f);
    EXPECT_FLOAT_EQ(Matrix4::Scale(2.0f, 3.0f, 4.0f).Determinant(), 24.0f);
    EXPECT_EQ((2.0f * Matrix4()).m[5], 2.0f);
}

TEST(Matrix4, InvertAndInverseDifferInTheirSingularityTest)
{
    const Matrix4 m = Matrix4::Translation(1.0f, -2.0f, 3.0f) * Matrix4::RotationZ(30.0f) * Matrix4::Scale(2.0f, 2.0f, 2.0f);
    // The indices with i % 5 == 0 are the diagonal: 0, 5, 10 and 15.
    const Matrix4 identity = Matrix4::Inverse(m) * m;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(identity.m[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-5f) << i;

    Matrix4 singular;
    // Zeroing m[0] of the identity makes the matrix singular; both Inverse and Invert must leave
    // it as it was.
    singular.m[0] = 0.0f;
    Matrix4 inverse = Matrix4::Inverse(singular);
    EXPECT_EQ(0, std::memcmp(inverse.m, singular.m, sizeof singular.m));
    Matrix4 unchanged = singular;
    unchanged.Invert();
    EXPECT_EQ(0, std::memcmp(unchanged.m, singular.m, sizeof singular.m));

    // Determinant 0.0001: Invert still inverts, Inverse returns the input.
    const Matrix4 small = Matrix4::Scale(0.1f, 0.1f, 0.01f);
    Matrix4 inverted = small;
    inverted.Invert();
    // Scale(0.1, 0.1, 0.01) inverts to scales of 10, 10 and 100.
    EXPECT_NEAR(inverted.m[0], 10.0f, 1e-3f);
    EXPECT_NEAR(inverted.m[10], 100.0f, 1e-2f);
    const Matrix4 copy = Matrix4::Inverse(small);
    EXPECT_EQ(0, std::memcmp(copy.m, small.m, sizeof small.m));
}

TEST(Quaternion, ProductsAndMatrix)
{
    // Components are passed as w, x, y, z.
    const Math::Quaternion identity(1.0f, 0.0f, 0.0f, 0.0f);
    Math::Quaternion q(0.5f, 0.5f, -0.5f, 0.5f);
    // Multiplying by the identity must leave every component exactly as it was.
    q *= identity;
    EXPECT_EQ(q.w, 0.5f);
    EXPECT_EQ(q.x, 0.5f);
    EXPECT_EQ(q.y, -0.5f);
    EXPECT_EQ(q.z, 0.5f);

    Math::Vector3D axis(0.0f, 0.0f, 2.0f);
    Math::Quaternion quarter;
    // The angle is in degrees.
    quarter.FromAxisAngle(axis, 90.0f);
    EXPECT_EQ(axis.z, 1.0f);  // the axis is normalised in place
    Math::Quaternion half = quarter;
    // Squaring a quarter turn about z gives a half turn: w near 0 and z near 1.
    half *= quarter;
    EXPECT_NEAR(half.w, 0.0f, 1e-6f);
    EXPECT_NEAR(half.z, 1.0f, 1e-6f);
    EXPECT_NEAR(half.x, 0.0f, 1e-6f);

    Math::Matrix4 m;
    // ToMatrix writes a pure rotation with zero translation and m[15] set to 1; the half turn maps
    // (1,0,0) to (−1,0,0).
    half.ToMatrix(m);
    const Math::Vector4D v = m * Math::Vector4D(1.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(v.x, -1.0f, 1e-5f);
    EXPECT_NEAR(v.y, 0.0f, 1e-5f);
    EXPECT_EQ(m.m[15], 1.0f);
    EXPECT_EQ(m.m[12], 0.0f);

    Math::Quaternion zero(0.0f, 0.0f, 0.0f, 0.0f);
    // A zero quaternion stays zero under Normalize, and (2,0,0,0) becomes exactly 1.
    zero.Normalize();
    EXPECT_EQ(zero.w, 0.0f);
    Math::Quaternion big(2.0f, 0.0f, 0.0f, 0.0f);
    big.Normalize();
    EXPECT_EQ(big.w, 1.0f);

    Math::Vector4D cleared(1.0f, 2.0f, 3.0f, 4.0f);
    // SetZero clears w as well.
    cleared.SetZero();
    EXPECT_EQ(cleared.w, 0.0f);
}

} // namespace
