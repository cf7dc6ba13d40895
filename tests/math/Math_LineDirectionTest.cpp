// Perpendicular and parallel directions of lines (and, through their directions, of rays):
// both products are compared with the shapes' tolerance, inclusive at its edge.
#include "math/Math_Line2D.h"
#include "math/Math_Ray2D.h"

#include <gtest/gtest.h>

using Math::Line2D;
using Math::Vector2D;

TEST(Line2DDirections, PerpendicularAndParallelWithinTheTolerance)
{
    struct Case {
        const char* name;
        Vector2D self, other;
        bool perpendicular, parallel;
    } cases[] = {
        {"axes", {1, 0}, {0, 1}, true, false},
        {"same way", {1, 0}, {3, 0}, false, true},
        {"opposite", {1, 1}, {-2, -2}, false, true},
        {"diagonals", {1, 1}, {1, -1}, true, false},
        {"oblique", {1, 0}, {1, 1}, false, false},
        // The products 0.0004 lie inside the tolerance; 0.001 lies outside.
        {"nearly perpendicular", {1, 0}, {0.0004f, 1}, true, false},
        {"nearly parallel", {1, 0}, {1, 0.0004f}, false, true},
        {"just outside", {1, 0}, {0.001f, 1}, false, false},
        // The unnormalised lengths enter the products: a long direction leaves the window.
        {"long and nearly parallel", {100, 0}, {1, 0.0004f}, false, false},
        {"zero direction", {0, 0}, {1, 0}, true, true},
    };
    for (const Case& c : cases) {
        const Line2D line(Vector2D(7, -3), c.self);
        EXPECT_EQ(line.IsPerpendicular(c.other), c.perpendicular) << c.name;
        EXPECT_EQ(line.IsParallel(c.other), c.parallel) << c.name;
    }
}

TEST(Line2DDirections, ARaysDirectionIsTestedLikeALines)
{
    const Line2D line(Vector2D(0, 0), Vector2D(0, 2));
    const Math::Ray2D ray(Vector2D(5, 5), Vector2D(-4, 0));
    EXPECT_TRUE(line.IsPerpendicular(ray.direction));
    EXPECT_FALSE(line.IsParallel(ray.direction));
}
