#pragma once

namespace Math {

class Matrix4;
class Vector3D;

// Rotation quaternion w + xi + yj + zk. Default construction leaves it uncleared.
class Quaternion {
public:
    float w;
    float x;
    float y;
    float z;

    Quaternion() { }
    Quaternion(float w_, float x_, float y_, float z_) : w(w_), x(x_), y(y_), z(z_) { }
    Quaternion(const Quaternion&) = default;
    Quaternion& operator=(const Quaternion&) = default;

    // this = this x q (Hamilton product).
    Quaternion& operator*=(const Quaternion& q);
    // Left unchanged when the norm is exactly 0.
    void Normalize();
    // Normalises axis in place (callers see the unit axis afterwards), then builds the
    // rotation of degrees about it.
    void FromAxisAngle(Vector3D& axis, float degrees);
    void ToMatrix(Matrix4& out) const;
};

} // namespace Math
