#pragma once

namespace Math {

// Four floats. Default construction leaves them as they are (hot paths build these
// in bulk); SetZero clears.
class Vector4D {
public:
    float x;
    float y;
    float z;
    float w;

    Vector4D() {}
    Vector4D(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    Vector4D(const Vector4D&) = default;
    Vector4D& operator=(const Vector4D&) = default;

    void SetZero() { x = y = z = w = 0.0f; }
    void Set(float x_, float y_, float z_, float w_) { x = x_; y = y_; z = z_; w = w_; }
};

} // namespace Math
