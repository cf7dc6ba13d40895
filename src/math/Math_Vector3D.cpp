/*
 * Length, normalisation and cross product of 3-D vectors, and the planar operations that keep z as
 * the cached length of (x, y).
 */
#include "math/Math_Vector3D.h"

#include <cmath>

namespace Math {

Vector3D::Vector3D(float x_, float y_) : x(x_), y(y_), z(std::sqrt(x_ * x_ + y_ * y_)) { }

float Vector3D::Length() const
{
    return std::sqrt(x * x + y * y + z * z);
}

void Vector3D::Normalize()
{
    const float length = Length();
    if (length == 0.0f)
        return;
    x /= length;
    y /= length;
    z /= length;
}

Vector3D Vector3D::Cross(float a, float b, float c, float d, float e, float f)
{
    return Vector3D(b * f - c * e, c * d - a * f, a * e - b * d);
}

void Vector3D::UpdatePlanarLength()
{
    z = std::sqrt(x * x + y * y);
}

void Vector3D::NormalizePlanar()
{
    // z keeps the length from before the division: (3, 4) becomes (0.6, 0.8) with z still 5.
    z = std::sqrt(x * x + y * y);
    if (z == 0.0f)
        return;
    x /= z;
    y /= z;
}

void Vector3D::ScalePlanar(float s)
{
    x *= s;
    y *= s;
    z = std::sqrt(x * x + y * y);
}

} // namespace Math
