/*
 * Plain RGBA value type whose four floats are laid out so they can be passed to OpenGL as one
 * array.
 */
#pragma once

namespace Renderer {

// RGBA, four floats; opaque white is (1, 1, 1, 1).
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    Color() = default;
    Color(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) { }
    // Points at r and relies on the four floats being contiguous, which the static_assert below
    // checks.
    const float* Data() const { return &r; }
    bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color& o) const { return !(*this == o); }
};

static_assert(sizeof(Color) == 4 * sizeof(float), "Color is handed to OpenGL as four floats");

} // namespace Renderer
