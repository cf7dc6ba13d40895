#pragma once
// The 2-D cross product of the contact and joint rows, written out the one way so every
// solver row rounds alike.
#include "math/Math_Vector2D.h"

namespace Physics2D {

inline float Cross(const Math::Vector2D& a, const Math::Vector2D& b)
{
    return a.x * b.y - a.y * b.x;
}

} // namespace Physics2D
