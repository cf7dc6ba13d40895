/*
 * A row-major 3 x 3 float matrix for 2-D transforms. It provides products, scaling, builders for
 * translation and rotation, two point transforms that read the translation from different places,
 * an inverse through the adjugate, and streaming of the nine values in storage order.
 */
#include "math/Math_Matrix3.h"

#include "math/Math_Constants.h"

#include <cmath>

namespace Math {

Matrix3::Matrix3()
{
    SetIdentity();
}

void Matrix3::SetIdentity()
{
    // Below 9, only the indices 0, 4 and 8 are divisible by 4, which puts the ones on the
    // diagonal.
    for (int i = 0; i < 9; ++i)
        m[i] = (i % 4 == 0) ? 1.0f : 0.0f;
}

Matrix3 Matrix3::operator*(const Matrix3& other) const
{
    Matrix3 result;
    // Entry (r, c) is row r of this matrix times column c of other; for example, result.m[1] =
    // m[0]*other.m[1] + m[1]*other.m[4] + m[2]*other.m[7].
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result.m[3 * r + c] = m[3 * r] * other.m[c] + m[3 * r + 1] * other.m[3 + c] + m[3 * r + 2] * other.m[6 + c];
    return result;
}

Matrix3 Matrix3::operator*(float s) const
{
    Matrix3 result;
    for (int i = 0; i < 9; ++i)
        result.m[i] = m[i] * s;
    return result;
}

Matrix3 Matrix3::Translation(float tx, float ty)
{
    // Starts from the identity that the default constructor builds and writes only the translation
    // in the right column.
    Matrix3 result;
    result.m[2] = tx;
    result.m[5] = ty;
    return result;
}

Matrix3 Matrix3::TranslationFromVector(const Vector2D& v)
{
    return Translation(v.x, v.y);
}

Matrix3 Matrix3::Rotation(float degrees)
{
    // Degrees become radians; at 90 degrees the rows are about (0, -1, 0) and (1, 0, 0), so
    // TransformPoint maps (1, 0) to about (0, 1).
    const float a = degrees * kDegreesToRadians;
    const float c = std::cos(a), s = std::sin(a);
    Matrix3 result;
    result.m[0] = c;
    result.m[1] = -s;
    result.m[2] = 0.0f;
    result.m[3] = s;
    result.m[4] = c;
    result.m[5] = 0.0f;
    result.m[6] = 0.0f;
    result.m[7] = 0.0f;
    result.m[8] = 1.0f;
    return result;
}

Vector2D Matrix3::TransformPoint(const Vector2D& v) const
{
    return Vector2D(m[0] * v.x + m[1] * v.y + m[2], m[3] * v.x + m[4] * v.y + m[5]);
}

Vector2D Matrix3::TransformPointRowTranslation(const Vector2D& v) const
{
    // Reads the translation from m[6] and m[7] instead of m[2] and m[5].
    return Vector2D(m[0] * v.x + m[1] * v.y + m[6], m[3] * v.x + m[4] * v.y + m[7]);
}

void Matrix3::Inverse(const Matrix3& s, Matrix3& destination)
{
    const float* a = s.m;
    const float c00 = a[4] * a[8] - a[5] * a[7];
    const float c01 = -(a[3] * a[8] - a[5] * a[6]);
    const float c02 = a[3] * a[7] - a[4] * a[6];
    // The determinant comes from cofactor expansion along the first row; a near-zero determinant
    // returns before any write, so destination keeps its old values.
    const float det = a[0] * c00 + a[1] * c01 + a[2] * c02;
    if (IsNearZero(det))
        return;
    const float c10 = -(a[1] * a[8] - a[2] * a[7]);
    const float c11 = a[0] * a[8] - a[2] * a[6];
    const float c12 = -(a[0] * a[7] - a[1] * a[6]);
    const float c20 = a[1] * a[5] - a[2] * a[4];
    const float c21 = -(a[0] * a[5] - a[2] * a[3]);
    const float c22 = a[0] * a[4] - a[1] * a[3];
    // The adjugate is the transposed matrix of cofactors.
    float* d = destination.m;
    // Each entry is the cofactor from across the diagonal, divided by det.
    d[0] = c00 / det;
    d[1] = c10 / det;
    d[2] = c20 / det;
    d[3] = c01 / det;
    d[4] = c11 / det;
    d[5] = c21 / det;
    d[6] = c02 / det;
    d[7] = c12 / det;
    d[8] = c22 / det;
}

} // namespace Math

#include "core/Core_File.h"

namespace Math {

void Matrix3::Save(Core::File& file) const
{
    for (float value : m)
        file.WriteFloat(value);
}

void Matrix3::Load(Core::File& file)
{
    for (float& value : m)
        value = file.ReadFloat();
}

} // namespace Math
