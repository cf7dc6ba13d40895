#pragma once

// Numeric constants shared by every Math type. Geometry is single precision; these
// values are the exact float images the rest of the engine was tuned against.
namespace Math {

// A length, determinant or product counts as zero when it lies within +-kTolerance,
// bounds included.
constexpr float kTolerance = 0.0005f;

// Degrees to radians for rotations, and half of it for quaternion half-angles.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kHalfDegreesToRadians = 0.008726646f;
// The perspective projection works its half-angle out in double precision.
constexpr double kDegreesToRadiansDouble = 0.017453292519943295;
constexpr float kRadiansToDegrees = 57.29578f;

// True when reference - tolerance <= value <= reference + tolerance.
inline bool NearlyEqual(float value, float reference, float tolerance)
{
    return reference - tolerance <= value && value <= reference + tolerance;
}

// The inclusive zero test used by the shapes and matrices.
inline bool IsNearZero(float value)
{
    return value >= -kTolerance && value <= kTolerance;
}

} // namespace Math
