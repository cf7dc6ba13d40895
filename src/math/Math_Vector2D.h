#pragma once

#include "math/Math_IntersectionCode.h"

namespace Core {
class File;
}

namespace Math {

class Circle2D;
class Line2D;

// The engine's 2-D position and direction: two floats, copied by value.
class Vector2D {
public:
    float x;
    float y;

    Vector2D() : x(0.0f), y(0.0f) { }
    Vector2D(float x_, float y_) : x(x_), y(y_) { }
    Vector2D(const Vector2D&) = default;
    Vector2D& operator=(const Vector2D&) = default;

    void SetZero()
    {
        x = 0.0f;
        y = 0.0f;
    }

    Vector2D operator-(const Vector2D& v) const { return Vector2D(x - v.x, y - v.y); }
    Vector2D operator-() const { return Vector2D(-x, -y); }
    Vector2D operator*(float s) const { return Vector2D(x * s, y * s); }
    // No zero test: the caller owns the divisor.
    Vector2D operator/(float s) const { return Vector2D(x / s, y / s); }
    Vector2D& operator+=(const Vector2D& v)
    {
        x += v.x;
        y += v.y;
        return *this;
    }
    Vector2D& operator-=(const Vector2D& v)
    {
        x -= v.x;
        y -= v.y;
        return *this;
    }

    // Exact comparison of both components.
    bool operator==(const Vector2D& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vector2D& v) const { return x != v.x || y != v.y; }

    float Dot(const Vector2D& v) const { return x * v.x + y * v.y; }
    float Length() const;

    // Divides by the length unless the length lies within +-0.0005: a vector that
    // short is left as it is rather than blown up.
    void Normalize();
    // A normalised copy; (0, 0) only for the exact zero vector.
    Vector2D Normalized() const;

    // 2 outside (radius < distance to the centre), 3 inside, 0 on the circle.
    IntersectionCode ClassifyToCircle(const Circle2D& circle) const;

    // Projects this point onto the line through point along direction; writes the foot
    // to projected and returns the distance from this point to it. No zero test.
    float ProjectOnLine(const Vector2D& point, const Vector2D& direction, Vector2D& projected) const;
    // As ProjectOnLine, but a zero direction leaves projected as it was; the distance
    // is then measured to whatever projected holds.
    float ProjectOnLine2D(const Line2D& line, Vector2D& projected) const;

    // Stream form: x then y, one 4-byte write each.
    void Save(Core::File& file) const;
    void Load(Core::File& file);
};

inline Vector2D operator+(const Vector2D& a, const Vector2D& b)
{
    return Vector2D(a.x + b.x, a.y + b.y);
}
inline Vector2D operator*(float s, const Vector2D& v)
{
    return Vector2D(v.x * s, v.y * s);
}

inline float DotProduct(const Vector2D& a, const Vector2D& b)
{
    return a.x * b.x + a.y * b.y;
}
// a - b.
inline Vector2D VectorBetween(const Vector2D& a, const Vector2D& b)
{
    return Vector2D(a.x - b.x, a.y - b.y);
}

void WriteVector2D(Core::File& file, const Vector2D& v);
void ReadVector2D(Core::File& file, Vector2D& v);

} // namespace Math
