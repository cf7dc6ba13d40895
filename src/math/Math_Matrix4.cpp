/*
 * Float 4 x 4 matrix arithmetic kept column-major through At, so element 4c + r is row r of column
 * c. Products, transpose, determinant and inversion all read and write through At or the raw
 * array; inversion builds the adjugate from the 3 x 3 minors and divides it by the determinant
 * found from the same cofactors. The static builders start from the identity or a cleared array
 * and set only the elements their transform needs. The stream functions copy the 16 floats as one
 * 64-byte image.
 */
#include "math/Math_Matrix4.h"

#include "math/Math_Constants.h"

#include <cmath>

namespace Math {

namespace {

// Determinant of the 3 x 3 minor of a that leaves out row skipRow and column skipColumn.
float Minor(const Matrix4& a, int skipRow, int skipColumn)
{
    // rows and columns collect the three indices that are not skipped, in increasing order;
    // skipRow 1 gives rows {0, 2, 3}.
    int rows[3], columns[3];
    for (int i = 0, r = 0; i < 4; ++i)
        if (i != skipRow)
            rows[r++] = i;
    for (int i = 0, c = 0; i < 4; ++i)
        if (i != skipColumn)
            columns[c++] = i;
    const float m00 = a.At(rows[0], columns[0]), m01 = a.At(rows[0], columns[1]), m02 = a.At(rows[0], columns[2]);
    const float m10 = a.At(rows[1], columns[0]), m11 = a.At(rows[1], columns[1]), m12 = a.At(rows[1], columns[2]);
    const float m20 = a.At(rows[2], columns[0]), m21 = a.At(rows[2], columns[1]), m22 = a.At(rows[2], columns[2]);
    // Cofactor expansion of the 3 x 3 minor along its first row.
    return m00 * (m11 * m22 - m12 * m21) - m01 * (m10 * m22 - m12 * m20) + m02 * (m10 * m21 - m11 * m20);
}

} // namespace

Matrix4::Matrix4()
{
    SetIdentity();
}

void Matrix4::SetIdentity()
{
    // i % 5 == 0 picks elements 0, 5, 10 and 15, the diagonal in either storage order.
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

Matrix4 Matrix4::Identity()
{
    return Matrix4();
}

Matrix4 Matrix4::operator*(const Matrix4& other) const
{
    // Writing into a separate result keeps both operands intact, so a * a works; the identity it
    // starts as is wholly overwritten.
    Matrix4 result;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += At(r, k) * other.At(k, c);
            result.At(r, c) = sum;
        }
    }
    return result;
}

Matrix4 Matrix4::operator*(float s) const
{
    Matrix4 result;
    for (int i = 0; i < 16; ++i)
        result.m[i] = m[i] * s;
    return result;
}

void Matrix4::Transpose()
{
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c) {
            const float t = At(r, c);
            At(r, c) = At(c, r);
            At(c, r) = t;
        }
}

float Matrix4::Determinant() const
{
    // Expanded along the first row.
    float det = 0.0f;
    for (int c = 0; c < 4; ++c) {
        // The sign alternates +, -, +, - along row 0.
        const float cofactor = ((c & 1) ? -1.0f : 1.0f) * Minor(*this, 0, c);
        det += At(0, c) * cofactor;
    }
    return det;
}

void Matrix4::AdjugateInto(Matrix4& out, float& determinant) const
{
    // The adjugate is the transposed matrix of cofactors.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.At(c, r) = (((r + c) & 1) ? -1.0f : 1.0f) * Minor(*this, r, c);
    determinant = 0.0f;
    for (int c = 0; c < 4; ++c)
        determinant += At(0, c) * out.At(c, 0);
}

void Matrix4::Invert()
{
    Matrix4 adjugate;
    float det;
    AdjugateInto(adjugate, det);
    // Exact test: a tiny but non-zero determinant is still inverted.
    if (det == 0.0f)
        return;
    *this = adjugate * (1.0f / det);
}

Matrix4 Matrix4::Inverse(const Matrix4& source)
{
    Matrix4 adjugate;
    float det;
    source.AdjugateInto(adjugate, det);
    // Unlike Invert, a nearly singular source comes back as an unchanged copy.
    if (IsNearZero(det))
        return source;
    return adjugate * (1.0f / det);
}

Vector4D Matrix4::TransformPoint(float x, float y, float z) const
{
    // w = 1 lets the translation in elements 12 to 14 take part.
    return *this * Vector4D(x, y, z, 1.0f);
}

Matrix4 Matrix4::Scale(float sx, float sy, float sz)
{
    Matrix4 result;
    result.m[0] = sx;
    result.m[5] = sy;
    result.m[10] = sz;
    return result;
}

Matrix4 Matrix4::Translation(float tx, float ty, float tz)
{
    Matrix4 result;
    result.m[12] = tx;
    result.m[13] = ty;
    result.m[14] = tz;
    return result;
}

Matrix4 Matrix4::RotationZ(float degrees)
{
    Matrix4 result;
    result.SetRotationZ(degrees);
    return result;
}

void Matrix4::SetRotationZ(float degrees)
{
    const float a = degrees * kDegreesToRadians;
    const float c = std::cos(a), s = std::sin(a);
    // Every element is cleared first, so what this matrix held before does not matter. At 90
    // degrees c is about 0 and s is 1, so column 0 becomes (0, 1, 0, 0): the x axis maps onto y.
    for (float& e : m)
        e = 0.0f;
    m[0] = c;
    m[1] = s;
    m[4] = -s;
    m[5] = c;
    m[10] = 1.0f;
    m[15] = 1.0f;
}

Matrix4 Matrix4::Perspective(float fovYDegrees, float aspect, float zNear, float zFar)
{
    // The tangent of half the field of view is taken in double and narrowed; at 90 degrees e is 1,
    // so m[5] is 1 and m[0] is 1 / aspect.
    const float e = static_cast<float>(std::tan(static_cast<double>(fovYDegrees) * 0.5 * kDegreesToRadiansDouble));
    Matrix4 result;
    for (float& v : result.m)
        v = 0.0f;
    result.m[0] = (1.0f / e) / aspect;
    result.m[5] = 1.0f / e;
    // With zNear 1 and zFar 3: m[10] = 4 / -2 = -2 and m[14] = 6 / -2 = -3.
    result.m[10] = (zNear + zFar) / (zNear - zFar);
    result.m[14] = 2.0f * zFar * zNear / (zNear - zFar);
    // Row 3 of column 2, so the result's w is -z.
    result.m[11] = -1.0f;
    return result;
}

Matrix4 Matrix4::Ortho2D(float left, float right, float bottom, float top)
{
    Matrix4 result;
    for (float& v : result.m)
        v = 0.0f;
    result.m[0] = 2.0f / (right - left);
    // With left 0 and right 4: m[0] = 0.5 and m[12] = -1, so x = 0 maps to -1 and x = 4 to 1.
    result.m[12] = (right + left) / (left - right);
    result.m[5] = 2.0f / (top - bottom);
    result.m[13] = (top + bottom) / (bottom - top);
    result.m[10] = -1.0f;
    result.m[15] = 1.0f;
    return result;
}

Vector4D operator*(const Matrix4& a, const Vector4D& v)
{
    // Output row r sums elements r, 4 + r, 8 + r and 12 + r, one per column.
    return Vector4D(a.m[0] * v.x + a.m[4] * v.y + a.m[8] * v.z + a.m[12] * v.w,
                    a.m[1] * v.x + a.m[5] * v.y + a.m[9] * v.z + a.m[13] * v.w,
                    a.m[2] * v.x + a.m[6] * v.y + a.m[10] * v.z + a.m[14] * v.w,
                    a.m[3] * v.x + a.m[7] * v.y + a.m[11] * v.z + a.m[15] * v.w);
}

} // namespace Math

#include "core/Core_File.h"

#include <cstring>

namespace Math {

// The stream form is the raw image of the 16 floats, little-endian.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "Matrix4 streams are written as the host's float image");
// The check lets the 64-byte copies below cover the array exactly.
static_assert(sizeof(Matrix4::m) == 64, "Matrix4 holds 16 four-byte floats");

void WriteMatrix4(Core::File& file, const Matrix4& matrix)
{
    unsigned char bytes[64];
    // Copied through a byte buffer so the file receives all 16 floats in one write.
    std::memcpy(bytes, matrix.m, sizeof bytes);
    file.Write(bytes, sizeof bytes);
}

void ReadMatrix4(Core::File& file, Matrix4& matrix)
{
    unsigned char bytes[64];
    file.Read(bytes, sizeof bytes);
    std::memcpy(matrix.m, bytes, sizeof bytes);
}

} // namespace Math
