#pragma once

#include <cstdint>

namespace Math {

// The result of every geometry test of the engine (2-D shapes, plane and frustum
// tests, the swept collision tests). The numeric values are part of the interface:
// scripts and collision records store them as plain integers.
enum IntersectionCode : std::int32_t {
    Intersecting = 0, // one crossing point, or "on" (circle, plane, frustum straddle)
    NoIntersection = 1,
    Outside = 2, // apart / outside
    Inside = 3,
    InFront = 8,
    Behind = 9,
    Tangent = 13, // the shapes touch at one point
    OnePoint = 14,
    TwoPoints = 15, // nearer point first along the segment or ray
    Collinear = 19, // collinear overlap, identical circles, or lying on the line
    ParallelApart = 20,
    CollinearApart = 21,
    RaysFacing = 22,  // two rays on one line facing each other
    RaysSameWay = 23, // two rays on one line pointing the same way
    OtherInside = 26, // the other circle lies inside this one
    TouchingInside = 27,
    TouchingOutside = 28
};

} // namespace Math
