#pragma once

namespace Core {
class File;
}

namespace Math {

// Four floats. Default construction leaves them as they are (hot paths build these
// in bulk); SetZero clears.
class Vector4D {
public:
    float x;
    float y;
    float z;
    float w;

    Vector4D() { }
    Vector4D(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) { }
    Vector4D(const Vector4D&) = default;
    Vector4D& operator=(const Vector4D&) = default;

    void SetZero() { x = y = z = w = 0.0f; }
    void Set(float x_, float y_, float z_, float w_)
    {
        x = x_;
        y = y_;
        z = z_;
        w = w_;
    }
};

// Stream form of any record of four floats (colours and the like): four 4-byte writes
// in field order.
void WriteFloat4(Core::File& file, float first, float second, float third, float fourth);
void ReadFloat4(Core::File& file, float& first, float& second, float& third, float& fourth);
void WriteFloat4(Core::File& file, const Vector4D& v);
void ReadFloat4(Core::File& file, Vector4D& v);

} // namespace Math
