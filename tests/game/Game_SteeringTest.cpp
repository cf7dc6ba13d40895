/*
 * Checks the navigation helpers (steering, vision cone, path leg, waypoint and oriented rectangle)
 * by building each with fixed numbers, driving it through its methods and reading its public
 * fields directly. Several cases feed degenerate input (zero vectors, zero radii, a point at the
 * apex, a zero-length leg) and only require the results to stay finite.
 */
#include "game/navigation/Game_OrientedRect.h"
#include "game/navigation/Game_PathLeg.h"
#include "game/navigation/Game_PathWaypoint.h"
#include "game/navigation/Game_SteeringMotion.h"
#include "game/navigation/Game_VisionCone.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// True only when all three components are finite, so a NaN or infinity from normalising a
// zero-length vector makes the check fail.
bool Finite(const Math::Vector3D& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

TEST(SteeringMotion, SpeedFactorSlowsOnArrival)
{
    // Slowing radius 3: a = 0.001 d^2 / 9.
    struct Case { float distance; float factor; } cases[] = {
        {200.0f, 1.0f},
        {95.0f, 1.0f},    // a = 1.0028
        {60.0f, 0.4f},
        {20.0f, 0.1f},    // a = 0.044, clamped
        {0.5f, 0.1f},
    };
    // With slowing radius 3, d = 60 gives 0.001 * 3600 / 9 = 0.4, left as is; d = 20 gives about
    // 0.044, which is raised to 0.1; d = 95 gives just over 1, held at 1.
    for (const Case& c : cases) {
        // A fresh motion per case, so no factor or target carries over from the previous distance.
        SteeringMotion m(0.0f, 0.0f, 8.0f, 3.0f);
        m.SeekTo(c.distance, 0.0f, 1.0f);
        EXPECT_NEAR(m.speedFactor, c.factor, 1e-6f) << c.distance;
        EXPECT_EQ(m.targetX, c.distance);
    }
    // A slowing radius of 0 still gives a finite factor.
    SteeringMotion zero;
    zero.SeekTo(0.0f, 1.0f, 1.0f);
    EXPECT_EQ(zero.speedFactor, 1.0f);
    zero.targetX = zero.positionX;
    zero.targetY = zero.positionY;
    // Target on the position with a zero slowing radius divides 0 by 0; the expected result is the
    // 0.1 lower bound, not NaN.
    zero.UpdateSpeedFactor();  // 0 / 0
    EXPECT_EQ(zero.speedFactor, 0.1f);
}

TEST(SteeringMotion, SeekFleeAndBlend)
{
    SteeringMotion m(10.0f, 10.0f, 8.0f, 3.0f);
    m.targetX = 5.0f;
    // Seeking its own position returns early: the earlier targetX of 5, the zero heading and the
    // factor all survive.
    m.SeekTo(10.0f, 10.0f, 1.0f);  // its own position: nothing at all
    EXPECT_EQ(m.targetX, 5.0f);
    EXPECT_EQ(m.heading.x, 0.0f);
    EXPECT_EQ(m.speedFactor, 1.0f);

    m.SeekTo(10.0f, 20.0f, 1.0f);  // factor 1: the heading is the desired direction
    EXPECT_FLOAT_EQ(m.heading.x, 0.0f);
    EXPECT_FLOAT_EQ(m.heading.y, 1.0f);
    EXPECT_FLOAT_EQ(m.heading.z, 1.0f);

    m.desired = Math::Vector3D(3.0f, 4.0f);
    m.Blend(0.0f);  // factor 0: heading kept, desired still normalised
    EXPECT_FLOAT_EQ(m.heading.y, 1.0f);
    EXPECT_FLOAT_EQ(m.desired.x, 0.6f);
    EXPECT_FLOAT_EQ(m.desired.y, 0.8f);

    // Heading (0, 1) and desired (0.6, 0.8) average to (0.3, 0.9), which normalises to about
    // (0.316, 0.949), so x lies between 0 and 0.6.
    m.Blend(0.5f);  // half-way, renormalised
    EXPECT_NEAR(m.heading.x * m.heading.x + m.heading.y * m.heading.y, 1.0f, 1e-6f);
    EXPECT_GT(m.heading.x, 0.0f);
    EXPECT_LT(m.heading.x, 0.6f);

    const float before = m.speedFactor;
    // The point lies 10 along +x, so fleeing heads along -x; the factor is not recomputed, but the
    // target is still recorded.
    m.FleeFrom(20.0f, 10.0f, 1.0f);
    EXPECT_FLOAT_EQ(m.heading.x, -1.0f);
    EXPECT_EQ(m.speedFactor, before);
    EXPECT_EQ(m.targetX, 20.0f);

    // Heading -x: Move(2) takes x from 10 to 8, and MoveSlowing at factor 0.5 covers half that
    // distance, 8 to 7.
    m.Move(2.0f);
    EXPECT_FLOAT_EQ(m.positionX, 8.0f);
    m.speedFactor = 0.5f;
    m.MoveSlowing(2.0f);
    EXPECT_FLOAT_EQ(m.positionX, 7.0f);
    // (7, 10) to (10, 10) is exactly 3, so the distance test is inclusive.
    EXPECT_TRUE(m.IsWithinDistance(10.0f, 10.0f, 3.0f));   // exactly 3 away
    EXPECT_FALSE(m.IsWithinDistance(10.1f, 10.0f, 3.0f));
}

TEST(SteeringMotion, ZeroDirectionsStayFinite)
{
    SteeringMotion m(0.0f, 0.0f, 8.0f, 3.0f);
    m.Blend(1.0f);          // desired and heading both zero
    m.Strafe(2.0f, 0.0f, 1.0f);
    m.AddForce(0.0f, 0.0f, 0.5f);
    EXPECT_TRUE(Finite(m.heading));
    EXPECT_TRUE(Finite(m.desired));
    EXPECT_TRUE(Finite(m.steer));
}

TEST(SteeringMotion, StrafeAndAvoidCircle)
{
    SteeringMotion m(0.0f, 0.0f, 8.0f, 3.0f);
    m.desired = Math::Vector3D(1.0f, 0.0f);
    // Each strafe lands half-way between forward (+x) and one side, so both components are
    // sqrt(0.5): (1, 0) bends toward +y, (0, 1) toward -y.
    m.Strafe(1.0f, 0.0f, 1.0f);  // left of +x is +y
    EXPECT_NEAR(m.heading.x, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(m.heading.y, std::sqrt(0.5f), 1e-6f);
    m.desired = Math::Vector3D(1.0f, 0.0f);
    m.Strafe(0.0f, 1.0f, 1.0f);
    EXPECT_NEAR(m.heading.y, -std::sqrt(0.5f), 1e-6f);

    // Heading +x, look 30 + 10 ahead: L = (40, 0); m = 30 - 8 + 10 = 32.
    struct Case { const char* name; float cx, cy; float hx, hy; } cases[] = {
        {"far from the look point: unchanged", 40.0f, 40.0f, 1.0f, 0.0f},
        {"near the look point: swerve away from the centre", 45.0f, 5.0f, -5.0f / std::sqrt(50.0f), -5.0f / std::sqrt(50.0f)},
        {"touching the circle: flee", 15.0f, 0.0f, -1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SteeringMotion s(0.0f, 0.0f, 8.0f, 3.0f);
        s.heading = Math::Vector3D(1.0f, 0.0f);
        // Second case: the look point (40, 0) lies 5 * sqrt(2), about 7.1, from the centre (45,
        // 5), within 32, so the heading becomes (40, 0) - (45, 5) = (-5, -5) normalised.
        s.AvoidCircle(c.cx, c.cy, 10.0f, 30.0f, 10.0f, 1.0f);
        EXPECT_NEAR(s.heading.x, c.hx, 1e-5f) << c.name;
        EXPECT_NEAR(s.heading.y, c.hy, 1e-5f) << c.name;
    }
}

TEST(VisionCone, GuardConeFacingPlusX)
{
    VisionCone cone(0.0f, 0.0f, 32.0f, 90.0f, 0.0f, 6.0f);
    EXPECT_EQ(cone.halfWidth, 58.0f);
    cone.LookAt(10.0f, 0.0f);
    EXPECT_EQ(cone.edge1.x, 90.0f);
    EXPECT_EQ(cone.edge1.y, 58.0f);
    EXPECT_EQ(cone.edge2.y, -58.0f);
    struct Case { float x, y; bool inside; } cases[] = {
        {100.0f, 0.0f, true},
        {100.0f, 70.0f, false},   // beyond the 58/90 slope
        {100.0f, 64.0f, true},
        {-10.0f, 0.0f, false},
        {1000.0f, -600.0f, true}, // no range
        {0.0f, 0.0f, true},       // the apex itself
    };
    // The sides rise 58 per 90 ahead, a slope of about 0.644: (100, 64) has 0.64 and is inside,
    // while (100, 70) has 0.7 and is outside.
    for (const Case& c : cases)
        EXPECT_EQ(cone.ContainsPoint(c.x, c.y), c.inside) << c.x << "," << c.y;
    EXPECT_EQ(cone.scratch.x, 0.0f);

    // A circle counts when one of its side points across the line of sight is inside.
    EXPECT_TRUE(cone.ContainsCircle(100.0f, 75.0f, 10.0f));
    EXPECT_FALSE(cone.ContainsCircle(100.0f, 80.0f, 5.0f));

    cone.Rotate(90.0f);  // now facing +y
    EXPECT_NEAR(cone.facing.x, 0.0f, 1e-6f);
    EXPECT_NEAR(cone.facing.y, 1.0f, 1e-6f);
    EXPECT_TRUE(cone.ContainsPoint(0.0f, 100.0f));
    EXPECT_FALSE(cone.ContainsPoint(100.0f, 0.0f));

    VisionCone turret(5.0f, 5.0f, 16.0f, 128.0f, 50.0f, 6.0f);
    turret.LookAt(5.0f, 100.0f);
    EXPECT_NEAR(turret.edge1.y, 178.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(turret.edge1.x), 112.0f, 1e-4f);
    // Looking at the apex gives a zero direction; only finiteness of the facing and normal is
    // required.
    turret.LookAt(5.0f, 5.0f);  // at the apex: a zero facing, still finite
    EXPECT_TRUE(Finite(turret.facing));
    EXPECT_TRUE(Finite(turret.normal1));
}

TEST(PathLeg, PassedOnceAsFarFromTheStartAsTheLegIsLong)
{
    PathLeg leg;
    leg.Set(0.0f, 0.0f, 30.0f, 40.0f);
    // 30^2 + 40^2 = 2500, and the direction 30 / 50 gives x 0.6.
    EXPECT_EQ(leg.squaredLength, 2500.0f);
    EXPECT_FLOAT_EQ(leg.direction.x, 0.6f);
    struct Case { float x, y; bool passed; } cases[] = {
        {30.0f, 40.0f, true},    // the end point
        {60.0f, 80.0f, true},    // beyond it
        {-50.0f, 0.0f, true},    // as far away in another direction
        {15.0f, 20.0f, false},   // half-way
        {0.0f, 0.0f, false},
    };
    // Passed means at least the leg length, 50, away from the start in any direction: (-50, 0)
    // counts, while (15, 20), only 25 away, does not.
    for (const Case& c : cases)
        EXPECT_EQ(leg.IsPassed(c.x, c.y), c.passed) << c.x << "," << c.y;
    PathLeg point;
    point.Set(1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_TRUE(Finite(point.direction));
}

TEST(PathWaypoint, ContainsWithinSizePlusMargin)
{
    const PathWaypoint w(96.0f, 32.0f, 64.0f, 1000.0f, 32.0f, 0.5f);
    EXPECT_EQ(w.lookX, 128.0f);
    EXPECT_EQ(w.lookY, 32.0f);
    // 80 from the centre equals size 64 plus margin 16, and the bound is inclusive; 80.5 falls
    // outside.
    EXPECT_TRUE(w.Contains(96.0f + 80.0f, 32.0f, 16.0f));   // 64 + 16 exactly
    EXPECT_FALSE(w.Contains(96.0f + 80.5f, 32.0f, 16.0f));
    const PathWaypoint zero;
    EXPECT_EQ(zero.size, 0.0f);
    // (3, 4) is 5 from a zero-size waypoint at the origin, exactly the margin.
    EXPECT_TRUE(zero.Contains(3.0f, 4.0f, 5.0f));
}

TEST(OrientedRect, OverlapsCircleBySeparatingAxes)
{
    const OrientedRect square(0.0f, 0.0f, 32.0f, 32.0f);
    EXPECT_EQ(square.corners[0].x, -32.0f);
    EXPECT_EQ(square.corners[0].y, 32.0f);
    EXPECT_EQ(square.corners[3].x, 32.0f);
    EXPECT_EQ(square.corners[3].y, -32.0f);
    struct Case { float x, y, r; bool overlap; } cases[] = {
        {39.0f, 0.0f, 8.0f, true},
        {41.0f, 0.0f, 8.0f, false},
        {40.0f, 0.0f, 8.0f, true},    // touching: equal ends do not separate
        {30.0f, 30.0f, 8.0f, true},
        {0.0f, 0.0f, 1.0f, true},     // centred: the first axis is zero
        {0.0f, -45.0f, 8.0f, false},
        {43.0f, 43.0f, 15.0f, false}, // off the corner: only the centre axis separates
        {38.0f, 38.0f, 10.0f, true},
    };
    // (43, 43, 15) overlaps on both box axes (43 - 15 = 28 < 32), but the corner (32, 32) is about
    // 15.56 from the centre, more than 15, so only the axis toward the centre separates.
    for (const Case& c : cases)
        EXPECT_EQ(square.OverlapsCircle(c.x, c.y, c.r), c.overlap) << c.x << "," << c.y << " r " << c.r;
}

} // namespace
