#include "math/Math_Plane.h"

#include "math/Internal_PlaneAnchor.h"
#include "math/Math_Constants.h"

#include <cmath>

namespace Math {

namespace {
constexpr float kNearPlanePoint = 0.05f;

// The least float whose correctly rounded square root is not below kNearPlanePoint: the
// root is monotonic, so length < kNearPlanePoint exactly when the squared length is below
// it, and the frustum tests (six planes, eight corners, every drawable, every frame) need
// no square root.
float NearPlanePointSquared()
{
    float t = kNearPlanePoint * kNearPlanePoint;
    while (t > 0.0f && std::sqrt(t) >= kNearPlanePoint)
        t = std::nextafter(t, 0.0f);
    while (std::sqrt(t) < kNearPlanePoint)
        t = std::nextafter(t, 1.0f);
    return t;
}

const float kNearPlanePointSquared = NearPlanePointSquared();
} // namespace

void Plane::FromPointNormal(const Vector3D& point_, const Vector3D& normal_)
{
    point = point_;
    normal = normal_;
    a = normal.x;
    b = normal.y;
    c = normal.z;
    d = -(point.x * normal.x + point.y * normal.y + point.z * normal.z);
}

void Plane::FromCoefficients(float a_, float b_, float c_, float d_)
{
    a = a_;
    b = b_;
    c = c_;
    d = d_;
    normal = Vector3D(a, b, c);
    if (std::fabs(c) >= kTolerance)
        point = Vector3D(0.0f, 0.0f, -d / c);
    else if (std::fabs(b) >= kTolerance)
        point = Vector3D(0.0f, -d / b, 0.0f);
    else if (std::fabs(a) >= kTolerance)
        point = Vector3D(-d / a, 0.0f, 0.0f);
}

float PlaneAnchorSquared()
{
    return kNearPlanePointSquared;
}

IntersectionCode Plane::ClassifyPoint(const Vector3D& p) const
{
    const Vector3D offset = p - point;
    if (offset.x * offset.x + offset.y * offset.y + offset.z * offset.z < kNearPlanePointSquared)
        return Intersecting;
    const float side = offset.x * normal.x + offset.y * normal.y + offset.z * normal.z;
    if (side > 0.0f)
        return InFront;
    if (side < 0.0f)
        return Behind;
    return Intersecting;
}

} // namespace Math
