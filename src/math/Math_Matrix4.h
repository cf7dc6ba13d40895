#pragma once

#include "math/Math_Vector4D.h"

namespace Core {
class File;
}

namespace Math {

// 4 x 4 float matrix for the renderer, stored column by column: element 4c + r is
// row r of column c, the translation is in elements 12, 13 and 14 (OpenGL's order).
class Matrix4 {
public:
    float m[16];

    Matrix4(); // identity
    Matrix4(const Matrix4&) = default;
    Matrix4& operator=(const Matrix4&) = default;

    void SetIdentity();
    static Matrix4 Identity();

    float& At(int row, int column) { return m[4 * column + row]; }
    float At(int row, int column) const { return m[4 * column + row]; }

    // this x m.
    Matrix4 operator*(const Matrix4& other) const;
    Matrix4 operator*(float s) const;

    void Transpose();
    float Determinant() const;

    // The point (x, y, z, 1) transformed; w is not divided out.
    Vector4D TransformPoint(float x, float y, float z) const;

    static Matrix4 Scale(float sx, float sy, float sz);
    static Matrix4 Translation(float tx, float ty, float tz);
    static Matrix4 RotationZ(float degrees);
    void SetRotationZ(float degrees);
    static Matrix4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar);
    // Depth range -1 to 1.
    static Matrix4 Ortho2D(float left, float right, float bottom, float top);

    // Adjugate / determinant in place; unchanged when the determinant is exactly 0.
    void Invert();
    // Adjugate / determinant as a new matrix; a copy of m when the determinant lies
    // within +-0.0005.
    static Matrix4 Inverse(const Matrix4& source);

private:
    void AdjugateInto(Matrix4& out, float& determinant) const;
};

inline Matrix4 operator*(float s, const Matrix4& matrix)
{
    return matrix * s;
}

// v' = M v.
Vector4D operator*(const Matrix4& matrix, const Vector4D& v);

// Stream form: the 16 floats in storage order, 64 bytes in one write.
void WriteMatrix4(Core::File& file, const Matrix4& matrix);
void ReadMatrix4(Core::File& file, Matrix4& matrix);

} // namespace Math
