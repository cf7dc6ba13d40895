/*
 * Rotation quaternion arithmetic: the Hamilton product in place, normalisation, building from an
 * axis and an angle, and writing a 4 x 4 matrix.
 */
#include "math/Math_Quaternion.h"

#include "math/Math_Constants.h"
#include "math/Math_Matrix4.h"
#include "math/Math_Vector3D.h"

#include <cmath>

namespace Math {

Quaternion& Quaternion::operator*=(const Quaternion& q)
{
    // Each new component reads all four old ones, so they are copied before any is overwritten.
    const float w0 = w, x0 = x, y0 = y, z0 = z;
    w = w0 * q.w - x0 * q.x - y0 * q.y - z0 * q.z;
    x = w0 * q.x + x0 * q.w + y0 * q.z - z0 * q.y;
    y = w0 * q.y - x0 * q.z + y0 * q.w + z0 * q.x;
    z = w0 * q.z + x0 * q.y - y0 * q.x + z0 * q.w;
    return *this;
}

void Quaternion::Normalize()
{
    const float norm = std::sqrt(w * w + x * x + y * y + z * z);
    if (norm == 0.0f)
        return;
    w /= norm;
    x /= norm;
    y /= norm;
    z /= norm;
}

void Quaternion::FromAxisAngle(Vector3D& axis, float degrees)
{
    axis.Normalize();
    // The angle is halved, as a unit quaternion holds half the rotation angle.
    const float half = degrees * kHalfDegreesToRadians;
    const float s = std::sin(half);
    w = std::cos(half);
    x = s * axis.x;
    y = s * axis.y;
    z = s * axis.z;
    // Renormalising removes rounding left by sin and cos.
    Normalize();
}

void Quaternion::ToMatrix(Matrix4& out) const
{
    // Every one of the 16 elements is written, so out's earlier contents do not matter.
    float* m = out.m;
    m[0] = 1.0f - 2.0f * (z * z + y * y);
    m[1] = 2.0f * (x * y - z * w);
    m[2] = 2.0f * (x * z + y * w);
    m[3] = 0.0f;
    m[4] = 2.0f * (x * y + z * w);
    m[5] = 1.0f - 2.0f * (z * z + x * x);
    m[6] = 2.0f * (y * z - x * w);
    m[7] = 0.0f;
    m[8] = 2.0f * (x * z - y * w);
    m[9] = 2.0f * (y * z + x * w);
    m[10] = 1.0f - 2.0f * (x * x + y * y);
    m[11] = m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
}

} // namespace Math
