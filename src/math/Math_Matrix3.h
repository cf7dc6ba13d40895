#pragma once

#include "math/Math_Vector2D.h"

namespace Core {
class File;
}

namespace Math {

// 3 x 3 float matrix for 2-D transforms, stored row by row
// (m0 m1 m2 / m3 m4 m5 / m6 m7 m8); a 2-D transform keeps its translation in m2, m5.
class Matrix3 {
public:
    float m[9];

    Matrix3(); // identity
    Matrix3(const Matrix3&) = default;
    Matrix3& operator=(const Matrix3&) = default;

    void SetIdentity();

    // this x m (row-major product).
    Matrix3 operator*(const Matrix3& other) const;
    Matrix3 operator*(float s) const;

    static Matrix3 Translation(float tx, float ty);
    static Matrix3 TranslationFromVector(const Vector2D& v);
    // Rows (cos, -sin, 0), (sin, cos, 0), (0, 0, 1).
    static Matrix3 Rotation(float degrees);

    // The physics engine uses both: one takes the translation from the right column,
    // the other from the bottom row.
    Vector2D TransformPoint(const Vector2D& v) const;
    Vector2D TransformPointRowTranslation(const Vector2D& v) const;

    // destination = adjugate / determinant; destination untouched when the
    // determinant lies within +-0.0005.
    static void Inverse(const Matrix3& source, Matrix3& destination);

    // Stream form: the 9 floats in storage order, one 4-byte write each.
    void Save(Core::File& file) const;
    void Load(Core::File& file);
};

inline Matrix3 operator*(float s, const Matrix3& matrix)
{
    return matrix * s;
}

} // namespace Math
