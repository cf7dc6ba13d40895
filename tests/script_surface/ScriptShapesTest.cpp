// The 2-D shapes in scripts: each table holds exactly its promised names, and through a
// real script state the methods answer the shapes' own tests (intersections that hit, miss
// and touch, angles, directions), keep the shared argument conventions, and hand out
// copies that the script owns and the collector frees.
#include "ScriptShapesSupport.h"
#include "ScriptTableLists.h"

#include "script/Lua_Values.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <vector>

using namespace ScriptShapesTest;

namespace {

// Stops at the first null name and expects that closing entry to have a null function too.
template <class T> std::vector<std::string> TableNames(const ScriptFunction<T>* table)
{
    std::vector<std::string> names;
    for (; table->name != nullptr; ++table)
        names.push_back(table->name);
    EXPECT_EQ(table->function, nullptr) << "the closing entry";
    return names;
}

TEST(ScriptShapesTables, EachTableHoldsItsNamesInOrderAndEndsWithItsNullEntry)
{
    using ScriptTablesTest::Names;
    // The expected name lists; their sizes pin the table lengths independently of the tables
    // themselves.
    const auto segment = Names(ScriptTableLists::kLineSegment2D);
    const auto circle = Names(ScriptTableLists::kCircle2D);
    const auto ray = Names(ScriptTableLists::kRay2D);
    const auto line = Names(ScriptTableLists::kLine2D);
    EXPECT_EQ(segment.size(), 13u);
    EXPECT_EQ(circle.size(), 6u);
    EXPECT_EQ(ray.size(), 12u);
    EXPECT_EQ(line.size(), 12u);
    // Order matters: the vectors are compared element by element.
    EXPECT_EQ(TableNames(LineSegment2DScriptTable()), segment);
    EXPECT_EQ(TableNames(Circle2DScriptTable()), circle);
    EXPECT_EQ(TableNames(Ray2DScriptTable()), ray);
    EXPECT_EQ(TableNames(Line2DScriptTable()), line);

    // The one registration list reaches every entry from a shape of its class, and no
    // table lends its entries to another class.
    ShapeState state;
    ASSERT_NE(state.get(), nullptr);
    // Each Put pushes a copy of the shape as a global.
    state.Put("seg", Seg(0, 0, 1, 0));
    state.Put("circle", Circle(0, 0, 1));
    state.Put("ray", Ray(0, 0, 1, 0));
    state.Put("line", Line(0, 0, 1, 0));
    const struct {
        const char* global;
        // Held by reference to the vectors above, which outlive the loop.
        const std::vector<std::string>& names;
    } classes[] = {{"seg", segment}, {"circle", circle}, {"ray", ray}, {"line", line}};
    // Dot access must yield a function for every listed name of that class.
    for (const auto& c : classes)
        for (const std::string& name : c.names)
            EXPECT_EQ(state.Run(std::string("return type(") + c.global + "." + name + ")"), "function")
                << c.global << ":" << name;
    // Names of another class come back as nil; the last expression only checks that ClassifyToRay
    // can be read from both a ray and a line.
    EXPECT_EQ(state.Run("return type(circle.GetPointB), type(seg.GetRadius), type(line.GetOrigin), "
                        "type(ray.ClassifyToRay ~= line.ClassifyToRay)"),
              "nil,nil,nil,boolean");
}

TEST(ScriptShapesTables, AccessorsReadAndWriteThePointsDirectionsAndRadius)
{
    ShapeState state;
    ASSERT_NE(state.get(), nullptr);
    // Distinct coordinates, so a swapped getter would show up in the F output.
    state.Put("seg", Seg(1, 2, 3, 4));
    state.Put("circle", Circle(5, 6, 7));
    state.Put("ray", Ray(-1, -2, 0.5f, 0));
    state.Put("line", Line(8, 9, 0, -1));
    EXPECT_EQ(state.Run("return F(seg, circle, ray, line)"),
              "seg(1,2)(3,4) circle(5,6)7 ray(-1,-2)(0.5,0) line(8,9)(0,-1)");
    // Points come back as Point2D, while directions come back as Vector2D.
    EXPECT_EQ(state.Run("return seg:GetPointA().className, circle:GetCenter().className, ray:GetOrigin().className, "
                        "line:GetPoint().className, ray:GetDirection().className, line:GetDirection().className"),
              "Point2D,Point2D,Point2D,Point2D,Vector2D,Vector2D");
    // Plain tables with X and Y are enough for setters; F prints any table as a point.
    EXPECT_EQ(state.Run(R"(
        local p = CreatePoint(); p.X = 10; p.Y = 20
        local q = CreatePoint(); q.X = -3; q.Y = 0.25
        local v = CreateVector(); v.X = 0; v.Y = 2
        seg:SetPointA(p); seg:SetPointB(q); circle:SetCenter(q); circle:SetRadius(2.5)
        ray:SetOrigin(p); ray:SetDirection(v); line:SetPoint(q); line:SetDirection(v)
        return F(seg, circle, ray, line))"),
              "seg(10,20)(-3,0.25) circle(-3,0.25)2.5 ray(10,20)(0,2) line(-3,0.25)(0,2)");
    // Setters called without their argument change nothing.
    EXPECT_EQ(state.Run("seg:SetPointA(); seg:SetPointB(); circle:SetCenter(); circle:SetRadius(); ray:SetOrigin(); "
                        "ray:SetDirection(); line:SetPoint(); line:SetDirection(); return F(seg, circle, ray, line)"),
              "seg(10,20)(-3,0.25) circle(-3,0.25)2.5 ray(10,20)(0,2) line(-3,0.25)(0,2)");
}

TEST(ScriptShapesTables, SegmentsAgainstSegmentsGivenAsShapesOrAsTwoPoints)
{
    const struct {
        const char* name;
        Math::LineSegment2D other;
        const char* expected; // code, crossing point, overlap
    } cases[] = {
        {"crossing", Seg(5, -5, 5, 5), "0 (5,0) seg(0,0)(0,0)"},
        {"touching at an end", Seg(10, 0, 10, 5), "0 (10,0) seg(0,0)(0,0)"},
        {"missing", Seg(5, 1, 5, 5), "1 (0,0) seg(0,0)(0,0)"},
        {"overlapping", Seg(2, 0, 4, 0), "19 (0,0) seg(2,0)(4,0)"},
        {"overlapping reversed", Seg(4, 0, 2, 0), "19 (0,0) seg(4,0)(2,0)"},
        {"overlapping past the end", Seg(8, 0, 14, 0), "19 (0,0) seg(8,0)(10,0)"},
        {"parallel", Seg(0, 1, 10, 1), "20 (0,0) seg(0,0)(0,0)"},
        {"collinear apart", Seg(12, 0, 14, 0), "21 (0,0) seg(0,0)(0,0)"},
    };
    ShapeState state;
    ASSERT_NE(state.get(), nullptr);
    // a runs from (0,0) to (10,0); each b is compared with it twice.
    state.Put("a", Seg(0, 0, 10, 0));
    for (const auto& c : cases) {
        state.Put("b", c.other);
        // Traced for "crossing": b is x = 5 from y = -5 to 5, so it meets a at (5,0) with code 0.
        // Past the end, the overlap is clipped to (8,0) to (10,0).
        EXPECT_EQ(state.Run("return F(a:ClassifyToLineSegment(b))"), c.expected) << c.name;
        // Two points in place of a segment must give the same three results.
        EXPECT_EQ(state.Run("return F(a:ClassifyToLineSegment(b:GetPointA(), b:GetPointB()))"), c.expected)
            << c.name << " (two points)";
    }
}

TEST(ScriptShapesTables, SegmentsAgainstCirclesFromEitherSide)
{
    const struct {
        const char* name;
        Math::LineSegment2D segment;
        const char* classify; // code and both points
        const char* tangent;  // flag and point
    } cases[] = {
        {"touching", Seg(-5, 1, 5, 1), "13 (0,1) (0,0)", "true (0,1)"},
        {"leaving from the centre", Seg(0, 0, 5, 0), "14 (1,0) (0,0)", "false (0,0)"},
        {"through", Seg(-5, 0, 5, 0), "15 (-1,0) (1,0)", "false (0,0)"},
        {"inside", Seg(-0.5f, 0, 0.5f, 0), "1 (0,0) (0,0)", "false (0,0)"},
        {"outside", Seg(-5, 3, 5, 3), "1 (0,0) (0,0)", "false (0,0)"},
    };
    ShapeState state;
    ASSERT_NE(state.get(), nullptr);
    // The unit circle at the origin; the touching segment at y = 1 meets it at (0,1).
    state.Put("circle", Circle(0, 0, 1));
    for (const auto& c : cases) {
        state.Put("seg", c.segment);
        EXPECT_EQ(state.Run("return F(seg:ClassifyToCircle(circle))"), c.classify) << c.name;
        // The circle's side of the test must return the same code and points as the segment's
        // side.
        EXPECT_EQ(state.Run("return F(circle:ClassifyToLineSegment(seg))"), c.classify) << c.name << " (circle)";
        EXPECT_EQ(state.Run("return F(seg:Tangent(circle))"), c.tangent) << c.name;
    }
}

TEST(ScriptShapesTables, CirclesAgainstCirclesGivenAsShapesOrAsCentreAndRadius)
{
    const struct {
        const char* name;
        Math::Circle2D self, other;
        const char* expected;
    } cases[] = {
        {"the other inside", Circle(0, 0, 5), Circle(1, 0, 1), "26 (0,0) (0,0)"},
        {"this inside", Circle(1, 0, 1), Circle(0, 0, 5), "3 (0,0) (0,0)"},
        {"identical", Circle(2, 2, 1), Circle(2, 2, 1), "19 (0,0) (0,0)"},
        {"touching inside", Circle(0, 0, 2), Circle(1, 0, 1), "27 (2,0) (0,0)"},
        {"touching outside", Circle(0, 0, 1), Circle(2, 0, 1), "28 (1,0) (0,0)"},
        {"apart", Circle(0, 0, 1), Circle(3, 0, 1), "2 (0,0) (0,0)"},
        {"crossing", Circle(0, 0, 1), Circle(1, 0, 1), "15 (0.5,0.866) (0.5,-0.866)"},
    };
    ShapeState state;
    ASSERT_NE(state.get(), nullptr);
    for (const auto& c : cases) {
        state.Put("a", c.self);
        state.Put("b", c.other);
        // Traced for "crossing": the centres are 0 and 1 and both radii are 1, so x = 0.5 and y =
        // ±sqrt(1 - 0.25) ≈ ±0.866.
        EXPECT_EQ(state.Run("return F(a:ClassifyToCircle(b))"), c.expected) << c.name;
        // A centre and radius in place of a circle must give the same result.
        EXPECT_EQ(state.Run("return F(a:ClassifyToCircle(b:GetCenter(), b:GetRadius()))"), c.expected)
            << c.name << " (centre and radius)";
    }
}

TEST(ScriptShapesTables, RaysAndLinesAgainstCircles)
{
    const struct {
        const char* name;
        Math::Ray2D ray;
        const char* classify;
        const char* tangent;
    } rays[] = {
        {"through", Ray(-5, 0, 1, 0), "15 (-1,0) (1,0)", "false (0,0)"},
        {"long direction", Ray(-5, 0, 2, 0), "15 (-1,0) (1,0)", "false (0,0)"},
        {"from the centre", Ray(0, 0, 1, 0), "14 (1,0) (0,0)", "false (0,0)"},
        {"pointing away", Ray(5, 0, 1, 0), "1 (0,0) (0,0)", "false (0,0)"},
        {"touching", Ray(-5, 1, 1, 0), "14 (0,1) (0,0)", "true (0,1)"},
        {"touching behind", Ray(5, 1, 1, 0), "1 (0,0) (0,0)", "false (0,0)"},
    };
    const struct {
        const char* name;
        Math::Line2D line;
        const char* classify;
        const char* tangent;
    } lines[] = {
        {"through", Line(0, 0, 1, 0), "0 (-1,0) (1,0)", "false (0,0)"},
        {"touching", Line(0, 1, 1, 0), "13 (0,1) (0,0)", "true (0,1)"},
        {"touching, the point behind", Line(5, 1, 1, 0), "13 (0,1) (0,0)", "true (0,1)"},
        {"missing", Line(0, 2, 1, 0), "1 (0,0) (0,0)", "false (0,0)"},
    };
    ShapeState state;
    ASSERT_NE(state.get(), nullptr);
    state.Put("circle", Circle(0, 0, 1));
    // "long direction" shows that a direction of length 2 changes nothing; "touching behind" never
    // reaches (0,1), because the ray from (5,1) runs in +x.
    for (const auto& c : rays) {
        state.Put("ray", c.ray);
        EXPECT_EQ(state.Run("return F(ray:ClassifyToCircle(circle))"), c.classify) << "ray " << c.name;
        EXPECT_EQ(state.Run("return F(ray:Tangent(circle))"), c.tangent) << "ray " << c.name;
    }
    // A line extends both ways, so its point lying to the side (5,1) still touches at (0,1).
    for (const auto& c : lines) {
        state.Put("line", c.line);
        EXPECT_EQ(state.Run("return F(line:ClassifyToCircle(circle))"), c.classify) << "line " << c.name;
        EXPECT_EQ(state.Run("return F(line:Tangent(circle))"), c.tangent) << "line " << c.name;
    }
}

TEST(ScriptShapesTables, RaysAgainstRaysAnswerWithNewOverlapShapes)
{
    const struct {
        const char* name;
        Math::Ray2D self, other;
        const char* expected; // code, point, overlap segment, overlap ray
    } cases[] = {
        {"same way", Ray(0, 0, 1, 0), Ray(5, 0, 1, 0), "23 (0,0) seg(0,0)(0,0) ray(5,0)(1,0)"},
        {"same way, this ahead", Ray(5, 0, 1, 0), Ray(0, 0, 1, 0), "23 (0,0) seg(0,0)(0,0) ray(5,0)(1,0)"},
        {"facing", Ray(0, 0, 1, 0), Ray(5, 0, -1, 0), "22 (0,0) seg(0,0)(5,0) ray(0,0)(0,0)"},
        {"back to back", Ray(0, 0, -1, 0), Ray(5, 0, 1, 0), "21 (0,0) seg(0,0)(0,0) ray(0,0)(0,0)"},
        {"sharing the origin", Ray(0, 0, 1, 0), Ray(0, 0, -1, 0), "0 (0,0) seg(0,0)(0,0) ray(0,0)(0,0)"},
        {"parallel", Ray(0, 0, 1, 0), Ray(0, 1, 1, 0), "20 (0,0) seg(0,0)(0,0) ray(0,0)(0,0)"},
        {"crossing", Ray(0, 0, 1, 1), Ray(2, 0, -1, 1), "0 (1,1) seg(0,0)(0,0) ray(0,0)(0,0)"},
        {"crossing behind", Ray(0, 0, 1, 1), Ray(2, 0, 1, -1), "1 (0,0) seg(0,0)(0,0) ray(0,0)(0,0)"},
        {"diagonal parallel", Ray(0, 0, 1, 1), Ray(2, 0, 1, 1), "20 (0,0) seg(0,0)(0,0) ray(0,0)(0,0)"},
    };
    ShapeState state;
    ASSERT_NE(state.get(), nullptr);
    for (const auto& c : cases) {
        state.Put("a", c.self);
        state.Put("b", c.other);
        // Same-way rays report the one ahead, (5,0), as the overlap ray; facing rays report the
        // span between the origins, (0,0) to (5,0), as the overlap segment.
        EXPECT_EQ(state.Run("return F(a:ClassifyToRay(b))"), c.expected) << c.name;
    }
}

TEST(ScriptShapesTables, SegmentsRaysAndLinesAgainstEachOtherFromEitherSide)
{
    ShapeState state;
    ASSERT_NE(state.get(), nullptr);
    const struct {
        const char* name;
        Math::LineSegment2D segment;
        Math::Ray2D ray;
        const char* expected; // code, point, overlap
    } segmentRay[] = {
        {"ray runs over it", Seg(2, 0, 4, 0), Ray(0, 0, 1, 0), "19 (0,0) seg(2,0)(4,0)"},
        {"origin inside", Seg(-2, 0, 3, 0), Ray(0, 0, 1, 0), "19 (0,0) seg(3,0)(0,0)"},
        {"meeting at the origin", Seg(-3, 0, 0, 0), Ray(0, 0, 1, 0), "0 (0,0) seg(0,0)(0,0)"},
        {"behind the origin", Seg(-3, 0, -1, 0), Ray(0, 0, 1, 0), "21 (0,0) seg(0,0)(0,0)"},
        {"crossed", Seg(2, -1, 2, 1), Ray(0, 0, 1, 0), "0 (2,0) seg(0,0)(0,0)"},
        {"missed", Seg(-2, -1, -2, 1), Ray(0, 0, 1, 0), "1 (0,0) seg(0,0)(0,0)"},
    };
    // In "origin inside" the overlap is written as the segment's far end (3,0) followed by the
    // ray's origin (0,0).
    for (const auto& c : segmentRay) {
        state.Put("seg", c.segment);
        state.Put("ray", c.ray);
        EXPECT_EQ(state.Run("return F(seg:ClassifyToRay(ray))"), c.expected) << c.name;
        // The ray's side of the test must match the segment's side.
        EXPECT_EQ(state.Run("return F(ray:ClassifyToLineSegment(seg))"), c.expected) << c.name << " (ray)";
    }

    const struct {
        const char* name;
        Math::LineSegment2D segment;
        Math::Line2D line;
        const char* expected; // code, point
    } segmentLine[] = {
        {"crossed", Seg(0, 0, 10, 0), Line(5, -5, 0, 1), "0 (5,0)"},
        {"short of the line", Seg(0, 0, 4, 0), Line(5, -5, 0, 1), "1 (0,0)"},
        {"parallel", Seg(0, 1, 10, 1), Line(0, 0, 1, 0), "20 (0,0)"},
        {"on the line", Seg(2, 0, 3, 0), Line(0, 0, 1, 0), "19 (0,0)"},
    };
    for (const auto& c : segmentLine) {
        state.Put("seg", c.segment);
        state.Put("line", c.line);
        EXPECT_EQ(state.Run("return F(seg:ClassifyToLine(line))"), c.expected) << c.name;
        // The line's side of the test must match the segment's side.
        EXPECT_EQ(state.Run("return F(line:ClassifyToLineSegment(seg))"), c.expected) << c.name << " (line)";
    }

    const struct {
        const char* name;
        Math::Line2D line;
        Math::Ray2D ray;
        const char* expected;
    } lineRay[] = {
        {"ray reaches the line", Line(0, 0, 1, 0), Ray(2, 3, 0, -1), "0 (2,0)"},
        {"ray points away", Line(0, 0, 1, 0), Ray(2, 3, 0, 1), "1 (0,0)"},
        {"ray on the line", Line(0, 0, 1, 0), Ray(4, 0, -1, 0), "19 (0,0)"},
        {"ray parallel", Line(0, 0, 1, 0), Ray(4, 1, -1, 0), "20 (0,0)"},
    };
    for (const auto& c : lineRay) {
        state.Put("line", c.line);
        state.Put("ray", c.ray);
        EXPECT_EQ(state.Run("return F(line:ClassifyToRay(ray))"), c.expected) << c.name;
        // The ray's side of the test must match the line's side.
        EXPECT_EQ(state.Run("return F(ray:ClassifyToLine(line))"), c.expected) << c.name << " (ray)";
    }

    const struct {
        const char* name;
        Math::Line2D self, other;
        const char* expected;
    } lineLine[] = {
        {"the same line", Line(0, 0, 1, 0), Line(3, 0, 2, 0), "19 (0,0)"},
        {"crossing", Line(0, 0, 1, 0), Line(2, 3, 0, 1), "0 (2,0)"},
        {"parallel", Line(0, 0, 1, 0), Line(0, 1, -1, 0), "20 (0,0)"},
    };
    for (const auto& c : lineLine) {
        state.Put("a", c.self);
        state.Put("b", c.other);
        // Line(3,0,2,0) lies on the x axis, so it counts as the same line despite a different
        // point and direction length.
        EXPECT_EQ(state.Run("return F(a:ClassifyToLine(b))"), c.expected) << c.name;
    }
}

TEST(ScriptShapesTables, DirectionTestsAndAngles)
{
    ShapeState state;
    ASSERT_NE(state.get(), nullptr);
    // Segments: Perpendicular, Parallel, Alligned, AngleBetween in radians.
    const struct {
        const char* name;
        Math::LineSegment2D self, other;
        const char* expected;
    } segments[] = {
        {"crossing at a right angle", Seg(0, 0, 2, 0), Seg(5, 5, 5, 9), "true false false 1.571"},
        {"on one line", Seg(0, 0, 1, 0), Seg(5, 0, 6, 0), "false true true 0"},
        {"parallel apart", Seg(0, 0, 1, 0), Seg(0, 1, 1, 1), "false true false 0"},
        {"opposite", Seg(0, 0, 1, 0), Seg(3, 0, 2, 0), "false true true 3.142"},
        {"oblique", Seg(0, 0, 1, 0), Seg(0, 0, 1, 1), "false false false 0.785"},
    };
    // Angles between segments are in radians: 1.571 is π/2 and 3.142 is π.
    for (const auto& c : segments) {
        state.Put("a", c.self);
        state.Put("b", c.other);
        EXPECT_EQ(state.Run("return F(a:Perpendicular(b), a:Parallel(b), a:Alligned(b), a:AngleBetween(b))"),
                  c.expected)
            << c.name;
    }
    // Rays and lines share the direction tests and answer angles in degrees; a ray may be
    // tested against a line and the other way round.
    state.Put("ray", Ray(0, 0, 1, 0));
    state.Put("up", Ray(3, 3, 0, 5));
    state.Put("line", Line(1, 1, 0, 1));
    state.Put("flat", Line(1, 1, -2, 0));
    state.Put("slope", Line(0, 0, 1, 1));
    // Rays and lines answer in degrees: up's direction (0,5) against (1,0) gives 90.
    EXPECT_EQ(state.Run("return F(ray:Perpendicular(up), ray:Parallel(up), ray:AngleBetween(up))"), "true false 90");
    // flat's direction (-2,0) points opposite to the ray, so it is parallel and 180 degrees away.
    EXPECT_EQ(state.Run("return F(ray:Perpendicular(line), ray:Parallel(flat), ray:AngleBetween(flat))"),
              "true true 180");
    // slope's direction (1,1) against the ray's (1,0) gives 45, neither perpendicular nor
    // parallel.
    EXPECT_EQ(state.Run("return F(line:Perpendicular(flat), line:Parallel(up), line:AngleBetween(ray), "
                        "slope:AngleBetween(ray), slope:Perpendicular(ray), slope:Parallel(ray))"),
              "true true 90 45 false false");
}

TEST(ScriptShapesTables, MissingOrWrongArgumentsAndReceiversGiveNoResults)
{
    ShapeState state;
    ASSERT_NE(state.get(), nullptr);
    state.Put("seg", Seg(0, 0, 10, 0));
    state.Put("circle", Circle(0, 0, 1));
    state.Put("ray", Ray(0, 0, 1, 0));
    state.Put("line", Line(0, 0, 0, 1));
    // Each call with no argument, then with a shape of a class the method does not take,
    // then with a number or a plain table, answers nothing (select('#') counts results).
    const struct {
        const char* call; // receiver:Method
        const char* wrong;
    } calls[] = {
        {"seg:ClassifyToLineSegment", "circle"},
        {"seg:Perpendicular", "ray"},
        {"seg:Parallel", "line"},
        {"seg:Alligned", "circle"},
        {"seg:AngleBetween", "ray"},
        {"seg:ClassifyToCircle", "seg"},
        {"seg:Tangent", "ray"},
        {"seg:ClassifyToRay", "line"},
        {"seg:ClassifyToLine", "ray"},
        {"circle:ClassifyToCircle", "seg"},
        {"circle:ClassifyToLineSegment", "circle"},
        {"ray:ClassifyToRay", "line"},
        {"ray:Perpendicular", "seg"},
        {"ray:Parallel", "circle"},
        {"ray:AngleBetween", "seg"},
        {"ray:ClassifyToCircle", "ray"},
        {"ray:Tangent", "line"},
        {"ray:ClassifyToLineSegment", "ray"},
        {"ray:ClassifyToLine", "ray"},
        {"line:ClassifyToLine", "ray"},
        {"line:Perpendicular", "seg"},
        {"line:Parallel", "circle"},
        {"line:AngleBetween", "seg"},
        {"line:ClassifyToCircle", "line"},
        {"line:Tangent", "seg"},
        {"line:ClassifyToRay", "line"},
        {"line:ClassifyToLineSegment", "line"},
    };
    // Four forms per method: no argument, a shape of the wrong class, a number and a plain table.
    for (const auto& c : calls) {
        const std::string call = c.call;
        EXPECT_EQ(state.Run("return select('#', " + call + "())"), "0") << call;
        EXPECT_EQ(state.Run("return select('#', " + call + "(" + c.wrong + "))"), "0") << call << "(" << c.wrong << ")";
        EXPECT_EQ(state.Run("return select('#', " + call + "(7))"), "0") << call << "(7)";
        EXPECT_EQ(state.Run("return select('#', " + call + "({}))"), "0") << call << "({})";
    }
    // The two-value forms need both values.
    EXPECT_EQ(state.Run("return select('#', seg:ClassifyToLineSegment(seg:GetPointA()))"), "0");
    EXPECT_EQ(state.Run("return select('#', circle:ClassifyToCircle(circle:GetCenter()))"), "0");
    // A radius given as text answers nothing.
    EXPECT_EQ(state.Run("return select('#', circle:ClassifyToCircle(circle:GetCenter(), 'one'))"), "0");

    // One table's method run on another class's shape does nothing and changes nothing.
    EXPECT_EQ(
        state.Run(
            "local p = CreatePoint(); p.X = 9; p.Y = 9; "
            "return select('#', seg.SetPointB(circle, p)), select('#', seg.ClassifyToCircle(ray, circle)), "
            "select('#', ray.GetDirection(line)), select('#', circle.SetRadius(seg, 4)), F(seg, circle, ray, line)"),
        "0,0,0,0,seg(0,0)(10,0) circle(0,0)1 ray(0,0)(1,0) line(0,0)(0,1)");
    // Called without its receiver: a script error that names the mistake.
    EXPECT_NE(state.Run("return seg.GetPointA()").find("obj:Method()"), std::string::npos);
}

TEST(ScriptShapesTables, ShapesInScriptsAreCopiesFreedWithTheirUserdata)
{
    // Counts are compared with these baselines, taken before this test creates anything.
    const std::size_t segmentsBefore = ScriptLineSegment2D::Live();
    const std::size_t raysBefore = ScriptRay2D::Live();
    {
        ShapeState state;
        ASSERT_NE(state.get(), nullptr);
        Math::LineSegment2D original = Seg(0, 0, 10, 0);
        // Put copies the shape, so the live count rises by one.
        state.Put("a", original);
        state.Put("r", Ray(0, 0, 1, 0));
        state.Put("s", Ray(5, 0, 1, 0));
        EXPECT_EQ(ScriptLineSegment2D::Live(), segmentsBefore + 1);
        // The script's shape is its own: writing it leaves the engine's value alone.
        state.Run("local p = CreatePoint(); p.X = 7; p.Y = 7; a:SetPointA(p)");
        EXPECT_EQ(original.pointA.x, 0.0f);
        EXPECT_EQ(state.Run("return F(a)"), "seg(7,7)(10,0)");

        // Every overlap handed back is a new copy; dropped, the collector frees them all.
        EXPECT_EQ(state.Run("local b = a; for i = 1, 200 do local c, p, o = a:ClassifyToLineSegment(b) end "
                            "for i = 1, 100 do local c, p, o, q = r:ClassifyToRay(s) end"),
                  "");
        // In Lua a userdata with a finalizer is finalized in one cycle and reclaimed in a later
        // one, so two collections leave none of the dropped copies pending.
        state.Collect();
        state.Collect();
        // Only a, r and s remain live.
        EXPECT_EQ(ScriptLineSegment2D::Live(), segmentsBefore + 1);
        EXPECT_EQ(ScriptRay2D::Live(), raysBefore + 2);

        // An overlap kept by the script stays alive and usable after a collection.
        state.Run("local c, p, o, q = r:ClassifyToRay(s); keptSegment = o; keptRay = q");
        state.Collect();
        EXPECT_EQ(ScriptLineSegment2D::Live(), segmentsBefore + 2);
        EXPECT_EQ(ScriptRay2D::Live(), raysBefore + 3);
        // The same-way case gives the ray ahead, (5,0), and an empty segment.
        EXPECT_EQ(state.Run("return F(keptRay, keptSegment)"), "ray(5,0)(1,0) seg(0,0)(0,0)");
        // Multiple assignment gives nil to all three, because the missing values are filled with
        // nil.
        state.Run("keptSegment, keptRay, a = nil");
        state.Collect();
        state.Collect();
        EXPECT_EQ(ScriptLineSegment2D::Live(), segmentsBefore);
        // r and s are still held, so two rays remain.
        EXPECT_EQ(ScriptRay2D::Live(), raysBefore + 2);
    }
    // Closing the state frees what the script still held.
    EXPECT_EQ(ScriptLineSegment2D::Live(), segmentsBefore);
    EXPECT_EQ(ScriptRay2D::Live(), raysBefore);
    // No circles or lines were made in this test, and none remain live.
    EXPECT_EQ(ScriptCircle2D::Live(), 0u);
    EXPECT_EQ(ScriptLine2D::Live(), 0u);
}

TEST(ScriptShapesTables, AShapeCopiedToAnotherStateAnswersNothingOnceItsOwnerIsCollected)
{
    // Copying values between two scripts' states pushes an object again without handing
    // over its ownership: the second state reaches the copy only while the first state's
    // userdata keeps it.
    ShapeState owner;
    ShapeState other;
    ASSERT_NE(owner.get(), nullptr);
    ASSERT_NE(other.get(), nullptr);
    owner.Put("seg", Seg(0, 0, 10, 0));
    other.Put("circle", Circle(0, 0, 1));
    // seg is pushed on the owner's stack, so that LuaCopyValues can copy the one value into the
    // other state.
    lua_getglobal(owner.get(), "seg");
    ASSERT_EQ(LuaCopyValues(owner.get(), other.get(), 0, 1), 1);
    lua_setglobal(other.get(), "seg");
    // Empties the owner's stack, leaving its global as the owner's only reference.
    lua_settop(owner.get(), 0);
    // While the owner's userdata lives, the copy in the other state works fully.
    EXPECT_EQ(other.Run("return F(seg, seg:ClassifyToCircle(circle))"), "seg(0,0)(10,0) 14 (1,0) (0,0)");

    const std::size_t live = ScriptLineSegment2D::Live();
    owner.Run("seg = nil");
    owner.Collect();
    owner.Collect();
    // Collecting the owner frees the segment even though the other state still holds a userdata
    // for it.
    EXPECT_EQ(ScriptLineSegment2D::Live(), live - 1);
    // That remaining userdata now answers nothing, and no freed memory is read.
    EXPECT_EQ(other.Run("return select('#', seg:ClassifyToCircle(circle)), select('#', seg:GetPointA())"), "0,0");
}

} // namespace
