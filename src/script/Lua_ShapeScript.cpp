/*
 * Exposes four 2D shapes (segment, circle, ray, line) to scripts. Each function table maps a
 * script-visible method name to a handler that reads its arguments from stack index 1 onward,
 * since the shape itself arrives as self. The handler calls the shape's own geometry routine and
 * pushes the results. Shapes given to scripts are owned copies wrapped in ScriptShape and pushed
 * through LuaPushOwnedCopy. A shape argument is recognized only when it is the ScriptShape of the
 * expected class. A missing or wrong argument makes a handler return no results, so the script
 * sees nil, rather than raising an error.
 */
#include "script/Lua_ShapeScript.h"

#include "script/Lua_Binding.h"
#include "script/Lua_OwnedCopy.h"
#include "script/Lua_Values.h"

#include <lua.hpp>

#include <memory>

using Math::Circle2D;
using Math::Line2D;
using Math::LineSegment2D;
using Math::Ray2D;
using Math::Vector2D;

namespace {

// Arguments start at index 1, so count is the number of arguments the handler needs.
bool Has(lua_State* s, int count)
{
    return lua_gettop(s) >= count;
}

// The shape of class Shape at index, or null for anything else (another shape included).
template <class Shape> const Shape* ShapeArgument(lua_State* s, int index)
{
    const auto* held = ScriptBinding::ObjectArgument<ScriptShape<Shape>>(s, index);
    return held != nullptr ? &held->shape : nullptr;
}

// A ray or a line at index, as a line through its first point along its direction: the
// direction tests and the angle of rays and lines read nothing else.
bool LineLikeArgument(lua_State* s, int index, Line2D& line)
{
    // A line is tried first and then a ray. Anything else, including a segment or circle, fails
    // the call.
    if (const Line2D* other = ShapeArgument<Line2D>(s, index)) {
        line = *other;
        return true;
    }
    if (const Ray2D* ray = ShapeArgument<Ray2D>(s, index)) {
        // The ray's one-sidedness is lost here, which only matters to tests that read the origin;
        // the callers read only the direction.
        line = Line2D(ray->origin, ray->direction);
        return true;
    }
    return false;
}

template <class Shape> int Push(lua_State* s, const Shape& shape)
{
    // The copy is made here and its ownership passes to LuaPushOwnedCopy, whose result count is
    // returned.
    return LuaPushOwnedCopy(s, std::make_unique<ScriptShape<Shape>>(shape));
}

int PushCode(lua_State* s, Math::IntersectionCode code)
{
    // The script sees the code's plain integer value, not a name.
    lua_pushinteger(s, static_cast<lua_Integer>(code));
    return 1;
}

int PushTwoPoints(lua_State* s, Math::IntersectionCode code, const Vector2D points[2])
{
    // Always three results: both points are pushed whatever the code says about how many
    // intersections exist.
    PushCode(s, code);
    LuaPushPoint2D(s, points[0].x, points[0].y);
    LuaPushPoint2D(s, points[1].x, points[1].y);
    return 3;
}

int PushTangent(lua_State* s, bool touches, const Vector2D& point)
{
    // The point is pushed even when the shape does not touch the circle, so a script must check
    // the boolean first.
    lua_pushboolean(s, touches ? 1 : 0);
    LuaPushPoint2D(s, point.x, point.y);
    return 2;
}

// The first field of every shape is a point: the segment's A, the circle's centre, the
// ray's origin, the line's point. One getter and one setter serve all four tables.
Vector2D& FirstPoint(LineSegment2D& shape)
{
    return shape.pointA;
}
Vector2D& FirstPoint(Circle2D& shape)
{
    return shape.center;
}
Vector2D& FirstPoint(Ray2D& shape)
{
    return shape.origin;
}
Vector2D& FirstPoint(Line2D& shape)
{
    return shape.point;
}

template <class Shape> int GetFirstPoint(ScriptShape<Shape>& self, lua_State* s)
{
    // Overload resolution on Shape picks the matching FirstPoint, so this one template serves
    // GetPointA, GetCenter, GetOrigin and GetPoint.
    const Vector2D& p = FirstPoint(self.shape);
    LuaPushPoint2D(s, p.x, p.y);
    return 1;
}

template <class Shape> int SetFirstPoint(ScriptShape<Shape>& self, lua_State* s)
{
    // With no argument the point stays as it was and the call returns nothing.
    if (Has(s, 1))
        FirstPoint(self.shape) = LuaGetPoint2D(s, 1);
    return 0;
}

// Rays and lines: the direction, and the tests that read only directions.
Line2D AsLine(const Ray2D& ray)
{
    // Returned by value: rays are turned into a temporary line so that Line2D's direction tests
    // serve both kinds, while the line overload returns a reference to avoid a copy.
    return Line2D(ray.origin, ray.direction);
}
const Line2D& AsLine(const Line2D& line)
{
    return line;
}

template <class Shape> int GetDirection(ScriptShape<Shape>& self, lua_State* s)
{
    // Pushed as a vector, not a point, unlike the first-point getters.
    LuaPushVector2D(s, self.shape.direction.x, self.shape.direction.y);
    return 1;
}

template <class Shape> int SetDirection(ScriptShape<Shape>& self, lua_State* s)
{
    // Without an argument the direction is left unchanged.
    if (Has(s, 1))
        self.shape.direction = LuaGetVector2D(s, 1);
    return 0;
}

template <class Shape> int DirectionPerpendicular(ScriptShape<Shape>& self, lua_State* s)
{
    Line2D other;
    // Only the other shape's direction is read, so the converted ray's origin plays no part.
    if (!Has(s, 1) || !LineLikeArgument(s, 1, other))
        return 0;
    lua_pushboolean(s, AsLine(self.shape).IsPerpendicular(other.direction) ? 1 : 0);
    return 1;
}

template <class Shape> int DirectionParallel(ScriptShape<Shape>& self, lua_State* s)
{
    Line2D other;
    if (!Has(s, 1) || !LineLikeArgument(s, 1, other))
        return 0;
    lua_pushboolean(s, AsLine(self.shape).IsParallel(other.direction) ? 1 : 0);
    return 1;
}

// Degrees (the segment's own angle is in radians).
template <class Shape> int DirectionAngle(ScriptShape<Shape>& self, lua_State* s)
{
    Line2D other;
    if (!Has(s, 1) || !LineLikeArgument(s, 1, other))
        return 0;
    // AngleTo receives the whole converted line, not just its direction.
    lua_pushnumber(s, AsLine(self.shape).AngleTo(other));
    return 1;
}

template <class Shape> int ClassifyToCircle(ScriptShape<Shape>& self, lua_State* s)
{
    // Only a circle object is accepted here; CircleToCircle also accepts a centre and radius, but
    // this handler does not.
    const Circle2D* circle = Has(s, 1) ? ShapeArgument<Circle2D>(s, 1) : nullptr;
    if (circle == nullptr)
        return 0;
    Vector2D points[2];
    // The points array is read only inside PushTwoPoints, after IntersectCircle has filled it, so
    // the order in which the arguments are evaluated does not matter.
    return PushTwoPoints(s, self.shape.IntersectCircle(*circle, points), points);
}

template <class Shape> int Tangent(ScriptShape<Shape>& self, lua_State* s)
{
    const Circle2D* circle = Has(s, 1) ? ShapeArgument<Circle2D>(s, 1) : nullptr;
    if (circle == nullptr)
        return 0;
    Vector2D point;
    // The tangent test runs before anything is pushed, so the stack holds only the argument while
    // it runs.
    const bool touches = self.shape.TangentPoint(*circle, point);
    return PushTangent(s, touches, point);
}

// --- LineSegment2D ---------------------------------------------------------------------

int GetPointB(ScriptLineSegment2D& self, lua_State* s)
{
    // The second end point; the first is served by GetFirstPoint.
    LuaPushPoint2D(s, self.shape.pointB.x, self.shape.pointB.y);
    return 1;
}

int SetPointB(ScriptLineSegment2D& self, lua_State* s)
{
    // With no argument pointB stays as it was.
    if (Has(s, 1))
        self.shape.pointB = LuaGetPoint2D(s, 1);
    return 0;
}

// Another segment, or its two end points.
int SegmentToSegment(ScriptLineSegment2D& self, lua_State* s)
{
    // The segment may be given as a segment object, or as two point tables such as
    // seg:ClassifyToLineSegment(a, b).
    if (!Has(s, 1))
        return 0;
    LineSegment2D other;
    if (const LineSegment2D* given = ShapeArgument<LineSegment2D>(s, 1))
        other = *given;
    else if (Has(s, 2) && lua_istable(s, 1) && lua_istable(s, 2))
        other = LineSegment2D(LuaGetPoint2D(s, 1), LuaGetPoint2D(s, 2));
    else
        return 0;
    Vector2D point;
    LineSegment2D overlap;
    // Always three results: the code, the single crossing point and the overlap segment, whichever
    // of them the code makes meaningful.
    PushCode(s, self.shape.IntersectLineSegment(other, point, overlap));
    LuaPushPoint2D(s, point.x, point.y);
    LuaPushLineSegment2D(s, overlap);
    return 3;
}

// The member-function pointer is a template argument, so one handler serves the Perpendicular,
// Parallel and aligned tests.
template <bool (LineSegment2D::*Test)(const LineSegment2D&) const>
int SegmentTest(ScriptLineSegment2D& self, lua_State* s)
{
    const LineSegment2D* other = Has(s, 1) ? ShapeArgument<LineSegment2D>(s, 1) : nullptr;
    if (other == nullptr)
        return 0;
    lua_pushboolean(s, (self.shape.*Test)(*other) ? 1 : 0);
    return 1;
}

// Radians.
int SegmentAngle(ScriptLineSegment2D& self, lua_State* s)
{
    // Unlike DirectionAngle, this handler accepts only another segment, not a ray or line.
    const LineSegment2D* other = Has(s, 1) ? ShapeArgument<LineSegment2D>(s, 1) : nullptr;
    if (other == nullptr)
        return 0;
    lua_pushnumber(s, self.shape.AngleTo(*other));
    return 1;
}

int SegmentToRay(ScriptLineSegment2D& self, lua_State* s)
{
    const Ray2D* ray = Has(s, 1) ? ShapeArgument<Ray2D>(s, 1) : nullptr;
    if (ray == nullptr)
        return 0;
    Vector2D point;
    LineSegment2D overlap;
    // The segment's own ray routine answers, and the overlap is reported as a segment.
    PushCode(s, self.shape.IntersectRay(*ray, point, overlap));
    LuaPushPoint2D(s, point.x, point.y);
    LuaPushLineSegment2D(s, overlap);
    return 3;
}

int SegmentToLine(ScriptLineSegment2D& self, lua_State* s)
{
    const Line2D* line = Has(s, 1) ? ShapeArgument<Line2D>(s, 1) : nullptr;
    if (line == nullptr)
        return 0;
    Vector2D point;
    // Two results, because a segment and a line cross in at most one point and have no overlap
    // output here.
    PushCode(s, self.shape.IntersectLine(*line, point));
    LuaPushPoint2D(s, point.x, point.y);
    return 2;
}

// The first string of each pair is the name scripts call; the null pair ends the table for
// RegisterScriptClass.
const ScriptFunction<ScriptLineSegment2D> kLineSegment2D[] = {
    {"GetPointA", &GetFirstPoint<LineSegment2D>},
    {"SetPointA", &SetFirstPoint<LineSegment2D>},
    {"GetPointB", &GetPointB},
    {"SetPointB", &SetPointB},
    {"ClassifyToLineSegment", &SegmentToSegment},
    {"Perpendicular", &SegmentTest<&LineSegment2D::IsPerpendicular>},
    {"Parallel", &SegmentTest<&LineSegment2D::IsParallel>},
    {"Alligned", &SegmentTest<&LineSegment2D::IsAligned>},
    {"AngleBetween", &SegmentAngle},
    {"ClassifyToCircle", &ClassifyToCircle<LineSegment2D>},
    {"Tangent", &Tangent<LineSegment2D>},
    {"ClassifyToRay", &SegmentToRay},
    {"ClassifyToLine", &SegmentToLine},
    {nullptr, nullptr},
};

// --- Circle2D --------------------------------------------------------------------------

int GetRadius(ScriptCircle2D& self, lua_State* s)
{
    lua_pushnumber(s, self.shape.radius);
    return 1;
}

int SetRadius(ScriptCircle2D& self, lua_State* s)
{
    // lua_tonumber gives 0 for a value that is not a number, and the result is narrowed to float.
    if (Has(s, 1))
        self.shape.radius = static_cast<float>(lua_tonumber(s, 1));
    return 0;
}

// Another circle, or its centre and radius.
int CircleToCircle(ScriptCircle2D& self, lua_State* s)
{
    if (!Has(s, 1))
        return 0;
    // Another circle object, or a point table followed by a number radius; a table alone fails the
    // call.
    Circle2D other;
    if (const Circle2D* given = ShapeArgument<Circle2D>(s, 1))
        other = *given;
    else if (Has(s, 2) && lua_istable(s, 1) && lua_isnumber(s, 2))
        other = Circle2D(LuaGetPoint2D(s, 1), static_cast<float>(lua_tonumber(s, 2)));
    else
        return 0;
    Vector2D points[2];
    return PushTwoPoints(s, self.shape.IntersectCircle(other, points), points);
}

int CircleToSegment(ScriptCircle2D& self, lua_State* s)
{
    // The circle's own routine answers with up to two points, unlike the segment-side test, which
    // reports a point and an overlap.
    const LineSegment2D* segment = Has(s, 1) ? ShapeArgument<LineSegment2D>(s, 1) : nullptr;
    if (segment == nullptr)
        return 0;
    Vector2D points[2];
    return PushTwoPoints(s, self.shape.IntersectLineSegment(*segment, points), points);
}

const ScriptFunction<ScriptCircle2D> kCircle2D[] = {
    {"GetCenter", &GetFirstPoint<Circle2D>},
    {"SetCenter", &SetFirstPoint<Circle2D>},
    {"GetRadius", &GetRadius},
    {"SetRadius", &SetRadius},
    {"ClassifyToCircle", &CircleToCircle},
    {"ClassifyToLineSegment", &CircleToSegment},
    {nullptr, nullptr},
};

// --- Ray2D -----------------------------------------------------------------------------

int RayToRay(ScriptRay2D& self, lua_State* s)
{
    const Ray2D* other = Has(s, 1) ? ShapeArgument<Ray2D>(s, 1) : nullptr;
    if (other == nullptr)
        return 0;
    Vector2D point;
    LineSegment2D overlapSegment;
    Ray2D overlapRay;
    // Four results, because two rays can overlap as a segment when they point at each other or as
    // a ray when they point the same way, and both forms are pushed.
    PushCode(s, self.shape.IntersectRay(*other, point, overlapSegment, overlapRay));
    LuaPushPoint2D(s, point.x, point.y);
    LuaPushLineSegment2D(s, overlapSegment);
    LuaPushRay2D(s, overlapRay);
    return 4;
}

// The segment's test against this ray.
int RayToSegment(ScriptRay2D& self, lua_State* s)
{
    const LineSegment2D* segment = Has(s, 1) ? ShapeArgument<LineSegment2D>(s, 1) : nullptr;
    if (segment == nullptr)
        return 0;
    Vector2D point;
    LineSegment2D overlap;
    // The segment's IntersectRay routine is reused with this ray as its argument, so the results
    // match what seg:ClassifyToRay(ray) gives.
    PushCode(s, segment->IntersectRay(self.shape, point, overlap));
    LuaPushPoint2D(s, point.x, point.y);
    LuaPushLineSegment2D(s, overlap);
    return 3;
}

// The line's test against this ray.
int RayToLine(ScriptRay2D& self, lua_State* s)
{
    const Line2D* line = Has(s, 1) ? ShapeArgument<Line2D>(s, 1) : nullptr;
    if (line == nullptr)
        return 0;
    Vector2D point;
    // The line's ray test is reused, so ray:ClassifyToLine(line) and line:ClassifyToRay(ray) give
    // the same results.
    PushCode(s, line->IntersectRay(self.shape, point));
    LuaPushPoint2D(s, point.x, point.y);
    return 2;
}

const ScriptFunction<ScriptRay2D> kRay2D[] = {
    {"GetOrigin", &GetFirstPoint<Ray2D>},
    {"SetOrigin", &SetFirstPoint<Ray2D>},
    {"GetDirection", &GetDirection<Ray2D>},
    {"SetDirection", &SetDirection<Ray2D>},
    {"ClassifyToRay", &RayToRay},
    {"Perpendicular", &DirectionPerpendicular<Ray2D>},
    {"Parallel", &DirectionParallel<Ray2D>},
    {"AngleBetween", &DirectionAngle<Ray2D>},
    {"ClassifyToCircle", &ClassifyToCircle<Ray2D>},
    {"Tangent", &Tangent<Ray2D>},
    {"ClassifyToLineSegment", &RayToSegment},
    {"ClassifyToLine", &RayToLine},
    {nullptr, nullptr},
};

// --- Line2D ----------------------------------------------------------------------------

int LineToLine(ScriptLine2D& self, lua_State* s)
{
    const Line2D* other = Has(s, 1) ? ShapeArgument<Line2D>(s, 1) : nullptr;
    if (other == nullptr)
        return 0;
    Vector2D point;
    PushCode(s, self.shape.IntersectLine(*other, point));
    LuaPushPoint2D(s, point.x, point.y);
    return 2;
}

int LineToRay(ScriptLine2D& self, lua_State* s)
{
    const Ray2D* ray = Has(s, 1) ? ShapeArgument<Ray2D>(s, 1) : nullptr;
    if (ray == nullptr)
        return 0;
    Vector2D point;
    // Only a ray object is accepted here; a line argument fails the call.
    PushCode(s, self.shape.IntersectRay(*ray, point));
    LuaPushPoint2D(s, point.x, point.y);
    return 2;
}

// The segment's test against this line.
int LineToSegment(ScriptLine2D& self, lua_State* s)
{
    const LineSegment2D* segment = Has(s, 1) ? ShapeArgument<LineSegment2D>(s, 1) : nullptr;
    if (segment == nullptr)
        return 0;
    Vector2D point;
    // The segment's line test answers, mirroring SegmentToLine.
    PushCode(s, segment->IntersectLine(self.shape, point));
    LuaPushPoint2D(s, point.x, point.y);
    return 2;
}

const ScriptFunction<ScriptLine2D> kLine2D[] = {
    {"GetPoint", &GetFirstPoint<Line2D>},
    {"SetPoint", &SetFirstPoint<Line2D>},
    {"GetDirection", &GetDirection<Line2D>},
    {"SetDirection", &SetDirection<Line2D>},
    {"ClassifyToLine", &LineToLine},
    {"Perpendicular", &DirectionPerpendicular<Line2D>},
    {"Parallel", &DirectionParallel<Line2D>},
    {"AngleBetween", &DirectionAngle<Line2D>},
    {"ClassifyToCircle", &ClassifyToCircle<Line2D>},
    {"Tangent", &Tangent<Line2D>},
    {"ClassifyToRay", &LineToRay},
    {"ClassifyToLineSegment", &LineToSegment},
    {nullptr, nullptr},
};

} // namespace

int LuaPushLineSegment2D(lua_State* state, const LineSegment2D& segment)
{
    // Each of these four pushers hands the script its own copy of the shape, so changes a script
    // makes never reach the caller's value.
    return Push(state, segment);
}

int LuaPushCircle2D(lua_State* state, const Circle2D& circle)
{
    return Push(state, circle);
}

int LuaPushRay2D(lua_State* state, const Ray2D& ray)
{
    return Push(state, ray);
}

int LuaPushLine2D(lua_State* state, const Line2D& line)
{
    return Push(state, line);
}

// These accessors return the same static tables that RegisterShapeScripts installs.
const ScriptFunction<ScriptLineSegment2D>* LineSegment2DScriptTable()
{
    return kLineSegment2D;
}

const ScriptFunction<ScriptCircle2D>* Circle2DScriptTable()
{
    return kCircle2D;
}

const ScriptFunction<ScriptRay2D>* Ray2DScriptTable()
{
    return kRay2D;
}

const ScriptFunction<ScriptLine2D>* Line2DScriptTable()
{
    return kLine2D;
}

void RegisterShapeScripts(lua_State* state)
{
    // Each table is registered under its shape's ScriptShapeName, the class name that
    // ObjectArgument later checks arguments against.
    RegisterScriptClass(state, ScriptShapeName<LineSegment2D>::value, kLineSegment2D);
    RegisterScriptClass(state, ScriptShapeName<Circle2D>::value, kCircle2D);
    RegisterScriptClass(state, ScriptShapeName<Ray2D>::value, kRay2D);
    RegisterScriptClass(state, ScriptShapeName<Line2D>::value, kLine2D);
}
