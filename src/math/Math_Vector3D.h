#pragma once

namespace Math {

// A 3-D vector. The game also uses it as a planar vector: x and y are the
// components and z caches the planar length sqrt(x^2 + y^2) (the *Planar operations).
class Vector3D {
public:
    float x;
    float y;
    float z;

    Vector3D() : x(0.0f), y(0.0f), z(0.0f) { }
    Vector3D(float x_, float y_, float z_) : x(x_), y(y_), z(z_) { }
    // Planar vector: z holds the length of (x, y).
    Vector3D(float x_, float y_);
    Vector3D(const Vector3D&) = default;
    Vector3D& operator=(const Vector3D&) = default;

    Vector3D operator-(const Vector3D& v) const { return Vector3D(x - v.x, y - v.y, z - v.z); }
    Vector3D& operator+=(const Vector3D& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vector3D operator*(float s) const { return Vector3D(x * s, y * s, z * s); }

    float Length() const;
    // Left unchanged when the length is exactly 0.
    void Normalize();

    // (a, b, c) x (d, e, f).
    static Vector3D Cross(float a, float b, float c, float d, float e, float f);

    // z = sqrt(x^2 + y^2).
    void UpdatePlanarLength();
    // z = sqrt(x^2 + y^2), then x and y divided by it. A zero planar vector stays
    // (0, 0, 0): no NaN may come out of a heading.
    void NormalizePlanar();
    // x and y times s, then z = sqrt(x^2 + y^2).
    void ScalePlanar(float s);
};

} // namespace Math
