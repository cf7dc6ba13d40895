#pragma once
// The framework's random draws. Every function takes exactly one number from the core's
// seedable 15-bit generator (Core::Random), t = next / 32767 as a 32-bit float, so a seed
// fixes every emitter's and particle system's choices and a replay repeats them.
#include <cstdint>

#include "math/Math_Vector2D.h"
#include "renderer/Renderer_Color.h"

namespace Orvane {

// t in 0..1 (both ends included).
float RandomUnit();
// x = t × |n| rounded half-down to an integer, with the sign of n: 0 and |n| come up half
// as often as the values between them.
int32_t RandomSignedInt(int32_t n);
// low + RandomSignedInt(high − low).
int32_t RandomInt(int32_t low, int32_t high);
// low + t × (high − low), each step in 32-bit floats.
float RandomFloat(float low, float high);
// a + (b − a) × t with one t for both coordinates.
Math::Vector2D RandomPoint(const Math::Vector2D& a, const Math::Vector2D& b);
// c1 + (c2 − c1) × t with one t for all four channels.
Renderer::Color RandomColor(const Renderer::Color& c1, const Renderer::Color& c2);
// v turned by the angle in degrees (through its polar form).
Math::Vector2D RotateVector(const Math::Vector2D& v, float degrees);

} // namespace Orvane
