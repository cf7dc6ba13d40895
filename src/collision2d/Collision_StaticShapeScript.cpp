// Script faces of StaticCollisionCircle and StaticCollisionLineSegment. The geometry is
// read as a copy; setting it copies the script's circle or segment into the shape's own
// geometry once its numbers are checked. The shape never takes the script's object itself:
// that one belongs to its userdata and goes when the collector takes it.
#include "collision2d/Collision_ScriptTables.h"
#include "collision2d/Collision_StaticShape.h"
#include "collision2d/Internal_CollisionScript.h"

#include "script/Lua_ShapeScript.h"

#include <cmath>

namespace Collision2D {

namespace {

using namespace Script;

int PushGeometry(lua_State* s, const Math::Circle2D* c)
{
    return c != nullptr ? LuaPushCircle2D(s, *c) : 0;
}

int PushGeometry(lua_State* s, const Math::LineSegment2D* l)
{
    return l != nullptr ? LuaPushLineSegment2D(s, *l) : 0;
}

// Copies the script shape at `index` into the shape's geometry (made when it has none).
template <class T, class Shape> void CopyGeometry(T& owner, lua_State* s, int index)
{
    const auto* given = ScriptBinding::ObjectArgument<ScriptShape<Shape>>(s, index);
    if (given == nullptr || !Sound(given->shape))
        return;
    if (owner.geometry != nullptr)
        *owner.geometry = given->shape;
    else
        owner.SetGeometry(new Shape(given->shape));
}

template <class T> int GetGeometryField(lua_State* s, void* field)
{
    return PushGeometry(s, *static_cast<T* const*>(field));
}

// obj.circle = c / obj.lineSegment = l: the value is at position 3; position 1 is the
// shape itself, already checked by the glue.
template <class T, class Shape> int SetGeometryField(lua_State* s, void*)
{
    if (T* owner = ScriptBinding::ObjectArgument<T>(s, 1))
        CopyGeometry<T, Shape>(*owner, s, 3);
    return 0;
}

template <class T> int SetZCollision(T& shape, lua_State* s)
{
    uint8_t group = 0;
    if (Has(s, 1) && GroupArgument(s, 1, group))
        shape.SetZCollision(group);
    return 0;
}

template <class T, class Shape> int SetGeometry(T& shape, lua_State* s)
{
    if (Has(s, 1))
        CopyGeometry<T, Shape>(shape, s, 1);
    return 0;
}

template <class T> int GetGeometry(T& shape, lua_State* s)
{
    return PushGeometry(s, shape.GetGeometry());
}

template <class T> int GetId(T& shape, lua_State* s)
{
    return PushNumber(s, shape.GetNumber());
}

template <class T> int SetStaticUserId(T& shape, lua_State* s)
{
    int32_t id = 0;
    if (Has(s, 1) && Int32Argument(s, 1, id))
        shape.SetUserId(id);
    return 0;
}

template <class T> int GetStaticUserId(T& shape, lua_State* s)
{
    return PushNumber(s, shape.GetUserId());
}

template <class T> int GetZCollision(T& shape, lua_State* s)
{
    return PushNumber(s, shape.GetZCollision());
}

using Circle = StaticCollisionCircle;
using Segment = StaticCollisionLineSegment;

const ScriptFunction<Circle> kStaticShapeCircleFunctions[] = {
    {"SetZCollision", &SetZCollision<Circle>},  {"SetCircle", &SetGeometry<Circle, Math::Circle2D>},
    {"GetCircle", &GetGeometry<Circle>},        {"GetId", &GetId<Circle>},
    {"SetUserId", &SetStaticUserId<Circle>},    {"GetUserId", &GetStaticUserId<Circle>},
    {"GetZ_Collision", &GetZCollision<Circle>}, {nullptr, nullptr},
};

const ScriptField kStaticShapeCircleFields[] = {
    {"circle", &SetGeometryField<Circle, Math::Circle2D>, &GetGeometryField<Math::Circle2D>,
     ScriptFieldOffset(&Circle::geometry)},
    {nullptr, nullptr, nullptr, 0},
};

const ScriptFunction<Segment> kStaticShapeSegmentFunctions[] = {
    {"SetZCollision", &SetZCollision<Segment>},  {"SetLineSegment", &SetGeometry<Segment, Math::LineSegment2D>},
    {"GetLineSegment", &GetGeometry<Segment>},   {"GetId", &GetId<Segment>},
    {"SetUserId", &SetStaticUserId<Segment>},    {"GetUserId", &GetStaticUserId<Segment>},
    {"GetZ_Collision", &GetZCollision<Segment>}, {nullptr, nullptr},
};

const ScriptField kStaticShapeSegmentFields[] = {
    {"lineSegment", &SetGeometryField<Segment, Math::LineSegment2D>, &GetGeometryField<Math::LineSegment2D>,
     ScriptFieldOffset(&Segment::geometry)},
    {nullptr, nullptr, nullptr, 0},
};

} // namespace

const ScriptFunction<StaticCollisionCircle>* StaticCollisionCircleScriptTable()
{
    return kStaticShapeCircleFunctions;
}
const ScriptField* StaticCollisionCircleScriptFields()
{
    return kStaticShapeCircleFields;
}
const ScriptFunction<StaticCollisionLineSegment>* StaticCollisionLineSegmentScriptTable()
{
    return kStaticShapeSegmentFunctions;
}
const ScriptField* StaticCollisionLineSegmentScriptFields()
{
    return kStaticShapeSegmentFields;
}

void RegisterStaticShapeScripts(lua_State* state)
{
    RegisterScriptClass(state, "StaticCollisionCircle", kStaticShapeCircleFunctions, kStaticShapeCircleFields);
    RegisterScriptClass(state, "StaticCollisionLineSegment", kStaticShapeSegmentFunctions, kStaticShapeSegmentFields);
}

} // namespace Collision2D
