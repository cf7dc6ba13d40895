/*
 * Turns one draw of Core::Random into a fraction t and builds integers, floats, points and colours
 * from it by linear mixing. RotateVector takes no draw.
 */
#include "framework/Orvane_Random.h"

#include <cmath>
#include <cstdlib>

#include "core/Core_Random.h"

namespace Orvane {

float RandomUnit()
{
    return static_cast<float>(Core::Random::Next()) / static_cast<float>(Core::Random::kMax);
}

int32_t RandomSignedInt(int32_t n)
{
    const float t = RandomUnit();
    const float x = t * static_cast<float>(std::abs(n));
    int32_t k = static_cast<int32_t>(x);
    // Rounds half-down. For n = 5, t = 0.5 gives x = 2.5 and k = 2, while t = 0.92 gives 4.6,
    // which rounds up to 5.
    if (x - static_cast<float>(k) > 0.5f)
        ++k;
    return n < 0 ? -k : k;
}

int32_t RandomInt(int32_t low, int32_t high)
{
    // Reversed bounds also work: RandomInt(10, 4) adds RandomSignedInt(-6) to 10, giving a result
    // from 4 to 10.
    return low + RandomSignedInt(high - low);
}

float RandomFloat(float low, float high)
{
    const float t = RandomUnit();
    const float span = high - low;
    const float scaled = t * span;
    return low + scaled;
}

Math::Vector2D RandomPoint(const Math::Vector2D& a, const Math::Vector2D& b)
{
    const float t = RandomUnit();
    return Math::Vector2D(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
}

Renderer::Color RandomColor(const Renderer::Color& c1, const Renderer::Color& c2)
{
    const float t = RandomUnit();
    return Renderer::Color(c1.r + (c2.r - c1.r) * t, c1.g + (c2.g - c1.g) * t, c1.b + (c2.b - c1.b) * t,
                           c1.a + (c2.a - c1.a) * t);
}

Math::Vector2D RotateVector(const Math::Vector2D& v, float degrees)
{
    // A zero vector gives atan2(0, 0) = 0 and length 0, so it comes back as (0, 0).
    const float angle = std::atan2(v.y, v.x) + degrees * 0.01745329238f;
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return Math::Vector2D(length * std::cos(angle), length * std::sin(angle));
}

} // namespace Orvane
